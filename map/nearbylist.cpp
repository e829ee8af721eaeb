/*
 * Presents one rubric's firms as a read-only table of three columns, reading the caller's data in
 * place. show() swaps the rubric and its places inside a model reset, which makes attached views
 * ask for rows and cells afresh. A change to the shown vector therefore needs another show().
 */
#include "map/nearbylist.h"

#include "map/mapruler.h"

namespace vg::map {

void NearbyListModel::show(const NearbyRubric* rubric, const NearbyPlaces* places) {
    beginResetModel();
    // A rubric without places is treated as none, so wherever rubric_ is set places_ is too, and
    // data() tests only the first.
    rubric_ = rubric && places ? rubric : nullptr;
    places_ = places;
    endResetModel();
}

int NearbyListModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children: a valid parent gets 0 rows, as Qt expects of a table.
    return parent.isValid() || !rubric_ ? 0 : int(rubric_->firms.size());
}

int NearbyListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant NearbyListModel::data(const QModelIndex& index, int role) const {
    if (!rubric_ || !index.isValid() || index.row() >= int(rubric_->firms.size()))
        return {};
    const NearbyFirm& f = rubric_->firms[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return f.name;
        if (index.column() == 1)
            return distanceText(f.distance, 1);
        // The firm holds a position, not an address, so the rubric must come from these same
        // places.
        return places_->buildings[std::size_t(f.building)].address;
    case Qt::ToolTipRole:
        return index.column() == 2 ? places_->buildings[std::size_t(f.building)].address : f.name;
    case Qt::TextAlignmentRole:
        return index.column() == 1 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

QVariant NearbyListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return QStringLiteral("Предприятие");
    case 1:
        return QStringLiteral("Расстояние");
    case 2:
        return QStringLiteral("Адрес");
    default:
        return {};
    }
}

} // namespace vg::map
