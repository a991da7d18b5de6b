/*
 * Runs queued jobs one by one on a worker thread started by the first async. One mutex guards the
 * job list and the busy and stopping flags; m_wake signals work or shutdown, m_idle an empty list.
 */
#include "platform/foundation/SerialQueue.h"

#include <pthread.h>

SerialQueue::SerialQueue(QString name) : m_name(std::move(name)) {}

void SerialQueue::startLocked() {
    // The caller holds m_mutex, which run takes first, so no job can call isCurrent before the id
    // is stored.
    m_thread = std::thread([this] { run(); });
    m_threadId.store(m_thread.get_id());
    if (!m_name.isEmpty())
        pthread_setname_np(m_thread.native_handle(), m_name.left(15).toUtf8().constData());
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SerialQueue::async(std::function<void()> job) {
    if (!job)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (!m_thread.joinable())
            startLocked();
    }
    m_wake.notify_one();
}

void SerialQueue::sync(const std::function<void()> &job) {
    // Waiting here for a job behind the running one would never end.
    if (isCurrent()) {
        job();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool done = false;
    async([&] {
        job();
        // Notifying under the lock keeps sync from returning and destroying doneCv during the
        // call.
        std::lock_guard lock(doneMutex);
        done = true;
        doneCv.notify_all();
    });
    std::unique_lock lock(doneMutex);
    doneCv.wait(lock, [&] { return done; });
}

void SerialQueue::waitUntilIdle() {
    if (isCurrent())
        return;
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

bool SerialQueue::isCurrent() const {
    return std::this_thread::get_id() == m_threadId.load();
}

void SerialQueue::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        // Stopping counts only once the list is empty: three jobs queued at shutdown all still
        // run.
        if (m_jobs.empty()) {
            if (m_stopping)
                return;
            continue;
        }
        auto job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        // Released so that a job can queue more jobs.
        lock.unlock();
        job();
        lock.lock();
        m_busy = false;
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}
