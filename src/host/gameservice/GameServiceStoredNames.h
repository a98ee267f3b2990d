// What a run of the game service knows of each stored file's name, and the one check that
// every change to a stored file passes first.
//
// A stored name is looked at once where its links lead, at the run's first look at it (for the
// statistics, the service's start; for the save, the game's read at its start): the folder
// where they end (its device and inode) and whether they led to a plain file. From then on the
// run knows one thing of the file under the name:
// - nothing: there was none at that look, the first read found none, or the run moved it aside
//   itself;
// - a file: the one its first read read (its device, inode, size and modification time, from
//   the file opened, and its bytes), then the one each of its own writes made;
// - something it did not read as a file (a folder, a pipe, a file too large): which one it is;
// - something it could not read, or has not read: nothing more.
// A change (a write, a move aside, a copy kept beside it) follows the name's links again and
// goes ahead only in the folder found at start, through a link only when the link led to a
// plain file then, and only over the very file the run knows, byte for byte, or where there is
// nothing when the run knows nothing there. A folder's or a file's numbers come back (another
// drive mounted where one was, a folder made again), so a folder is told by when it was made
// too, where its file system keeps that, and a file by its bytes. Anything else is refused with
// words that say why, and what is there is left as it is.
#pragma once

#include "host/gameservice/GameServiceFiles.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

// Which file a file is: the numbers that change when another file takes its place or when it
// is written.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    mode_t type = 0; // S_IFREG, S_IFDIR, ...
    off_t size = 0;
    struct timespec modified = {};
};
FileIdentity IdentityOf(const struct stat& st);
bool operator==(const FileIdentity& a, const FileIdentity& b);

// Which folder a folder is: its device and inode numbers, and when it was made where the file
// system keeps that (a folder made again, or the top folder of another drive mounted in the
// place of one, may take the old numbers, but not the old time).
struct FolderIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    bool madeKnown = false;
    int64_t madeSeconds = 0;
    uint32_t madeNanoseconds = 0;
};
// What the folder at path is; false, with errno set, when it cannot be looked at or is no folder
// (ENOTDIR).
bool FolderIdentityOf(const std::string& path, FolderIdentity& identity);
bool operator==(const FolderIdentity& a, const FolderIdentity& b);

// What holds a file's or a folder's place, in words: "a folder, not a file", "a pipe, not a
// file", "a file, not a folder", ...
std::string WhatIsThere(mode_t mode, bool folder = false);
// Where links that lead to no file (or, with folder, to no folder) end, in words: "a link to X,
// where there is no file", "a link to X, which is a folder, not a file", ...
std::string LinkToNoFileWords(const PathEnd& end, bool folder);
// Why a path's links could not be followed (FollowLinks failed with end), in words, from errno;
// errno stays.
std::string FailedLookWords(const std::string& path, const PathEnd& end);

class StoredNames
{
public:
    // Where a stored name led at the run's first look at it.
    struct Start
    {
        bool known = false; // its links could be followed then; when not, error and why say why
        int error = 0;
        std::string why;
        bool viaLink = false;     // the name was a link...
        bool toFile = false;      // ...to a plain file
        bool folderThere = false; // the folder where it led was there: folder says which
        FolderIdentity folder;
    };

    // Forgets every name: a new run of the service.
    void Clear() { mNames.clear(); }

    // Where the name led at the run's first look at it; the first call takes it. A start whose
    // links could not be followed is not known: the file counts as one that could not be read,
    // and no change to it lands in that run. At that first look, what a write killed halfway
    // left beside the file a link leads to is removed there.
    const Start& StartOf(const std::string& path, const FileHooks& hooks);

    // What the run's first read of the name found: nothing; the file opened, read whole; what
    // the file opened is, when it was not read as a file (no plain file, or too large); or that
    // it could not be read. Later reads change nothing: what the run holds came from the first.
    void ReadNothing(const std::string& path);
    void ReadFile(const std::string& path, const struct stat& opened, const uint8_t* data, size_t size);
    void ReadNoFile(const std::string& path, const struct stat& opened);
    void ReadFailed(const std::string& path);

    // The changes, each checked first. Each answers false (or "") with errno set and why saying
    // why in words when it was refused or failed; through a link, a failure names the folder
    // where the change failed. hooks.change runs before each change, as the disk would refuse it.
    //
    // Replaces the file atomically with the bytes.
    bool Write(const std::string& path, const void* data, size_t size, const FileHooks& hooks, std::string* why);
    // Moves the file into the aside series (SetFileAside); answers where it is kept.
    std::string MoveAside(const std::string& path, const FileHooks& hooks, std::string* why);
    // Keeps the bytes beside the file (WriteFileAside); answers where they are kept.
    std::string KeepCopy(const std::string& path, const void* data, size_t size, const FileHooks& hooks,
                         std::string* why);

private:
    enum class Change
    {
        Write,
        MoveAside,
        KeepCopy,
    };
    // What the run knows of the file under a name.
    struct Known
    {
        enum class What
        {
            Nothing,
            File,   // identity and bytes say which file, and what it holds
            NoFile, // identity says what was there; it was not read as a file
            Unread, // something the run could not read, or has not read
        };
        What what = What::Unread;
        bool settled = false; // the first read, or a change, has said what it is
        bool wrote = false;   // the run's own write made it
        bool readFailed = false;
        FileIdentity identity;
        std::vector<uint8_t> bytes;
    };
    struct Name
    {
        Start start;
        Known known;
    };

    Name& NameOf(const std::string& path, const FileHooks& hooks);
    // What the first read found, unless the name is settled already.
    void Settle(const std::string& path, Known known);
    // Follows the links for a change and checks that it lands where the name led at start, over
    // what the run knows there. False, with errno set and words saying why, when it may not.
    bool FollowForChange(const std::string& path, Change change, PathEnd& end, std::string& words,
                         const FileHooks& hooks);
    // Makes the change where the links end once FollowForChange lets it; false with why in words.
    bool ChangeStored(const std::string& path, Change change, const FileHooks& hooks, std::string* why,
                      const std::function<bool(const PathEnd&)>& make);

    std::map<std::string, Name> mNames; // by the stored file's path
};
