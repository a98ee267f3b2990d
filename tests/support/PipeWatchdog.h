// A bound on a step that must never wait on a pipe: a start that opens a pipe put where a
// stored file should be, for reading, blocks until something opens it for writing unless it
// opens without waiting. After a few seconds the watchdog opens every pipe it watches for
// writing, which lets such a reader go, and records that it had to; the test then fails
// instead of hanging until the test timeout.
#pragma once

#include <chrono>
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
                          std::chrono::milliseconds bound = std::chrono::seconds(5))
        : mThread([this, pipes = std::move(pipes), bound, done = mDone.get_future()] {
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
    }
    ~PipeWatchdog() { Stop(); }
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

    // Ends the watch once the step has returned; answers whether a reader had to be let go.
    bool Stop()
    {
        if (mThread.joinable())
        {
            mDone.set_value();
            mThread.join();
        }
        return mLetGo;
    }

private:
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
