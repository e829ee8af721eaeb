#pragma once

#include "data/streetlist.h"
#include "map/vectorlayer.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace vg::data {
class Connection;
}

namespace vg::app {

// The parts of the start that the first showing of the window does not need: the street list
// and the map layers. Both are read on workers while the window comes up and are handed over
// on the owner's thread in the order of the start, the streets first, as soon as they are
// read or at once when something needs them now (finish()). Each step takes a turn of the
// event loop of its own, so that the window answers between them. The first failure is
// handed over instead of the rest, and nothing comes after it.
class DeferredStart : public QObject {
    Q_OBJECT
public:
    using Layers = std::vector<std::unique_ptr<map::VectorLayer>>;
    struct Steps {
        std::function<void(const std::vector<data::StreetEntry>&)> streets;   // may throw DbError
        std::function<void(const std::vector<data::StreetEntry>&)> streetBox; // the next turn
        // With the extent of their shapes (map::coreExtent), worked out on the reader's worker.
        std::function<void(Layers, QRectF extent)> layers;
        std::function<void(const QString& details)> failed;
    };

    explicit DeferredStart(QObject* parent = nullptr);
    ~DeferredStart() override; // waits for the workers

    void setSteps(Steps steps) { steps_ = std::move(steps); }
    // The layers need only the files; the streets read base's file on a connection of their
    // own, so they start once the start's own writes to it are over. Throws DbError when
    // base's engine cannot be loaded.
    void startLayers(const QString& appDir);
    void startStreets(data::Connection& base);
    // Waits for what is still being read and hands it over now.
    void finish() { handOver(true); }
    // Nothing more is handed over (the start failed elsewhere).
    void cancel() { stopped_ = true; }
    bool done() const { return stopped_ || (streetsGiven_ && !streetBoxDue_ && layersGiven_); }

private:
    struct ReadLayers {
        Layers layers;
        QRectF extent;
    };
    void handOver(bool wait);
    // Hands over the next step that is ready (or waits for it); false when none is.
    bool handOverStep(bool wait);
    std::function<void()> ended(std::atomic<bool>& flag);

    Steps steps_;
    std::future<std::vector<data::StreetEntry>> streets_;
    std::future<ReadLayers> layers_;
    std::vector<data::StreetEntry> streetList_; // between the two street steps
    bool streetBoxDue_ = false;
    std::atomic<bool> streetsRead_{false};
    std::atomic<bool> layersRead_{false};
    bool streetsGiven_ = true;
    bool layersGiven_ = true;
    bool stopped_ = false;
    bool busy_ = false;
};

} // namespace vg::app
