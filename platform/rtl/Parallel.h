#pragma once

#include <algorithm>
#include <exception>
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
