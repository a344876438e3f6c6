#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::service {

// The threads that serve whole requests, with a bounded queue in front of them: a job that would
// wait behind more than maxQueued others is refused, and its request is answered 503 at once.
// Thread-safe.
class WorkerPool {
public:
    WorkerPool(std::size_t threads, std::size_t maxQueued);
    // Runs every job taken, then ends the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Takes the job when a worker is free or the queue has room; false otherwise (the job is
    // not run).
    bool tryPost(std::function<void()> job);

private:
    void run();

    const std::size_t m_threadCount;
    const std::size_t m_maxQueued;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::deque<std::function<void()>> m_jobs;
    std::size_t m_busy = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace velmora::service
