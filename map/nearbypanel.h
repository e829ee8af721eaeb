#pragma once

#include "map/nearby.h"

#include <QFrame>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeView;

namespace vg::map {

class NearbyListModel;

// "What is near", beside the map: the radius, the rubrics with firms within it (the most
// common first, with their counts) and the chosen rubric's firms, nearest first. A click or
// Enter on a row chooses the firm; Escape closes the panel.
class NearbyPanel : public QFrame {
    Q_OBJECT
public:
    explicit NearbyPanel(QWidget* parent = nullptr);

    // A new search around the building with this address: the lists empty, "Поиск…" shown.
    // The lists shown before are handed back, for the caller to free away from the window.
    struct Shown {
        std::shared_ptr<const NearbyPlaces> places;
        std::vector<NearbyRubric> rubrics;
    };
    [[nodiscard]] Shown startSearch(const QString& origin);
    void setResult(std::shared_ptr<const NearbyPlaces> places, std::vector<NearbyRubric> rubrics);
    // The rubric's firms with their names, as namesWanted() asked for them.
    void setNamed(int rubric, NearbyRubric named);
    qint64 shownRubricId() const { return shownRubric_; } // kept when the radius changes
    // Only a message: no building to search around, or the search failed.
    void showMessage(const QString& origin, const QString& message);
    void clear();

    double radius() const; // metres
    const NearbyPlaces* places() const { return places_.get(); }
    const std::vector<NearbyRubric>& rubrics() const { return rubrics_; }
    const NearbyRubric* currentRubric() const;
    const NearbyFirm* currentFirm() const; // the list's current row
    QString note() const;

    QComboBox* radiusBox() const { return radius_; }
    QComboBox* rubricBox() const { return rubric_; }
    QTreeView* list() const { return list_; }

signals:
    void radiusChanged();
    void namesWanted(int rubric); // the rubric chosen has its firms not yet named
    void firmActivated(qint64 firmId, QPointF buildingCentre);
    void flagsChanged(); // another rubric or row: the map redraws its flags
    void closeRequested();

private:
    void fillRubrics();
    void fillList();
    void activate(int row);
    void updateNote();
    void describe();

    QLabel* title_ = nullptr;
    QComboBox* radius_ = nullptr;
    QComboBox* rubric_ = nullptr;
    QTreeView* list_ = nullptr;
    NearbyListModel* model_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* close_ = nullptr;
    QString message_;
    std::shared_ptr<const NearbyPlaces> places_;
    std::vector<NearbyRubric> rubrics_;
    qint64 shownRubric_ = 0;
};

} // namespace vg::map
