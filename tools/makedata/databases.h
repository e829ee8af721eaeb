#pragma once

#include "city.h"
#include "directory.h"
#include "options.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace vg::makedata {

struct MainBanner {
    int id = 0;
    bool last = false;
    QByteArray jpeg;
};

// House number as a firm card's map entry writes it: "12", "12 а" (cut to 7 characters).
QString mapHouseNumber(int number, const QString& letter);

void writeDirectoryDatabase(const QString& path, const Directory& d, const City& city,
                            const std::vector<MainBanner>& mainBanners, const Options& o);
void writeUserDatabase(const QString& path);

} // namespace vg::makedata
