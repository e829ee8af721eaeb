/*
 * Moves slow freeing and heap trimming off the caller's thread onto one worker. The two public
 * functions reach it through releaser(), which starts it on first use and gives null once exit has
 * begun to destroy it. Requests are recorded under the mutex before the wake-up; loop() empties
 * the queue, then does a pending trim, and only then looks at quit_.
 */
#include "releaser.h"

#include <condition_variable>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace vg::data {
namespace {

class Releaser {
public:
    Releaser() : thread_([this] { loop(); }) {}
    ~Releaser() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void trim() {
        {
            std::lock_guard lock(mutex_);
            trim_ = true;
        }
        wake_.notify_all();
    }
    void add(std::shared_ptr<const void> owner) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(owner));
        }
        wake_.notify_all();
    }

private:
    void loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || trim_ || !queue_.empty(); });
            while (!queue_.empty()) {
                std::shared_ptr<const void> owner = std::move(queue_.front());
                queue_.pop_front();
                // Unlocked while the last reference may go, so that add() and trim() do not wait
                // for a long free.
                lock.unlock();
                owner.reset();
                lock.lock();
            }
            if (std::exchange(trim_, false)) {
                lock.unlock();
#if defined(__GLIBC__)
                malloc_trim(0);
#endif
                lock.lock();
            }
            if (quit_)
                return;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<const void>> queue_;
    bool quit_ = false;
    bool trim_ = false;
    // Declared last, since loop() starts at once and uses the members above.
    std::thread thread_;
};

struct Holder {
    Releaser releaser;
    static inline bool alive = false;
    Holder() { alive = true; }
    // Runs before the releaser member is destroyed, so calls made after this point get null.
    ~Holder() { alive = false; }
};

Releaser* releaser() {
    static Holder holder;
    return Holder::alive ? &holder.releaser : nullptr;
}

} // namespace

void releaseLater(std::shared_ptr<const void> owner) {
    if (Releaser* r = releaser())
        r->add(std::move(owner));
    else
        owner.reset();
}

void trimFreedMemoryLater() {
    if (Releaser* r = releaser())
        r->trim();
}

} // namespace vg::data
