#pragma once

#include "offerdialog.h"

#include <QUrl>
#include <functional>

class QCheckBox;

namespace vg::update {

// The program-update offer: the link to the download page and a reminder of the tool-bar
// button. "Закрыть" (default) or Escape closes it; the box stores Remember of "Prg_Update".
class PrgDialog : public OfferDialog {
    Q_OBJECT
public:
    explicit PrgDialog(QWidget* parent = nullptr);

    void setPage(const QUrl& page);
    void prepare(); // the box unticked, as each showing starts

    QCheckBox* checkBox() const { return check_; }
    QLabel* link() const { return link_; }

signals:
    void rememberClicked(bool on);        // the box, with its new state
    void pageOpenRequested(const QUrl& page);

private:
    QLabel* link_;
    QCheckBox* check_;
    QUrl page_;
};

} // namespace vg::update
