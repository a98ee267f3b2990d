// What a run of the game service knows of each stored file's name, and the one check that
// every change to a stored file passes first.
//
// A stored name is looked at once where its links lead, at the run's first look at it (for the
// statistics, the service's start; for the save, the game's read at its start), and the folder
// where they end is held open from then on (HeldFolder): for a name without links, the service's
// own folder, held since its start. From then on the run knows one thing of the file under the
// name:
// - nothing: there was none at that look, the first read found none, or the run moved it aside
//   itself;
// - a file: the bytes its first read read, then the bytes each of its own writes wrote;
// - something it did not read as a file (a folder, a pipe, a file too large): which kind;
// - something it could not read, or has not read: nothing more.
// A change (a write, a move aside, a copy kept beside it) follows the name's links again and
// goes ahead only when they lead into the held folder now (through a link only when the link
// led to a plain file then), and is made relative to that folder. There it replaces exactly
// the bytes the run knows, and makes a file where nothing is (the player removed it, or the run
// found none); what the run did not read as a file it only moves aside whole. Numbers and times
// tell neither: a file system may make a file's numbers up anew whenever it reads it back, and
// stamp a time when it likes; only the held folder's numbers are the system's to keep. Anything
// else is refused with words that say why, and what is there is left as it is.
#pragma once

#include "KelpoBase/core/HeldFolder.h"
#include "host/gameservice/GameServiceFiles.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
        bool known = false; // its links could be followed, and their folder held; when not, error
                            // and why say why
        int error = 0;
        std::string why;
        bool viaLink = false; // the name was a link...
        bool toFile = false;  // ...to a plain file
        // The folder where the links ended, held; null when no folder was there.
        std::shared_ptr<const HeldFolder> folder;
    };

    // A new run of the service, in its folder (held): forgets every name.
    void Begin(std::shared_ptr<const HeldFolder> home);
    // Forgets every name and lets go of every folder: the service has stopped.
    void Clear();

    // Where the name led at the run's first look at it; the first call takes it. A start whose
    // links could not be followed is not known: the file counts as one that could not be read,
    // and no change to it lands in that run. At that first look, what a write killed halfway
    // left beside the file a link leads to is removed there.
    const Start& StartOf(const std::string& path, const FileHooks& hooks);

    // What the run's first read of the name found: nothing; the file, read whole; something that
    // was not read as a file (no plain file, or too large: mode says which kind); or that it
    // could not be read. Later reads change nothing: what the run holds came from the first.
    void ReadNothing(const std::string& path);
    void ReadFile(const std::string& path, const uint8_t* data, size_t size);
    void ReadNoFile(const std::string& path, mode_t mode);
    void ReadFailed(const std::string& path);

    // The changes, each checked first. Each answers false (or "") with errno set and why saying
    // why in words when it was refused or failed; through a link, a failure names the folder
    // where the change failed. hooks.change runs before each change, as the disk would refuse it.
    //
    // Replaces the file atomically with the bytes.
    bool Write(const std::string& path, const void* data, size_t size, const FileHooks& hooks, std::string* why);
    // Moves the file into the aside series (SetFileAside); answers where it is kept. With nothing
    // under the name, "" with errno ENOENT.
    std::string MoveAside(const std::string& path, const FileHooks& hooks, std::string* why);
    // Keeps the bytes beside the file (WriteFileAside); answers where they are kept.
    std::string KeepCopy(const std::string& path, const void* data, size_t size, const FileHooks& hooks,
                         std::string* why);
    // Whether every change to the name is refused for the rest of the run, whatever happens
    // meanwhile: its start or its first read could not be told, its link led to no file, or the
    // folder held for it has been removed.
    bool RefusedForTheRun(const std::string& path, const FileHooks& hooks);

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
            File,   // bytes say what it holds
            NoFile, // kind says what was there; it was not read as a file
            Unread, // something the run could not read, or has not read
        };
        What what = What::Unread;
        bool settled = false; // the first read, or a change, has said what it is
        bool wrote = false;   // the run's own write made it
        bool readFailed = false;
        mode_t kind = 0; // NoFile: S_IFDIR, S_IFIFO, S_IFREG (too large), ...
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
    // Follows the links for a change and checks that it lands in the held folder, over what the
    // run knows there; at receives the name there. False, with errno set and words saying why,
    // when it may not.
    bool FollowForChange(const std::string& path, Change change, HeldName& at, std::string& words,
                         const FileHooks& hooks);
    // Makes the change where the links end once FollowForChange lets it; false with why in words.
    bool ChangeStored(const std::string& path, Change change, const FileHooks& hooks, std::string* why,
                      const std::function<bool(const HeldName&)>& make);

    std::shared_ptr<const HeldFolder> mHome;
    std::map<std::string, Name> mNames; // by the stored file's path
};
