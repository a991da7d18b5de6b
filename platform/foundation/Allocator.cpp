#include "platform/foundation/Allocator.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace allocator {

namespace {

constexpr std::chrono::seconds kQuiet{2};

// One thread that waits for the news to stop coming, then hands the free pages back. Made on the
// first news and never ended (nor deleted): the reaper of media sessions, a static itself, may
// bring news while the program's statics are going away.
class Releaser {
public:
    static Releaser &instance() {
        static Releaser *releaser = new Releaser;
        return *releaser;
    }

    void freed() {
        {
            std::lock_guard lock(m_mutex);
            m_due = std::chrono::steady_clock::now() + kQuiet;
        }
        m_cond.notify_one();
    }

private:
    Releaser() {
        std::thread([this] { run(); }).detach();
    }

    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_cond.wait(lock, [this] { return m_due.has_value(); });
            // Each news moves the moment on.
            while (m_cond.wait_until(lock, *m_due) != std::cv_status::timeout ||
                   std::chrono::steady_clock::now() < *m_due) {
            }
            m_due.reset();
            lock.unlock();
#ifdef __GLIBC__
            malloc_trim(0);
#endif
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::optional<std::chrono::steady_clock::time_point> m_due;
};

} // namespace

void releaseFreedMemorySoon() {
    Releaser::instance().freed();
}

} // namespace allocator
