#include "host/gameservice/GameServiceStoredNames.h"

#include "KelpoBase/core/TextUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{
// Who may have put another file where the run's file was, in words.
constexpr const char* kOthersWrote =
    "another drive may be in its place, or a sync tool or another copy of the game wrote it";
constexpr const char* kOthersMade =
    "another drive may be in its place, or a sync tool or another copy of the game made it";
constexpr const char* kDriveGone = "the drive it is on may have gone away";

// What holds a place, as a noun with its article: "a folder", "a pipe", ...; "" for what has
// no everyday name (a socket).
std::string KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return "a file";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return std::string();
}

// Whether the file at path is the one the run knows: the same file (opened, never followed
// through a link, never waited on) and the same bytes. False with errno set when it could not
// be opened or read to tell, else with errno 0.
bool HoldsTheKnownFile(const std::string& path, const FileIdentity& identity, const std::vector<uint8_t>& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st{};
    bool same = false;
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (IdentityOf(st) == identity)
    {
        // One byte more than the run knows tells a file that grew.
        std::vector<uint8_t> now(bytes.size() + 1);
        const ssize_t got = ReadUpTo(fd, now.data(), now.size());
        if (got < 0)
            error = errno;
        else
            same = static_cast<size_t>(got) == bytes.size() && std::equal(bytes.begin(), bytes.end(), now.begin());
    }
    ::close(fd);
    errno = error;
    return same;
}
} // namespace

FileIdentity IdentityOf(const struct stat& st)
{
    FileIdentity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.type = st.st_mode & S_IFMT;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    return id;
}

bool operator==(const FileIdentity& a, const FileIdentity& b)
{
    return a.device == b.device && a.inode == b.inode && a.type == b.type && a.size == b.size &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

bool FolderIdentityOf(const std::string& path, FolderIdentity& identity)
{
    struct statx st{};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_TYPE | STATX_INO | STATX_BTIME, &st) != 0)
        return false;
    if (!S_ISDIR(st.stx_mode))
    {
        errno = ENOTDIR;
        return false;
    }
    identity = FolderIdentity();
    identity.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    identity.inode = st.stx_ino;
    identity.madeKnown = (st.stx_mask & STATX_BTIME) != 0;
    if (identity.madeKnown)
    {
        identity.madeSeconds = st.stx_btime.tv_sec;
        identity.madeNanoseconds = st.stx_btime.tv_nsec;
    }
    return true;
}

bool operator==(const FolderIdentity& a, const FolderIdentity& b)
{
    return a.device == b.device && a.inode == b.inode && a.madeKnown == b.madeKnown &&
           a.madeSeconds == b.madeSeconds && a.madeNanoseconds == b.madeNanoseconds;
}

std::string WhatIsThere(mode_t mode, bool folder)
{
    const std::string noun = folder ? "folder" : "file";
    const std::string kind = KindOf(mode);
    return kind.empty() ? "not a " + noun : kind + ", not a " + noun;
}

std::string LinkToNoFileWords(const PathEnd& end, bool folder)
{
    const std::string words = "a link to " + end.path;
    if (!end.exists)
        return words + ", where there is no " + (folder ? "folder" : "file");
    return words + ", which is " + WhatIsThere(end.mode, folder);
}

std::string FailedLookWords(const std::string& path, const PathEnd& end)
{
    const int error = errno;
    const std::string words = (end.path == path ? std::string("it") : "it is a link to " + end.path + ", which") +
                              " could not be looked at: " + std::strerror(error);
    errno = error;
    return words;
}

StoredNames::Name& StoredNames::NameOf(const std::string& path, const FileHooks& hooks)
{
    auto [it, fresh] = mNames.try_emplace(path);
    Name& name = it->second;
    if (!fresh)
        return name;
    Start& start = name.start;
    PathEnd end;
    if (!FollowLinks(path, end, hooks))
    {
        start.why = FailedLookWords(path, end);
        start.error = errno;
        return name;
    }
    start.known = true;
    start.viaLink = end.viaLink;
    start.toFile = end.exists && S_ISREG(end.mode);
    start.folderThere = FolderIdentityOf(FolderOfFile(end.path), start.folder);
    // Nothing there: the run has nothing to read, and makes the file there once.
    if (!end.exists)
    {
        name.known.what = Known::What::Nothing;
        name.known.settled = true;
    }
    // A write through the link that was killed halfway left its temporary file beside the file the
    // link leads to: there only that file's own are the game's (the folder's own are removed at
    // the service's start).
    if (start.viaLink && start.toFile)
        RemoveStaleTemporaryFiles(FolderOfFile(end.path), FileNameOfPath(end.path));
    return name;
}

const StoredNames::Start& StoredNames::StartOf(const std::string& path, const FileHooks& hooks)
{
    return NameOf(path, hooks).start;
}

void StoredNames::Settle(const std::string& path, Known known)
{
    auto it = mNames.find(path);
    if (it == mNames.end() || it->second.known.settled)
        return;
    known.settled = true;
    it->second.known = std::move(known);
}

void StoredNames::ReadNothing(const std::string& path)
{
    Known known;
    known.what = Known::What::Nothing;
    Settle(path, std::move(known));
}

void StoredNames::ReadFile(const std::string& path, const struct stat& opened, const uint8_t* data, size_t size)
{
    Known known;
    known.what = Known::What::File;
    known.identity = IdentityOf(opened);
    known.bytes.assign(data, data + size);
    Settle(path, std::move(known));
}

void StoredNames::ReadNoFile(const std::string& path, const struct stat& opened)
{
    Known known;
    known.what = Known::What::NoFile;
    known.identity = IdentityOf(opened);
    Settle(path, std::move(known));
}

void StoredNames::ReadFailed(const std::string& path)
{
    Known known;
    known.readFailed = true;
    Settle(path, std::move(known));
}

bool StoredNames::FollowForChange(const std::string& path, Change change, PathEnd& end, std::string& words,
                                  const FileHooks& hooks)
{
    const Name& name = NameOf(path, hooks);
    const Start& start = name.start;
    if (!FollowLinks(path, end, hooks))
    {
        words = FailedLookWords(path, end);
        return false;
    }
    errno = EPERM;
    const std::string link = "it is a link to " + end.path;
    if (end.viaLink && end.exists && !S_ISREG(end.mode))
    {
        words = "it is " + LinkToNoFileWords(end, false);
        return false;
    }
    if (!start.known)
    {
        words = "when the game started, " + start.why;
        return false;
    }
    if (end.viaLink && !start.viaLink)
    {
        words = "it is now a link to " + end.path + ", put there since the game started";
        return false;
    }
    if (end.viaLink && !start.toFile)
    {
        words = end.exists ? link + ", which led to no file when the game started" : "it is " + LinkToNoFileWords(end, false);
        return false;
    }

    // The folder found at start: a drive unmounted since leaves an empty mount point under the
    // same path, and another drive may stand in its place, even with the old one's numbers. What
    // the folder is tells most of them apart; the file's own check below tells the rest.
    const std::string folderPath = FolderOfFile(end.path);
    FolderIdentity folder;
    const int looked = FolderIdentityOf(folderPath, folder) ? 0 : errno;
    if (!start.folderThere || looked != 0 || !(folder == start.folder))
    {
        const bool gone = start.folderThere && (looked == ENOENT || looked == ENOTDIR);
        if (end.viaLink)
            words = link + (gone ? ", whose folder has gone since the game started: "
                                 : ", in a folder that is not the one it was in when the game started: ") +
                    kDriveGone;
        else if (start.viaLink)
            words = "it is no longer the link it was when the game started";
        else if (gone)
            words = "its folder " + folderPath + " has gone since the game started: " + kDriveGone;
        else
            words = "its folder " + folderPath + " is not the one it was in when the game started: " + kDriveGone;
        errno = EPERM;
        return false;
    }

    // The file the run knows there, and nothing else.
    const Known& known = name.known;
    const std::string it = end.viaLink ? link + ", which" : std::string("it");
    const std::string where = end.viaLink ? link + ", where" : std::string();
    const char* how = known.wrote ? "saved" : "read";
    switch (known.what)
    {
    case Known::What::Nothing:
        if (!end.exists)
            return true;
        if (end.viaLink)
            words = where + " a file has appeared since the game found none there, and it is left as it is: ";
        else
            words = (KindOf(end.mode).empty() ? std::string("something") : KindOf(end.mode)) +
                    " has appeared under its name since the game found none there, and it is left as it is: ";
        words += kOthersMade;
        break;
    case Known::What::File:
    {
        // What is no plain file is not opened to tell: a device's driver may act on it.
        const bool plainFile = end.exists && S_ISREG(end.mode);
        if (plainFile && HoldsTheKnownFile(end.path, known.identity, known.bytes))
            return true;
        const int error = plainFile ? errno : 0;
        if (!end.exists)
            words = (end.viaLink ? where + " the file" : std::string("the file")) + " the game " + how +
                    " is gone: " + kDriveGone;
        else if (error != 0)
            words = it + " could not be read to tell that it is the file the game " + how +
                    ", and it is left as it is: " + std::strerror(error);
        else
            words = it + " has changed since the game " + how + " it, and it is left as it is: " + kOthersWrote;
        break;
    }
    case Known::What::NoFile:
    {
        // Only moved aside whole: the run never read it as a file, so nothing may replace it.
        struct stat st{};
        const bool same = end.exists && ::lstat(end.path.c_str(), &st) == 0 && IdentityOf(st) == known.identity;
        if (same && change == Change::MoveAside)
            return true;
        if (!end.exists)
            words = (end.viaLink ? where + " what" : std::string("what")) + " the game found is gone: " + kDriveGone;
        else if (!same)
            words = it + " has changed since the game found it there, and it is left as it is: " + kOthersWrote;
        else
            words = it + " was not read as a file, and it is left as it is";
        break;
    }
    case Known::What::Unread:
        words = it + (known.readFailed ? " could not be read when the game started" : " has not been read by the game") +
                ", and it is left as it is";
        break;
    }
    errno = EPERM;
    return false;
}

bool StoredNames::ChangeStored(const std::string& path, Change change, const FileHooks& hooks, std::string* why,
                               const std::function<bool(const PathEnd&)>& make)
{
    PathEnd end;
    std::string words;
    if (FollowForChange(path, change, end, words, hooks))
    {
        if ((!hooks.change || hooks.change()) && make(end))
            return true;
        words = std::strerror(errno);
        if (end.viaLink)
            words = FolderOfFile(end.path) + ", where its link leads, could not be written: " + words;
    }
    if (why != nullptr)
    {
        const int error = errno;
        *why = words;
        errno = error;
    }
    return false;
}

bool StoredNames::Write(const std::string& path, const void* data, size_t size, const FileHooks& hooks,
                        std::string* why)
{
    struct stat made{};
    if (!ChangeStored(path, Change::Write, hooks, why,
                      [&](const PathEnd& end) { return WriteFileAtomically(end, data, size, hooks, &made); }))
        return false;
    Known& known = mNames[path].known;
    known.what = Known::What::File;
    known.settled = true;
    known.wrote = true;
    known.identity = IdentityOf(made);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    known.bytes.assign(bytes, bytes + size);
    return true;
}

std::string StoredNames::MoveAside(const std::string& path, const FileHooks& hooks, std::string* why)
{
    std::string kept;
    if (!ChangeStored(path, Change::MoveAside, hooks, why,
                      [&](const PathEnd& end) { return !(kept = SetFileAside(end, hooks)).empty(); }))
        return std::string();
    Known& known = mNames[path].known;
    known = Known();
    known.what = Known::What::Nothing;
    known.settled = true;
    return kept;
}

std::string StoredNames::KeepCopy(const std::string& path, const void* data, size_t size, const FileHooks& hooks,
                                  std::string* why)
{
    std::string kept;
    ChangeStored(path, Change::KeepCopy, hooks, why,
                 [&](const PathEnd& end) { return !(kept = WriteFileAside(end, data, size, hooks)).empty(); });
    return kept;
}
