/*
 * Reads firm names from the database and lists them in a small panel set against a map balloon.
 * firmNames turns IDs into id and name pairs, setFirms rebuilds the rows from such pairs, and
 * placeUnder then sizes and shows the panel, so the rows have to be filled before it is placed.
 * Each row carries its meaning in item data roles, and choose reads those roles back to pick the
 * signal to emit.
 */
#include "map/buildingfirmspanel.h"

#include "map/marks.h"

#include "data/query.h"

#include <QHeaderView>
#include <QScrollBar>

namespace vg::map {

namespace {

constexpr int nameWidth = 100;
constexpr int idRole = Qt::UserRole;
constexpr int nearbyRole = Qt::UserRole + 1;

} // namespace

std::vector<NamedFirm> firmNames(vg::data::Connection& base, const std::vector<qint64>& ids) {
    std::vector<NamedFirm> firms;
    // Without IDs the condition would read IN (), which standard SQL does not accept.
    if (ids.empty())
        return firms;
    // The IDs are integers read from the database, written out as decimals.
    QString list;
    list.reserve(int(ids.size()) * 8);
    for (const qint64 id : ids) {
        if (!list.isEmpty())
            list += u',';
        list += QString::number(id);
    }
    vg::data::Query q(base, QStringLiteral("Query_Building_Firms"));
    q.setSql(QStringLiteral("SELECT ID, NAME FROM FIRM WHERE ID IN (%1) ORDER BY NAME ASC, ID ASC").arg(list));
    q.run();
    firms.reserve(std::size_t(q.rowCount()));
    // Rows are counted from 1 and columns from 0, so the last row is rowCount() itself.
    for (int row = 1; row <= q.rowCount(); ++row)
        firms.push_back({q.integerAt(row, 0), q.textAt(row, 1, nameWidth)});
    return firms;
}

BuildingFirmsPanel::BuildingFirmsPanel(QWidget* viewer) : QListWidget(viewer) {
    setObjectName(QStringLiteral("Building_Firms"));
    setAccessibleName(QStringLiteral("Предприятия в этом здании"));
    setAccessibleDescription(QStringLiteral("Щелчок по названию открывает предприятие в списке"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off, rows outside the panel's height cannot be scrolled to by a bar;
    // placeUnder therefore sizes it for the full row count.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Открыть предприятие в списке предприятий")); // names stay out of rich text
    setStyleSheet(QStringLiteral("QListWidget#Building_Firms { background: #FFFDDD; border: 1px solid #E8DC00;"
                                 " color: #3C0000; }"
                                 "QListWidget#Building_Firms::item:hover { text-decoration: underline; }"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    setFont(f);
    hide();
    connect(this, &QListWidget::itemClicked, this, &BuildingFirmsPanel::choose);
    connect(this, &QListWidget::itemActivated, this, &BuildingFirmsPanel::choose);
}

void BuildingFirmsPanel::setFirms(const std::vector<NamedFirm>& firms, bool offerNearby) {
    clear();
    const int shown = std::min<int>(shownNames, int(firms.size()));
    for (int i = 0; i < shown; ++i) {
        auto* item = new QListWidgetItem(firms[std::size_t(i)].name, this);
        item->setData(idRole, firms[std::size_t(i)].id);
    }
    // With 13 firms and ten names shown this row reads "и ещё 3". It gets no ID, so choose ignores
    // a click on it, and its flags leave it enabled but not selectable.
    if (int(firms.size()) > shown) {
        auto* more = new QListWidgetItem(QStringLiteral("и ещё %1").arg(int(firms.size()) - shown), this);
        more->setFlags(Qt::ItemIsEnabled);
        QFont italic = font();
        italic.setItalic(true);
        more->setFont(italic);
    }
    if (offerNearby) {
        auto* near = new QListWidgetItem(QStringLiteral("Что рядом…"), this);
        near->setData(nearbyRole, true);
        near->setToolTip(QStringLiteral("Предприятия вокруг этого здания по рубрикам"));
        QFont bold = font();
        bold.setBold(true);
        near->setFont(bold);
    }
    // Only hiding is done here; a filled panel waits for placeUnder, which knows the position.
    if (count() == 0)
        hide();
}

void BuildingFirmsPanel::placeUnder(const Balloon& balloon) {
    if (count() == 0) {
        hide();
        return;
    }
    const QRect box = balloon.outline.boundingRect();
    int width = std::max(box.width() - 7, sizeHintForColumn(0) + 2 * frameWidth() + 6);
    // The first row's height stands for that of all rows.
    const int height = sizeHintForRow(0) * count() + 2 * frameWidth();
    const QWidget* viewer = parentWidget();
    // The panel stays 4 pixels narrower than the viewer, but this cap does not fall below 80
    // pixels.
    width = std::min(width, std::max(80, viewer->width() - 4));
    int left = balloon.opensRight ? box.left() + 7 : box.right() - 7 - width;
    int top = box.bottom() + 1;
    // The inner max keeps the upper bound from going below 0 when the panel is wider than the
    // viewer; std::clamp needs ordered bounds.
    left = std::clamp(left, 0, std::max(0, viewer->width() - width));
    if (top + height > viewer->height())
        top = std::max(0, box.top() - height); // above the balloon when there is no room below
    setGeometry(left, top, width, height);
    show();
    raise();
}

QStringList BuildingFirmsPanel::texts() const {
    QStringList lines;
    for (int i = 0; i < count(); ++i)
        lines << item(i)->text();
    return lines;
}

void BuildingFirmsPanel::choose(QListWidgetItem* item) {
    // Tested before the ID, because this row has none and the next check would drop it.
    if (item && item->data(nearbyRole).toBool()) {
        emit nearbyWanted();
        return;
    }
    if (!item || !item->data(idRole).isValid())
        return;
    emit firmChosen(item->data(idRole).toLongLong());
}

} // namespace vg::map
