#pragma once

#include <QListWidget>
#include <vector>

namespace vg::data {
class Connection;
}

namespace vg::map {

struct Balloon;

// A firm of a building, by name.
struct NamedFirm {
    qint64 id = 0;
    QString name;
};

// The names of the firms, in name order; IDs missing from FIRM are left out. Throws DbError.
std::vector<NamedFirm> firmNames(vg::data::Connection& base, const std::vector<qint64>& ids);

// The firms of a clicked building, under its callout: at most ten names, then "и ещё N", then
// the line "Что рядом…". A click (or Enter) on a name chooses that firm, on the last line asks
// for what is near the building.
class BuildingFirmsPanel : public QListWidget {
    Q_OBJECT
public:
    static constexpr int shownNames = 10;

    explicit BuildingFirmsPanel(QWidget* viewer);

    // Without the line "Что рядом…" and firms the panel stays hidden.
    void setFirms(const std::vector<NamedFirm>& firms, bool offerNearby = true);
    // Under the balloon's box, kept inside the viewer; shown when it has names.
    void placeUnder(const Balloon& balloon);

    QStringList texts() const; // the lines shown, for the tests and the benchmark

signals:
    void firmChosen(qint64 firmId);
    void nearbyWanted();

private:
    void choose(QListWidgetItem* item);
};

} // namespace vg::map
