// A bound on a step that must never wait on a pipe: a start that opens a pipe put where a
// stored file should be, for reading, blocks until something opens it for writing unless it
// opens without waiting. After a few seconds the watchdog opens every pipe it watches for
// writing, which lets such a reader go, and records that it had to; the test then fails
// instead of hanging until the test timeout.
//
// A step the watchdog fails to let go (a reader it cannot reach, or a fault of the watchdog
// itself) still ends: while pipes are watched an alarm is set, which ends the whole program
// with a line on standard error once the step has lasted lastBound. The bound does not rest on
// the watchdog's thread nor on whatever runs the program (ctest, a run of the whole program
// shuffled and repeated), so a hang fails in well under a minute wherever it happens. One
// watchdog watches at a time: the alarm is the process's.
#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tvtest
{
class PipeWatchdog
{
public:
    explicit PipeWatchdog(std::vector<std::filesystem::path> pipes,
                          std::chrono::milliseconds bound = std::chrono::seconds(5),
                          std::chrono::seconds lastBound = std::chrono::seconds(30))
        : mAlarmed(!pipes.empty()), mThread([this, pipes = std::move(pipes), bound, done = mDone.get_future()] {
              if (pipes.empty() || done.wait_for(bound) == std::future_status::ready)
                  return;
              do
              {
                  for (const std::filesystem::path& pipe : pipes)
                  {
                      // Opening for writing without waiting succeeds only while a reader has the
                      // pipe open; a reader blocked in its open is then let go.
                      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                      struct stat opened = {};
                      if (fd >= 0 && ::fstat(fd, &opened) == 0 && S_ISFIFO(opened.st_mode))
                          mLetGo = true;
                      if (fd >= 0)
                          ::close(fd);
                  }
              } while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
          })
    {
        if (!mAlarmed)
            return;
        struct sigaction ending = {};
        ending.sa_handler = EndTheProgram;
        sigemptyset(&ending.sa_mask);
        ::sigaction(SIGALRM, &ending, &mFormerAction);
        ::alarm(static_cast<unsigned>(lastBound.count()));
    }
    ~PipeWatchdog() { Stop(); }
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

    // Ends the watch once the step has returned; answers whether a reader had to be let go.
    bool Stop()
    {
        if (mAlarmed)
        {
            ::alarm(0);
            ::sigaction(SIGALRM, &mFormerAction, nullptr);
            mAlarmed = false;
        }
        if (mThread.joinable())
        {
            mDone.set_value();
            mThread.join();
        }
        return mLetGo;
    }

private:
    // Runs when the alarm goes off: says why, then ends the program as the alarm's own
    // action would, so that every runner counts it failed.
    static void EndTheProgram(int)
    {
        constexpr char kWords[] = "[ PIPE WATCHDOG ] a step still waits on a pipe that the watchdog did not let go: "
                                  "the program ends\n";
        [[maybe_unused]] const ssize_t said = ::write(STDERR_FILENO, kWords, sizeof kWords - 1);
        ::signal(SIGALRM, SIG_DFL);
        ::raise(SIGALRM);
    }

    bool mAlarmed;
    struct sigaction mFormerAction = {};
    std::promise<void> mDone;
    bool mLetGo = false; // written by the thread only, read once it has ended
    std::thread mThread;
};

// The pipes among the entries of the folders (not following links into others).
inline std::vector<std::filesystem::path> PipesIn(const std::vector<std::filesystem::path>& folders)
{
    std::vector<std::filesystem::path> pipes;
    for (const std::filesystem::path& folder : folders)
    {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.symlink_status(ec).type() == std::filesystem::file_type::fifo)
                pipes.push_back(entry.path());
    }
    return pipes;
}
} // namespace tvtest
