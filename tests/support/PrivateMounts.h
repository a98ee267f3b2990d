// Drives for tests: memory file systems mounted in a mount namespace of the test's own, so that
// a test can take a drive away while the game runs and put another in its place, as a player
// who unplugs one stick and plugs in another would. Only the calling thread enters the
// namespace (the game saves on it); nothing outside the test sees the mounts. The destructor
// unmounts what is still mounted and takes the thread back to the namespace and the working
// folder it came from.
//
// Besides memory file systems it mounts real drives (Drives.h): images of FAT, exFAT, NTFS and
// ext4, and overlays. The user-space drivers among them run as children of the test for as
// long as their drive is mounted, and in the namespace, so that they see its mounts; they are
// ended and reaped when their drive is unmounted, or at the latest by the destructor. The
// members that deal with them are in Drives.cpp.
#pragma once

#include "Drives.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/types.h>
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
        EndDrivers();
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
    // Mounts a new memory file system as Mount does; when it cannot, says why on standard output
    // as a note that the case was not tried, and answers false.
    bool MountOrNote(const std::filesystem::path& at)
    {
        if (Made() && Mount(at))
            return true;
        std::cout << "[   NOTE   ] not tried: " << (Made() ? std::strerror(errno) : mWhy) << "\n";
        return false;
    }
    // Unmounts what was mounted last on the folder; false with errno set. A user-space
    // driver of that drive is reaped once it has ended (ended itself after about ten seconds).
    bool Unmount(const std::filesystem::path& at)
    {
        for (auto it = mMounted.rbegin(); it != mMounted.rend(); ++it)
            if (*it == at.string())
            {
                struct stat st{};
                const bool seen = ::stat(at.c_str(), &st) == 0; // the drive's device tells its driver
                if (::umount(at.c_str()) != 0)
                    return false;
                mMounted.erase(std::next(it).base());
                if (seen)
                    EndDriverOf(st.st_dev);
                return true;
            }
        errno = EINVAL;
        return false;
    }
    // Detaches what was mounted last on the folder at once, even while something holds a
    // folder or file on it: that drive lives on, out of sight, until the last holder lets
    // go. False with errno set.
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

    // Mounts the image of a drive of the kind (MakeImage) on the folder and returns once the
    // drive is there, at most about ten seconds on. False with the reason in why. The drive
    // is unmounted as the others are (Unmount, UnmountLazily, the destructor); a loop device
    // under it frees itself once the drive is gone.
    bool MountImage(DriveKind kind, const std::filesystem::path& image, const std::filesystem::path& at,
                    std::string& why);
    // Makes a new image of the kind (MakeImage) and mounts it on the folder, made first when
    // it is not there (MountImage). False with the reason in why, also when drives of the kind
    // cannot be mounted here (WhyCannotMount).
    bool MountNewImage(DriveKind kind, const std::filesystem::path& image, const std::filesystem::path& at,
                       std::string& why);
    // Mounts an overlay on the folder: lower below, changes into upper, with work the
    // overlay's own (an empty folder on upper's file system). False with the reason in why.
    bool MountOverlay(const std::filesystem::path& lower, const std::filesystem::path& upper,
                      const std::filesystem::path& work, const std::filesystem::path& at, std::string& why);

    // Writes every file system's changes out and has the system forget the folders and files
    // that nothing holds, as it does by itself under memory pressure: sync(), then "2" into
    // /proc/sys/vm/drop_caches. Returns once the user-space drivers of the drives mounted
    // here have heard what the system forgot, so that a look at a forgotten file on FAT or
    // exFAT finds the new number the driver makes up for it. False with the reason in why
    // (only root may).
    bool DropCaches(std::string& why);

private:
    // A user-space driver serving a mounted drive, with the drive's device number and folder.
    struct Driver
    {
        pid_t pid = -1;
        dev_t device = 0;
        std::string name;
        std::string at;
    };
    // Waits a while for the driver of the drive just unmounted to end, ending it if it does not.
    void EndDriverOf(dev_t device);
    // Waits a few seconds for every driver left to end, then ends those that have not: the
    // driver of a drive unmounted lazily lives on while anything holds a folder on it.
    void EndDrivers();

    int mNamespace = -1;
    int mFolder = -1;
    bool mEntered = false;
    std::string mWhy;
    std::vector<std::string> mMounted;
    std::vector<Driver> mDrivers;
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

} // namespace tvtest
