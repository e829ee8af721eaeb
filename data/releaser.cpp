#include "releaser.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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
            wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
            while (!queue_.empty()) {
                std::shared_ptr<const void> owner = std::move(queue_.front());
                queue_.pop_front();
                lock.unlock();
                owner.reset();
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
    std::thread thread_;
};

struct Holder {
    Releaser releaser;
    static inline bool alive = false;
    Holder() { alive = true; }
    ~Holder() { alive = false; }
};

} // namespace

void releaseLater(std::shared_ptr<const void> owner) {
    static Holder holder;
    if (!Holder::alive) {
        owner.reset();
        return;
    }
    holder.releaser.add(std::move(owner));
}

} // namespace vg::data
