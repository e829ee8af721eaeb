#pragma once

#include "map/nearby.h"

#include <QAbstractTableModel>

namespace vg::map {

// The firms of one rubric near a building as the panel's list shows them: name, distance,
// address. Over the rubric's own vector: a list of thousands is shown without copying it.
class NearbyListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Both outlive the model's use of them, or the model is given others first.
    void show(const NearbyRubric* rubric, const NearbyPlaces* places);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const NearbyRubric* rubric_ = nullptr;
    const NearbyPlaces* places_ = nullptr;
};

} // namespace vg::map
