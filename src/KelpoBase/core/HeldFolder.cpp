/*
 * Owns one O_PATH descriptor of a folder and the path it was held at. The class is move-only, and
 * Release or destruction closes the descriptor. IsAt compares the device and inode of what the
 * path names now with those of the held descriptor. OpenToRead reopens "." through the descriptor
 * to get one that can be read and synced, and Sync uses it for fsync.
 */
#include "KelpoBase/core/HeldFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

HeldFolder::~HeldFolder() { Release(); }

// The source is left at -1, so its destructor closes nothing.
HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : mFd(std::exchange(other.mFd, -1)), mPath(std::move(other.mPath))
{
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept
{
    // Without this check, a self-move would close its own descriptor.
    if (this != &other)
    {
        Release();
        mFd = std::exchange(other.mFd, -1);
        mPath = std::move(other.mPath);
    }
    return *this;
}

bool HeldFolder::Hold(const std::string& path)
{
    // Releasing first means a failed Hold leaves nothing held.
    Release();
    // O_PATH asks for no right to read the folder: one the player may only enter is held too.
    const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    mFd = fd;
    mPath = path;
    return true;
}

void HeldFolder::Release()
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
    mPath.clear();
}

bool HeldFolder::IsAt(const std::string& path, int& error) const
{
    struct stat there{};
    struct stat held{};
    if (::stat(path.c_str(), &there) != 0)
    {
        error = errno;
        return false;
    }
    if (!S_ISDIR(there.st_mode))
    {
        error = ENOTDIR;
        return false;
    }
    if (mFd < 0 || ::fstat(mFd, &held) != 0)
    {
        error = mFd < 0 ? EBADF : errno;
        return false;
    }
    // Numbers the system gives no other folder while this one is held.
    error = 0;
    return there.st_dev == held.st_dev && there.st_ino == held.st_ino;
}

bool HeldFolder::Removed() const
{
    struct stat held{};
    // A link count of zero means the folder no longer has a name.
    return mFd >= 0 && ::fstat(mFd, &held) == 0 && held.st_nlink == 0;
}

int HeldFolder::OpenToRead() const
{
    if (mFd < 0)
    {
        errno = EBADF;
        return -1;
    }
    return ::openat(mFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void HeldFolder::Sync() const
{
    // Failures are ignored: no descriptor means nothing is synced.
    const int fd = OpenToRead();
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}
