#pragma once

#include <QObject>
#include <QTimer>

namespace vg::app {

// Memory freed by worker threads stays with the C library's per-thread pools, counted as
// the program's resident memory, until it is handed back. Gives back what is free now.
void releaseFreedMemory();

// Large blocks go straight to the system and back, instead of raising the library's limit
// for them and leaving holes in the pools after each list or map read; once, before the
// first thread starts.
void keepLargeBlocksOutOfPools();

// Looks every few seconds and gives back the free memory once it is worth it (a search or
// a list read on a worker has ended), so the program does not keep its largest size.
class FreedMemoryWatch : public QObject {
public:
    explicit FreedMemoryWatch(QObject* parent = nullptr);

private:
    QTimer timer_;
};

} // namespace vg::app
