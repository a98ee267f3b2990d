// Drives for tests: memory file systems mounted in a mount namespace of the test's own, so that
// a test can take a drive away while the game runs and put another in its place, as a player
// who unplugs one stick and plugs in another would. Only the calling thread enters the
// namespace (the game saves on it); nothing outside the test sees the mounts. The destructor
// unmounts what is still mounted and takes the thread back to the namespace and the working
// folder it came from.
#pragma once

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tvtest
{
class PrivateMounts
{
public:
    PrivateMounts()
    {
        mNamespace = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
        mFolder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (mNamespace < 0 || mFolder < 0)
            mWhy = std::string("cannot hold the namespace and folder to come back to: ") + std::strerror(errno);
        else if (::unshare(CLONE_NEWNS) != 0)
            mWhy = std::string("no mount namespace can be made here: ") + std::strerror(errno);
        else
        {
            mEntered = true;
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                mWhy = std::string("the mounts cannot be made private here: ") + std::strerror(errno);
        }
    }
    ~PrivateMounts()
    {
        for (auto it = mMounted.rbegin(); it != mMounted.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
        if (mEntered)
        {
            ::setns(mNamespace, CLONE_NEWNS); // the way back moves the thread to the root folder...
            ::fchdir(mFolder);                // ...so it goes back to its own
        }
        for (int fd : {mNamespace, mFolder})
            if (fd >= 0)
                ::close(fd);
    }
    PrivateMounts(const PrivateMounts&) = delete;
    PrivateMounts& operator=(const PrivateMounts&) = delete;

    // Whether the namespace is there to mount in; when not, Why says why.
    bool Made() const { return mEntered && mWhy.empty(); }
    const std::string& Why() const { return mWhy; }

    // Mounts a new, empty memory file system on the folder; false with errno set.
    bool Mount(const std::filesystem::path& at)
    {
        if (!Made() || ::mount("tollivan-test", at.c_str(), "tmpfs", 0, "size=4m") != 0)
            return false;
        mMounted.push_back(at.string());
        return true;
    }
    // Unmounts what was mounted last on the folder; false with errno set.
    bool Unmount(const std::filesystem::path& at)
    {
        for (auto it = mMounted.rbegin(); it != mMounted.rend(); ++it)
            if (*it == at.string())
            {
                if (::umount(at.c_str()) != 0)
                    return false;
                mMounted.erase(std::next(it).base());
                return true;
            }
        errno = EINVAL;
        return false;
    }
    // The same, lazily: the drive goes from the folder at once and lives on, unseen, while
    // anything holds it (a folder on it held open, say).
    bool UnmountLazily(const std::filesystem::path& at)
    {
        for (auto it = mMounted.rbegin(); it != mMounted.rend(); ++it)
            if (*it == at.string())
            {
                if (::umount2(at.c_str(), MNT_DETACH) != 0)
                    return false;
                mMounted.erase(std::next(it).base());
                return true;
            }
        errno = EINVAL;
        return false;
    }

private:
    int mNamespace = -1;
    int mFolder = -1;
    bool mEntered = false;
    std::string mWhy;
    std::vector<std::string> mMounted;
};

// A folder's device and inode numbers, to tell whether another drive took the old one's.
struct FolderNumbers
{
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderNumbers&) const = default;
};
inline FolderNumbers NumbersOf(const std::filesystem::path& folder)
{
    struct stat st{};
    if (::stat(folder.c_str(), &st) != 0)
        return FolderNumbers();
    return FolderNumbers{st.st_dev, st.st_ino};
}

// Whether the file system at path keeps when each folder was made.
inline bool KeepsWhenMade(const std::filesystem::path& path)
{
    struct statx st{};
    return ::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &st) == 0 && (st.stx_mask & STATX_BTIME) != 0;
}

// Waits until a folder made now is made later than the one at path, so that a drive mounted
// next, or a folder made next, is told from it by when it was made: file times step with the
// clock's ticks, a few milliseconds apart. Bounded: at most about five seconds.
inline void WaitUntilMadeLaterThan(const std::filesystem::path& path)
{
    const auto made = [](const std::filesystem::path& at, statx_timestamp& when) {
        struct statx st{};
        if (::statx(AT_FDCWD, at.c_str(), 0, STATX_BTIME, &st) != 0 || (st.stx_mask & STATX_BTIME) == 0)
            return false;
        when = st.stx_btime;
        return true;
    };
    statx_timestamp then{};
    if (!made(path, then))
        return; // the file system keeps no such time
    const std::filesystem::path probe = path.parent_path() / ".made-later-probe";
    for (int tries = 0; tries < 5000; ++tries)
    {
        statx_timestamp now{};
        ::mkdir(probe.c_str(), 0700);
        const bool looked = made(probe, now);
        ::rmdir(probe.c_str());
        if (!looked || now.tv_sec > then.tv_sec || (now.tv_sec == then.tv_sec && now.tv_nsec > then.tv_nsec))
            return;
        ::usleep(1000);
    }
}
} // namespace tvtest
