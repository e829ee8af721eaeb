#pragma once

#include "data/connection.h"

#include <QList>

class QLabel;

namespace vg::banners {

// The main banner takes its turn once per start: the row after the one marked Last is shown;
// after the last row, or when no row is marked, the first. Given the Last flags of the rows in
// table order, returns the row to show, from 1 (0 for no rows). With the rows' IDs, a row of
// the same ID as the one shown last time (the first marked) is passed over while another
// exists: rows sharing an ID are all marked, and the turn would stop on them.
int chooseMainBannerRow(const QList<bool>& last, const QList<qint64>& ids = {});

struct MainBannerResult {
    int rows = 0;       // rows of Banners_Main_Tab
    bool chosen = false; // a row was chosen
    bool marked = false; // and marked in the file
    qint64 id = 0;      // its ID
    bool decoded = false; // its picture decoded and is on the label
    bool readOnly = false; // not marked: the file cannot be written at all
};

// Chooses, shows and marks the main banner of this start (Query_LoadMainBanner). With fewer
// rows than requiredRows nothing is shown or marked (the caller reports the installation
// error). A picture that does not decode leaves the label empty; the row still takes its turn.
// A file held by another connection (busy or locked) leaves the row shown and unmarked, for
// the caller to mark later; a file that cannot be written leaves it unmarked for good (the
// turn is not kept across starts). Any other DbError propagates.
MainBannerResult loadMainBanner(data::Connection& directory, QLabel* mainBanner,
                                int requiredRows = 0);

// Marks the row of this ID as the one shown last and every other row as not. Writing it
// again does no harm. DbError propagates.
void markMainBanner(data::Connection& directory, qint64 id);

} // namespace vg::banners
