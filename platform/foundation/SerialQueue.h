#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// One worker thread running jobs in the order they were queued. The destructor finishes
// the jobs already queued before it returns, so nothing queued is lost at exit. The thread
// starts with the first job: a queue given nothing (the chat client's until a room is entered)
// costs no thread.
class SerialQueue {
public:
    explicit SerialQueue(QString name = {});
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    void async(std::function<void()> job);
    void sync(const std::function<void()> &job); // runs inline when called on the queue itself
    void waitUntilIdle();
    bool isCurrent() const;
    const QString &name() const { return m_name; }

private:
    void run();
    void startLocked();

    QString m_name;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};
};
