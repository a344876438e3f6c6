/*
 * Runs posted jobs on a fixed set of threads started by the constructor. All threads share the
 * mutex-guarded deque, the busy count and the stopping flag. tryPost refuses a job once queued
 * plus running jobs reach threads plus maxQueued. The destructor sets stopping, wakes every thread
 * and joins them after they have drained the queue.
 */
#include "service/WorkerPool.h"

namespace velmora::service {

WorkerPool::WorkerPool(std::size_t threads, std::size_t maxQueued)
    : m_threadCount(threads)
    , m_maxQueued(maxQueued) {
    m_threads.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_work.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

bool WorkerPool::tryPost(std::function<void()> job) {
    {
        const std::lock_guard lock(m_mutex);
        // Served at once, or behind at most maxQueued others.
        if (m_stopping || m_jobs.size() + m_busy >= m_threadCount + m_maxQueued)
            return false;
        m_jobs.push_back(std::move(job));
    }
    m_work.notify_one();
    return true;
}

void WorkerPool::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty())
            return; // stopping, and every job taken has run
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // The capacity check in tryPost counts running jobs through this number.
        ++m_busy;
        lock.unlock();
        job();
        // Destroys the job's captured state before the lock is taken again.
        job = nullptr;
        lock.lock();
        --m_busy;
    }
}

} // namespace velmora::service
