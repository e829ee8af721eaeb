/*
 * Builds the map page around its viewer and handles layers, zooming, focus and label painting.
 * setLayers moves the layers into the viewer, looks up their attribute columns and gives the
 * street-name and building layers callbacks, which start a label pass and then paint a label for a
 * shape through drawLabel. Buttons and wheel set the viewer's zoom, and its zoomChanged signal
 * leads to followZoom, which adjusts transparency and label sizes. The callout and the list of
 * firms belong to one view and are dropped when it changes.
 */
#include "map/mappage.h"

#include "map/mapruler.h"

#include "map/basemap.h"
#include "map/buildingfirmspanel.h"
#include "map/mapicons.h"
#include "map/nearbypanel.h"
#include "map/zoomrule.h"

#include "data/backgroundquery.h"
#include "data/filenames.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vg::map {

namespace {

const QColor mapFrameIdle(0xFF, 0xFF, 0xCC);
const QColor mapFrameFocused(0xFF, 0xE2, 0x7D);
const QColor streetsFrameIdle(0xE6, 0xE6, 0x00);
const QColor streetsFrameFocused(0xFE, 0xEB, 0x41);
// A label whose anchor is farther off the view than this cannot reach into it.
constexpr double labelReach = 2000;
// Street names are repeated along their road, this far apart (screen pixels, after the name).
constexpr double streetNameGap = 120;
// Name points this far off the view still send copies of their name into it.
constexpr int streetNameReach = 400;
// Above this zoom level a street runs far past its name points; below it they are close enough.
constexpr double repeatNamesAbove = 12;

// Names are plain Latin-1, while hints hold Cyrillic and so are decoded as UTF-8.
QToolButton* toolButton(QToolBar* bar, const char* name, const char* hint, MapIcon icon) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromUtf8(hint));
    b->setIcon(mapIcon(icon));
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}

// The rule selects the frame by object name, so it does not spread to child frames; the name must
// therefore be set before the first call. Panel_For_Map with width 2 gets "QFrame#Panel_For_Map {
// border: 2px solid #ffffcc; }" when idle.
void setFrameBorder(QFrame* frame, const QColor& c, int width) {
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: %2px solid %3; }")
                             .arg(frame->objectName())
                             .arg(width)
                             .arg(c.name()));
}

} // namespace

// The order of construction matters: the ruler takes the finished viewer and its button, and the
// afterPaint slots run in the order they are connected, so the marks are painted over the ruler's
// drawing, and the nearby marks over those. buildKeyboardControls comes last because it uses the
// list of firms as well.
MapPage::MapPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Tab_MAP_Page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    toolbarPanel_ = new QFrame(this);
    toolbarPanel_->setObjectName(QStringLiteral("Map_Toolbar_Panel"));
    auto* panelLayout = new QHBoxLayout(toolbarPanel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    toolbar_ = new QToolBar(toolbarPanel_); // takes the panel's width through the layout
    toolbar_->setObjectName(QStringLiteral("Map_Toolbar"));
    toolbar_->setIconSize(QSize(22, 22));
    panelLayout->addWidget(toolbar_);

    btnFullExtent_ = toolButton(toolbar_, "btnFullExtent", "Отобразить всю карту", MapIcon::FullExtent);
    btnZoomOut_ = toolButton(toolbar_, "btnZoomOut", "Уменьшить масштаб", MapIcon::ZoomOut);
    btnZoom_ = toolButton(toolbar_, "btnZoom", "Увеличивать и уменьшать масштаб", MapIcon::ZoomRectangle);
    btnMoveMap_ = toolButton(toolbar_, "btnMoveMap", "Передвигать карту", MapIcon::MoveMap);
    btnZoomIn_ = toolButton(toolbar_, "btnZoomIn", "Увеличить масштаб", MapIcon::ZoomIn);
    for (QToolButton* b : {btnZoomOut_, btnZoomIn_}) {
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(300);
    }
    // The two mode buttons are not in an exclusive group; the click handlers and setLayers set
    // both states by hand.
    btnZoom_->setCheckable(true);
    btnMoveMap_->setCheckable(true);
    btnMoveMap_->setChecked(true);
    buildFollowControls();
    toolbar_->addSeparator();

    streetsFrame_ = new QFrame(toolbar_);
    streetsFrame_->setObjectName(QStringLiteral("Streets_Combo_Frame"));
    auto* streetsLayout = new QHBoxLayout(streetsFrame_);
    streetsLayout->setContentsMargins(1, 1, 1, 1);
    streetsCombo_ = new QComboBox(streetsFrame_);
    streetsCombo_->setObjectName(QStringLiteral("Streets_Combo"));
    streetsCombo_->setToolTip(QStringLiteral("Укажите улицу"));
    streetsCombo_->setEditable(false);
    streetsCombo_->setMinimumContentsLength(14); // the whole tool bar fits the narrow card pane
    streetsCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    streetsCombo_->installEventFilter(this);
    streetsLayout->addWidget(streetsCombo_);
    toolbar_->addWidget(streetsFrame_);
    setStreetsFrameColour(streetsFrameIdle);

    searchButton_ = new QToolButton(toolbar_);
    searchButton_->setObjectName(QStringLiteral("Search_On_Map_Button"));
    searchButton_->setToolTip(QStringLiteral("Поиск на карте"));
    searchButton_->setAutoRaise(true);
    // Stays disabled until showChosenStreet sees a row above 0, since row 0 of the street list is
    // the empty entry.
    searchButton_->setEnabled(false);
    toolbar_->addWidget(searchButton_);
    setSearchButtonImage(0);
    toolbar_->addSeparator();
    rulerButton_ = toolButton(toolbar_, "btnRuler", "Измерить расстояние", MapIcon::Ruler);
    rulerButton_->setAccessibleName(QStringLiteral("Измерить расстояние"));

    panelForMap_ = new QFrame(this);
    panelForMap_->setObjectName(QStringLiteral("Panel_For_Map"));
    auto* mapLayout = new QVBoxLayout(panelForMap_);
    mapLayout->setContentsMargins(2, 2, 2, 2);
    gis_ = new GisViewer(panelForMap_);
    mapLayout->addWidget(gis_);
    ruler_ = new MapRuler(gis_, rulerButton_, this);
    connect(gis_, &GisViewer::afterPaint, ruler_, &MapRuler::paint);
    setMapFrameColour(mapFrameIdle);

    labelGeo_ = new QLabel(this);
    labelGeo_->setObjectName(QStringLiteral("Label_Geo"));
    labelGeo_->setText(QStringLiteral("Картографическая основа © ГИС-центр «Вестград», 2008. "
                                      "Схема носит справочный характер."));
    labelGeo_->setStyleSheet(QStringLiteral("color: #707070;"));
    labelGeo_->setWordWrap(true); // the card pane is narrower than the line at the first window size
    labelGeo_->setMinimumWidth(1);

    layout->addWidget(toolbarPanel_);
    auto* mapRow = new QHBoxLayout; // the map, and what is near beside it when asked for
    mapRow->setSpacing(2);
    mapRow->addWidget(panelForMap_, 1);
    layout->addLayout(mapRow, 1);
    layout->addWidget(labelGeo_);

    connect(btnFullExtent_, &QToolButton::clicked, this, &MapPage::btnFullExtentClick);
    connect(btnZoomOut_, &QToolButton::clicked, this, &MapPage::btnZoomOutClick);
    connect(btnZoom_, &QToolButton::clicked, this, &MapPage::btnZoomClick);
    connect(btnMoveMap_, &QToolButton::clicked, this, &MapPage::btnMoveMapClick);
    connect(btnZoomIn_, &QToolButton::clicked, this, &MapPage::btnZoomInClick);
    connect(searchButton_, &QToolButton::clicked, this, &MapPage::findStreet);
    connect(streetsCombo_, &QComboBox::currentIndexChanged, this, &MapPage::showChosenStreet);

    connect(gis_, &GisViewer::zoomChanged, this, &MapPage::followZoom);
    // The callout keeps the screen pixel it was opened at, which no longer lies on its building
    // once the view moves. The slot uses firmsPanel_, created further down, so the viewer must not
    // change its view before that.
    connect(gis_, &GisViewer::viewChanged, this, [this] {
        callout_.reset();
        firmsPanel_->hide();
    });
    connect(gis_, &GisViewer::wheelUp, this, &MapPage::wheelTurnedUp);
    connect(gis_, &GisViewer::wheelDown, this, &MapPage::wheelTurnedDown);
    connect(gis_, &GisViewer::mouseMoved, this, &MapPage::viewerMouseMoved);
    connect(gis_, &GisViewer::mouseDown, this, &MapPage::viewerMousePressed);
    connect(gis_, &GisViewer::afterPaint, this, &MapPage::paintMarks);
    connect(gis_, &GisViewer::afterPaint, this, &MapPage::paintNearby);
    connect(gis_, &GisViewer::doubleClicked, this, &MapPage::viewerDoubleClicked);
    scaleBar_ = new ScaleBar(gis_); // over the other overlays
    firmsPanel_ = new BuildingFirmsPanel(gis_);
    connect(firmsPanel_, &BuildingFirmsPanel::firmChosen, this, &MapPage::firmChosen);
    buildNearbyPanel(this);
    mapRow->addWidget(nearPanel_);
    buildKeyboardControls();
}

MapPage::~MapPage() = default;

void MapPage::setup(const QString& appDir) {
    setupCursors(appDir);
    setLayers(readBaseMap(appDir));
}

void MapPage::setupCursors(const QString& appDir) {
    const QCursor zoomCursor = loadCursorFile(vg::data::findFileNoCase(appDir, QStringLiteral("Cursors/zoom.cur")),
                                              QCursor(Qt::CrossCursor));
    const QCursor moveCursor = loadCursorFile(vg::data::findFileNoCase(appDir, QStringLiteral("Cursors/move.cur")),
                                              QCursor(Qt::OpenHandCursor));
    gis_->setCursorForZoom(zoomCursor);
    gis_->setCursorForDrag(moveCursor);
}

// Replaces the whole map. The nearby search is shut down first because its worker may still read
// the old layers, which clearLayers then removes. The new ones are moved into the viewer and from
// there on found by name, so a layer that is absent just leaves its block out.
void MapPage::setLayers(std::vector<std::unique_ptr<VectorLayer>> layers, std::optional<QRectF> extent) {
    if (nearPanel_)
        closeNearby();
    nearWorker_.reset(); // it may be reading the layers that go now
    gis_->clearLayers();
    // -1 means that the column is not there, and the label code tests for it. Without this reset,
    // a new map lacking one of the layers would keep column numbers of the old one.
    streetTextField_ = streetRotationField_ = streetMinZoomField_ = streetMaxZoomField_ = houseNumberField_ = -1;
    addBaseMap(*gis_, std::move(layers));
    // An extent worked out beforehand has to reach the viewer before fullExtent fits the map
    // below.
    if (extent)
        gis_->takeExtent(*extent);
    if (VectorLayer* names = gis_->layer(QStringLiteral("Street_Names"))) {
        names->setLabelPainter([this](QPainter& p, const ShapeView& s) { paintStreetLabel(p, s); });
        streetTextField_ = names->fieldIndex(u"Tab_label");
        streetRotationField_ = names->fieldIndex(u"ROTATION");
        streetMinZoomField_ = names->fieldIndex(u"MIN_ZOOM");
        streetMaxZoomField_ = names->fieldIndex(u"MAX_ZOOM");
        // Runs at the start of a label pass and returns whether street names are wanted at all.
        // Above level 12 the reach grows to 400 pixels, so name points outside the view are
        // painted too and can send copies into it.
        names->setLabelPassStart([this, names] {
            streetPass_.clear();
            names->setLabelReach(gis_->zoomLevel() > repeatNamesAbove ? streetNameReach : 0);
            // Zoomed out only the names with levels of their own show.
            return (gis_->zoomLevel() > 3 || streetMinZoomField_ >= 0) && streetTextField_ >= 0 &&
                   streetRotationField_ >= 0;
        });
    }
    if (VectorLayer* houses = gis_->layer(buildingsName_)) {
        houses->setLabelPainter([this](QPainter& p, const ShapeView& s) { paintHouseLabel(p, s); });
        houseNumberField_ = houses->fieldIndex(u"Number");
        // The pass is emptied even when no numbers are wanted, because paintMarks redraws what
        // housePass_ holds over the highlighted building and would otherwise bring back numbers of
        // an earlier view.
        houses->setLabelPassStart([this] {
            housePass_.clear();
            return gis_->zoomLevel() > 7 && houseNumberField_ >= 0;
        });
    }

    gis_->setAutoCenter(true);
    gis_->fullExtent();
    gis_->setMinZoomSize(15);
    gis_->setWheelLevels(0.245, 40); // the wheel handlers' own limits hold for the viewer's zoom too
    gis_->setMode(GisViewer::Mode::Drag);
    btnMoveMap_->setChecked(true);
    btnZoom_->setChecked(false);
}

// Drops the callout and hides the list of firms before painting. Code that has just set a callout
// must call the viewer's repaintNow instead, as openCalloutAt does, or it would lose it at once.
void MapPage::repaintNow() {
    callout_.reset();
    firmsPanel_->hide();
    gis_->repaintNow();
}

// Navigation ----------------------------------------------------------------------------------

void MapPage::btnFullExtentClick() {
    // The fit raises the zoom rule, which gives the buildings their transparency back.
    if (VectorLayer* houses = gis_->layer(buildingsName_))
        houses->setTransparency(0);
    gis_->fullExtent();
}

void MapPage::btnZoomOutClick() {
    if (gis_->zoomLevel() < 0.245)
        return;
    gis_->setZoom(gis_->zoom() / 2);
    // This close to the whole map the page's own repaint follows, which also takes away the
    // callout and the list.
    if (gis_->zoomLevel() < 0.3)
        repaintNow();
}

// A checkable button toggles itself when clicked, so a second click would release it while its
// mode stays on; setting both states puts that right.
void MapPage::btnZoomClick() {
    gis_->setMode(GisViewer::Mode::Zoom);
    btnZoom_->setChecked(true);
    btnMoveMap_->setChecked(false);
}

void MapPage::btnMoveMapClick() {
    gis_->setMode(GisViewer::Mode::Drag);
    btnMoveMap_->setChecked(true);
    btnZoom_->setChecked(false);
}

void MapPage::btnZoomInClick() {
    // From level 40 up the button sets a fixed zoom instead of doubling. The 8 is a zoom in pixels
    // per map unit, not a level like the 40.
    if (gis_->zoomLevel() >= 40)
        gis_->setZoom(8);
    else
        gis_->setZoom(gis_->zoom() * 2);
}

// Each wheel signal changes the zoom by a 200th, so zoom 2 becomes 2.01. A step down from there
// gives 1.99995: the two steps are not exact inverses.
void MapPage::wheelTurnedUp() {
    if (gis_->zoomLevel() >= 40)
        return;
    gis_->setZoom(gis_->zoom() + gis_->zoom() / 200);
}

void MapPage::wheelTurnedDown() {
    if (gis_->zoomLevel() < 0.245)
        return;
    gis_->setZoom(gis_->zoom() - gis_->zoom() / 200);
}

// Runs on zoomChanged. Where zoomRule has no answer for the level, transparency and label sizes
// stay as they were.
void MapPage::followZoom() {
    const auto rule = zoomRule(gis_->zoomLevel());
    if (!rule)
        return;
    if (VectorLayer* l = gis_->layer(buildingsName_))
        l->setTransparency(rule->buildings);
    if (VectorLayer* l = gis_->layer(QStringLiteral("Yellow_mask")))
        l->setTransparency(rule->yellowMask);
    if (VectorLayer* l = gis_->layer(QStringLiteral("Roads")))
        l->setTransparency(rule->roads);
    // The label painters read these sizes as they draw, so a new size needs another paint;
    // comparing first spares it while the size holds.
    if (streetLabelSize_ != rule->streetLabelSize || houseLabelSize_ != rule->houseLabelSize) {
        streetLabelSize_ = rule->streetLabelSize;
        houseLabelSize_ = rule->houseLabelSize;
        gis_->invalidate();
    }
}

// Moving the mouse over the map is enough to give it the focus. The frame is coloured here because
// eventFilter reacts only to focus changes made by keyboard, and mapTookFocus is emitted once per
// taking, not on each move.
void MapPage::viewerMouseMoved(QMouseEvent*) {
    if (gis_->hasFocus())
        return;
    gis_->setFocus(Qt::MouseFocusReason);
    setMapFrameColour(mapFrameFocused);
    emit mapTookFocus();
}

// For focus that leaves the map other than by Tab or a shortcut, where eventFilter leaves the
// frame as it is.
void MapPage::releaseFocusFrame() { setMapFrameColour(mapFrameIdle); }

void MapPage::setMapFrameColour(const QColor& c) {
    mapFrameColour_ = c;
    setFrameBorder(panelForMap_, c, 2);
}

void MapPage::setStreetsFrameColour(const QColor& c) {
    streetsFrameColour_ = c;
    setFrameBorder(streetsFrame_, c, 1);
}

// Watches the viewer, the list of firms and the street box. Key presses of the first two are
// settled by their handlers, whose result decides whether the widget still gets the key; focus
// events are only observed and travel on.
bool MapPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gis_) {
        if (event->type() == QEvent::KeyPress)
            return viewerKeyPress(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
                setMapFrameColour(event->type() == QEvent::FocusIn ? mapFrameFocused : mapFrameIdle);
            gis_->update(); // the keyboard cursor comes and goes with the focus
        }
    } else if (watched == firmsPanel_ && event->type() == QEvent::KeyPress) {
        return firmsPanelKeyPress(static_cast<QKeyEvent*>(event));
    } else if (watched == streetsCombo_) {
        switch (event->type()) {
        case QEvent::FocusIn:
            setStreetsFrameColour(streetsFrameFocused);
            break;
        case QEvent::FocusOut:
            setStreetsFrameColour(streetsFrameIdle);
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter is taken from the box and starts the search or zooms to the marker already
            // shown; other keys still reach the box.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                streetBoxKeyPressed();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Labels --------------------------------------------------------------------------------------

void MapPage::drawLabel(QPainter& p, const MapText& t, LabelPass& pass) {
    // A text the pass refuses is neither recorded nor drawn, so labels_ lists only what was
    // painted.
    if (!pass.place(t))
        return;
    if (recordLabels_)
        labels_.push_back(t);
    drawMapText(p, t);
}

// A cheap test made before a label is built: in a view 800 pixels wide, x may run from -2000 to
// 2800. A coordinate that is NaN fails every comparison and is turned away.
bool MapPage::labelAnchorNear(QPointF at) const {
    return at.x() >= -labelReach && at.x() <= gis_->width() + labelReach && at.y() >= -labelReach
           && at.y() <= gis_->height() + labelReach;
}

// Paints one name point: level range, position and text are checked in turn, then the name is
// drawn unless a copy of it stands close by, and at high zoom it is repeated along its road.
void MapPage::paintStreetLabel(QPainter& p, const ShapeView& shape) {
    const double level = gis_->zoomLevel();
    const VectorLayer& l = shape.layer();
    const int text = streetTextField_, rotation = streetRotationField_;
    if (text < 0 || rotation < 0)
        return;
    // A column the file lacks is passed as an empty text, so zoomRangeOf has to cope with blanks.
    const ZoomRange range = zoomRangeOf(streetMinZoomField_ >= 0 ? l.fieldAt(shape.index(), streetMinZoomField_) : QString(),
                                        streetMaxZoomField_ >= 0 ? l.fieldAt(shape.index(), streetMaxZoomField_) : QString());
    if (!range.holds(level))
        return;
    const QPointF at = gis_->mapToScreen(shape.centroid());
    if (!labelAnchorNear(at))
        return;
    const auto t = streetLabel(l.fieldAt(shape.index(), text), l.fieldAt(shape.index(), rotation).trimmed().toDouble(),
                               level, at, streetLabelSize_, range);
    if (!t)
        return;
    // A name point close after a copy of its own name adds nothing but clutter.
    const QSizeF size = mapTextSize(*t);
    // For a name 90 pixels wide, the same text within 150 pixels suppresses this one.
    if (labelMeetsView(*t, size.width()) && !streetPass_.sameTextNear(*t, size.width() + streetNameGap / 2))
        drawLabel(p, *t, streetPass_);
    // Not tied to the name itself having been drawn: its point may lie outside the view while
    // copies further along the road fall inside.
    if (level > repeatNamesAbove)
        repeatStreetLabel(p, *t, size, shape.centroid());
}

// A rotated text can run from its corner in any direction, so its full width is allowed on every
// side, and 20 pixels more. With w = 100 and a view 800 wide, x may run from -120 to 920.
bool MapPage::labelMeetsView(const MapText& t, double w) const {
    return t.topLeft.x() >= -w - 20 && t.topLeft.x() <= gis_->width() + w + 20 && t.topLeft.y() >= -w - 20
           && t.topLeft.y() <= gis_->height() + w + 20;
}

// Walks from the name in both directions along its own slant and draws copies while they stay on
// the road. The walk is straight, so it ends where the road bends away from under the text.
void MapPage::repeatStreetLabel(QPainter& p, const MapText& t, QSizeF size, QPointF namePoint) {
    const VectorLayer* roads = gis_->layer(QStringLiteral("Roads"));
    if (!roads)
        return;
    // The road area under the name point; copies go along it as far as it holds them.
    std::vector<int> ids;
    // The query takes a square of one map unit around the point and yields candidates; distance 0
    // then picks the first area that really contains it.
    roads->query(QRectF(namePoint - QPointF(0.5, 0.5), QSizeF(1, 1)), ids);
    const Shape* road = nullptr;
    for (int i : ids)
        if (roads->shape(i).kind == ShapeKind::Area && distanceToShape(roads->shape(i), namePoint) == 0) {
            road = &roads->shape(i);
            break;
        }
    if (!road)
        return;
    // The angle is in tenths of a degree, counter-clockwise, and screen y grows downwards, hence
    // the minus sign. At 900 the text runs straight up: along is (0, -1), and across, from its top
    // edge to its bottom, is (1, 0).
    const double a = t.angle / 10.0 * 3.14159265358979323846 / 180;
    const QPointF along(std::cos(a), -std::sin(a)), across(std::sin(a), std::cos(a)); // on screen
    // Measured from start to start: a name 90 pixels wide repeats every 210, with 120 clear
    // between.
    const double step = size.width() + streetNameGap;
    // The bounds are compared first, so the costlier distance to the outline is worked out only
    // for points that could be inside.
    auto onRoad = [&](QPointF screen) {
        const QPointF m = gis_->screenToMap(screen);
        const QRectF& b = road->bounds;
        return m.x() >= b.left() && m.x() <= b.right() && m.y() >= b.top() && m.y() <= b.bottom()
               && distanceToShape(*road, m) == 0;
    };
    for (int direction : {1, -1}) {
        // k starts at 1 because 0 is the name itself. The walk normally ends at one of the breaks;
        // 200 is a hard limit for very long roads.
        for (int k = 1; k < 200; ++k) {
            MapText copy = t;
            copy.topLeft = t.topLeft + along * (direction * k * step);
            if (!labelAnchorNear(copy.topLeft))
                break;
            // Checks both ends of the text's middle line, not its corner, which may stick out over
            // the edge of a narrow road. A copy outside the view does not end the walk, as later
            // ones may enter it.
            const QPointF start = copy.topLeft + across * (size.height() / 2);
            if (!onRoad(start) || !onRoad(start + along * size.width()))
                break;
            // Several name points of one street send copies: one a step along is enough.
            if (labelMeetsView(copy, size.width()) && !streetPass_.sameTextNear(copy, step * 0.9))
                drawLabel(p, copy, streetPass_);
        }
    }
}

// Numbers go into housePass_, apart from the street names in streetPass_, so the two kinds do not
// compete for room. The level limit of 7 is the same one openCalloutAt uses, so a building opens a
// callout only at levels where numbers can show.
void MapPage::paintHouseLabel(QPainter& p, const ShapeView& shape) {
    const double level = gis_->zoomLevel();
    if (level <= 7)
        return;
    const VectorLayer& l = shape.layer();
    const int number = houseNumberField_;
    if (number < 0)
        return;
    const QPointF at = gis_->mapToScreen(shape.centroid());
    if (!labelAnchorNear(at))
        return;
    const auto t = houseLabel(l.fieldAt(shape.index(), number), level, at, houseLabelSize_);
    if (t)
        drawLabel(p, *t, housePass_);
}

} // namespace vg::map
