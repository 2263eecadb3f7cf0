#include "platform/rtl/Parallel.h"

#include <algorithm>
#include <deque>

namespace {

// The tasks of one RunTasks call; it lives on the caller's stack.
struct TTaskJob {
    const std::function<void(int)> *Task;
    int Count;
    int Next = 0; // the first index nobody took
    int Done = 0;
    std::vector<std::exception_ptr> Failures;
    std::condition_variable Finished;
};

// Threads started once and kept: starting and joining threads on every
// parallel step cost more than the work of a short step.
class TTaskPool {
public:
    explicit TTaskPool(int AThreads)
    {
        for (int i = 0; i < AThreads; ++i)
            FThreads.emplace_back([this] { Serve(); });
    }

    void Run(int ACount, const std::function<void(int)> &ATask)
    {
        TTaskJob job{&ATask, ACount, 0, 0, std::vector<std::exception_ptr>(size_t(ACount)), {}};
        std::unique_lock<std::mutex> lock(FMutex);
        if (!FThreads.empty()) {
            FJobs.push_back(&job);
            FWork.notify_all();
        }
        // The asking thread takes its own tasks too, so a task that runs tasks never waits for a free thread.
        while (job.Next < job.Count)
            RunOne(job, Take(job), lock);
        job.Finished.wait(lock, [&job] { return job.Done == job.Count; });
        lock.unlock();
        for (const std::exception_ptr &f : job.Failures)
            if (f)
                std::rethrow_exception(f);
    }

private:
    // Takes the next index of AJob (the mutex held); a job whose every index is taken leaves the queue.
    int Take(TTaskJob &AJob)
    {
        const int i = AJob.Next++;
        if (AJob.Next == AJob.Count)
            if (const auto it = std::find(FJobs.begin(), FJobs.end(), &AJob); it != FJobs.end())
                FJobs.erase(it);
        return i;
    }

    // Runs task AIndex of AJob with the mutex released; the last to end wakes the asking thread.
    static void RunOne(TTaskJob &AJob, int AIndex, std::unique_lock<std::mutex> &ALock)
    {
        ALock.unlock();
        try {
            (*AJob.Task)(AIndex);
        } catch (...) {
            AJob.Failures[size_t(AIndex)] = std::current_exception();
        }
        ALock.lock();
        if (++AJob.Done == AJob.Count)
            AJob.Finished.notify_all(); // under the mutex: the job is still there
    }

    void Serve()
    {
        std::unique_lock<std::mutex> lock(FMutex);
        for (;;) {
            FWork.wait(lock, [this] { return !FJobs.empty(); });
            TTaskJob &job = *FJobs.front();
            RunOne(job, Take(job), lock);
        }
    }

    std::mutex FMutex;
    std::condition_variable FWork;
    std::deque<TTaskJob *> FJobs; // jobs with indexes nobody took, oldest first
    std::vector<std::thread> FThreads;
};

} // namespace

void RunTasks(int ACount, const std::function<void(int)> &ATask)
{
    if (ACount <= 0)
        return;
    // Never destroyed: its threads wait for work until the process ends, and
    // objects destroyed at exit may still run tasks.
    static TTaskPool *const pool = new TTaskPool(WorkerThreads() - 1);
    pool->Run(ACount, ATask);
}
