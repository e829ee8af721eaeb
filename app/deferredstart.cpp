#include "deferredstart.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "map/basemap.h"
#include "map/mapextent.h"

namespace vg::app {

DeferredStart::DeferredStart(QObject* parent) : QObject(parent) {}

DeferredStart::~DeferredStart() {
    // The workers post to this object when they end: both must be over before it goes.
    if (streets_.valid())
        streets_.wait();
    if (layers_.valid())
        layers_.wait();
}

std::function<void()> DeferredStart::ended(std::atomic<bool>& flag) {
    // A worker says it has ended; the hand-over runs on this object's thread.
    return [this, &flag] {
        flag = true;
        QMetaObject::invokeMethod(this, [this] { handOver(false); }, Qt::QueuedConnection);
    };
}

void DeferredStart::startLayers(const QString& appDir) {
    layers_ = std::async(std::launch::async, [appDir, done = ended(layersRead_)] {
        struct Done {
            const std::function<void()>& f;
            ~Done() { f(); }
        } notify{done};
        ReadLayers read{map::readBaseMap(appDir), {}};
        read.extent = map::coreExtent(read.layers);
        return read;
    });
    layersGiven_ = false;
}

void DeferredStart::startStreets(data::Connection& base) {
    streets_ = data::readStreetListLater(base, ended(streetsRead_));
    streetsGiven_ = false;
}

void DeferredStart::handOver(bool wait) {
    // A step's own dialog may run an event loop that brings the next notice in.
    if (busy_)
        return;
    busy_ = true;
    auto fail = [this](const QString& details) {
        stopped_ = true;
        streetList_.clear();
        if (steps_.failed)
            steps_.failed(details);
    };
    try {
        if (wait) {
            while (handOverStep(true)) {
            }
        } else if (handOverStep(false) && !stopped_) {
            // One step a turn of the event loop: the window paints and answers between them.
            QMetaObject::invokeMethod(this, [this] { handOver(false); }, Qt::QueuedConnection);
        }
    } catch (const data::DbError& e) {
        fail(e.message());
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
    busy_ = false;
}

bool DeferredStart::handOverStep(bool wait) {
    if (stopped_)
        return false;
    if (!streetsGiven_) {
        if (!wait && !streetsRead_)
            return false;
        streetsGiven_ = true;
        streetList_ = streets_.get();
        streetBoxDue_ = true;
        if (steps_.streets)
            steps_.streets(streetList_);
        return true;
    }
    if (streetBoxDue_) {
        streetBoxDue_ = false;
        const std::vector<data::StreetEntry> streets = std::move(streetList_);
        streetList_.clear();
        if (steps_.streetBox)
            steps_.streetBox(streets);
        return true;
    }
    if (!layersGiven_) {
        if (!wait && !layersRead_)
            return false;
        layersGiven_ = true;
        ReadLayers read = layers_.get();
        if (steps_.layers)
            steps_.layers(std::move(read.layers), read.extent);
        return true;
    }
    return false;
}

} // namespace vg::app
