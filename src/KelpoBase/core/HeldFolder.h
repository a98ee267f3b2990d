// A folder held open for as long as its holder lives.
//
// While a folder is held, the system keeps it: it cannot forget it (its inode number stays
// what it was, even on a file system that makes numbers up whenever it reads a folder back, as
// FAT and exFAT do), no other folder or drive can take its numbers (a drive unmounted lazily
// while it is held stays alive, so one mounted in its place gets another device number), and a
// drive holding it cannot be unmounted plainly. So the held folder's device and inode tell
// whether a path leads to it now, and files made, renamed and removed relative to it land in
// it, whatever stands on the way to its path between a check and a change.
#pragma once

#include <string>

class HeldFolder
{
public:
    HeldFolder() = default;
    ~HeldFolder();
    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // Holds the folder the path leads to (through its links), letting go of any held before;
    // false with errno set (ENOTDIR when it is no folder).
    bool Hold(const std::string& path);
    void Release();
    bool Held() const { return mFd >= 0; }
    // The descriptor to make, rename and remove files relative to (openat, renameat, ...). It
    // only names the folder: a descriptor that reads it or syncs it comes from OpenToRead.
    int Fd() const { return mFd; }
    // The path the folder was held at.
    const std::string& Path() const { return mPath; }

    // Whether the path leads to the held folder now. When not, error says why: 0 for another
    // folder there, ENOENT or ENOTDIR when no folder is there, else why the path could not be
    // looked at.
    bool IsAt(const std::string& path, int& error) const;
    // Whether the held folder has been removed, so that no path can lead to it again.
    bool Removed() const;
    // A descriptor of the held folder that reads and syncs it (the caller closes it); -1 with
    // errno set.
    int OpenToRead() const;
    // Makes what was renamed or linked in the held folder durable.
    void Sync() const;

private:
    int mFd = -1;
    std::string mPath;
};
