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

// Runs ATask(0) .. ATask(ACount - 1) on the calling thread and on the idle
// threads of a pool kept for the life of the process (WorkerThreads() - 1 of
// them, started on first use), and waits for every one. Each index runs
// once; which thread runs it is left open, so a task must not wait for
// another task of the same call. A task may itself run tasks: the thread
// that asks takes its own tasks as long as no other thread has. The first
// call, by index, that threw has its exception rethrown after all ended.
void RunTasks(int ACount, const std::function<void(int)> &ATask);

// Runs AWork(0) .. AWork(ACount - 1) at once where threads are free (see
// RunTasks), and waits for every one.
template <class Work>
void RunInParallel(int ACount, const Work &AWork)
{
    if (ACount == 1) {
        AWork(0);
        return;
    }
    RunTasks(ACount, [&AWork](int i) { AWork(i); });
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
