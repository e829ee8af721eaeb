/*
 * Adds firms from the other lists to a bookmark, either one selected firm through addSelected or
 * all rows of a grid through addRows. Both paths write to the store first, then report in a status
 * panel and have the favourites tab show the bookmark. After a failed write the tab is still
 * refreshed; a DbError from that refresh is only logged, so the caller receives the first error
 * and not the second.
 */
#include "favourites/firmadder.h"

#include "browse/activitytab.h"
#include "browse/firmstab.h"
#include "browse/listgrid.h"
#include "data/dberror.h"
#include "favourites/bookmarkstore.h"
#include "favourites/favorittab.h"
#include "favourites/statusdisplay.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFirmAdder, "vestgrad.bookmarks.add")

namespace vg::favourites {

// Each bulk add has a progress panel on the same grid as its status panel. A single firm from a
// rubric's list needs no progress, so the third grid gets a status panel only.
FirmAdder::FirmAdder(BookmarkStore& store, StatusDisplay& status, FavoritTab& favourites,
                     vg::browse::FirmsTab& firms, vg::browse::ActivityTab& activity, QObject* parent)
    : QObject(parent), store_(&store), status_(&status), favourites_(&favourites), firms_(&firms),
      activity_(&activity) {
    firmsProgress_ = new ProgressPanel(firms.grid(), QStringLiteral("Panel_Firms_Added"),
                                       QStringLiteral("Label_For_ProgressBar_Ort"), QStringLiteral("Label_Firms_Added"));
    rubricProgress_ = new ProgressPanel(activity.rubricGrid(), QStringLiteral("Panel_Activity_Firms_Added"),
                                        QStringLiteral("RzLabel5"), QStringLiteral("Label_Firms_Activity_Added"));
    status.addPanel(FirmAdded, firms.grid(), QStringLiteral("Panel_Favore_Added"),
                    QStringLiteral("Label_Favore_Status"), 220, QStringLiteral("Фирма добавлена"));
    status.addPanel(RubricAdded, activity.rubricGrid(), QStringLiteral("Panel_Favore_Activity_Added"),
                    QStringLiteral("Label_Favore_Activity_Status"), 230, QStringLiteral("Рубрика добавлена"));
    status.addPanel(RubricFirmAdded, activity.firmGrid(), QStringLiteral("Panel_Favore_Activity_Firms_Added"),
                    QStringLiteral("Label_Favore_Activity_Firms_Status"), 220, QStringLiteral("Фирма добавлена"));
}

void FirmAdder::addSelected(int kind, qint64 firm, qint64 bookmark, const QString& name) {
    // The row is stored before the panel says so; the tab shows the bookmark also after an
    // error, so that what it lists and what a removal acts on stay the same bookmark.
    try {
        // Checking first keeps a firm from being stored twice in one bookmark and lets the panel
        // tell the two outcomes apart.
        if (store_->contains(firm, bookmark)) {
            status_->show(StatusKind(kind), QStringLiteral("Фирма в избранном уже есть!"));
        } else {
            store_->insert(firm, bookmark);
            status_->show(StatusKind(kind), QStringLiteral("Фирма добавлена"));
        }
    } catch (...) {
        refreshAfterError(bookmark, name);
        throw;
    }
    // Stands outside the try: a failure here goes straight to the caller, where inside it would
    // make the handler run the same refresh again.
    favourites_->showBookmark(bookmark, name);
}

void FirmAdder::refreshAfterError(qint64 bookmark, const QString& name) {
    try {
        favourites_->showBookmark(bookmark, name);
    } catch (const vg::data::DbError& e) {
        qCWarning(lcFirmAdder) << "refresh after a failed add:" << e.message();
    }
}

void FirmAdder::addCurrentFirm(qint64 bookmark, const QString& name) {
    const int row = firms_->grid()->currentRow();
    // Row 0 means that no firm is selected, so there is no key to read.
    if (row == 0)
        return;
    addSelected(FirmAdded, firms_->grid()->keyAt(row), bookmark, name);
}

void FirmAdder::addCurrentRubricFirm(qint64 bookmark, const QString& name) {
    const vg::browse::ListGrid* grid = activity_->firmGrid();
    const int row = grid->currentRow();
    if (row == 0 || grid->rowCount() == 0)
        return;
    addSelected(RubricFirmAdded, grid->keyAt(row), bookmark, name);
}

int FirmAdder::addRows(ProgressPanel* panel, vg::browse::ListGrid* grid, qint64 bookmark,
                       const std::function<void(int)>& finish) {
    panel->showCentred();
    // Filled through a pointer and not returned by addFirms, because a return value would be lost
    // when it throws, while the handler below still needs the count for finish().
    int inserted = 0;
    try {
        store_->addFirms(
            grid->rowCount(), [grid](int row) { return grid->keyAt(row); }, bookmark,
            [panel](int processed, int total) { panel->setCount(processed, total); }, &inserted);
    } catch (...) {
        // The panels and the tab are settled before the error is shown.
        panel->hide();
        // finish() has its own try so that a second DbError ends here. Once that inner handler is
        // left, the bare throw below passes on the error from addFirms again.
        try {
            finish(inserted);
        } catch (const vg::data::DbError& e) {
            qCWarning(lcFirmAdder) << "refresh after a failed add:" << e.message();
        }
        throw;
    }
    // Hidden before finish(), which shows a status panel over the same grid.
    panel->hide();
    finish(inserted);
    return inserted;
}

// One new firm is enough for the first text: 1 inserted out of 10 rows reports the firms as added.
void FirmAdder::addListedFirms(qint64 bookmark, const QString& name) {
    addRows(firmsProgress_, firms_->grid(), bookmark, [this, bookmark, name](int inserted) {
        status_->show(FirmAdded, inserted > 0 ? QStringLiteral("Фирмы добавлены")
                                              : QStringLiteral("Фирмы в избранном уже есть!"));
        favourites_->showBookmark(bookmark, name);
    });
}

void FirmAdder::addRubric(qint64 bookmark, const QString& name) {
    // The rubric's firms follow its row 200 ms late and arrive from a worker; a pick meanwhile
    // takes the rubric under the mouse, not the previous one.
    if (activity_->rubricTimer().isActive() || activity_->firmsLoading())
        activity_->readActivity();
    vg::browse::ListGrid* firmGrid = activity_->firmGrid();
    // The grid is captured because a count of 0 has two meanings. With 12 rows and none inserted
    // the rubric was already in the bookmark; with 0 rows it is empty; 5 inserted out of 12 counts
    // as added.
    addRows(rubricProgress_, firmGrid, bookmark, [this, bookmark, name, firmGrid](int inserted) {
        const QString text = inserted > 0              ? QStringLiteral("Рубрика добавлена")
                             : firmGrid->rowCount() == 0 ? QStringLiteral("Рубрика пустая!")
                                                         : QStringLiteral("Рубрика в избранном уже есть!");
        status_->show(RubricAdded, text);
        favourites_->showBookmark(bookmark, name);
    });
}

} // namespace vg::favourites
