#pragma once

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads worth starting for work that splits evenly: the processors there
// are, at most eight (memory bandwidth gives out before more would help).
inline int WorkerThreads()
{
    return std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
}

// Runs AWork(0) .. AWork(ACount - 1) at once, each on a thread of its own
// (the first on the calling thread), and waits for every one. The first
// call, by index, that threw has its exception rethrown after all ended.
template <class Work>
void RunInParallel(int ACount, const Work &AWork)
{
    std::vector<std::exception_ptr> failures(size_t(std::max(ACount, 0)));
    auto run = [&](int i) {
        try {
            AWork(i);
        } catch (...) {
            failures[size_t(i)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(failures.size());
    for (int i = 1; i < ACount; ++i)
        threads.emplace_back(run, i);
    if (ACount > 0)
        run(0);
    for (std::thread &t : threads)
        t.join();
    for (const std::exception_ptr &f : failures)
        if (f)
            std::rethrow_exception(f);
}

// Splits [0, ACount) into even blocks of at least AMinBlock items, at most
// one per worker thread, and runs AWork(from, to) on each at once.
template <class Work>
void RunInBlocks(long long ACount, long long AMinBlock, const Work &AWork)
{
    const int blocks = int(std::clamp<long long>(ACount / std::max(AMinBlock, 1LL), 1, WorkerThreads()));
    RunInParallel(blocks, [&](int b) { AWork(ACount * b / blocks, ACount * (b + 1) / blocks); });
}

// A thread of its own that runs the jobs posted to it, one at a time.
class TWorkerThread {
public:
    TWorkerThread() : FThread([this] { Run(); }) {}
    ~TWorkerThread()
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FStop = true;
        }
        FChanged.notify_all();
        FThread.join();
    }
    TWorkerThread(const TWorkerThread &) = delete;
    TWorkerThread &operator=(const TWorkerThread &) = delete;

    // Hands AJob over; the job posted before must have been waited for.
    void Post(std::function<void()> AJob)
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FJob = std::move(AJob);
            FFailure = nullptr;
        }
        FChanged.notify_all();
    }
    // Waits until the posted job has run; answers what it threw, if it did.
    std::exception_ptr Wait()
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FChanged.wait(lock, [this] { return !FJob; });
        return FFailure;
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(FMutex);
        for (;;) {
            FChanged.wait(lock, [this] { return FStop || FJob; });
            if (!FJob)
                return;
            lock.unlock();
            std::exception_ptr failure;
            try {
                FJob();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            FJob = nullptr;
            FFailure = failure;
            FChanged.notify_all();
        }
    }

    std::mutex FMutex;
    std::condition_variable FChanged;
    std::function<void()> FJob;
    std::exception_ptr FFailure;
    bool FStop = false;
    std::thread FThread; // last: it starts once the rest is ready
};
