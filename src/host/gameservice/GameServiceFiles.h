// The game service's files: the statistics file format and the atomic file writer.
//
// The statistics file is text:
//
//     GameServiceStats 1
//     achievement <api name>
//     score <board index> <score>
//
// one record a line, every line ending in a line feed. Anything else (a missing or
// different first line, an unknown record, a number out of range, a truncated last line)
// makes the whole file damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

constexpr const char* kGameServiceStatsFile = "GameService.stats";
// Stored files above this size are not read whole (the save file is a few kilobytes).
constexpr int32_t kGameServiceMaxFileSize = 16 * 1024 * 1024;

struct GameServiceStats
{
    std::set<std::string> achievements;   // unlocked API names
    std::map<int, int32_t> scores;        // board index -> the user's stored score
};

// Parses the statistics file from memory. Answers false for a damaged file (stats is
// then left empty). Achievement names and board indices the service does not know are
// dropped.
bool ParseGameServiceStats(const uint8_t* data, size_t size, GameServiceStats& stats);
std::string SerialiseGameServiceStats(const GameServiceStats& stats);

// The service's fixed tables.
struct GameServiceAchievementDef
{
    const char* apiName;
    const char* name;
    const char* description;
};
struct GameServiceLeaderboardDef
{
    const char* name;
    bool lowerIsBetter;
};
const std::vector<GameServiceAchievementDef>& GameServiceAchievementTable();
const std::vector<GameServiceLeaderboardDef>& GameServiceLeaderboardTable();
int GameServiceFindAchievement(const std::string& apiName);   // -1 when unknown
int GameServiceFindBoard(const std::string& name);            // -1 when unknown

// The file helpers below answer failure with errno telling why.
//
// A link under a path is the user's (a save kept in a synced folder, say): the helpers that
// write, copy or move a file act on the file the link leads to, beside it, and the link
// stays. Through a link they replace or move only a plain file, never a folder, a device or a
// pipe that the link leads to: those are the user's too, wherever they lie. The caller follows
// the links first (FollowLinks), checks where they end, and hands the helpers the name there
// in the folder it holds (HeldName): they make, rename and remove files relative to that
// folder, so that nothing on the way to its path can send a change elsewhere.

class HeldFolder;

// Test hooks of the helpers.
struct FileHooks
{
    // Runs before each look at a name on the way through links to a file (the path itself
    // first); false, with errno set, makes that look fail as a failing disk would.
    std::function<bool(const std::string& at)> look;
    // Runs once half the bytes of an atomic write have reached its temporary file.
    std::function<void()> midWrite;
    // Runs with each name of the aside series (below) just before it is tried.
    std::function<void(const std::string& name)> beforeEachTry;
    // Runs before each change to a stored file; false, with errno set, makes the change fail as
    // a full disk or a read-only folder would.
    std::function<bool()> change;
};

// A file's name in a folder held open.
struct HeldName
{
    const HeldFolder* folder = nullptr;
    std::string folderPath; // where the folder is, for the paths answered and said
    std::string name;       // the file's name in it
    std::string Path() const;
};

// Where a path leads through its links.
struct PathEnd
{
    std::string path;     // the file the links end at: the path itself when it holds no link;
                          // when they cannot be followed, the name that could not be looked at
    bool viaLink = false; // the path holds a link
    bool exists = false;  // something is there; mode says what
    mode_t mode = 0;
};
// Follows the links of a path to their end, which need not exist. Only "no such file" ends
// the way; any other failure to look at a name on it (or to read a link, or too many links:
// ELOOP) answers false, since where the path leads is then unknown. end.viaLink tells, even
// then, whether the path itself was seen to be a link.
bool FollowLinks(const std::string& path, PathEnd& end, const FileHooks& hooks = {});
// The folder a file's path names it in: "." for a bare name, "/" for one at the root.
std::string FolderOfFile(const std::string& path);
// Writes a whole file atomically under the name: a temporary file beside it, written, flushed
// and synced, then renamed over it. It replaces only a plain file or nothing: something else
// there fails the write with EISDIR (a folder) or EEXIST. False (and the file unchanged) on
// any failure.
bool WriteFileAtomically(const HeldName& at, const void* data, size_t size, const FileHooks& hooks = {});
// Reads from fd until size bytes are read or the file ends, going on after interruptions;
// the bytes read, or -1 with errno set.
ssize_t ReadUpTo(int fd, void* buffer, size_t size);
// What reading an open file whole came to.
enum class WholeFileRead
{
    Read,     // out holds the file, up to where it ends
    NotAFile, // the file opened is no plain file (its own mode says so; looked holds it)
    TooLarge, // it holds more than the most asked for
    Failed,   // looking at it or reading it failed, whatever the error (errno): the file
              // itself may be fine, it could not be read this time
};
// Faults a test can make ReadWholeOpenFile meet: the look at the file opened (fstat) fails
// with look; partWay makes the first read deliver only part of what it asks for and the next
// one fail with that error.
struct WholeFileReadFaults
{
    int look = 0;
    int partWay = 0;
};
// Reads the whole of an open file of at most maxSize bytes, up to where it ends. What the
// file is and holds is taken from the file itself (its mode and size), never from a look-up
// by name, and nothing but its mode makes it "not a file".
WholeFileRead ReadWholeOpenFile(int fd, std::vector<uint8_t>& out, size_t maxSize, struct stat* looked = nullptr,
                                const WholeFileReadFaults& faults = {});
// Files that cannot be used are kept under the first free name of the series "<file>.bad",
// "<file>.bad2", ..., beside the file in the held folder. Each name is taken by a step that
// fails when the name exists (a rename that refuses to replace, or a hard link), so a file
// kept earlier is never replaced, even when another writer takes a name between two tries.
//
// Moves what is under the name to that series: anything there (a folder too), or with
// onlyAFile only a plain file (else EISDIR or EEXIST). Answers the new path or "".
std::string SetFileAside(const HeldName& at, bool onlyAFile, const FileHooks& hooks = {});
// Writes the bytes, synced, under a name of that series; the file under the name is not
// touched. Answers the new path or "".
std::string WriteFileAside(const HeldName& at, const void* data, size_t size, const FileHooks& hooks = {});
// Removes the temporary files an interrupted atomic write left in a held folder: every one,
// or, with ofFile (a name in the folder), only that file's own.
void RemoveStaleTemporaryFiles(const HeldFolder& folder, const std::string& ofFile = std::string());
