#include "host/gameservice/GameServiceStoredNames.h"

#include "KelpoBase/core/TextUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Who may have put another file where the run's file was, in words. The folder is held, so
// no other drive can stand in its place: another hand wrote there.
constexpr const char* kOthersWrote = "a sync tool or another copy of the game may have written it";
constexpr const char* kOthersMade = "a sync tool or another copy of the game may have made it";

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

// Whether the plain file under the name in the held folder holds exactly the bytes. It is
// opened relative to the folder, never through a link, never waited on. False with errno set
// when it could not be opened or read to tell, else with errno 0.
bool HoldsTheBytes(const HeldName& at, const std::vector<uint8_t>& bytes)
{
    const int fd =
        ::openat(at.folder->Fd(), at.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st{};
    bool same = false;
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISREG(st.st_mode))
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


void StoredNames::Begin(std::shared_ptr<const HeldFolder> home)
{
    mNames.clear();
    mHome = std::move(home);
}

void StoredNames::Clear()
{
    mNames.clear();
    mHome.reset();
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
    start.viaLink = end.viaLink;
    start.toFile = end.exists && S_ISREG(end.mode);
    // The folder where the links end is held from now on: without links, the service's own,
    // held since its start.
    const std::string folderPath = FolderOfFile(end.path);
    if (!end.viaLink)
        start.folder = mHome;
    else if (auto held = std::make_shared<HeldFolder>(); held->Hold(folderPath))
        start.folder = std::move(held);
    else if (errno != ENOENT && errno != ENOTDIR)
    {
        start.error = errno;
        start.why = "it is a link to " + end.path + ", whose folder could not be held open: " + std::strerror(errno);
        errno = start.error;
        return name;
    }
    start.known = true;
    // Nothing there: the run has nothing to read, and makes the file there once.
    if (!end.exists)
    {
        name.known.what = Known::What::Nothing;
        name.known.settled = true;
    }
    // A write through the link that was killed halfway left its temporary file beside the file the
    // link leads to: there only that file's own are the game's (the folder's own are removed at
    // the service's start).
    if (start.viaLink && start.toFile && start.folder)
        RemoveStaleTemporaryFiles(*start.folder, FileNameOfPath(end.path));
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

void StoredNames::ReadFile(const std::string& path, const uint8_t* data, size_t size)
{
    Known known;
    known.what = Known::What::File;
    known.bytes.assign(data, data + size);
    Settle(path, std::move(known));
}

void StoredNames::ReadNoFile(const std::string& path, mode_t mode)
{
    Known known;
    known.what = Known::What::NoFile;
    known.kind = mode & S_IFMT;
    Settle(path, std::move(known));
}

void StoredNames::ReadFailed(const std::string& path)
{
    Known known;
    known.readFailed = true;
    Settle(path, std::move(known));
}

bool StoredNames::FollowForChange(const std::string& path, Change change, HeldName& at, std::string& words,
                                  const FileHooks& hooks)
{
    const Name& name = NameOf(path, hooks);
    const Start& start = name.start;
    PathEnd end;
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
    if (!end.viaLink && start.viaLink)
    {
        words = "it is no longer the link it was when the game started";
        return false;
    }

    // Only into the folder held since the first look, and only while the path leads there: a
    // drive unmounted since leaves an empty mount point under the path, another drive or folder
    // may stand there, or the folder may have been moved or removed. The held folder's numbers
    // are given to no other while it is held.
    const std::string folderPath = FolderOfFile(end.path);
    int error = 0;
    if (!start.folder || !start.folder->IsAt(folderPath, error))
    {
        std::string how;
        if (start.folder && start.folder->Removed())
            how = " was removed during the run";
        else if (error == ENOENT || error == ENOTDIR)
            how = " has gone since the game started";
        else if (error != 0)
            how = std::string(" could not be looked at: ") + std::strerror(error);
        if (how.empty())
            words = end.viaLink ? link + ", in another folder than the one it led into when the game started"
                                : "its folder " + folderPath + " is not the folder the game found there at start";
        else
            words = end.viaLink ? link + ", whose folder" + how : "its folder " + folderPath + how;
        errno = EPERM;
        return false;
    }
    at = HeldName{start.folder.get(), folderPath, FileNameOfPath(end.path)};

    // What stands under the name in the held folder now, told by what it holds.
    const Known& known = name.known;
    const std::string it = end.viaLink ? link + ", which" : std::string("it");
    struct stat st{};
    const bool there = ::fstatat(at.folder->Fd(), at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!there && errno != ENOENT)
    {
        words = it + " could not be looked at: " + std::strerror(errno);
        return false;
    }
    const char* how = known.wrote ? "saved" : "read";
    switch (known.what)
    {
    case Known::What::Nothing:
        if (!there)
            return true;
        if (end.viaLink)
            words = link + ", where a file has appeared since the game found none there, and it is left as it is: ";
        else
            words = (KindOf(st.st_mode).empty() ? std::string("something") : KindOf(st.st_mode)) +
                    " has appeared under its name since the game found none there, and it is left as it is: ";
        words += kOthersMade;
        break;
    case Known::What::File:
    {
        // Nothing there: the player removed the file, and the change makes it again. What is no
        // plain file is not opened to tell: a device's driver may act on it.
        if (!there)
            return true;
        const bool plainFile = S_ISREG(st.st_mode);
        if (plainFile && HoldsTheBytes(at, known.bytes))
            return true;
        const int unread = plainFile ? errno : 0;
        if (unread != 0)
            words = it + " could not be read to tell that it is the file the game " + how +
                    ", and it is left as it is: " + std::strerror(unread);
        else
            words = it + " has changed since the game " + how + " it, and it is left as it is: " + kOthersWrote;
        break;
    }
    case Known::What::NoFile:
        // Only moved aside whole, and only while it is still of the kind the run found: the run
        // never read it as a file, so nothing may replace it. Once it is gone, the name is free.
        if (!there)
            return true;
        if ((st.st_mode & S_IFMT) != known.kind)
            words = it + " has changed since the game found it there, and it is left as it is: " + kOthersWrote;
        else if (change == Change::MoveAside)
            return true;
        else
            words = it + " was not read as a file, and it is left as it is";
        break;
    case Known::What::Unread:
        words = it + (known.readFailed ? " could not be read when the game started" : " has not been read by the game") +
                ", and it is left as it is";
        break;
    }
    errno = EPERM;
    return false;
}

bool StoredNames::ChangeStored(const std::string& path, Change change, const FileHooks& hooks, std::string* why,
                               const std::function<bool(const HeldName&)>& make)
{
    HeldName at;
    std::string words;
    if (FollowForChange(path, change, at, words, hooks))
    {
        if ((!hooks.change || hooks.change()) && make(at))
            return true;
        words = std::strerror(errno);
        if (at.folder != mHome.get())
            words = at.folderPath + ", where its link leads, could not be written: " + words;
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
    if (!ChangeStored(path, Change::Write, hooks, why,
                      [&](const HeldName& at) { return WriteFileAtomically(at, data, size, hooks); }))
        return false;
    Known& known = mNames[path].known;
    known = Known();
    known.what = Known::What::File;
    known.settled = true;
    known.wrote = true;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    known.bytes.assign(bytes, bytes + size);
    return true;
}

std::string StoredNames::MoveAside(const std::string& path, const FileHooks& hooks, std::string* why)
{
    std::string kept;
    // Through a link only a plain file is moved: whatever else a link leads to is the player's.
    if (!ChangeStored(path, Change::MoveAside, hooks, why, [&](const HeldName& at) {
            return !(kept = SetFileAside(at, at.folder != mHome.get(), hooks)).empty();
        }))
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
                 [&](const HeldName& at) { return !(kept = WriteFileAside(at, data, size, hooks)).empty(); });
    return kept;
}

bool StoredNames::RefusedForTheRun(const std::string& path, const FileHooks& hooks)
{
    const Name& name = NameOf(path, hooks);
    const Start& start = name.start;
    return !start.known || (start.viaLink && !start.toFile) || name.known.readFailed ||
           (start.folder && start.folder->Removed());
}
