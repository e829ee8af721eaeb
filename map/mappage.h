#pragma once

#include "map/gisviewer.h"
#include "map/labelpass.h"
#include "map/labels.h"
#include "map/mapaddresses.h"
#include "map/buildingfirms.h"
#include "map/marks.h"
#include "map/scalebar.h"

#include "data/streetlist.h"

#include <QWidget>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QKeyEvent;
class QFrame;
class QLabel;
class QToolBar;
class QToolButton;

namespace vg::data {
class BackgroundQuery;
class Connection;
}

namespace vg::map {

class BuildingFirmsPanel;
class MapRuler;
class NearbyPanel;
struct NearbyPlaces;

// The map page ("Схема города") of the firm card: tool bar with navigation and the street
// search, the viewer in its focus frame, the copyright line. It owns the map state of the main
// window: the label sizes, the firm's map addresses and the street marker.
class MapPage : public QWidget {
    Q_OBJECT
public:
    explicit MapPage(QWidget* parent = nullptr);
    ~MapPage() override;

    // Cursors, the eight layers, AutoCenter, fit, MinZoomSize 15, drag mode. Throws LayerError
    // (a std::runtime_error) when a layer file is missing or broken; the map is then empty.
    // The same in two steps, for layers read elsewhere (readBaseMap()): the cursors, then the
    // layers with everything that depends on them.
    void setup(const QString& appDir);
    void setupCursors(const QString& appDir);
    // extent: the layers' coreExtent() when the reader worked it out, else it is worked out here.
    void setLayers(std::vector<std::unique_ptr<VectorLayer>> layers, std::optional<QRectF> extent = std::nullopt);
    // Called before the map is shown or moved to a firm, so that layers still being read
    // elsewhere can be put in first.
    void setBeforeUse(std::function<void()> hook) { beforeUse_ = std::move(hook); }

    GisViewer* viewer() const { return gis_; }

    // The directory database the address and street searches read (not owned).
    void setDirectory(vg::data::Connection* base);

    // Map_Addresses / Map_Address_Count, filled by the firm card.
    MapAddresses& mapAddresses() { return addresses_; }
    const MapAddresses& mapAddresses() const { return addresses_; }
    bool firmOnMap() const { return firmOnMap_; }
    // Empties the used entries (count 0) and clears Firm_On_Map.
    void clearMapAddresses();
    // Locates every entry; throws DbError.
    void locateAddresses();

    // The map's street box: an empty first item, then the streets of city 1 (item data = ID).
    void fillStreets(const std::vector<vg::data::StreetEntry>& streets);
    // Chooses the street in the street box and searches it, as its button does. False when
    // the box has no such street.
    bool showStreet(qint64 streetId);

    void repaintNow(); // repaint at once; drops a building callout
    void releaseFocusFrame(); // the firm list took the focus back

    int streetLabelSize() const { return streetLabelSize_; }
    int houseLabelSize() const { return houseLabelSize_; }
    bool streetMarkerOn() const { return streetMarkerOn_; }
    QPointF streetMarker() const { return {streetMarkerX_, streetMarkerY_}; }
    const QString& searchStreetName() const { return searchStreetName_; }
    const QString& searchStreetType() const { return searchStreetType_; }
    int searchButtonImage() const { return searchButtonImage_; }
    QColor mapFrameColour() const { return mapFrameColour_; }
    QColor streetsFrameColour() const { return streetsFrameColour_; }

    // What the last repaint drew: overlays always, labels while recording is on.
    const PaintedMarks& paintedMarks() const { return marks_; }
    void setRecordLabels(bool on) { recordLabels_ = on; }
    const std::vector<MapText>& paintedLabels() const { return labels_; }
    void clearPaintedLabels() { labels_.clear(); }

    // Zoom level of a street or a building in view.
    static constexpr double streetLevel = 20;
    // "Показать предприятие на карте": the firm's located addresses in view, one centred at
    // street level, several all with a margin. False, and nothing moves, when none is located.
    bool showFirmOnMap();
    QToolButton* showFirmButton() const { return showFirmButton_; }
    ScaleBar* scaleBar() const { return scaleBar_; }
    // The firms of the building in the callout (buildingcallout.cpp).
    BuildingFirmsPanel* buildingFirmsPanel() const { return firmsPanel_; }

    // The map on paper (mapsheet.cpp): the visible map with its marks, the scale bar, a north
    // arrow, the copyright line and the date, drawn into a page rectangle of any device.
    void paintSheet(QPainter& p, const QRectF& page);
    void printMap();  // the print preview
    void saveMap();   // PNG or PDF, through the save dialog
    QString saveMapTo(const QString& path); // why not, or empty
    bool isPrinting() const { return printing_; }

    // The ruler of the tool bar (mapruler.h).
    MapRuler* ruler() const { return ruler_; }

    // "What is near" (nearbymap.cpp): the panel beside the map with the firms around a building
    // by rubric, their buildings flagged. From the callout's line, or for an address of a card
    // ("Что рядом с этим адресом"); an address whose building is not on the map gets a message.
    void showNearBuilding(int shape);
    void showNearAddress(qint64 addressId);
    void closeNearby();
    NearbyPanel* nearbyPanel() const { return nearPanel_; }
    // Waits for the search running on the worker and shows its outcome now (tests, benchmarks).
    void finishNearbySearch();

signals:
    void mapTookFocus();
    void firmChosen(qint64 firmId); // a name in a building's callout // the viewer took the focus from the mouse hovering it

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Following the firm and the street marker (firmonmap.cpp).
    void buildFollowControls();
    void updateShowFirmButton();
    std::vector<QPointF> locatedPoints() const;
    void fitToPoints(const std::vector<QPointF>& points);
    void viewerDoubleClicked(QMouseEvent* event);
    void zoomToStreetMarker();
    void listBuildingFirms(const QString& type, const QString& name, const QString& number);
    BuildingFirms& buildingIndex(); // throws DbError

    // What is near (nearbymap.cpp).
    void buildNearbyPanel(QWidget* beside);
    void searchNearby();
    void nameNearbyRubric(int rubric);
    // Runs on the worker's own connection; done() on this thread, unless newer work came first.
    void nearWork(std::function<void(vg::data::Connection&)> work, std::function<void()> done);
    void nearbyFirmActivated(qint64 firmId, QPointF centre);
    void paintNearby(QPainter& p);

    // Navigation.
    void btnFullExtentClick();
    void btnZoomOutClick();
    void btnZoomClick();
    void btnMoveMapClick();
    void btnZoomInClick();
    void followZoom();
    void wheelTurnedUp();
    void wheelTurnedDown();
    void viewerMouseMoved(QMouseEvent* event);
    void setMapFrameColour(const QColor& c);

    // Labels.
    void paintStreetLabel(QPainter& p, const ShapeView& shape);
    void paintHouseLabel(QPainter& p, const ShapeView& shape);
    void drawLabel(QPainter& p, const MapText& t, LabelPass& pass);
    bool labelAnchorNear(QPointF screenPoint) const;
    bool labelMeetsView(const MapText& t, double width) const;
    void repeatStreetLabel(QPainter& p, const MapText& t, QSizeF size, QPointF namePoint);

    // Marks.
    void paintMarks(QPainter& p);
    void viewerMousePressed(QMouseEvent* event);
    // The callout of the building at a point of the viewer; false when there is none.
    bool openCalloutAt(QPoint at);
    void closeCallout();

    // The map by keyboard (mapkeys.cpp): arrows pan, +/- zoom, Home fits, Enter opens the
    // callout of the building under the cross at the centre, Esc closes it, Tab enters its firms.
    void buildKeyboardControls();
    bool viewerKeyPress(QKeyEvent* event);
    bool firmsPanelKeyPress(QKeyEvent* event);
    void panBy(double screenDx, double screenDy);
    void paintKeyboardCursor(QPainter& p);
    // What the map shows, for a screen reader: the scale, the building of the callout.
    void describeView();
    void showChosenStreet(int index);
    void streetBoxKeyPressed();
    void setStreetsFrameColour(const QColor& c);
    void findStreet();
    void setSearchButtonImage(int index);

    GisViewer* gis_ = nullptr;
    QFrame* toolbarPanel_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QToolButton* btnFullExtent_ = nullptr;
    QToolButton* btnZoomOut_ = nullptr;
    QToolButton* btnZoom_ = nullptr;
    QToolButton* btnMoveMap_ = nullptr;
    QToolButton* btnZoomIn_ = nullptr;
    QFrame* streetsFrame_ = nullptr;
    QComboBox* streetsCombo_ = nullptr;
    QToolButton* searchButton_ = nullptr;
    QToolButton* showFirmButton_ = nullptr;
    ScaleBar* scaleBar_ = nullptr;
    BuildingFirmsPanel* firmsPanel_ = nullptr;
    std::unique_ptr<BuildingFirms> buildingFirms_; // built on the first building clicked
    // Built on a worker with its own connection once the map is first shown, so that the first
    // click does not wait for all of it.
    std::future<std::unique_ptr<BuildingFirms>> pendingFirms_;
    void prepareBuildingFirms();
    QFrame* panelForMap_ = nullptr;
    NearbyPanel* nearPanel_ = nullptr;
    std::unique_ptr<vg::data::BackgroundQuery> nearWorker_; // on the directory's file, made on first use
    int nearOrigin_ = -1;                                   // the building searched around
    std::shared_ptr<NearbyPlaces> nearPlaces_;              // of the search shown
    std::function<void()> nearDone_;                        // of the work on the worker
    QToolButton* rulerButton_ = nullptr;
    MapRuler* ruler_ = nullptr;
    QString saveFolder_; // of the last map saved
    bool printing_ = false;
    QLabel* labelGeo_ = nullptr;

    vg::data::Connection* base_ = nullptr;
    std::function<void()> beforeUse_;
    QString buildingsName_ = QStringLiteral("buildings");
    int streetLabelSize_ = 11;
    int houseLabelSize_ = 11;

    MapAddresses addresses_;
    bool firmOnMap_ = false;

    QString searchStreetName_;
    QString searchStreetType_;
    float streetMarkerX_ = 0;
    float streetMarkerY_ = 0;
    bool streetMarkerOn_ = false;
    int lastStreetIndex_ = -1;
    int searchButtonImage_ = 0;

    struct Callout {
        int layer = -1;
        int shape = -1;
        QPoint at;
        QString text;
    };
    std::optional<Callout> callout_;

    QColor mapFrameColour_;
    QColor streetsFrameColour_;
    PaintedMarks marks_;
    // Attribute columns of the label painters; -1 when the layer file lacks the field.
    int streetTextField_ = -1;
    int streetRotationField_ = -1;
    int streetMinZoomField_ = -1, streetMaxZoomField_ = -1; // absent in most maps
    int houseNumberField_ = -1;
    LabelPass streetPass_;
    LabelPass housePass_;
    bool recordLabels_ = false;
    std::vector<MapText> labels_;
};

} // namespace vg::map
