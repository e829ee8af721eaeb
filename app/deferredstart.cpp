#include "deferredstart.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "map/basemap.h"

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
        return map::readBaseMap(appDir);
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
        if (steps_.failed)
            steps_.failed(details);
    };
    try {
        if (!stopped_ && !streetsGiven_ && (wait || streetsRead_)) {
            streetsGiven_ = true;
            std::vector<data::StreetEntry> streets = streets_.get();
            if (steps_.streets)
                steps_.streets(std::move(streets));
            if (!wait && layersRead_) {
                // One step a turn of the event loop: the window paints between the two.
                QMetaObject::invokeMethod(this, [this] { handOver(false); }, Qt::QueuedConnection);
                busy_ = false;
                return;
            }
        }
        if (!stopped_ && streetsGiven_ && !layersGiven_ && (wait || layersRead_)) {
            layersGiven_ = true;
            Layers layers = layers_.get();
            if (steps_.layers)
                steps_.layers(std::move(layers));
        }
    } catch (const data::DbError& e) {
        fail(e.message());
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
    busy_ = false;
}

} // namespace vg::app
