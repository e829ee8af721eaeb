#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace vg::makedata {

// What to generate. Equal options give byte-equal databases and map files.
struct Options {
    int firms = 3000;
    quint64 seed = 2008;
    int bannerRows = 60;  // rows of Banners_Tab (a banner may have several rows)
    int mainBanners = 12; // rows of Banners_Main_Tab
    int buildings = 0;    // buildings on the map; 0 chooses by the number of firms
    // The date from which the program and database updates are offered (SETTINGS."Set").
    QDate updateDate = QDate(2099, 1, 1);
    bool pictures = true; // false writes tiny placeholder JPEGs (still valid, faster)
    // Rows only tests want, which a real directory would not carry: empty notes, a two-letter
    // web address, a site without "www.", a firm without addresses, a street spelt two ways.
    bool testRows = false;
    // The edition of the directory: 1 is the first; each later one changes a month's worth of
    // firms of the same city (SETTINGS "Base_Edition" carries its date).
    int edition = 1;
};

// What was generated, for the command's message and for tests.
struct Summary {
    int firms = 0;
    int addresses = 0;
    int streets = 0;      // STREET rows
    int mapStreets = 0;   // streets on the map
    int buildings = 0;    // features of the buildings layer
    int banners = 0;      // distinct BANNER_NAME values (pictures)
    int bannerRows = 0;
    int mainBanners = 0;
    int htmlPages = 0;
    qint64 chainFirmId = 0; // the firm with 81 addresses
    // Addresses of city 1 with a house number that no building carries, on purpose.
    QList<qint64> unmappedAddressIds;
};

} // namespace vg::makedata
