#include "host/gameservice/GameService.h"
#include "KelpoBase/core/HeldFolder.h"
#include "host/gameservice/GameServiceFiles.h"

#include <gtest/gtest.h>

#include "support/NotAFile.h"
#include "support/PipeWatchdog.h"
#include "support/PrivateMounts.h"
#include "support/TestSupport.h"
#include "support/UnreadableFiles.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What another writer does to a file: puts a new one in its place (a rename over it), or writes
// the same file anew (the same inode), optionally keeping its modification time as it was.
timespec ModifiedOf(const fs::path& path)
{
    struct stat st{};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mtim;
}
void SetModified(const fs::path& path, timespec when)
{
    const timespec times[2] = {{0, UTIME_OMIT}, when};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}
void RenameOver(const fs::path& path, const std::string& bytes)
{
    const fs::path other = path.string() + ".other";
    WriteText(other, bytes);
    SetModified(other, ModifiedOf(path));
    fs::rename(other, path);
}
void RewriteInPlace(const fs::path& path, const std::string& bytes, bool keepTime)
{
    const timespec was = ModifiedOf(path);
    WriteText(path, bytes);
    if (keepTime)
        SetModified(path, was);
}

// Tells whether anything opened what is at a path since the watch began (looks at it by name
// open nothing).
class OpenWatch
{
public:
    explicit OpenWatch(const fs::path& path) : mFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(mFd, 0);
        EXPECT_GE(::inotify_add_watch(mFd, path.c_str(), IN_OPEN), 0) << path;
    }
    ~OpenWatch() { ::close(mFd); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    bool Opened()
    {
        alignas(inotify_event) char events[4096];
        return ::read(mFd, events, sizeof events) > 0;
    }

private:
    int mFd;
};

// Tries every change to the stored save (a write, a copy kept beside it, a move aside), each of
// which must be refused with the same words; answers those words.
std::string WhyEveryChangeToTheSaveIsRefused()
{
    std::string why;
    EXPECT_FALSE(GameServiceFileWrite("Data.sav", "newer", 5, &why));
    std::string also;
    EXPECT_EQ(GameServiceFileKeepCopy("Data.sav", "x", 1, &also), "");
    EXPECT_EQ(also, why);
    also.clear();
    EXPECT_EQ(GameServiceFileSetAside("Data.sav", &also), "");
    EXPECT_EQ(also, why);
    return why;
}

class GameServiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        folder = tvtest::WorkFolder() / "gs" / info->name();
        fs::remove_all(folder);
        ASSERT_TRUE(GameServiceInit(folder.string()));
    }
    void TearDown() override
    {
        GameServiceShutdown();
        GameServiceFailWritesForTests(false);
        GameServiceFailReadsWithErrorForTests(0);
        GameServiceFailLookupsWithErrorForTests(0);
        GameServiceSetMidWriteHookForTests({});
        GameServiceSetOpenedHookForTests({});
        GameServiceFailLinkLooksWithErrorForTests(0);
    }
    void Restart()
    {
        GameServiceShutdown();
        ASSERT_TRUE(GameServiceInit(folder.string()));
    }
    fs::path folder;
};
} // namespace

TEST_F(GameServiceTest, ResultsArriveOnlyWhenCallbacksRun)
{
    std::vector<int> results;
    GameServiceRegisterCallback(kUserStatsReceivedId, [&](const void* data) {
        auto* r = static_cast<const GameServiceUserStatsReceived*>(data);
        EXPECT_EQ(r->gameId, uint64_t(GameServiceGetAppId()));
        results.push_back(r->result);
    });
    ASSERT_TRUE(GameServiceRequestCurrentStats());
    EXPECT_TRUE(results.empty());
    GameServiceRunCallbacks();
    EXPECT_EQ(results, std::vector<int>{kGameServiceResultOK});
    GameServiceRunCallbacks();
    EXPECT_EQ(results.size(), 1u);
    EXPECT_FALSE(GameServiceGetPersonaName().empty());
}

TEST_F(GameServiceTest, UnlockIsStoredAndSurvivesARestart)
{
    std::vector<std::string> stored;
    int storedResult = 0;
    GameServiceRegisterCallback(kUserAchievementStoredId, [&](const void* data) {
        stored.push_back(static_cast<const GameServiceAchievementStored*>(data)->achievementName);
    });
    GameServiceRegisterCallback(kUserStatsStoredId, [&](const void* data) {
        storedResult = static_cast<const GameServiceUserStatsStored*>(data)->result;
    });
    bool achieved = true;
    ASSERT_TRUE(GameServiceGetAchievement("ACH_BLACK_TEA", &achieved));
    EXPECT_FALSE(achieved);
    EXPECT_FALSE(GameServiceSetAchievement("ACH_NO_SUCH_THING"));
    ASSERT_TRUE(GameServiceSetAchievement("ACH_BLACK_TEA"));
    ASSERT_TRUE(GameServiceStoreStats());
    GameServiceRunCallbacks();
    EXPECT_EQ(storedResult, kGameServiceResultOK);
    EXPECT_EQ(stored, std::vector<std::string>{"ACH_BLACK_TEA"});
    EXPECT_EQ(GameServiceGetAchievementDisplayAttribute("ACH_ONE_LUMP_OR_TWO", "name"), "One Lump, or Two?");
    EXPECT_EQ(GameServiceGetAchievementDisplayAttribute("ACH_ONE_LUMP_OR_TWO", "icon"), "");

    Restart();
    ASSERT_TRUE(GameServiceGetAchievement("ACH_BLACK_TEA", &achieved));
    EXPECT_TRUE(achieved);
    ASSERT_TRUE(GameServiceGetAchievement("ACH_BREAKOUT", &achieved));
    EXPECT_FALSE(achieved);
}

TEST_F(GameServiceTest, LeaderboardSearchFollowsOnlyTheFollowedCall)
{
    std::vector<GameServiceLeaderboardFindResult> answers;
    auto follow = [&](GameServiceApiCall call) {
        return GameServiceFollowCall(call, [&](const void* data, bool io) {
            EXPECT_FALSE(io);
            answers.push_back(*static_cast<const GameServiceLeaderboardFindResult*>(data));
        });
    };
    GameServiceFindLeaderboard("Survival Level 1 score"); // not followed: dropped
    follow(GameServiceFindLeaderboard("Survival Level 3 score"));
    follow(GameServiceFindLeaderboard("No such board"));
    EXPECT_TRUE(answers.empty());
    GameServiceRunCallbacks();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].found);
    EXPECT_EQ(GameServiceGetLeaderboardName(answers[0].leaderboard), "Survival Level 3 score");
    EXPECT_FALSE(answers[1].found);
    EXPECT_EQ(answers[1].leaderboard, 0u);
    EXPECT_EQ(GameServiceGetLeaderboardName(0), "");
    EXPECT_EQ(GameServiceGetLeaderboardName(999), "");
}

TEST_F(GameServiceTest, UploadsKeepTheBestScore)
{
    struct Step
    {
        const char* board;
        int32_t upload;
        int32_t kept;
    };
    const Step steps[] = {
        {"Time taken to complete all of the Story levels", 50000, 50000},
        {"Time taken to complete all of the Story levels", 60000, 50000}, // slower: not kept
        {"Time taken to complete all of the Story levels", 40000, 40000},
        {"Survival Level 2 score", 10, 10},
        {"Survival Level 2 score", 5, 10}, // fewer: not kept
        {"Survival Level 2 score", 31, 31},
    };
    for (const Step& s : steps)
    {
        uint64_t handle = uint64_t(GameServiceFindBoard(s.board)) + 1;
        ASSERT_EQ(GameServiceGetLeaderboardName(handle), s.board);
        EXPECT_NE(GameServiceUploadLeaderboardScore(handle, LeaderboardUploadMethod::KeepBest, s.upload, nullptr, 0), 0u);
        int32_t score = 0;
        ASSERT_TRUE(GameServiceGetLeaderboardScore(s.board, &score));
        EXPECT_EQ(score, s.kept) << s.board << " after " << s.upload;
    }
    EXPECT_EQ(GameServiceUploadLeaderboardScore(0, LeaderboardUploadMethod::KeepBest, 1, nullptr, 0), 0u);

    Restart();
    int32_t score = 0;
    ASSERT_TRUE(GameServiceGetLeaderboardScore("Time taken to complete all of the Story levels", &score));
    EXPECT_EQ(score, 40000);
    ASSERT_TRUE(GameServiceGetLeaderboardScore("Survival Level 2 score", &score));
    EXPECT_EQ(score, 31);
    EXPECT_FALSE(GameServiceGetLeaderboardScore("Survival Level 5 score", &score));
}

TEST_F(GameServiceTest, RemoteStorageRoundTripAndRestart)
{
    std::vector<uint8_t> bytes(3670);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    EXPECT_FALSE(GameServiceFileExists("Data.sav"));
    EXPECT_EQ(GameServiceGetFileSize("Data.sav"), 0);
    ASSERT_TRUE(GameServiceFileWrite("Data.sav", bytes.data(), int32_t(bytes.size())));

    Restart();
    // The full path in the save folder and the bare name are the same stored file.
    const std::string fullName = folder.string() + "/Data.sav";
    EXPECT_TRUE(GameServiceFileExists(fullName));
    EXPECT_EQ(GameServiceGetFileSize("Data.sav"), 3670);
    std::vector<uint8_t> back(4000, 0xEE);
    EXPECT_EQ(GameServiceFileRead(fullName, back.data(), int32_t(back.size())), 3670);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), back.begin()));
    EXPECT_EQ(GameServiceFileRead("Data.sav", back.data(), 10), 10);

    for (const char* bad : {"", "..", ".hidden", "dir/", "GameService.stats"})
    {
        EXPECT_FALSE(GameServiceFileWrite(bad, bytes.data(), 4)) << bad;
        EXPECT_FALSE(GameServiceFileExists(bad)) << bad;
    }
    EXPECT_FALSE(GameServiceFileWrite("x", nullptr, 4));
    EXPECT_FALSE(GameServiceFileWrite("x", bytes.data(), -1));
}

TEST_F(GameServiceTest, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    ASSERT_TRUE(GameServiceFileWrite("Data.sav", "old", 3));
    GameServiceFailWritesForTests(true);
    EXPECT_FALSE(GameServiceFileWrite("Data.sav", "new!", 4));
    int storedResult = 0;
    GameServiceRegisterCallback(kUserStatsStoredId, [&](const void* data) {
        storedResult = static_cast<const GameServiceUserStatsStored*>(data)->result;
    });
    GameServiceSetAchievement("ACH_BREAKOUT");
    EXPECT_FALSE(GameServiceStoreStats());
    GameServiceRunCallbacks();
    EXPECT_EQ(storedResult, kGameServiceResultFail);
    GameServiceFailWritesForTests(false);
    EXPECT_EQ(ReadText(folder / "Data.sav"), "old");

    // A real failure: the target is a folder, so the rename cannot replace it.
    fs::create_directory(folder / "Blocked.sav");
    EXPECT_FALSE(GameServiceFileWrite("Blocked.sav", "data", 4));
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".gstmp"), std::string::npos) << "temporary file left behind";
}

TEST_F(GameServiceTest, DamagedStatsFilesAreSetAsideAndReplaced)
{
    GameServiceSetAchievement("ACH_BREAKOUT");
    ASSERT_TRUE(GameServiceStoreStats());
    const std::string good = ReadText(folder / "GameService.stats");
    const std::string cases[] = {
        good.substr(0, good.size() - 3),       // truncated inside the last line
        "",                                    // empty
        "garbage\n",                           // wrong header
        good + "score 3 99999999999\n",        // number out of range
    };
    int n = 0;
    for (const std::string& damaged : cases)
    {
        GameServiceShutdown();
        WriteText(folder / "GameService.stats", damaged);
        ASSERT_TRUE(GameServiceInit(folder.string()));
        ++n;
        bool achieved = true;
        ASSERT_TRUE(GameServiceGetAchievement("ACH_BREAKOUT", &achieved));
        EXPECT_FALSE(achieved);
        const fs::path aside = folder / (std::string("GameService.stats.bad") + (n == 1 ? "" : std::to_string(n)));
        ASSERT_TRUE(fs::exists(aside)) << aside;
        EXPECT_EQ(ReadText(aside), damaged);
        GameServiceStats parsed;
        const std::string now = ReadText(folder / "GameService.stats");
        EXPECT_TRUE(ParseGameServiceStats(reinterpret_cast<const uint8_t*>(now.data()), now.size(), parsed));
    }
    // A pipe under the name is no file: it is set aside as well, and the start never waits
    // for something to write into it. A start that does wait is let go by a writer after a
    // few seconds, so that the test fails instead of hanging.
    GameServiceShutdown();
    const fs::path pipe = folder / "GameService.stats";
    fs::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    tvtest::PipeWatchdog watchdog({pipe});
    const bool started = GameServiceInit(folder.string());
    ASSERT_FALSE(watchdog.Stop()) << "the start waited in opening the pipe for something to write into it";
    ASSERT_TRUE(started);
    EXPECT_FALSE(GameServiceStatsUnread());
    EXPECT_EQ(fs::status(folder / ("GameService.stats.bad" + std::to_string(n + 1))).type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_regular_file(folder / "GameService.stats"));

    // A damaged file removed from the held folder between its read and its move aside: nothing
    // is left to keep, and the statistics are stored anew.
    GameServiceShutdown();
    fs::remove_all(folder);
    fs::create_directories(folder);
    WriteText(folder / "GameService.stats", "garbage\n");
    GameServiceSetOpenedHookForTests([](const std::string& path) { fs::remove(path); });
    testing::internal::CaptureStderr();
    ASSERT_TRUE(GameServiceInit(folder.string()));
    const std::string said = testing::internal::GetCapturedStderr();
    GameServiceSetOpenedHookForTests({});
    EXPECT_NE(said.find("it has gone since it was read"), std::string::npos) << said;
    EXPECT_EQ(GameServiceFoundAtStart().statsKeptAs, "");
    EXPECT_EQ(GameServiceFoundAtStart().statsNotKept, "");
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"GameService.stats"});
    GameServiceSetAchievement("ACH_BREAKOUT");
    EXPECT_TRUE(GameServiceStoreStats());
}

TEST_F(GameServiceTest, AWriteKilledHalfwayLeavesTheOldFileWhole)
{
    std::vector<uint8_t> oldBytes(3670, 0x11);
    std::vector<uint8_t> newBytes(3670, 0x22);
    ASSERT_TRUE(GameServiceFileWrite("Data.sav", oldBytes.data(), int32_t(oldBytes.size())));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        GameServiceSetMidWriteHookForTests([] { raise(SIGKILL); });
        GameServiceFileWrite("Data.sav", newBytes.data(), int32_t(newBytes.size()));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    const std::string now = ReadText(folder / "Data.sav");
    EXPECT_EQ(now, std::string(oldBytes.begin(), oldBytes.end()));
    bool leftover = false;
    for (const auto& entry : fs::directory_iterator(folder))
        leftover |= entry.path().filename().string().find(".gstmp") != std::string::npos;
    EXPECT_TRUE(leftover);
    Restart(); // removes what the interrupted write left
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".gstmp"), std::string::npos);
    EXPECT_EQ(GameServiceGetFileSize("Data.sav"), 3670);
}

TEST(GameServiceStartTest, StartUpFailuresLeaveTheServiceOff)
{
    GameServiceFailNextInitForTests(true);
    EXPECT_FALSE(GameServiceInit((tvtest::WorkFolder() / "gs-fail").string()));
    EXPECT_FALSE(GameServiceIsRunning());
    const fs::path work = tvtest::WorkFolder();
    const fs::path file = work / "gs-plain-file";
    WriteText(file, "x");
    // What on the folder's path keeps it from being made or entered is named, the folder itself
    // or one above it: a file where a folder should be, a link that leads to no folder (a drive
    // not mounted now) or round in a loop. Nothing is made or changed anywhere.
    const fs::path nowhere = work / "gs-unmounted" / "Tollivan";
    const fs::path link = work / "gs-link";
    const fs::path above = work / "gs-above";
    const struct
    {
        fs::path folder, link, to; // link, when there is one, is made to lead to to
        std::string says;
        fs::path named;                        // the name on the way that is why
        BrokenLink how = BrokenLink::None;     // None: named is no link, but in the way
    } rows[] = {
        {file, {}, {}, "it is a file, not a folder", file},
        {file / "Zumbrel" / "Tollivan", {}, {}, file.string() + " is a file, not a folder", file},
        {link, link, nowhere, "it is a link to " + nowhere.string() + ", where there is no folder", link,
         BrokenLink::ToNothing},
        {above / "Zumbrel" / "Tollivan", above, nowhere,
         above.string() + " is a link to " + nowhere.string() + ", where there is no folder", above,
         BrokenLink::ToNothing},
        {link, link, file, "it is a link to " + file.string() + ", which is a file, not a folder", link,
         BrokenLink::ToFile},
        {link, link, link, "it is a link that leads round in a loop", link, BrokenLink::Loop},
        {above / "Zumbrel" / "Tollivan", above, above / "Zumbrel",
         above.string() + " is a link that leads round in a loop", above, BrokenLink::Loop},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.says);
        if (!row.link.empty())
            fs::create_symlink(row.to, row.link);
        const std::string before = tvtest::Snapshot(work);
        EXPECT_FALSE(GameServiceInit(row.folder.string()));
        EXPECT_FALSE(GameServiceIsRunning());
        // The game tells the player why it keeps nothing.
        const GameServiceStartFindings& found = GameServiceFoundAtStart();
        EXPECT_EQ(found.folder, row.folder.string());
        EXPECT_EQ(found.folderUnusable, row.says);
        EXPECT_EQ(found.folderLink, row.link.empty() ? "" : row.named.string());
        EXPECT_EQ(found.folderInTheWay, row.link.empty() ? row.named.string() : "");
        EXPECT_EQ(found.folderBrokenLink, row.how);
        EXPECT_EQ(tvtest::Snapshot(work), before) << "something was made or changed";
        EXPECT_EQ(ReadText(file), "x");
        if (!row.link.empty())
            fs::remove(row.link);
    }
    // Every call answers "nothing" while the service is off.
    EXPECT_FALSE(GameServiceRequestCurrentStats());
    EXPECT_FALSE(GameServiceSetAchievement("ACH_BREAKOUT"));
    EXPECT_EQ(GameServiceFindLeaderboard("Survival Level 1 score"), 0u);
    EXPECT_FALSE(GameServiceFileWrite("Data.sav", "x", 1));
    EXPECT_FALSE(GameServiceFileExists("Data.sav"));
    GameServiceRunCallbacks();
    GameServiceShutdown();
    EXPECT_TRUE(GameServiceFoundAtStart().folderUnusable.empty());
}

TEST(GameServiceStatsFormatTest, ParsesOnlyWellFormedFiles)
{
    struct Case
    {
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {"GameServiceStats 1\n", true},
        {"GameServiceStats 1\nachievement ACH_BREAKOUT\nscore 1 -5\n", true},
        {"GameServiceStats 1\nachievement ACH_UNKNOWN\nscore 200 5\n", true}, // unknown entries dropped
        {"GameServiceStats 1", false},
        {"GameServiceStats 2\n", false},
        {"GameServiceStats 1\nscore 1\n", false},
        {"GameServiceStats 1\nscore x 1\n", false},
        {"GameServiceStats 1\nscore 1 2147483648\n", false},
        {"GameServiceStats 1\nachievement \n", false},
        {std::string("GameServiceStats 1\nachievement A\0B\n", 34), false},
        {"GameServiceStats 1\nsomething else\n", false},
    };
    for (const Case& c : cases)
    {
        GameServiceStats stats;
        EXPECT_EQ(ParseGameServiceStats(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), stats), c.ok)
            << c.text;
    }
    GameServiceStats stats;
    stats.achievements = {"ACH_BREAKOUT", "ACH_DONT_JUMP"};
    stats.scores = {{0, 123}, {7, -4}};
    const std::string text = SerialiseGameServiceStats(stats);
    GameServiceStats back;
    ASSERT_TRUE(ParseGameServiceStats(reinterpret_cast<const uint8_t*>(text.data()), text.size(), back));
    EXPECT_EQ(back.achievements, stats.achievements);
    EXPECT_EQ(back.scores, stats.scores);
}

// Setting a file aside takes each name with a step that fails when the name exists, so a
// file that appears under a name between the look for a free name and the move (another
// copy of the game, say) is never replaced: the file goes to the next name.
TEST_F(GameServiceTest, SettingAsideNeverReplacesANameTakenBetweenTries)
{
    const fs::path file = folder / "Data.sav";
    const fs::path first = folder / "Data.sav.bad";
    // Takes the first name just before it is tried, as a rival writer would.
    FileHooks rival;
    rival.beforeEachTry = [&](const std::string& name) {
        if (name == first.string() && !fs::exists(first))
            WriteText(first, "kept earlier");
    };

    WriteText(file, "damaged");
    HeldFolder held;
    ASSERT_TRUE(held.Hold(folder.string()));
    const HeldName at{&held, folder.string(), "Data.sav"};
    EXPECT_EQ(SetFileAside(at, true, rival), (folder / "Data.sav.bad2").string());
    EXPECT_EQ(ReadText(first), "kept earlier");
    EXPECT_EQ(ReadText(folder / "Data.sav.bad2"), "damaged");
    EXPECT_FALSE(fs::exists(file));

    fs::remove(first);
    WriteText(file, "short");
    EXPECT_EQ(WriteFileAside(at, "short", 5, rival), (folder / "Data.sav.bad3").string());
    EXPECT_EQ(ReadText(first), "kept earlier");
    EXPECT_EQ(ReadText(folder / "Data.sav.bad2"), "damaged");
    EXPECT_EQ(ReadText(folder / "Data.sav.bad3"), "short");
    EXPECT_EQ(ReadText(file), "short");
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".gstmp"), std::string::npos) << "temporary file left behind";
}

// A folder that cannot be written is still the service's: what it holds is read, stderr
// says at start that progress will not be kept, and a failed write says why. A damaged
// statistics file that cannot be moved aside there is never written over, even once the
// folder can be written again.
TEST_F(GameServiceTest, AFolderThatCannotBeWrittenIsStillRead)
{
    ASSERT_TRUE(GameServiceFileWrite("Data.sav", "saved", 5));
    GameServiceSetAchievement("ACH_BREAKOUT");
    ASSERT_TRUE(GameServiceStoreStats());
    GameServiceShutdown();

    GameServiceFailWritesWithErrorForTests(EROFS);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(GameServiceInit(folder.string()));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot be written (Read-only file system)"), std::string::npos) << said;
    EXPECT_NE(said.find("progress will not be kept"), std::string::npos) << said;
    char back[8] = {};
    EXPECT_EQ(GameServiceFileRead("Data.sav", back, 8), 5);
    EXPECT_EQ(std::string(back), "saved");
    bool achieved = false;
    ASSERT_TRUE(GameServiceGetAchievement("ACH_BREAKOUT", &achieved));
    EXPECT_TRUE(achieved);
    std::string why;
    EXPECT_FALSE(GameServiceFileWrite("Data.sav", "newer", 5, &why));
    EXPECT_EQ(why, "Read-only file system");
    EXPECT_EQ(GameServiceFileKeepCopy("Data.sav", "saved", 5, &why), "");
    EXPECT_EQ(why, "Read-only file system");
    EXPECT_EQ(ReadText(folder / "Data.sav"), "saved");

    // A damaged statistics file found while the folder is read-only stays where it is
    // until it can be moved aside; only then is a new one written.
    GameServiceShutdown();
    WriteText(folder / "GameService.stats", "damaged\n");
    ASSERT_TRUE(GameServiceInit(folder.string()));
    GameServiceFailWritesWithErrorForTests(0);
    EXPECT_EQ(ReadText(folder / "GameService.stats"), "damaged\n");
    GameServiceSetAchievement("ACH_DONT_JUMP");
    ASSERT_TRUE(GameServiceStoreStats());
    EXPECT_EQ(ReadText(folder / "GameService.stats.bad"), "damaged\n");
    EXPECT_NE(ReadText(folder / "GameService.stats").find("achievement ACH_DONT_JUMP"), std::string::npos);
}

// A stored file the service cannot look up, open or read is not damaged: a statistics file
// that cannot be read at start stays as it is (no move, nothing written over it), the
// statistics start empty, GameServiceStatsUnread says why, and each store that would replace
// it is refused and said. A later start that can read it has the achievements and scores
// again. A remote-storage read that cannot open its file answers -1 with the system's reason.
TEST_F(GameServiceTest, StoredFilesThatCannotBeReadAreNotDamaged)
{
    ASSERT_TRUE(GameServiceFileWrite("Data.sav", "saved", 5));
    GameServiceSetAchievement("ACH_BREAKOUT");
    const uint64_t survival1 = 4; // the fourth board's handle
    ASSERT_NE(GameServiceUploadLeaderboardScore(survival1, LeaderboardUploadMethod::KeepBest, 12, nullptr, 0), 0u);
    ASSERT_TRUE(GameServiceStoreStats());
    const std::string stats = ReadText(folder / "GameService.stats");
    GameServiceShutdown();

    tvtest::ForEachUnreadableWay([&](const tvtest::UnreadableWay& way) {
        // A name that cannot be looked up may still hold statistics: they are read all the same.
        const bool statsRead = way.FailsOnlyTheFirstLookUp();
        tvtest::UnreadableFiles unreadable(way, {folder / "Data.sav", folder / "GameService.stats"});
        if (!unreadable.Made())
            GTEST_SKIP() << "files of mode 000 can be read here";
        testing::internal::CaptureStderr();
        ASSERT_TRUE(GameServiceInit(folder.string()));
        std::string said = testing::internal::GetCapturedStderr();
        std::string path;
        std::string why;
        EXPECT_EQ(GameServiceStatsUnread(&path, &why), !statsRead);
        bool achieved = !statsRead;
        ASSERT_TRUE(GameServiceGetAchievement("ACH_BREAKOUT", &achieved));
        EXPECT_EQ(achieved, statsRead);
        if (!statsRead)
        {
            EXPECT_EQ(path, (folder / "GameService.stats").string());
            EXPECT_EQ(why, way.reason);
            EXPECT_NE(said.find("GameService.stats could not be read (" + std::string(way.reason) + ")"),
                      std::string::npos)
                << said;
            GameServiceSetAchievement("ACH_DONT_JUMP");
            for (int store = 0; store < 2; ++store)
            {
                testing::internal::CaptureStderr();
                EXPECT_FALSE(GameServiceStoreStats());
                said = testing::internal::GetCapturedStderr();
                EXPECT_NE(said.find("were not stored"), std::string::npos) << said;
                EXPECT_NE(said.find(way.reason), std::string::npos) << said;
            }
            EXPECT_EQ(GameServiceUploadLeaderboardScore(survival1, LeaderboardUploadMethod::KeepBest, 30, nullptr, 0),
                      0u);
        }
        if (way.lookUp == tvtest::UnreadableWay::kOpening)
        {
            char back[8] = {};
            EXPECT_EQ(GameServiceFileRead("Data.sav", back, 8, &why), -1);
            EXPECT_EQ(why, way.reason);
        }
        GameServiceShutdown();

        unreadable.Undo();
        EXPECT_EQ(ReadText(folder / "GameService.stats"), stats);
        EXPECT_EQ(ReadText(folder / "Data.sav"), "saved");
        EXPECT_FALSE(fs::exists(folder / "GameService.stats.bad"));

        ASSERT_TRUE(GameServiceInit(folder.string()));
        EXPECT_FALSE(GameServiceStatsUnread());
        ASSERT_TRUE(GameServiceGetAchievement("ACH_BREAKOUT", &achieved));
        EXPECT_TRUE(achieved);
        int32_t score = 0;
        EXPECT_TRUE(GameServiceGetLeaderboardScore("Survival Level 1 score", &score));
        EXPECT_EQ(score, 12);
        GameServiceShutdown();
    });
    ASSERT_TRUE(GameServiceInit(folder.string())); // for TearDown
}

// Only "no such file" means that nothing is stored under a name. A file whose look-up fails
// is never taken for a missing or an empty one: each call that looks it up answers its own
// failure with the system's words, and the same call finds the file once the look-up works.
// Reading a file whole takes its size from the file opened, so it is the look at that file
// that fails it. What else a whole read can meet is told apart too.
TEST_F(GameServiceTest, AFailedLookUpIsNeverTakenForAMissingFile)
{
    ASSERT_TRUE(GameServiceFileWrite("Data.sav", "saved", 5));
    for (int error : {EIO, EACCES})
    {
        SCOPED_TRACE(error);
        const std::string reason = std::strerror(error);
        std::string why;
        std::vector<uint8_t> bytes;
        GameServiceFailLookupsWithErrorForTests(error, 1);
        EXPECT_EQ(GameServiceEntryAt("Data.sav", &why), GameServiceEntry::Unknown);
        EXPECT_EQ(why, reason);
        EXPECT_EQ(GameServiceEntryAt("Data.sav"), GameServiceEntry::File);

        GameServiceFailLookupsWithErrorForTests(error, 1);
        why.clear();
        EXPECT_EQ(GameServiceGetFileSize("Data.sav", &why), -1);
        EXPECT_EQ(why, reason);
        EXPECT_EQ(GameServiceGetFileSize("Data.sav"), 5);

        GameServiceFailLookupsWithErrorForTests(error, 1);
        why.clear();
        EXPECT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 64, &why), GameServiceReadResult::Failed);
        EXPECT_EQ(why, reason);
        EXPECT_TRUE(bytes.empty());
        ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 64), GameServiceReadResult::Read);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "saved");

        GameServiceFailLookupsWithErrorForTests(error, 0);
        for (int again = 0; again < 2; ++again)
        {
            EXPECT_EQ(GameServiceEntryAt("Data.sav"), GameServiceEntry::Unknown);
            EXPECT_EQ(GameServiceGetFileSize("Data.sav"), -1);
            EXPECT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 64), GameServiceReadResult::Failed);
        }
        GameServiceFailLookupsWithErrorForTests(0);
    }

    std::vector<uint8_t> bytes{1};
    EXPECT_EQ(GameServiceFileReadWhole("Other.sav", bytes, 64), GameServiceReadResult::Missing);
    EXPECT_EQ(GameServiceEntryAt("Other.sav"), GameServiceEntry::None);
    EXPECT_EQ(GameServiceGetFileSize("Other.sav"), 0);
    EXPECT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 4), GameServiceReadResult::TooLarge);
    fs::create_directory(folder / "Folder.sav");
    EXPECT_EQ(GameServiceFileReadWhole("Folder.sav", bytes, 64), GameServiceReadResult::NotAFile);
    EXPECT_TRUE(bytes.empty());
    // The read into a buffer reads only a plain file too, and says why it read nothing.
    char buffer[8] = {};
    std::string why;
    EXPECT_EQ(GameServiceFileRead("Folder.sav", buffer, 8, &why), -1);
    EXPECT_EQ(why, "is a folder, not a file");
    EXPECT_EQ(GameServiceFileRead("Other.sav", buffer, 8, &why), -1);
    EXPECT_EQ(why, std::strerror(ENOENT));
}

// Any failure to look at or read a stored file that was opened is "could not be read",
// whatever its error: errors such as EINVAL and EISDIR, which a file system may give for its
// own reasons, never make a file "not a file". Only the mode of the file opened does. A
// statistics file read that way is left as it is, said, and never written over in that run.
TEST_F(GameServiceTest, AnyErrorOfLookingAtOrReadingAFileIsNoDamage)
{
    const std::string save(3670, 'S');
    ASSERT_TRUE(GameServiceFileWrite("Data.sav", save.data(), int32_t(save.size())));
    GameServiceSetAchievement("ACH_BREAKOUT");
    ASSERT_TRUE(GameServiceStoreStats());
    const std::string stats = ReadText(folder / "GameService.stats");
    GameServiceShutdown();
    for (GameServiceReadStep step : {GameServiceReadStep::Look, GameServiceReadStep::PartWay})
    {
        for (int error : {EIO, EINVAL, EISDIR})
        {
            SCOPED_TRACE(testing::Message() << (step == GameServiceReadStep::Look ? "look" : "part way") << ", "
                                            << std::strerror(error));
            GameServiceFailReadsWithErrorForTests(error, step);
            testing::internal::CaptureStderr();
            ASSERT_TRUE(GameServiceInit(folder.string()));
            const std::string said = testing::internal::GetCapturedStderr();
            std::string why;
            EXPECT_TRUE(GameServiceStatsUnread(nullptr, &why));
            EXPECT_EQ(why, std::strerror(error));
            EXPECT_EQ(GameServiceFoundAtStart().statsUnread, why);
            EXPECT_TRUE(GameServiceFoundAtStart().statsDamage.empty());
            EXPECT_NE(said.find("could not be read (" + why + ")"), std::string::npos) << said;
            GameServiceSetAchievement("ACH_DONT_JUMP");
            EXPECT_FALSE(GameServiceStoreStats());

            std::vector<uint8_t> bytes{1};
            why.clear();
            EXPECT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 1 << 16, &why), GameServiceReadResult::Failed);
            EXPECT_EQ(why, std::strerror(error));
            EXPECT_TRUE(bytes.empty());
            GameServiceFailReadsWithErrorForTests(0);
            GameServiceShutdown();
            EXPECT_EQ(ReadText(folder / "GameService.stats"), stats);
            EXPECT_EQ(ReadText(folder / "Data.sav"), save);
            EXPECT_FALSE(fs::exists(folder / "GameService.stats.bad"));
        }
    }
    ASSERT_TRUE(GameServiceInit(folder.string()));
    bool achieved = false;
    ASSERT_TRUE(GameServiceGetAchievement("ACH_BREAKOUT", &achieved));
    EXPECT_TRUE(achieved);
}

// What a stored file holds is read from the file opened: a file put under the name once it
// is open (so that a second look-up by name would find another size) changes nothing.
TEST_F(GameServiceTest, WhatAFileHoldsComesFromTheFileOpened)
{
    const std::string save(3670, 'S');
    const fs::path name = folder / "Data.sav";
    const auto putFile = [&](const std::string& bytes) {
        return [&name, &folder = folder, bytes] {
            WriteText(folder / "other", bytes);
            fs::rename(folder / "other", name);
        };
    };
    const struct
    {
        const char* what;
        std::function<void()> takeTheName;
    } rows[] = {
        {"a shorter file", putFile(std::string(10, 'x'))},
        {"a longer file", putFile(std::string(9000, 'y'))},
        {"a file larger than the most read", putFile(std::string((1 << 16) + 1, 'z'))},
        {"a folder",
         [&] {
             fs::remove(name);
             fs::create_directory(name);
         }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        fs::remove_all(name);
        Restart();
        ASSERT_TRUE(GameServiceFileWrite("Data.sav", save.data(), int32_t(save.size())));
        GameServiceSetOpenedHookForTests([&](const std::string& path) {
            if (path == name.string())
                row.takeTheName();
        });
        std::vector<uint8_t> bytes;
        EXPECT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 1 << 16), GameServiceReadResult::Read);
        GameServiceSetOpenedHookForTests({});
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), save);
        EXPECT_NE(GameServiceEntryAt("Data.sav"), GameServiceEntry::None) << "the name was taken";
    }
}

// A link under a stored file's name is the player's: the service reads and writes where it
// leads (the write lands beside the target, renamed over it) and the link stays. A link that
// leads to no file is a file that cannot be read, never a missing one: it is not replaced.
TEST_F(GameServiceTest, ALinkUnderAStoredNameIsThePlayers)
{
    const fs::path elsewhere = tvtest::WorkFolder() / "synced";
    fs::create_directories(elsewhere);
    WriteText(elsewhere / "Data.sav", "saved");
    fs::create_symlink(elsewhere / "Data.sav", folder / "Data.sav");
    GameServiceStats stats;
    stats.achievements.insert("ACH_BREAKOUT");
    WriteText(elsewhere / "stats", SerialiseGameServiceStats(stats));
    fs::create_symlink("../../synced/stats", folder / "GameService.stats"); // a relative link

    Restart();
    bool achieved = false;
    ASSERT_TRUE(GameServiceGetAchievement("ACH_BREAKOUT", &achieved));
    EXPECT_TRUE(achieved);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 64), GameServiceReadResult::Read);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "saved");
    ASSERT_TRUE(GameServiceFileWrite("Data.sav", "newer", 5));
    GameServiceSetAchievement("ACH_DONT_JUMP");
    ASSERT_TRUE(GameServiceStoreStats());
    for (const char* name : {"Data.sav", "GameService.stats"})
        EXPECT_TRUE(fs::is_symlink(folder / name)) << name;
    EXPECT_EQ(ReadText(elsewhere / "Data.sav"), "newer");
    EXPECT_NE(ReadText(elsewhere / "stats").find("achievement ACH_DONT_JUMP"), std::string::npos);
    for (const fs::path& place : {folder, elsewhere})
        for (const auto& entry : fs::directory_iterator(place))
            EXPECT_EQ(entry.path().filename().string().find(".gstmp"), std::string::npos) << entry.path();

    // Links into a folder that cannot be written: read, but the start tells that nothing can
    // be kept there.
    GameServiceShutdown();
    GameServiceFailWritesWithErrorForTests(EROFS);
    ASSERT_TRUE(GameServiceInit(folder.string()));
    EXPECT_EQ(GameServiceFoundAtStart().statsLinkFolder, elsewhere.string());
    EXPECT_EQ(GameServiceFoundAtStart().statsLinkWhy, std::strerror(EROFS));
    std::string linkWhy;
    EXPECT_EQ(GameServiceUnwritableLinkFolder("Data.sav", &linkWhy), elsewhere.string());
    EXPECT_EQ(linkWhy, std::strerror(EROFS));
    GameServiceFailWritesWithErrorForTests(0);
    EXPECT_EQ(GameServiceUnwritableLinkFolder("Data.sav"), "");
    WriteText(folder / "Plain.sav", "x");
    GameServiceFailWritesWithErrorForTests(EROFS);
    EXPECT_EQ(GameServiceUnwritableLinkFolder("Plain.sav"), "") << "no link: the folder is told at start";
    GameServiceFailWritesWithErrorForTests(0);

    // A damaged file a link leads to is kept beside it, and the link then leads to the new one.
    GameServiceShutdown();
    WriteText(elsewhere / "stats", "damaged\n");
    ASSERT_TRUE(GameServiceInit(folder.string()));
    EXPECT_EQ(GameServiceFoundAtStart().statsKeptAs, (elsewhere / "stats.bad").string());
    EXPECT_EQ(ReadText(elsewhere / "stats.bad"), "damaged\n");
    EXPECT_TRUE(fs::is_symlink(folder / "GameService.stats"));
    const std::string now = ReadText(elsewhere / "stats");
    EXPECT_TRUE(ParseGameServiceStats(reinterpret_cast<const uint8_t*>(now.data()), now.size(), stats)) << now;

    // Links to files that are not there now (a drive not mounted, say): the folder they lead into
    // gone, or there but empty (the drive's mount point). Nothing is stored where they lead.
    for (const bool folderStays : {false, true})
    {
        SCOPED_TRACE(folderStays ? "their folder is there" : "their folder is gone");
        GameServiceShutdown();
        fs::remove_all(elsewhere);
        if (folderStays)
            fs::create_directories(elsewhere);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(GameServiceInit(folder.string()));
        const std::string said = testing::internal::GetCapturedStderr();
        std::string why;
        EXPECT_TRUE(GameServiceStatsUnread(nullptr, &why));
        EXPECT_EQ(why, "it is a link to " + (elsewhere / "stats").string() + ", where there is no file");
        EXPECT_EQ(GameServiceFoundAtStart().statsBrokenLink, BrokenLink::ToNothing);
        EXPECT_NE(said.find(why), std::string::npos) << said;
        EXPECT_FALSE(GameServiceStoreStats());
        why.clear();
        EXPECT_EQ(GameServiceEntryAt("Data.sav", &why), GameServiceEntry::LinkToNoFile);
        EXPECT_NE(why.find("a link to " + (elsewhere / "Data.sav").string()), std::string::npos) << why;
        EXPECT_EQ(GameServiceGetFileSize("Data.sav"), -1);
        EXPECT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 64), GameServiceReadResult::LinkToNoFile);
        // A link that led to no file at start is never written through in that run, not even by
        // the storage's own calls, whatever is there later.
        EXPECT_FALSE(GameServiceFileWrite("Data.sav", "newer", 5, &why));
        EXPECT_EQ(why, "it is a link to " + (elsewhere / "Data.sav").string() + ", where there is no file");
        if (folderStays)
        {
            WriteText(elsewhere / "Data.sav", "mounted since");
            EXPECT_FALSE(GameServiceFileWrite("Data.sav", "newer", 5, &why));
            EXPECT_EQ(why, "it is a link to " + (elsewhere / "Data.sav").string() +
                               ", which led to no file when the game started");
            EXPECT_EQ(GameServiceFileKeepCopy("Data.sav", "x", 1), "");
            EXPECT_EQ(GameServiceFileSetAside("Data.sav"), "");
            EXPECT_EQ(ReadText(elsewhere / "Data.sav"), "mounted since");
            fs::remove(elsewhere / "Data.sav");
        }
        for (const char* name : {"Data.sav", "GameService.stats"})
            EXPECT_TRUE(fs::is_symlink(folder / name)) << name;
        EXPECT_EQ(fs::exists(elsewhere), folderStays);
        EXPECT_FALSE(fs::exists(elsewhere / "stats"));
    }
}

// A link under a stored file's name that leads to a folder, a pipe or a device is a file that
// cannot be read, as a link to nothing is, under either name: what it leads to stays as it is
// (nothing is moved or replaced, nothing is put beside it), the link stays, the start says
// where it leads and what is there, and every store, write, move and copy through it is
// refused. What such a link leads to is never even opened (a device's driver may act on it),
// so the start never waits on such a pipe either.
TEST_F(GameServiceTest, ALinkToWhatIsNoFileLeavesItAsItIs)
{
    const fs::path elsewhere = tvtest::WorkFolder() / "elsewhere";
    for (const tvtest::NotAFile& kind : tvtest::NotAFiles())
    {
        SCOPED_TRACE(kind.what);
        GameServiceShutdown();
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        std::string cannot;
        if (!tvtest::MakeNotAFile(kind.kind, elsewhere / "save", cannot) ||
            !tvtest::MakeNotAFile(kind.kind, elsewhere / "stats", cannot))
        {
            // Only root makes device nodes.
            std::cout << "[   NOTE   ] not tried: " << cannot << "\n";
            continue;
        }
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::create_symlink(elsewhere / "save", folder / "Data.sav");
        fs::create_symlink("../../elsewhere/stats", folder / "GameService.stats"); // a relative link
        // Names beside them that an interrupted write through a link to a file would have left:
        // the sweep at start has no file's own to remove here.
        WriteText(elsewhere / ".save.gstmp1_2", "the player's");
        WriteText(elsewhere / ".stats.gstmp1_2", "the player's");
        // The same kind of thing under a name in the folder itself: a write never replaces it.
        ASSERT_TRUE(tvtest::MakeNotAFile(kind.kind, folder / "Other.sav", cannot)) << cannot;
        const std::string before = tvtest::Snapshot(elsewhere) + tvtest::Snapshot(folder);
        const std::string saveIs = "it is a link to " + (elsewhere / "save").string() + ", which is " + kind.what +
                                   ", not a file";

        tvtest::PipeWatchdog watchdog(tvtest::PipesIn({elsewhere}));
        std::vector<std::string> opened;
        GameServiceSetOpenedHookForTests([&](const std::string& path) { opened.push_back(path); });
        testing::internal::CaptureStderr();
        ASSERT_TRUE(GameServiceInit(folder.string()));
        std::string said = testing::internal::GetCapturedStderr();
        const GameServiceStartFindings& found = GameServiceFoundAtStart();
        EXPECT_EQ(found.statsUnread,
                  "it is a link to " + (elsewhere / "stats").string() + ", which is " + kind.what + ", not a file");
        EXPECT_EQ(found.statsBrokenLink, kind.link);
        EXPECT_TRUE(found.statsDamage.empty());
        EXPECT_NE(said.find(found.statsUnread), std::string::npos) << said;
        GameServiceSetAchievement("ACH_DONT_JUMP");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(GameServiceStoreStats());
        said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("were not stored"), std::string::npos) << said;

        std::string why;
        EXPECT_EQ(GameServiceEntryAt("Data.sav", &why), GameServiceEntry::LinkToNoFile);
        EXPECT_EQ(why, saveIs);
        std::vector<uint8_t> bytes;
        why.clear();
        EXPECT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 64, &why), GameServiceReadResult::LinkToNoFile);
        EXPECT_EQ(why, saveIs);
        why.clear();
        char buffer[8] = {};
        EXPECT_EQ(GameServiceFileRead("Data.sav", buffer, 8, &why), -1);
        EXPECT_EQ(why, saveIs);
        why.clear();
        EXPECT_FALSE(GameServiceFileWrite("Data.sav", "newer", 5, &why));
        EXPECT_EQ(why, saveIs);
        EXPECT_EQ(GameServiceFileSetAside("Data.sav"), "");
        EXPECT_EQ(GameServiceFileKeepCopy("Data.sav", "x", 1), "");
        EXPECT_FALSE(GameServiceFileWrite("Other.sav", "newer", 5));
        GameServiceShutdown();
        GameServiceSetOpenedHookForTests({});
        EXPECT_EQ(opened, std::vector<std::string>()) << "what a link leads to was opened";
        EXPECT_FALSE(watchdog.Stop()) << "a start or read waited on the pipe";

        EXPECT_EQ(tvtest::Snapshot(elsewhere) + tvtest::Snapshot(folder), before);
    }
}

// A chain of links under a stored file's name is followed to its end under either name:
// reads and writes reach the file there, every link of the chain stays a link, and the
// temporary file of a write lies beside that file, so that its rename never crosses file
// systems. A look at a link of the chain that fails at a write (a failing disk) means that
// where the chain leads is unknown: the write, store, move or copy is refused and said, and
// nothing is renamed over any link.
TEST_F(GameServiceTest, AChainOfLinksIsFollowedToItsFile)
{
    const fs::path middle = tvtest::WorkFolder() / "middle";
    const fs::path end = tvtest::WorkFolder() / "end";
    for (const fs::path& place : {middle, end})
    {
        fs::remove_all(place);
        fs::create_directories(place);
    }
    // Data.sav -> middle/save -> ../end/save, and the same for the statistics as "stats".
    for (const auto& [name, file] : {std::pair<std::string, std::string>{"Data.sav", "save"}, {"GameService.stats", "stats"}})
    {
        fs::create_symlink(middle / file, folder / name);
        fs::create_symlink(fs::path("../end") / file, middle / file);
    }
    WriteText(end / "save", "saved");
    GameServiceStats stats;
    stats.achievements.insert("ACH_BREAKOUT");
    WriteText(end / "stats", SerialiseGameServiceStats(stats));
    const auto links = [&] {
        return tvtest::Snapshot(folder / "Data.sav") + tvtest::Snapshot(folder / "GameService.stats") +
               tvtest::Snapshot(middle);
    };
    const std::string linked = links();

    Restart();
    bool achieved = false;
    ASSERT_TRUE(GameServiceGetAchievement("ACH_BREAKOUT", &achieved));
    EXPECT_TRUE(achieved);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 64), GameServiceReadResult::Read);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "saved");

    // Where each write's temporary file lies, seen halfway through the write.
    std::vector<fs::path> temporaries;
    GameServiceSetMidWriteHookForTests([&] {
        for (const fs::path& place : {folder, middle, end})
            for (const auto& entry : fs::directory_iterator(place))
                if (entry.path().filename().string().find(".gstmp") != std::string::npos)
                    temporaries.push_back(entry.path());
    });
    ASSERT_TRUE(GameServiceFileWrite("Data.sav", "newer", 5));
    GameServiceSetAchievement("ACH_DONT_JUMP");
    ASSERT_TRUE(GameServiceStoreStats());
    GameServiceSetMidWriteHookForTests({});
    ASSERT_EQ(temporaries.size(), 2u);
    for (const fs::path& temporary : temporaries)
        EXPECT_EQ(temporary.parent_path(), end) << temporary;
    EXPECT_EQ(ReadText(end / "save"), "newer");
    EXPECT_NE(ReadText(end / "stats").find("achievement ACH_DONT_JUMP"), std::string::npos);
    EXPECT_EQ(links(), linked);

    // A look that fails, with a failing disk's error or one a folder the game may not search
    // gives: neither is "nothing there". The refusal names the link that could not be looked at.
    GameServiceSetAchievement("ACH_BLACK_TEA");
    for (const int error : {EIO, EACCES})
        for (const fs::path& at : {folder / "Data.sav", middle / "save", folder / "GameService.stats", middle / "stats"})
        {
            SCOPED_TRACE(at.string() + ": " + std::strerror(error));
            const std::string ends = tvtest::Snapshot(end);
            const std::string because =
                (at.parent_path() == folder ? std::string("it") : "it is a link to " + at.string() + ", which") +
                " could not be looked at: " + std::strerror(error);
            GameServiceFailLinkLooksWithErrorForTests(error, at.string());
            if (at.filename() == "Data.sav" || at.filename() == "save")
            {
                std::string why;
                EXPECT_FALSE(GameServiceFileWrite("Data.sav", "lost", 4, &why));
                EXPECT_EQ(why, because);
                why.clear();
                EXPECT_EQ(GameServiceFileSetAside("Data.sav", &why), "");
                EXPECT_EQ(why, because);
                EXPECT_EQ(GameServiceFileKeepCopy("Data.sav", "x", 1), "");
            }
            else
            {
                testing::internal::CaptureStderr();
                EXPECT_FALSE(GameServiceStoreStats());
                const std::string said = testing::internal::GetCapturedStderr();
                EXPECT_NE(said.find("could not write " + (folder / "GameService.stats").string() + " (" + because + ")"),
                          std::string::npos)
                    << said;
            }
            GameServiceFailLinkLooksWithErrorForTests(0);
            EXPECT_EQ(links(), linked);
            EXPECT_EQ(tvtest::Snapshot(end), ends);
        }
}

// A change through a link (a write, a store, a move aside, a copy kept beside it) lands only in
// the folder where the link's file was found at start. A drive unmounted while the game runs
// leaves an empty mount point under the same path (here the folder is renamed away and an
// empty one made under its name): every change is refused and said, naming where the link
// leads and that its drive may have gone away, and nothing is made there; the moved-away
// folder's files stay as they were. With the folder back, changes land there again, and the
// next start reads them.
TEST_F(GameServiceTest, AChangeThroughALinkLandsOnlyInTheFolderItLedIntoAtStart)
{
    const fs::path synced = tvtest::WorkFolder() / "synced";
    const fs::path away = tvtest::WorkFolder() / "synced.away";
    for (const fs::path& place : {synced, away})
        fs::remove_all(place);
    fs::create_directories(synced);
    WriteText(synced / "Tollivan.sav", "saved");
    GameServiceStats stats;
    stats.achievements.insert("ACH_BREAKOUT");
    WriteText(synced / "stats", SerialiseGameServiceStats(stats));
    fs::create_symlink(synced / "Tollivan.sav", folder / "Data.sav");
    fs::create_symlink(synced / "stats", folder / "GameService.stats");
    Restart();
    std::vector<uint8_t> bytes;
    ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 64), GameServiceReadResult::Read);

    fs::rename(synced, away);
    fs::create_directories(synced);
    const std::string kept = tvtest::Snapshot(away);
    const auto gone = [&](const std::string& file) {
        return "it is a link to " + (synced / file).string() +
               ", in another folder than the one it led into when the game started";
    };
    std::string why;
    EXPECT_FALSE(GameServiceFileWrite("Data.sav", "newer", 5, &why));
    EXPECT_EQ(why, gone("Tollivan.sav"));
    why.clear();
    EXPECT_EQ(GameServiceFileKeepCopy("Data.sav", "x", 1, &why), "");
    EXPECT_EQ(why, gone("Tollivan.sav"));
    why.clear();
    EXPECT_EQ(GameServiceFileSetAside("Data.sav", &why), "");
    EXPECT_EQ(why, gone("Tollivan.sav"));
    GameServiceSetAchievement("ACH_DONT_JUMP");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GameServiceStoreStats());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not write " + (folder / "GameService.stats").string() + " (" + gone("stats") + ")"),
              std::string::npos)
        << said;
    EXPECT_TRUE(fs::is_empty(synced)) << tvtest::Snapshot(synced);
    EXPECT_EQ(tvtest::Snapshot(away), kept);

    // The drive mounted again: its folder is the one found at start.
    fs::remove(synced);
    fs::rename(away, synced);
    ASSERT_TRUE(GameServiceFileWrite("Data.sav", "newer", 5));
    ASSERT_TRUE(GameServiceStoreStats());

    // In the same folder, what the link leads to turned into a folder, a pipe or a device during
    // the run: nothing is replaced, moved or put beside it.
    const fs::path file = synced / "Tollivan.sav";
    fs::rename(file, away);
    for (const tvtest::NotAFile& kind : tvtest::NotAFiles())
    {
        SCOPED_TRACE(kind.what);
        std::string cannot;
        if (!tvtest::MakeNotAFile(kind.kind, file, cannot))
        {
            std::cout << "[   NOTE   ] not tried: " << cannot << "\n"; // only root makes device nodes
            continue;
        }
        const std::string there = tvtest::Snapshot(synced);
        tvtest::PipeWatchdog watchdog(tvtest::PipesIn({synced}));
        EXPECT_FALSE(GameServiceFileWrite("Data.sav", "lost", 4, &why));
        EXPECT_EQ(why, "it is a link to " + file.string() + ", which is " + kind.what + ", not a file");
        EXPECT_EQ(GameServiceFileKeepCopy("Data.sav", "x", 1), "");
        EXPECT_EQ(GameServiceFileSetAside("Data.sav"), "");
        EXPECT_FALSE(watchdog.Stop());
        EXPECT_EQ(tvtest::Snapshot(synced), there);
        fs::remove_all(file);
    }
    fs::rename(away, file);

    Restart();
    ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 64), GameServiceReadResult::Read);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "newer");
    bool achieved = false;
    ASSERT_TRUE(GameServiceGetAchievement("ACH_DONT_JUMP", &achieved));
    EXPECT_TRUE(achieved);
    for (const char* name : {"Data.sav", "GameService.stats"})
        EXPECT_TRUE(fs::is_symlink(folder / name)) << name;
    fs::remove_all(synced);
}

// The same with a real drive, where the tests can make one: a file system mounted on a folder in
// a mount namespace of the test's own. While the run holds the drive's folder, it cannot be
// unmounted plainly; pulled out (unmounted lazily) it stays alive for the run, and nothing the
// run stores reaches the bare mount point.
TEST_F(GameServiceTest, NothingReachesTheMountPointOfADriveUnmountedDuringTheRun)
{
    const fs::path drive = tvtest::WorkFolder() / "drive";
    fs::remove_all(drive);
    fs::create_directories(drive);
    {
        tvtest::PrivateMounts mounts;
        if (!mounts.MountOrNote(drive))
            return;
        WriteText(drive / "Tollivan.sav", "saved");
        WriteText(drive / "stats", SerialiseGameServiceStats(GameServiceStats()));
        fs::create_symlink(drive / "Tollivan.sav", folder / "Data.sav");
        fs::create_symlink(drive / "stats", folder / "GameService.stats");
        Restart();
        std::vector<uint8_t> bytes;
        ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 64), GameServiceReadResult::Read);
        EXPECT_FALSE(mounts.Unmount(drive));
        EXPECT_EQ(errno, EBUSY);
        ASSERT_TRUE(mounts.UnmountLazily(drive));
        std::string why;
        GameServiceSetAchievement("ACH_DONT_JUMP");
        EXPECT_FALSE(GameServiceFileWrite("Data.sav", "newer", 5, &why));
        EXPECT_EQ(why, "it is a link to " + (drive / "Tollivan.sav").string() +
                           ", in another folder than the one it led into when the game started");
        EXPECT_FALSE(GameServiceStoreStats());
        EXPECT_TRUE(fs::is_empty(drive));
        GameServiceShutdown();
    }
    EXPECT_TRUE(fs::is_empty(drive));
    for (const char* name : {"Data.sav", "GameService.stats"})
        fs::remove(folder / name);
    Restart();
}

// A change to a stored file replaces only the bytes the run read or last wrote under that name,
// and makes the file where nothing is. Another copy of the game, a sync tool or the player may
// put another file there during the run, or write the file anew, even with the same size and
// time: each write, move aside and copy kept is refused, says why and names what is there, and
// that stays byte for byte; so is each store over the statistics file. What is told is what the
// file holds, never its numbers or times: the very bytes put back (a backup copy, or the same
// bytes touched) are replaced, and a file removed during the run is made again. The run's own
// writes in a row land, a write after the run moved a file aside itself lands, and so does a
// write over the run's file whose mode alone was changed.
TEST_F(GameServiceTest, AChangeReplacesOnlyTheFileTheRunReadOrWrote)
{
    const fs::path synced = tvtest::WorkFolder() / "synced";
    const std::string saved(3670, 's');
    const std::string other(3670, 'o'); // another save, of the same size
    const std::string others = "a sync tool or another copy of the game may have";
    const struct
    {
        const char* what;
        bool viaLink;     // Data.sav is a link to synced/Tollivan.sav
        bool fileAtStart; // the run finds the file, and reads it
        bool saveFirst;   // the run saves once before the change
        std::function<void(const fs::path& file)> meanwhile;
        std::string says; // "" when the write lands; "<it>" stands for how the refusal names the file
    } rows[] = {
        {"another file renamed over it, of the same size and time", false, true, false,
         [&](const fs::path& file) { RenameOver(file, other); },
         "<it> has changed since the game read it, and it is left as it is: " + others + " written it"},
        {"another file renamed over the file a link leads to", true, true, true,
         [&](const fs::path& file) { RenameOver(file, other); },
         "<it> has changed since the game saved it, and it is left as it is: " + others + " written it"},
        {"the file written anew with more bytes", false, true, true,
         [&](const fs::path& file) { RewriteInPlace(file, saved + "more", false); },
         "<it> has changed since the game saved it, and it is left as it is: " + others + " written it"},
        {"the file a link leads to written anew, of the same size and time", true, true, false,
         [&](const fs::path& file) { RewriteInPlace(file, other, true); },
         "<it> has changed since the game read it, and it is left as it is: " + others + " written it"},
        {"a file where the run found none", false, false, false, [&](const fs::path& file) { WriteText(file, other); },
         "a file has appeared under its name since the game found none there, and it is left as it is: " + others +
             " made it"},
        {"a file where the run found none, through a link", true, false, false,
         [&](const fs::path& file) { WriteText(file, other); }, "<link>, which led to no file when the game started"},
        {"the name a link now, to a file", false, true, false,
         [&](const fs::path& file) {
             WriteText(synced / "elsewhere.sav", other);
             fs::remove(file);
             fs::create_symlink(synced / "elsewhere.sav", file);
         },
         "it is now a link to <synced>/elsewhere.sav, put there since the game started"},
        {"the save folder removed", false, true, false, [](const fs::path& file) { fs::remove_all(file.parent_path()); },
         "its folder <folder> was removed during the run"},
        {"the folder of the file a link leads to removed", true, true, false,
         [](const fs::path& file) { fs::remove_all(file.parent_path()); }, "<link>, whose folder was removed during the run"},
        // What lands: the bytes the run knows, wherever they came from, and nothing at all.
        {"the very bytes the run read renamed over it, at another time", false, true, false,
         [&](const fs::path& file) {
             RenameOver(file, saved);
             SetModified(file, timespec{ModifiedOf(file).tv_sec + 7, 0});
         },
         ""},
        {"the bytes the run saved touched, through a link", true, true, true,
         [&](const fs::path& file) { SetModified(file, timespec{ModifiedOf(file).tv_sec + 1, 0}); }, ""},
        {"the file removed", false, true, false, [](const fs::path& file) { fs::remove(file); }, ""},
        {"the file a link leads to removed after a save", true, true, true, [](const fs::path& file) { fs::remove(file); },
         ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        fs::remove_all(synced);
        fs::create_directories(synced);
        fs::create_directories(folder);
        fs::remove(folder / "Data.sav");
        const fs::path file = row.viaLink ? synced / "Tollivan.sav" : folder / "Data.sav";
        if (row.viaLink)
            fs::create_symlink(file, folder / "Data.sav");
        if (row.fileAtStart)
            WriteText(file, saved);
        Restart();
        std::vector<uint8_t> bytes;
        if (row.fileAtStart)
        {
            ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 1 << 16), GameServiceReadResult::Read);
        }
        else
        {
            ASSERT_NE(GameServiceEntryAt("Data.sav"), GameServiceEntry::File);
        }
        if (row.saveFirst)
        {
            ASSERT_TRUE(GameServiceFileWrite("Data.sav", saved.data(), int32_t(saved.size())));
        }
        row.meanwhile(file);
        // A later read (as the look at the windowed setting at start-up is) changes nothing of
        // what the run knows of the file.
        GameServiceFileReadWhole("Data.sav", bytes, 1 << 16);

        if (row.says.empty())
        {
            std::string why;
            EXPECT_TRUE(GameServiceFileWrite("Data.sav", "newer", 5, &why)) << why;
            EXPECT_EQ(ReadText(file), "newer");
            EXPECT_EQ(fs::is_symlink(folder / "Data.sav"), row.viaLink);
            EXPECT_TRUE(GameServiceFileWrite("Data.sav", "newest", 6));
            EXPECT_EQ(ReadText(file), "newest");
            continue;
        }
        std::string says = row.says;
        const auto put = [&says](const std::string& mark, const std::string& with) {
            if (const size_t at = says.find(mark); at != std::string::npos)
                says.replace(at, mark.size(), with);
        };
        put("<it>", row.viaLink ? "it is a link to " + file.string() + ", which" : "it");
        put("<link>", "it is a link to " + file.string());
        put("<synced>", synced.string());
        put("<folder>", folder.string());
        const std::string before = tvtest::Snapshot(folder) + tvtest::Snapshot(synced);
        EXPECT_EQ(WhyEveryChangeToTheSaveIsRefused(), says);
        EXPECT_EQ(tvtest::Snapshot(folder) + tvtest::Snapshot(synced), before);
    }

    // A store over a statistics file put in place during the run.
    fs::remove(folder / "Data.sav");
    Restart();
    GameServiceSetAchievement("ACH_BREAKOUT");
    ASSERT_TRUE(GameServiceStoreStats());
    GameServiceStats theirs;
    theirs.achievements.insert("ACH_DONT_JUMP");
    RenameOver(folder / "GameService.stats", SerialiseGameServiceStats(theirs));
    const std::string before = tvtest::Snapshot(folder);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GameServiceStoreStats());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not write " + (folder / "GameService.stats").string() +
                        " (it has changed since the game saved it, and it is left as it is: " + others + " written it)"),
              std::string::npos)
        << said;
    EXPECT_EQ(tvtest::Snapshot(folder), before);

    // A statistics file that could not be read at start, gone during the run: no store makes one.
    GameServiceShutdown();
    GameServiceFailReadsWithErrorForTests(EIO);
    ASSERT_TRUE(GameServiceInit(folder.string()));
    GameServiceFailReadsWithErrorForTests(0);
    ASSERT_TRUE(GameServiceStatsUnread());
    fs::remove(folder / "GameService.stats");
    EXPECT_FALSE(GameServiceStoreStats());
    EXPECT_FALSE(fs::exists(folder / "GameService.stats"));

    // The run's own changes: writes in a row, a copy kept, a write over its file whose mode alone
    // changed, a move aside and the write after it.
    fs::remove_all(folder);
    fs::create_directories(folder);
    WriteText(folder / "Data.sav", saved);
    Restart();
    std::vector<uint8_t> bytes;
    ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 1 << 16), GameServiceReadResult::Read);
    for (const std::string& next : {std::string("first"), std::string("second"), std::string(5000, 't')})
        ASSERT_TRUE(GameServiceFileWrite("Data.sav", next.data(), int32_t(next.size()))) << next.size();
    EXPECT_EQ(GameServiceFileKeepCopy("Data.sav", "kept", 4), "Data.sav.bad");
    fs::permissions(folder / "Data.sav", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(GameServiceFileWrite("Data.sav", "third", 5));
    EXPECT_EQ(GameServiceFileSetAside("Data.sav"), "Data.sav.bad2");
    ASSERT_TRUE(GameServiceFileWrite("Data.sav", "fourth", 6));
    EXPECT_EQ(ReadText(folder / "Data.sav"), "fourth");
    EXPECT_EQ(ReadText(folder / "Data.sav.bad2"), "third");
}

// A write is made relative to the folder it checked: should the path lead elsewhere between the
// check and the rename (the save folder moved away and another made in its place while the
// bytes are written), the file still lands in the folder the run holds, whole, and nothing is
// made in the other; the next write, checked anew, is refused there.
TEST_F(GameServiceTest, AWriteLandsInTheHeldFolderWhateverThePathLeadsToMeanwhile)
{
    const fs::path away = folder.string() + ".away";
    fs::remove_all(away);
    WriteText(folder / "Data.sav", "saved");
    Restart();
    std::vector<uint8_t> bytes;
    ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 64), GameServiceReadResult::Read);
    GameServiceSetMidWriteHookForTests([&] {
        fs::rename(folder, away);
        fs::create_directories(folder);
    });
    std::string why;
    EXPECT_TRUE(GameServiceFileWrite("Data.sav", "newer", 5, &why)) << why;
    GameServiceSetMidWriteHookForTests({});
    EXPECT_EQ(ReadText(away / "Data.sav"), "newer");
    EXPECT_TRUE(fs::is_empty(folder)) << tvtest::Snapshot(folder);
    EXPECT_FALSE(GameServiceFileWrite("Data.sav", "newest", 6, &why));
    EXPECT_EQ(why, "its folder " + folder.string() + " is not the folder the game found there at start");
    EXPECT_TRUE(fs::is_empty(folder)) << tvtest::Snapshot(folder);
    fs::remove_all(away);
}

// A file under the name that the game may not read (the player took its read permission away
// during the run) cannot be told from another: no change replaces or moves it, and the refusal
// says why; readable again, the run's file is replaced. Root reads any file, so this runs as
// the user nobody.
TEST_F(GameServiceTest, AFileThatCannotBeReadToTellIsLeftAsItIs)
{
    if (tvtest::RunsAsNobodyInstead("a file made unreadable during the run"))
        return;
    WriteText(folder / "Data.sav", "saved");
    Restart();
    std::vector<uint8_t> bytes;
    ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 64), GameServiceReadResult::Read);
    fs::permissions(folder / "Data.sav", fs::perms::none);
    const std::string before = tvtest::Snapshot(folder);
    EXPECT_EQ(WhyEveryChangeToTheSaveIsRefused(), "it could not be read to tell that it is the file the game read, "
                                                  "and it is left as it is: " +
                                                      std::string(std::strerror(EACCES)));
    EXPECT_EQ(tvtest::Snapshot(folder), before);
    fs::permissions(folder / "Data.sav", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(GameServiceFileWrite("Data.sav", "newer", 5));
    EXPECT_EQ(ReadText(folder / "Data.sav"), "newer");
}

// A folder removed and made again may take the old one's inode number (as it often does on
// ext4), but not while the run holds the old one: it is not the folder found at start, and no
// save of the run lands in it, whether a file of its own (of the same size and time) stands
// under the name or none; what is there stays as it is: the save folder itself, or the folder a
// link leads into. What is no file put under the save's own name during the run (a folder, a
// pipe, a device) is not the file the run read either: nothing there is replaced or moved, and
// a pipe is never waited on.
TEST_F(GameServiceTest, AFolderMadeAgainOrWhatIsNoFileUnderTheNameGetsNothing)
{
    const fs::path synced = tvtest::WorkFolder() / "synced";
    const std::string saved(3670, 's');
    const std::string other(3670, 'o');
    for (const bool viaLink : {false, true})
        for (const bool ownFile : {true, false})
        {
            SCOPED_TRACE(testing::Message() << (viaLink ? "the folder a link leads into" : "the save folder")
                                            << (ownFile ? ", with a file of its own" : ", empty"));
            fs::remove_all(synced);
            fs::create_directories(synced);
            fs::create_directories(folder);
            fs::remove(folder / "Data.sav");
            const fs::path place = viaLink ? synced : folder;
            const fs::path file = viaLink ? synced / "Tollivan.sav" : folder / "Data.sav";
            if (viaLink)
                fs::create_symlink(file, folder / "Data.sav");
            WriteText(file, saved);
            Restart();
            std::vector<uint8_t> bytes;
            ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 1 << 16), GameServiceReadResult::Read);

            const timespec was = ModifiedOf(file);
            const tvtest::FolderNumbers numbers = tvtest::NumbersOf(place);
            fs::remove_all(place);
            fs::create_directories(place);
            EXPECT_NE(tvtest::NumbersOf(place), numbers) << "a held folder's numbers were given to another";
            if (ownFile)
            {
                WriteText(file, other);
                SetModified(file, was);
            }
            const std::string says = (viaLink ? "it is a link to " + file.string() + ", whose folder"
                                              : "its folder " + folder.string()) +
                                     " was removed during the run";
            const std::string before = tvtest::Snapshot(folder) + tvtest::Snapshot(synced);
            EXPECT_EQ(WhyEveryChangeToTheSaveIsRefused(), says);
            EXPECT_TRUE(GameServiceFileRefusedForTheRun("Data.sav"));
            EXPECT_EQ(tvtest::Snapshot(folder) + tvtest::Snapshot(synced), before);
        }

    for (const tvtest::NotAFile& kind : tvtest::NotAFiles())
    {
        SCOPED_TRACE(kind.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        WriteText(folder / "Data.sav", saved);
        Restart();
        std::vector<uint8_t> bytes;
        ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 1 << 16), GameServiceReadResult::Read);
        fs::remove(folder / "Data.sav");
        std::string cannot;
        if (!tvtest::MakeNotAFile(kind.kind, folder / "Data.sav", cannot))
        {
            std::cout << "[   NOTE   ] not tried: " << cannot << "\n"; // only root makes device nodes
            continue;
        }
        const std::string before = tvtest::Snapshot(folder);
        tvtest::PipeWatchdog watchdog(tvtest::PipesIn({folder}));
        OpenWatch opens(folder / "Data.sav");
        EXPECT_EQ(WhyEveryChangeToTheSaveIsRefused(),
                  "it has changed since the game read it, and it is left as it is: a sync tool or another copy of the "
                  "game may have written it");
        EXPECT_FALSE(GameServiceFileRefusedForTheRun("Data.sav"));
        EXPECT_FALSE(opens.Opened()) << "what is there was opened";
        EXPECT_FALSE(watchdog.Stop()) << "a change waited on the pipe";
        EXPECT_EQ(tvtest::Snapshot(folder), before);
    }
    fs::remove_all(folder);
    Restart();
}

// A start that could not look at the links under a stored name knows nothing of what is there,
// for the whole run: every look at it answers that it could not be looked at, with the words of
// that first look, and every change to it is refused, even once looks succeed again.
TEST_F(GameServiceTest, AStartThatCouldNotLookAtTheNameKnowsNothingOfIt)
{
    WriteText(folder / "Data.sav", "saved");
    const std::string because = std::string("it could not be looked at: ") + std::strerror(EIO);
    Restart();
    GameServiceFailLinkLooksWithErrorForTests(EIO, (folder / "Data.sav").string());
    std::string why;
    EXPECT_EQ(GameServiceEntryAt("Data.sav", &why), GameServiceEntry::Unknown);
    EXPECT_EQ(why, because);
    GameServiceFailLinkLooksWithErrorForTests(0);

    why.clear();
    EXPECT_EQ(GameServiceEntryAt("Data.sav", &why), GameServiceEntry::Unknown);
    EXPECT_EQ(why, because);
    EXPECT_FALSE(GameServiceFileExists("Data.sav"));
    why.clear();
    EXPECT_EQ(GameServiceGetFileSize("Data.sav", &why), -1);
    EXPECT_EQ(why, because);
    std::vector<uint8_t> bytes;
    why.clear();
    EXPECT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 64, &why), GameServiceReadResult::Failed);
    EXPECT_EQ(why, because);
    char buffer[8] = {};
    why.clear();
    EXPECT_EQ(GameServiceFileRead("Data.sav", buffer, 8, &why), -1);
    EXPECT_EQ(why, because);
    EXPECT_EQ(WhyEveryChangeToTheSaveIsRefused(), "when the game started, " + because);
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"Data.sav"});
    EXPECT_EQ(ReadText(folder / "Data.sav"), "saved");
}

// Another drive in the old one's place: a drive the run holds a folder on cannot be unmounted
// plainly, and pulled out (unmounted lazily) it stays alive while the run holds it, so a new
// memory file system mounted where it was gets another device number, although it would
// otherwise take the freed one, and its folders and files made in the same order the same inode
// numbers. Nothing the run stores is made or replaced on it, whether it holds a file of its own
// under the name (here of the same size and time as the old drive's) or none: through a link
// under Data.sav, through a link under GameService.stats, and with the save folder itself on the
// drive. Each refusal says why.
TEST_F(GameServiceTest, AnotherDriveInTheOldOnesPlaceGetsNothing)
{
    const fs::path drive = tvtest::WorkFolder() / "drive";
    const std::string saved(3670, 's');
    const std::string theirs(3670, 't');
    enum Placement
    {
        SaveLink,
        StatsLink,
        FolderOnTheDrive,
    };
    for (const Placement placement : {SaveLink, StatsLink, FolderOnTheDrive})
        for (const bool ownFile : {true, false})
        {
            SCOPED_TRACE(testing::Message() << (placement == SaveLink    ? "Data.sav a link onto the drive"
                                                : placement == StatsLink ? "GameService.stats a link onto the drive"
                                                                         : "the save folder on the drive")
                                            << (ownFile ? ", the new drive with a file of its own" : ", the new drive empty"));
            GameServiceShutdown();
            fs::remove_all(folder);
            fs::remove_all(drive);
            fs::create_directories(drive);
            tvtest::PrivateMounts mounts;
            if (!mounts.MountOrNote(drive))
            {
                ASSERT_TRUE(GameServiceInit(folder.string())); // for TearDown
                return;
            }
            // The same folders and files on either drive, made in the same order.
            const fs::path serviceFolder = placement == FolderOnTheDrive ? drive / "Zumbrel" / "Tollivan" : folder;
            const fs::path file = placement == FolderOnTheDrive ? serviceFolder / "Data.sav"
                                  : placement == SaveLink       ? drive / "Tollivan.sav"
                                                                : drive / "stats";
            const auto fill = [&](const std::string& bytes) {
                fs::create_directories(file.parent_path());
                WriteText(file, bytes);
            };
            GameServiceStats stats;
            stats.achievements.insert("ACH_BREAKOUT");
            fill(placement == StatsLink ? SerialiseGameServiceStats(stats) : saved);
            const timespec was = ModifiedOf(file);
            const tvtest::FolderNumbers numbers = tvtest::NumbersOf(file.parent_path());
            fs::create_directories(folder);
            if (placement == SaveLink)
                fs::create_symlink(file, folder / "Data.sav");
            if (placement == StatsLink)
                fs::create_symlink(file, folder / "GameService.stats");
            ASSERT_TRUE(GameServiceInit(serviceFolder.string()));
            std::vector<uint8_t> bytes;
            if (placement != StatsLink)
            {
                ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 1 << 16), GameServiceReadResult::Read);
            }

            EXPECT_FALSE(mounts.Unmount(drive)) << "a drive the run holds was unmounted plainly";
            EXPECT_EQ(errno, EBUSY);
            ASSERT_TRUE(mounts.UnmountLazily(drive));
            ASSERT_TRUE(mounts.Mount(drive));
            if (ownFile)
            {
                fill(placement == StatsLink ? std::string(SerialiseGameServiceStats(GameServiceStats())) + "\n\n" : theirs);
                SetModified(file, was);
            }
            else
                fs::create_directories(file.parent_path());
            EXPECT_NE(tvtest::NumbersOf(file.parent_path()).device, numbers.device)
                << "the new drive took the device number of the one the run holds";
            const std::string before = tvtest::Snapshot(drive);

            std::string why;
            if (placement == StatsLink)
            {
                GameServiceSetAchievement("ACH_DONT_JUMP");
                testing::internal::CaptureStderr();
                EXPECT_FALSE(GameServiceStoreStats());
                why = testing::internal::GetCapturedStderr();
            }
            else
            {
                why = WhyEveryChangeToTheSaveIsRefused();
                if (placement == FolderOnTheDrive)
                {
                    // No statistics file was there at start: none is made on the new drive either.
                    GameServiceSetAchievement("ACH_DONT_JUMP");
                    testing::internal::CaptureStderr();
                    EXPECT_FALSE(GameServiceStoreStats());
                    const std::string said = testing::internal::GetCapturedStderr();
                    EXPECT_NE(said.find("were not stored"), std::string::npos) << said;
                }
            }
            const std::string says = placement == FolderOnTheDrive
                                         ? "its folder " + serviceFolder.string() + " is not the folder the game found there at start"
                                         : "it is a link to " + file.string() +
                                               ", in another folder than the one it led into when the game started";
            EXPECT_NE(why.find(says), std::string::npos) << why;
            EXPECT_EQ(tvtest::Snapshot(drive), before);
            GameServiceShutdown();
        }
    fs::remove_all(folder);
    ASSERT_TRUE(GameServiceInit(folder.string())); // for TearDown
}

// Real drives whose numbers are not to be relied on, mounted in a mount namespace of the test's
// own. A run nobody touches has every save and store land on them, says nothing, and the next
// start reads what the run saved.
namespace
{
// Mounts a new drive of the kind at the folder; false, with a NOTE saying why, when it cannot
// be made here.
bool MountNewDrive(tvtest::PrivateMounts& mounts, tvtest::DriveKind kind, const fs::path& image, const fs::path& at)
{
    std::string why;
    if (mounts.MountNewImage(kind, image, at, why))
        return true;
    std::cout << "[   NOTE   ] not tried on " << tvtest::NameOf(kind) << ": " << why << "\n";
    return false;
}

ino_t InodeOf(const fs::path& path)
{
    struct stat st{};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}
} // namespace

// FAT and exFAT (a USB stick) make a folder's and a file's inode numbers up when they read them,
// and make new ones once the system has forgotten them, as it does under memory pressure during
// a long run; some of their drivers, and network shares, stamp a file's time when it is closed.
// With the save folder on the stick, and with Data.sav a link into the stick's top folder, saves
// and stores in a row land, the caches dropped before each (a file nobody holds gets a new
// number, which shows the case proves something) and the file's time changed after each, as a
// stamp at close would; nothing is said, and the next start reads the run's last save.
TEST_F(GameServiceTest, SavesInARowLandOnADriveThatMakesItsNumbersUp)
{
    const fs::path stick = tvtest::WorkFolder() / "stick";
    const fs::path image = tvtest::WorkFolder() / "stick.img";
    for (const tvtest::DriveKind kind : {tvtest::DriveKind::Fat, tvtest::DriveKind::ExFat})
        for (const bool folderOnTheStick : {true, false})
        {
            SCOPED_TRACE(testing::Message() << tvtest::NameOf(kind)
                                            << (folderOnTheStick ? ", the save folder on it" : ", Data.sav a link onto it"));
            GameServiceShutdown();
            fs::remove_all(folder);
            fs::remove_all(stick);
            tvtest::PrivateMounts mounts;
            if (!MountNewDrive(mounts, kind, image, stick))
                break;
            const fs::path serviceFolder = folderOnTheStick ? stick / "Zumbrel" / "Tollivan" : folder;
            const fs::path file = folderOnTheStick ? serviceFolder / "Data.sav" : stick / "Tollivan.sav";
            fs::create_directories(serviceFolder);
            fs::create_directories(folder);
            WriteText(file, "saved at the start");
            WriteText(stick / "other", "nobody holds this one");
            if (!folderOnTheStick)
                fs::create_symlink(file, folder / "Data.sav");
            ASSERT_TRUE(GameServiceInit(serviceFolder.string()));
            std::vector<uint8_t> bytes;
            ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 1 << 16), GameServiceReadResult::Read);

            testing::internal::CaptureStderr();
            bool renumbered = false;
            for (int save = 1; save <= 3; ++save)
            {
                const ino_t before = InodeOf(stick / "other");
                std::string why;
                ASSERT_TRUE(mounts.DropCaches(why)) << why;
                renumbered = renumbered || InodeOf(stick / "other") != before;
                const std::string text = "save " + std::to_string(save);
                EXPECT_TRUE(GameServiceFileWrite("Data.sav", text.data(), int32_t(text.size()), &why)) << why;
                GameServiceSetAchievement(GameServiceAchievementTable()[size_t(save)].apiName);
                EXPECT_TRUE(GameServiceStoreStats());
                SetModified(file, timespec{ModifiedOf(file).tv_sec + 2 * save, 0});
                SetModified(serviceFolder / "GameService.stats", timespec{ModifiedOf(file).tv_sec + 2 * save, 0});
            }
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(said, "");
            EXPECT_TRUE(renumbered) << "no number was made up anew: the case proves nothing here";

            GameServiceShutdown();
            ASSERT_TRUE(GameServiceInit(serviceFolder.string()));
            ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 1 << 16), GameServiceReadResult::Read);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "save 3");
            bool achieved = false;
            ASSERT_TRUE(GameServiceGetAchievement(GameServiceAchievementTable()[3].apiName, &achieved));
            EXPECT_TRUE(achieved);
            EXPECT_EQ(fs::is_symlink(folder / "Data.sav"), !folderOnTheStick);
            GameServiceShutdown();
        }
    fs::remove_all(folder);
    ASSERT_TRUE(GameServiceInit(folder.string())); // for TearDown
}

// A stick whose driver has neither a rename that refuses to replace nor hard links (FAT and
// exFAT through a user-space driver): what cannot be used is still kept aside under the first
// free name, a file kept there earlier is never replaced, and the run's saves land after it.
TEST_F(GameServiceTest, WhatCannotBeUsedIsKeptAsideOnADriveWithoutNoReplaceRenameOrLinks)
{
    const fs::path stick = tvtest::WorkFolder() / "stick";
    for (const tvtest::DriveKind kind : {tvtest::DriveKind::Fat, tvtest::DriveKind::ExFat})
    {
        SCOPED_TRACE(tvtest::NameOf(kind));
        GameServiceShutdown();
        fs::remove_all(stick);
        tvtest::PrivateMounts mounts;
        if (!MountNewDrive(mounts, kind, tvtest::WorkFolder() / "stick.img", stick))
            break;
        const fs::path serviceFolder = stick / "Zumbrel" / "Tollivan";
        fs::create_directories(serviceFolder);
        WriteText(serviceFolder / "GameService.stats", "garbage\n");
        WriteText(serviceFolder / "GameService.stats.bad", "kept earlier");
        WriteText(serviceFolder / "Data.sav", "damaged");
        testing::internal::CaptureStderr();
        ASSERT_TRUE(GameServiceInit(serviceFolder.string()));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(GameServiceFoundAtStart().statsKeptAs, "GameService.stats.bad2");
        std::vector<uint8_t> bytes;
        ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 64), GameServiceReadResult::Read);
        std::string why;
        EXPECT_EQ(GameServiceFileKeepCopy("Data.sav", bytes.data(), int32_t(bytes.size()), &why), "Data.sav.bad") << why;
        EXPECT_EQ(GameServiceFileSetAside("Data.sav", &why), "Data.sav.bad2") << why;
        EXPECT_TRUE(GameServiceFileWrite("Data.sav", "new", 3, &why)) << why;
        EXPECT_EQ(ReadText(serviceFolder / "GameService.stats.bad"), "kept earlier");
        EXPECT_EQ(ReadText(serviceFolder / "GameService.stats.bad2"), "garbage\n");
        EXPECT_EQ(ReadText(serviceFolder / "Data.sav.bad"), "damaged");
        EXPECT_EQ(ReadText(serviceFolder / "Data.sav.bad2"), "damaged");
        EXPECT_EQ(ReadText(serviceFolder / "Data.sav"), "new");

        // A folder under the name is moved aside whole.
        GameServiceShutdown();
        fs::remove(serviceFolder / "Data.sav");
        fs::create_directories(serviceFolder / "Data.sav" / "inside");
        ASSERT_TRUE(GameServiceInit(serviceFolder.string()));
        ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 64), GameServiceReadResult::NotAFile);
        EXPECT_EQ(GameServiceFileSetAside("Data.sav", &why), "Data.sav.bad3") << why;
        EXPECT_TRUE(fs::is_directory(serviceFolder / "Data.sav.bad3" / "inside"));
        EXPECT_TRUE(GameServiceFileWrite("Data.sav", "newer", 5, &why)) << why;
        EXPECT_EQ(NamesIn(serviceFolder),
                  (std::vector<std::string>{"Data.sav", "Data.sav.bad", "Data.sav.bad2", "Data.sav.bad3",
                                            "GameService.stats", "GameService.stats.bad", "GameService.stats.bad2"}));
        GameServiceShutdown();
    }
    ASSERT_TRUE(GameServiceInit(folder.string())); // for TearDown
}

// An overlay (a live system, a container) with the save folder in its lower layer: the start's
// sweep of what a killed write left, and the first save, copy the folder up; saves and stores in
// a row land all the same, and the next start reads the last.
TEST_F(GameServiceTest, SavesAndStoresInARowLandOnAnOverlaysLowerFolder)
{
    const fs::path root = tvtest::WorkFolder() / "overlay";
    fs::remove_all(root);
    for (const char* part : {"lower", "upper", "work", "merged"})
        fs::create_directories(root / part);
    const fs::path lowerFolder = root / "lower" / "Zumbrel" / "Tollivan";
    fs::create_directories(lowerFolder);
    WriteText(lowerFolder / "Data.sav", "saved before");
    WriteText(lowerFolder / ".Data.sav.gstmp4242_1", "left by a killed write");
    WriteText(lowerFolder / "GameService.stats", SerialiseGameServiceStats(GameServiceStats()));
    GameServiceShutdown();
    {
        tvtest::PrivateMounts mounts;
        std::string why = mounts.Made() ? tvtest::WhyCannotMount(tvtest::DriveKind::Overlay) : mounts.Why();
        if (!why.empty() || !mounts.MountOverlay(root / "lower", root / "upper", root / "work", root / "merged", why))
        {
            std::cout << "[   NOTE   ] not tried: " << why << "\n";
            ASSERT_TRUE(GameServiceInit(folder.string())); // for TearDown
            return;
        }
        const fs::path serviceFolder = root / "merged" / "Zumbrel" / "Tollivan";
        testing::internal::CaptureStderr();
        ASSERT_TRUE(GameServiceInit(serviceFolder.string()));
        EXPECT_FALSE(fs::exists(serviceFolder / ".Data.sav.gstmp4242_1"));
        std::vector<uint8_t> bytes;
        ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 64), GameServiceReadResult::Read);
        for (int save = 1; save <= 5; ++save)
        {
            const std::string text = "save " + std::to_string(save);
            std::string why;
            EXPECT_TRUE(GameServiceFileWrite("Data.sav", text.data(), int32_t(text.size()), &why)) << why;
            GameServiceSetAchievement(GameServiceAchievementTable()[size_t(save)].apiName);
            EXPECT_TRUE(GameServiceStoreStats());
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        GameServiceShutdown();
        ASSERT_TRUE(GameServiceInit(serviceFolder.string()));
        ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 64), GameServiceReadResult::Read);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "save 5");
        bool achieved = false;
        ASSERT_TRUE(GameServiceGetAchievement(GameServiceAchievementTable()[5].apiName, &achieved));
        EXPECT_TRUE(achieved);
        GameServiceShutdown();
    }
    EXPECT_EQ(ReadText(lowerFolder / "Data.sav"), "saved before");
    fs::remove_all(root);
    ASSERT_TRUE(GameServiceInit(folder.string())); // for TearDown
}

// A stick swapped during the run for another made the same way, on file systems that keep no
// time of making (NTFS, ext4 with 128-byte inodes): without the hold, the other stick would get
// the old one's device number (the freed loop device, or the freed number of a user-space
// driver's drive) and its folders the same inode numbers. The run holds the first one, so the
// other gets other numbers, and nothing of the run is made or replaced on it: not when the run
// found no save at start (the other stick empty, or holding a save of its own), nor over a
// byte-identical save (a backup stick). Each refusal is said.
TEST_F(GameServiceTest, AStickSwappedForAnotherMadeTheSameWayGetsNothing)
{
    const fs::path stick = tvtest::WorkFolder() / "stick";
    const std::string saved(3670, 's');
    const std::string theirs(3670, 't');
    const struct
    {
        const char* what;
        std::string atStart; // the save on the first stick ("" none)
        std::string other;   // the save on the other stick ("" none)
    } rows[] = {
        {"no save at start, the other stick empty", "", ""},
        {"no save at start, the other stick with a save of its own", "", theirs},
        {"a byte-identical save on both", saved, saved},
    };
    for (const tvtest::DriveKind kind : {tvtest::DriveKind::Ntfs, tvtest::DriveKind::Ext4SmallInodes})
        for (const auto& row : rows)
        {
            SCOPED_TRACE(testing::Message() << tvtest::NameOf(kind) << ", " << row.what);
            GameServiceShutdown();
            fs::remove_all(folder);
            fs::remove_all(stick);
            tvtest::PrivateMounts mounts;
            const fs::path serviceFolder = stick / "Zumbrel" / "Tollivan";
            const auto lay = [&](const std::string& save) {
                fs::create_directories(serviceFolder);
                if (!save.empty())
                    WriteText(serviceFolder / "Data.sav", save);
            };
            if (!MountNewDrive(mounts, kind, tvtest::WorkFolder() / "first.img", stick))
                break;
            lay(row.atStart);
            const tvtest::FolderNumbers numbers = tvtest::NumbersOf(serviceFolder);
            ASSERT_TRUE(GameServiceInit(serviceFolder.string()));
            std::vector<uint8_t> bytes;
            ASSERT_EQ(GameServiceFileReadWhole("Data.sav", bytes, 1 << 16),
                      row.atStart.empty() ? GameServiceReadResult::Missing : GameServiceReadResult::Read);

            EXPECT_FALSE(mounts.Unmount(stick)) << "a stick the run holds was unmounted plainly";
            EXPECT_EQ(errno, EBUSY);
            ASSERT_TRUE(mounts.UnmountLazily(stick));
            ASSERT_TRUE(MountNewDrive(mounts, kind, tvtest::WorkFolder() / "other.img", stick));
            lay(row.other);
            EXPECT_NE(tvtest::NumbersOf(serviceFolder), numbers);
            const std::string before = tvtest::Snapshot(stick);

            std::string why;
            EXPECT_FALSE(GameServiceFileWrite("Data.sav", "the run's", 9, &why));
            EXPECT_EQ(why, "its folder " + serviceFolder.string() + " is not the folder the game found there at start");
            GameServiceSetAchievement("ACH_DONT_JUMP");
            testing::internal::CaptureStderr();
            EXPECT_FALSE(GameServiceStoreStats());
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find("could not write " + (serviceFolder / "GameService.stats").string() + " (" + why + ")"),
                      std::string::npos)
                << said;
            EXPECT_EQ(tvtest::Snapshot(stick), before);
            GameServiceShutdown();
        }
    fs::remove_all(folder);
    ASSERT_TRUE(GameServiceInit(folder.string())); // for TearDown
}

// A write through a link that is killed halfway leaves its temporary file beside the file the
// link leads to, outside the save folder. The next start removes it there, at the first look at
// the name (the game's read of its save), and nothing else: not the player's own files, nor
// names of that form beside a link that leads to no file, or beside a link of the player's own
// under a name the game does not store.
TEST_F(GameServiceTest, AStartRemovesWhatAKilledWriteLeftBesideTheFileALinkLeadsTo)
{
    const fs::path synced = tvtest::WorkFolder() / "synced";
    const fs::path unmounted = tvtest::WorkFolder() / "unmounted"; // a drive's empty mount point
    const fs::path own = tvtest::WorkFolder() / "own";
    for (const fs::path& place : {synced, unmounted, own})
    {
        fs::remove_all(place);
        fs::create_directories(place);
    }
    const std::string oldBytes(3670, 'o');
    WriteText(synced / "Tollivan.sav", oldBytes);
    fs::create_symlink(synced / "Tollivan.sav", folder / "Data.sav");
    const std::vector<std::string> players = {".Tollivan.sav.gstmp-notes", ".other.gstmp12_3", "notes.txt",
                                              "Tollivan.sav.gstmp1_2", "xTollivan.sav.gstmp1_2",
                                              ".Tollivan.sav.old.gstmp1_2"};
    for (const std::string& name : players)
        WriteText(synced / name, "the player's");
    WriteText(folder / "Data.sav.gstmp1_2", "the player's"); // no temporary file's name: no dot first
    fs::create_symlink(unmounted / "stats", folder / "GameService.stats");
    WriteText(unmounted / ".stats.gstmp1_2", "the player's");
    WriteText(own / "notes.txt", "the player's");
    WriteText(own / ".notes.txt.gstmp1_2", "the player's");
    fs::create_symlink(own / "notes.txt", folder / "Notes.sav");
    const std::string untouched = tvtest::Snapshot(unmounted) + tvtest::Snapshot(own);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        GameServiceSetMidWriteHookForTests([] { raise(SIGKILL); });
        const std::string newBytes(3670, 'n');
        std::vector<uint8_t> read;
        GameServiceFileReadWhole("Data.sav", read, 1 << 16);
        GameServiceFileWrite("Data.sav", newBytes.data(), int32_t(newBytes.size()));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::vector<std::string> left = NamesIn(synced);
    EXPECT_EQ(left.size(), players.size() + 2) << "the file and what the write left";

    Restart();
    EXPECT_EQ(GameServiceEntryAt("Data.sav"), GameServiceEntry::File);
    std::vector<std::string> expected = players;
    expected.push_back("Tollivan.sav");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(synced), expected);
    EXPECT_EQ(ReadText(synced / "Tollivan.sav"), oldBytes);
    EXPECT_TRUE(fs::is_symlink(folder / "Data.sav"));
    EXPECT_EQ(ReadText(folder / "Data.sav.gstmp1_2"), "the player's");
    EXPECT_EQ(tvtest::Snapshot(unmounted) + tvtest::Snapshot(own), untouched);

    // The save's link leading to no file now: nothing beside where it leads is removed either.
    fs::remove(synced / "Tollivan.sav");
    WriteText(synced / ".Tollivan.sav.gstmp1_2", "the player's");
    const std::string before = tvtest::Snapshot(synced);
    Restart();
    EXPECT_EQ(GameServiceEntryAt("Data.sav"), GameServiceEntry::LinkToNoFile);
    EXPECT_EQ(tvtest::Snapshot(synced), before);
    EXPECT_EQ(tvtest::Snapshot(unmounted) + tvtest::Snapshot(own), untouched);
}

// The read into a buffer reads only a plain file. A folder, a pipe or a device under the stored
// name itself (no link) answers -1, with why saying what is there; it stays as it was,
// and a pipe that nothing writes into never holds the read up.
TEST_F(GameServiceTest, TheReadIntoABufferRefusesWhatIsNoFileUnderTheName)
{
    const fs::path stored = folder / "Data.sav";
    for (const tvtest::NotAFile& kind : tvtest::NotAFiles())
    {
        SCOPED_TRACE(kind.what);
        fs::remove_all(stored);
        std::string cannot;
        if (!tvtest::MakeNotAFile(kind.kind, stored, cannot))
        {
            std::cout << "[   NOTE   ] not tried: " << cannot << "\n"; // only root makes device nodes
            continue;
        }
        if (kind.kind == tvtest::NotAFile::Device)
        {
            // A folder on a file system mounted without devices holds the node, but it cannot be opened.
            const int fd = ::open(stored.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
            {
                std::cout << "[   NOTE   ] not tried: a device here cannot be opened: " << std::strerror(errno)
                          << "\n";
                continue;
            }
            ::close(fd);
        }
        const std::string before = tvtest::Snapshot(stored);

        tvtest::PipeWatchdog watchdog(tvtest::PipesIn({folder}));
        char buffer[8] = {};
        std::string why;
        EXPECT_EQ(GameServiceFileRead("Data.sav", buffer, sizeof buffer, &why), -1);
        EXPECT_FALSE(watchdog.Stop()) << "the read waited on the pipe for something to write into it";
        EXPECT_EQ(why, std::string("is ") + kind.what + ", not a file");
        EXPECT_EQ(tvtest::Snapshot(stored), before);
    }
    fs::remove_all(stored);
}
