/*
 * Answers no only when the system plainly reports being disconnected; an unknown or local-only
 * state still counts as connected.
 */
#include "connectioncheck.h"

#include <QLoggingCategory>
#include <QNetworkInformation>

Q_LOGGING_CATEGORY(lcUpdateConnection, "vestgrad.update.connection")

namespace vg::update {

bool internetConnected() {
    // The backend is loaded on first use, and later calls find the instance; a failed load is
    // tried again next time.
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qCInfo(lcUpdateConnection) << "no network information backend: counted as connected";
        return true;
    }
    const QNetworkInformation* info = QNetworkInformation::instance();
    return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

} // namespace vg::update
