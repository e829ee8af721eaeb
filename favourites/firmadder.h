#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace vg::browse {
class ActivityTab;
class FirmsTab;
class ListGrid;
}

namespace vg::favourites {

class BookmarkStore;
class FavoritTab;
class ProgressPanel;
class StatusDisplay;

// The four ways firms reach a bookmark from the other lists: the selected firm of the firm
// list, every firm of a search result, every firm of a rubric, the selected firm of a
// rubric's list. Each reports in a status panel over its list and shows the bookmark used in
// the favourites tab.
class FirmAdder : public QObject {
    Q_OBJECT
public:
    FirmAdder(BookmarkStore& store, StatusDisplay& status, FavoritTab& favourites, vg::browse::FirmsTab& firms,
              vg::browse::ActivityTab& activity, QObject* parent = nullptr);

    void addCurrentFirm(qint64 bookmark, const QString& name);
    void addListedFirms(qint64 bookmark, const QString& name);
    void addRubric(qint64 bookmark, const QString& name);
    void addCurrentRubricFirm(qint64 bookmark, const QString& name);

    ProgressPanel* firmsProgress() const { return firmsProgress_; }       // Panel_Firms_Added
    ProgressPanel* rubricProgress() const { return rubricProgress_; }     // Panel_Activity_Firms_Added

private:
    void refreshAfterError(qint64 bookmark, const QString& name);
    void addSelected(int kind, qint64 firm, qint64 bookmark, const QString& name);
    // Runs a bulk add over a grid's rows; returns the number inserted. An error is passed on
    // after the panel is hidden and finish() has run.
    int addRows(ProgressPanel* panel, vg::browse::ListGrid* grid, qint64 bookmark,
                const std::function<void(int)>& finish);

    BookmarkStore* store_;
    StatusDisplay* status_;
    FavoritTab* favourites_;
    vg::browse::FirmsTab* firms_;
    vg::browse::ActivityTab* activity_;
    ProgressPanel* firmsProgress_ = nullptr;
    ProgressPanel* rubricProgress_ = nullptr;
};

} // namespace vg::favourites
