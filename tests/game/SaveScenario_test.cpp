// Scenarios of the save folder: the whole program starts, plays and shuts down over save
// and statistics files that are cut short, cannot be written (a full disk, a read-only
// folder) or cannot be read, and what the player saved is never lost.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sys/stat.h>

#include "KelpoBase/render/ImageDecoders.h"
#include "KelpoBase/render/Surface.h"
#include "ScenarioSteps.h"
#include "support/NotAFile.h"
#include "support/PipeWatchdog.h"
#include "support/PrivateMounts.h"
#include "support/TestSupport.h"

using namespace tvtest;

namespace
{
// A save file cut short after the hundredth level record, whose levels 0 (score 9), 7 and
// 120 are completed.
std::vector<uint8_t> ShortSaveFile()
{
    cSaveData stored;
    stored.progress[0].completed = true;
    stored.progress[0].bestScore = 9;
    stored.progress[7].completed = true;
    stored.progress[120].completed = true;
    const std::vector<uint8_t> whole = stored.Serialise();
    return std::vector<uint8_t>(whole.begin(), whole.begin() + 17 + 12 * 100);
}

// Makes every change to the save folder fail with an error, as a full disk or a read-only
// mount would (file modes do not stop root), until cleared or destroyed.
struct FolderWriteFailure
{
    explicit FolderWriteFailure(int error) { GameServiceFailWritesWithErrorForTests(error); }
    ~FolderWriteFailure() { Clear(); }
    void Clear() { GameServiceFailWritesWithErrorForTests(0); }
};

bool Says(const std::string& text, const std::string& words) { return text.find(words) != std::string::npos; }

size_t Occurrences(const std::string& text, const std::string& words)
{
    size_t n = 0;
    for (size_t at = text.find(words); at != std::string::npos; at = text.find(words, at + words.size()))
        ++n;
    return n;
}

// Text without its spaces and line breaks, where a box may have broken it into lines.
std::string Squeezed(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n')
            out += c;
    return out;
}

// Whether a box says the words, wherever it broke them into lines.
bool BoxSays(const std::string& box, const std::string& words) { return Says(Squeezed(box), Squeezed(words)); }

// The paragraph of a box that says the words (paragraphs are parted by an empty line); "" when
// none does.
std::string ParagraphSaying(const std::string& box, const std::string& words)
{
    for (size_t start = 0; start <= box.size();)
    {
        size_t end = box.find("\n\n", start);
        if (end == std::string::npos)
            end = box.size();
        const std::string paragraph = box.substr(start, end - start);
        if (BoxSays(paragraph, words))
            return paragraph;
        start = end + 2;
    }
    return std::string();
}
} // namespace

// A save file cut short (here after the hundredth level record) keeps, in the real
// program, every record it holds; the shutdown save writes the whole record, and the bytes
// read at start-up lie beside it unchanged.
TEST(Scenario, AShortSaveFileKeepsItsProgressAndItsBytesAside)
{
    const std::filesystem::path folder = EmptySaveFolder();
    const std::vector<uint8_t> cut = ShortSaveFile();
    WriteFileBytes(folder / "Data.sav", cut);
    {
        ScenarioDriver d;
        ASSERT_TRUE(d.Start());
        d.UndrawnFrames(5);
        const cSaveData& save = d.Game().saveData;
        EXPECT_TRUE(save.progress[0].completed);
        EXPECT_EQ(save.progress[0].bestScore, 9);
        EXPECT_TRUE(save.progress[7].completed);
        EXPECT_FALSE(save.progress[120].completed) << "past the end: the default";
    }
    EXPECT_EQ(FileBytes(folder / "Data.sav.bad"), cut);
    EXPECT_EQ(std::filesystem::file_size(folder / "Data.sav"), cSaveData::kFileSizeV3);
    ASSERT_TRUE(GameServiceInit(folder.string()));
    cSaveData read;
    EXPECT_EQ(read.Read((folder / "Data.sav").string(), false), cSaveData::ReadResult::Loaded);
    EXPECT_TRUE(read.progress[7].completed);
    EXPECT_EQ(read.progress[0].bestScore, 9);
    GameServiceShutdown();
}

// The disk is full when the program starts, so the short save file it reads cannot be
// kept aside and no save may replace it: a save then is refused and says why. Space is
// freed while the game runs, and the exit save keeps the copy first and then lands with
// the progress of the run.
TEST(Scenario, AFullDiskAtStartThenFreedStillSavesAtExitAndKeepsTheFileRead)
{
    const std::filesystem::path folder = EmptySaveFolder();
    const std::vector<uint8_t> cut = ShortSaveFile();
    WriteFileBytes(folder / "Data.sav", cut);
    FolderWriteFailure full(ENOSPC);
    {
        ScenarioDriver d;
        testing::internal::CaptureStderr();
        const bool started = d.Start();
        d.UndrawnFrames(5);
        std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started);
        EXPECT_TRUE(Says(said, "could not be kept aside (No space left on device)")) << said;
        EXPECT_TRUE(d.Game().saveData.progress[7].completed);

        testing::internal::CaptureStderr();
        EXPECT_FALSE(d.Game().SaveGame());
        said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(Says(said, "The game was not saved")) << said;
        EXPECT_TRUE(Says(said, "No space left on device")) << said;
        EXPECT_EQ(FileBytes(folder / "Data.sav"), cut);
        EXPECT_FALSE(std::filesystem::exists(folder / "Data.sav.bad"));

        d.Game().saveData.progress[9].completed = true; // progress made in this run
        full.Clear();
    }
    EXPECT_EQ(FileBytes(folder / "Data.sav.bad"), cut);
    EXPECT_FALSE(std::filesystem::exists(folder / "Data.sav.bad2"));
    ASSERT_TRUE(GameServiceInit(folder.string()));
    cSaveData read;
    EXPECT_EQ(read.Read((folder / "Data.sav").string(), false), cSaveData::ReadResult::Loaded);
    EXPECT_TRUE(read.progress[7].completed);
    EXPECT_TRUE(read.progress[9].completed);
    GameServiceShutdown();
    EmptySaveFolder();
}

// A save folder the program cannot write still gives the player their progress, look and
// controls; stderr says at start, and at the exit save, that progress will not be kept,
// and the file stays as it was.
TEST(Scenario, AReadOnlySaveFolderStillGivesThePlayerTheirProgress)
{
    const std::filesystem::path folder = EmptySaveFolder();
    cSaveData stored;
    stored.progress[3].completed = true;
    stored.progress[3].bestScore = 4321;
    stored.SetLook(2, 0, 0, 0, 1);
    stored.controls[4] = 80;
    const std::vector<uint8_t> file = stored.Serialise();
    WriteFileBytes(folder / "Data.sav", file);
    FolderWriteFailure readOnly(EROFS);
    std::string atStart;
    std::string atExit;
    {
        ScenarioDriver d;
        testing::internal::CaptureStderr();
        const bool started = d.Start();
        d.UndrawnFrames(5);
        atStart = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started);
        const cSaveData& save = d.Game().saveData;
        EXPECT_TRUE(save.progress[3].completed);
        EXPECT_EQ(save.progress[3].bestScore, 4321);
        EXPECT_EQ(save.look[cSaveData::kLookHair], 2);
        EXPECT_EQ(save.look[cSaveData::kLookCup], 1);
        EXPECT_EQ(save.GetControl(4), 80);
        testing::internal::CaptureStderr();
        d.Stop();
        atExit = testing::internal::GetCapturedStderr();
        // The player is told once, at start, and not again at the exit save.
        ASSERT_EQ(d.Boxes().size(), 1u);
        EXPECT_TRUE(BoxSays(d.Boxes()[0], "cannot be written: Read-only file system")) << d.Boxes()[0];
        EXPECT_TRUE(BoxSays(d.Boxes()[0], "progress made in this run will not be kept")) << d.Boxes()[0];
        EXPECT_FALSE(BoxSays(d.Boxes()[0], "Your saved game")) << d.Boxes()[0];
    }
    EXPECT_TRUE(Says(atStart, "cannot be written (Read-only file system)")) << atStart;
    EXPECT_TRUE(Says(atStart, "progress will not be kept")) << atStart;
    EXPECT_TRUE(Says(atExit, "The game could not be saved")) << atExit;
    EXPECT_TRUE(Says(atExit, "Read-only file system")) << atExit;
    EXPECT_TRUE(Says(atExit, "progress will not be kept")) << atExit;
    EXPECT_EQ(FileBytes(folder / "Data.sav"), file);
    readOnly.Clear();
    EmptySaveFolder();
}

namespace
{
// Removes the stand-in service's statistics file and any copy of it kept aside.
void RemoveStoredStatistics(const std::filesystem::path& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(kGameServiceStatsFile, 0) == 0)
            std::filesystem::remove_all(entry.path());
}

// Starts the program and runs a few frames; said receives what that wrote on stderr.
bool StartSaying(ScenarioDriver& d, std::string& said)
{
    testing::internal::CaptureStderr();
    const bool started = d.Start();
    d.UndrawnFrames(5);
    said = testing::internal::GetCapturedStderr();
    return started;
}
} // namespace

namespace
{
// A save file in which every field differs from a new game's.
std::vector<uint8_t> RichSaveFile()
{
    cSaveData stored;
    stored.flags = 5;
    stored.flipScreen = true;
    stored.progress[3] = {true, 4321, true, true, true, 611};
    stored.progress[57] = {true, 12, false, true, false, 9000};
    stored.progress[201].bestScore = 33;
    stored.feats[cSaveData::kFeatDontJump] = true;
    stored.windowed = 1;
    stored.SetLook(1, 2, 0, 1, 2);
    stored.SetControl(4, 75);
    std::vector<uint8_t> file = stored.Serialise();
    const float music = 0.25f, sound = 0.75f;
    std::memcpy(file.data() + 4, &music, 4);
    std::memcpy(file.data() + 8, &sound, 4);
    return file;
}
} // namespace

// A save file and a statistics file the program cannot look up, open or read (an error
// injected at each of those steps, or files of mode 000 read by a user other than root) are
// no damage: the game starts as a new one and says why on stderr and, once, in the box it
// shows for data it cannot start without; every save and store is refused and said, the
// files keep their bytes and nothing is set aside; the next start that can read them has
// every field of the save and the achievement, and shows no box.
TEST(Scenario, FilesThatCannotBeReadAtStartAreLeftForALaterStart)
{
    const std::vector<uint8_t> file = RichSaveFile();
    GameServiceStats achieved;
    achieved.achievements.insert("ACH_BREAKOUT");
    const std::string statsText = SerialiseGameServiceStats(achieved);
    const std::vector<uint8_t> stats(statsText.begin(), statsText.end());

    ForEachUnreadableWay([&](const UnreadableWay& way) {
        // A statistics file whose name alone cannot be looked up is read all the same.
        const bool statsRead = way.FailsOnlyTheFirstLookUp();
        const std::filesystem::path folder = EmptySaveFolder();
        RemoveStoredStatistics(folder);
        const std::filesystem::path saveFile = folder / "Data.sav", statsFile = folder / kGameServiceStatsFile;
        WriteFileBytes(saveFile, file);
        WriteFileBytes(statsFile, stats);
        UnreadableFiles unreadable(way, {saveFile, statsFile});
        if (!unreadable.Made())
            GTEST_SKIP() << "files of mode 000 can be read here";
        const std::string reason = way.reason;
        std::string atStart;
        std::string atExit;
        {
            ScenarioDriver d;
            ASSERT_TRUE(StartSaying(d, atStart));
            EXPECT_FALSE(d.Game().saveData.progress[3].completed) << "a new game";
            bool has = !statsRead;
            ASSERT_TRUE(GameServiceGetAchievement("ACH_BREAKOUT", &has));
            EXPECT_EQ(has, statsRead);
            ASSERT_EQ(d.Boxes().size(), 1u);
            const std::string box = Squeezed(d.Boxes()[0]);
            EXPECT_TRUE(Says(box, Squeezed("Your saved game " + saveFile.string() + " could not be read: " + reason)))
                << d.Boxes()[0];
            EXPECT_TRUE(Says(box, Squeezed("The game starts without it and leaves it as it is: progress made in this "
                                           "run will not be kept.")))
                << d.Boxes()[0];
            EXPECT_EQ(Says(box, Squeezed(statsFile.string() + " could not be read: " + reason)), !statsRead)
                << d.Boxes()[0];

            d.Game().saveData.progress[5].completed = true; // progress made in this run
            GameServiceSetAchievement("ACH_DONT_JUMP");
            testing::internal::CaptureStderr();
            EXPECT_FALSE(d.Game().SaveGame());
            EXPECT_EQ(GameServiceStoreStats(), statsRead);
            const std::string refused = testing::internal::GetCapturedStderr();
            EXPECT_TRUE(Says(refused, "The game was not saved")) << refused;
            EXPECT_EQ(Says(refused, "achievements and scores were not stored"), !statsRead) << refused;
            d.Game().saveData.progress[6].completed = true; // more progress before the exit
            testing::internal::CaptureStderr();
        }
        atExit = testing::internal::GetCapturedStderr();
        unreadable.Undo();
        EXPECT_TRUE(Says(atStart, "Data.sav could not be read (" + reason + ")")) << atStart;
        EXPECT_EQ(Says(atStart, "GameService.stats could not be read (" + reason + ")"), !statsRead) << atStart;
        // The game saves twice at quit (the shutdown's save, then the game's end): the refusal of
        // the same progress is said once.
        EXPECT_EQ(Occurrences(atExit, "The game was not saved"), 1u) << atExit;
        EXPECT_TRUE(Says(atExit, "(" + reason + ")")) << atExit;
        EXPECT_EQ(FileBytes(saveFile), file);
        if (!statsRead)
        {
            EXPECT_EQ(FileBytes(statsFile), stats);
        }
        EXPECT_FALSE(std::filesystem::exists(folder / "Data.sav.bad"));
        EXPECT_FALSE(std::filesystem::exists(folder / "GameService.stats.bad"));

        ScenarioDriver later;
        ASSERT_TRUE(later.Start());
        later.UndrawnFrames(5);
        EXPECT_TRUE(later.Boxes().empty());
        EXPECT_EQ(later.Game().saveData.Serialise(), file);
        bool has = false;
        ASSERT_TRUE(GameServiceGetAchievement("ACH_BREAKOUT", &has));
        EXPECT_TRUE(has);
    });
    RemoveStoredStatistics(EmptySaveFolder());
}

// Every start that goes on without the player's save or statistics, or that cannot keep this
// run's progress, says so in one box at start, titled for the player's data: which file or
// folder, the system's reason, what became of the file, whether this run's progress is kept
// and what to do. Saves and the exit show nothing more. The real program, over the sample tree.
TEST(Scenario, StartsWithoutThePlayersDataSayWhyInOneBoxAtStartOnly)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::filesystem::path& folder)> lay;
        std::vector<std::string> says;     // each in the box
        std::vector<std::string> saysNot;  // none in the box
        std::function<void(const std::filesystem::path& folder)> after; // the files once the program ended
        // The paragraph that says the first words says the second too: each paragraph says its own
        // what-to-do, which the other's same words must not stand in for.
        std::vector<std::pair<std::string, std::string>> paragraphs = {};
    };
    const std::string checkFile = "Check that the file can be read and written, then start the game again.";
    // What to do about a link that leads to nothing (a drive not mounted now), and about one that
    // leads to a folder, a device or a pipe (what: "a pipe").
    const auto mount = [](const std::string& fresh) {
        return "Mount the drive the link leads to, or remove it to " + fresh + ". Then start the game again.";
    };
    const auto leadToFile = [](const std::string& file, const std::string& fresh, const std::string& what) {
        return "Make the link lead to " + file + " itself, not " + what + ", or remove it to " + fresh +
               ". Then start the game again.";
    };
    const std::string above = std::filesystem::path(ComputeSaveFolder()).parent_path().string();
    const std::vector<uint8_t> rich = RichSaveFile();
    GameServiceStats achieved;
    achieved.achievements.insert("ACH_BREAKOUT");
    const std::string statsText = SerialiseGameServiceStats(achieved);
    const std::filesystem::path elsewhere = WorkFolder() / "elsewhere";
    std::vector<Case> cases = {
        {"the save folder's path is a file",
         [&](const std::filesystem::path& folder) {
             std::filesystem::remove_all(folder);
             WriteFileBytes(folder, {'x'});
         },
         {"The folder for your saved game, achievements and scores,", "cannot be used: it is a file, not a folder.",
          "nothing of this run will be kept",
          "Move or remove " + ComputeSaveFolder() + " (the game then makes the folders it needs). Then start the "
          "game again."},
         {"Your saved game", "Check that the folder", "Not a directory"},
         [](const std::filesystem::path& folder) { EXPECT_EQ(FileBytes(folder), std::vector<uint8_t>{'x'}); }},
        {"a folder above the save folder is a file",
         [&](const std::filesystem::path& folder) {
             std::filesystem::remove_all(folder.parent_path());
             WriteFileBytes(folder.parent_path(), {'x'});
         },
         {"cannot be used: " + above + " is a file, not a folder.", "nothing of this run will be kept",
          "Move or remove " + above + " (the game then makes the folders it needs). Then start the game again."},
         {"Your saved game", "Check that the folder", "Not a directory"},
         [](const std::filesystem::path& folder) {
             EXPECT_EQ(FileBytes(folder.parent_path()), std::vector<uint8_t>{'x'});
             std::filesystem::remove(folder.parent_path());
         }},
        {"a folder above the save folder is a link round in a loop",
         [&](const std::filesystem::path& folder) {
             std::filesystem::remove_all(folder.parent_path());
             std::filesystem::create_symlink(folder.parent_path(), folder.parent_path());
         },
         {"cannot be used: " + above + " is a link that leads round in a loop.", "nothing of this run will be kept",
          "Make the link " + above +
              " lead to a folder, or remove it (the game then makes a new folder). Then start the game again."},
         {"Your saved game", "Check that the folder", "Too many levels"},
         [](const std::filesystem::path& folder) {
             EXPECT_EQ(std::filesystem::read_symlink(folder.parent_path()), folder.parent_path());
             std::filesystem::remove(folder.parent_path());
         }},
        {"the save folder's path is a link to no folder",
         [&](const std::filesystem::path& folder) {
             std::filesystem::remove_all(folder);
             std::filesystem::create_symlink(elsewhere / "Tollivan", folder);
         },
         {"cannot be used: it is a link to " + (elsewhere / "Tollivan").string() + ", where there is no folder.",
          "nothing of this run will be kept",
          "Mount the drive the link " + ComputeSaveFolder() +
              " leads to, or remove the link (the game then makes a new folder). Then start the game again."},
         {"Your saved game", "Check that the folder"},
         [&](const std::filesystem::path& folder) {
             EXPECT_TRUE(std::filesystem::is_symlink(folder));
             EXPECT_FALSE(std::filesystem::exists(elsewhere));
         }},
        {"a folder above the save folder is a link to no folder",
         [&](const std::filesystem::path& folder) {
             std::filesystem::remove_all(folder.parent_path());
             std::filesystem::create_symlink(elsewhere / "Zumbrel", folder.parent_path());
         },
         {"cannot be used: " + std::filesystem::path(ComputeSaveFolder()).parent_path().string() + " is a link to " +
              (elsewhere / "Zumbrel").string() + ", where there is no folder.",
          "nothing of this run will be kept",
          "Mount the drive the link " + std::filesystem::path(ComputeSaveFolder()).parent_path().string() +
              " leads to, or remove the link (the game then makes a new folder). Then start the game again."},
         {"Your saved game", "Check that the folder"},
         [&](const std::filesystem::path& folder) {
             EXPECT_TRUE(std::filesystem::is_symlink(folder.parent_path()));
             EXPECT_FALSE(std::filesystem::exists(elsewhere));
             std::filesystem::remove(folder.parent_path());
         }},
        {"a pipe under the save's name",
         [](const std::filesystem::path& folder) { ASSERT_EQ(::mkfifo((folder / "Data.sav").c_str(), 0644), 0); },
         {"Data.sav is a pipe, not a file. The game starts without it, and it is kept as Data.sav.bad. Progress made in this "
          "run will be kept."},
         {"achievements and scores in"},
         [](const std::filesystem::path& folder) {
             EXPECT_EQ(std::filesystem::status(folder / "Data.sav.bad").type(), std::filesystem::file_type::fifo);
             EXPECT_EQ(std::filesystem::file_size(folder / "Data.sav"), cSaveData::kFileSizeV3);
         }},
        {"a save of a version the game does not know",
         [&](const std::filesystem::path& folder) {
             std::vector<uint8_t> file = rich;
             file[0] = 7;
             WriteFileBytes(folder / "Data.sav", file);
         },
         {"Data.sav is of version 7, which this game does not know. What it holds was read, and a copy of it is "
          "kept as Data.sav.bad. Progress made in this run will be kept."},
         {},
         [&](const std::filesystem::path& folder) { EXPECT_EQ(FileBytes(folder / "Data.sav.bad")[0], 7); }},
        {"a damaged statistics file, the save whole",
         [&](const std::filesystem::path& folder) {
             WriteFileBytes(folder / "Data.sav", rich);
             WriteFileBytes(folder / kGameServiceStatsFile, {'?', '\n'});
         },
         {"Your achievements and scores could not be used: " + (ComputeSaveFolder() + "/") + "GameService.stats is "
          "damaged. They start empty, and it is kept as GameService.stats.bad",
          "What this run wins will be kept"},
         {"Your saved game"},
         [](const std::filesystem::path& folder) {
             EXPECT_EQ(FileBytes(folder / "GameService.stats.bad"), (std::vector<uint8_t>{'?', '\n'}));
         }},
        {"links to files that are not there now, in a folder that is there (a drive's mount point)",
         [&](const std::filesystem::path& folder) {
             std::filesystem::create_directories(elsewhere);
             std::filesystem::create_symlink(elsewhere / "Data.sav", folder / "Data.sav");
             std::filesystem::create_symlink(elsewhere / "stats", folder / kGameServiceStatsFile);
         },
         {"Data.sav could not be read: it is a link to " + (elsewhere / "Data.sav").string() +
              ", where there is no file. The game starts without it and leaves it as it is: progress made in this "
              "run will not be kept.",
          "GameService.stats could not be read: it is a link to " + (elsewhere / "stats").string() +
              ", where there is no file. They start empty, and the file is left as it is: what this run wins will not "
              "be kept."},
         {checkFile},
         [&](const std::filesystem::path& folder) {
             EXPECT_TRUE(std::filesystem::is_symlink(folder / "Data.sav"));
             EXPECT_TRUE(std::filesystem::is_symlink(folder / kGameServiceStatsFile));
             EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "a save or store made a file there";
             std::filesystem::remove_all(elsewhere);
         },
         {{"Your saved game", mount("start a new save")}, {"Your achievements and scores", mount("start them anew")}}},
        {"links into a folder that cannot be written",
         [&](const std::filesystem::path& folder) {
             std::filesystem::create_directories(elsewhere);
             WriteFileBytes(elsewhere / "Data.sav", rich);
             WriteFileBytes(elsewhere / "stats", std::vector<uint8_t>(statsText.begin(), statsText.end()));
             std::filesystem::create_symlink(elsewhere / "Data.sav", folder / "Data.sav");
             std::filesystem::create_symlink(elsewhere / "stats", folder / kGameServiceStatsFile);
             GameServiceFailWritesWithErrorForTests(EROFS);
         },
         {"Data.sav is a link into " + elsewhere.string() + ", which cannot be written: Read-only file system. "
          "What it holds was read, but progress made in this run will not be kept",
          "GameService.stats lie behind a link into " + elsewhere.string() + ", which cannot be written"},
         {},
         [&](const std::filesystem::path& folder) {
             GameServiceFailWritesWithErrorForTests(0);
             EXPECT_EQ(FileBytes(elsewhere / "Data.sav"), rich);
             EXPECT_TRUE(std::filesystem::is_symlink(folder / "Data.sav"));
             std::filesystem::remove_all(elsewhere);
         }},
        {"a read that fails part way with EINVAL",
         [&](const std::filesystem::path& folder) {
             WriteFileBytes(folder / "Data.sav", rich);
             WriteFileBytes(folder / kGameServiceStatsFile, std::vector<uint8_t>(statsText.begin(), statsText.end()));
             GameServiceFailReadsWithErrorForTests(EINVAL, GameServiceReadStep::PartWay);
         },
         {"Data.sav could not be read: Invalid argument. The game starts without it and leaves it as it is",
          "GameService.stats could not be read: Invalid argument. They start empty, and the file is left as it is"},
         {"kept as"},
         [&](const std::filesystem::path& folder) {
             GameServiceFailReadsWithErrorForTests(0);
             EXPECT_EQ(FileBytes(folder / "Data.sav"), rich);
             EXPECT_FALSE(std::filesystem::exists(folder / "Data.sav.bad"));
             EXPECT_FALSE(std::filesystem::exists(folder / "GameService.stats.bad"));
         },
         {{"Your saved game", checkFile}, {"Your achievements and scores", checkFile}}},
    };
    // Links under both names to a folder, a pipe and a device: what they lead to stays as it is
    // and is not even opened, nothing appears beside it, and no save of the run replaces it.
    std::string before; // what the links lead to, as the row laid it
    std::vector<std::string> opened; // the stored files the program opened to read
    struct ForgetOpened
    {
        ~ForgetOpened() { GameServiceSetOpenedHookForTests({}); }
    } forgetOpened;
    for (const NotAFile& kind : NotAFiles())
    {
        std::string cannot;
        const std::filesystem::path probe = WorkFolder() / "probe";
        const bool canMake = MakeNotAFile(kind.kind, probe, cannot);
        std::filesystem::remove_all(probe);
        if (!canMake)
        {
            std::cout << "[   NOTE   ] not tried: " << cannot << "\n"; // only root makes device nodes
            continue;
        }
        const std::string which = std::string(", which is ") + kind.what + ", not a file";
        cases.push_back(
            {kind.what,
             [&, kind](const std::filesystem::path& folder) {
                 std::filesystem::create_directories(elsewhere);
                 std::string why;
                 ASSERT_TRUE(MakeNotAFile(kind.kind, elsewhere / "save", why)) << why;
                 ASSERT_TRUE(MakeNotAFile(kind.kind, elsewhere / "stats", why)) << why;
                 std::filesystem::create_symlink(elsewhere / "save", folder / "Data.sav");
                 std::filesystem::create_symlink(elsewhere / "stats", folder / kGameServiceStatsFile);
                 before = Snapshot(elsewhere) + Snapshot(folder / "Data.sav") + Snapshot(folder / kGameServiceStatsFile);
                 opened.clear();
                 GameServiceSetOpenedHookForTests([&](const std::string& path) { opened.push_back(path); });
             },
             {"Data.sav could not be read: it is a link to " + (elsewhere / "save").string() + which +
                  ". The game starts without it and leaves it as it is: progress made in this run will not be kept.",
              "GameService.stats could not be read: it is a link to " + (elsewhere / "stats").string() + which +
                  ". They start empty, and the file is left as it is: what this run wins will not be kept."},
             {"kept as", "will be kept", checkFile},
             [&](const std::filesystem::path& folder) {
                 GameServiceSetOpenedHookForTests({});
                 EXPECT_EQ(opened, std::vector<std::string>()) << "what a link leads to was opened";
                 EXPECT_EQ(Snapshot(elsewhere) + Snapshot(folder / "Data.sav") + Snapshot(folder / kGameServiceStatsFile),
                           before);
                 std::filesystem::remove_all(elsewhere);
             },
             {{"Your saved game", leadToFile("your save file", "start a new save", kind.what)},
              {"Your achievements and scores", leadToFile("the statistics file", "start them anew", kind.what)}}});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::filesystem::path folder = EmptySaveFolder();
        RemoveStoredStatistics(folder);
        c.lay(folder);
        ScenarioDriver d;
        std::string said;
        PipeWatchdog watchdog(PipesIn({folder, elsewhere}));
        ASSERT_TRUE(StartSaying(d, said));
        ASSERT_FALSE(watchdog.Stop()) << "the start waited on a pipe for something to write into it";
        d.Game().saveData.progress[5].completed = true; // progress made in this run
        d.Game().SaveGame();
        d.UndrawnFrames(5);
        d.Stop();
        ASSERT_EQ(d.Boxes().size(), 1u) << "one box, at start only";
        EXPECT_EQ(d.BoxTitles()[0], "Tollivan: your saved data");
        for (const std::string& words : c.says)
            EXPECT_TRUE(BoxSays(d.Boxes()[0], words)) << words << "\n" << d.Boxes()[0];
        for (const std::string& words : c.saysNot)
            EXPECT_FALSE(BoxSays(d.Boxes()[0], words)) << words << "\n" << d.Boxes()[0];
        for (const auto& [first, also] : c.paragraphs)
            EXPECT_TRUE(BoxSays(ParagraphSaying(d.Boxes()[0], first), also))
                << first << " ... " << also << "\n" << d.Boxes()[0];
        c.after(folder);
        std::filesystem::remove_all(folder);
    }
    RemoveStoredStatistics(EmptySaveFolder());
}

namespace
{
// Starts the program over the save RichSaveFile() made, with no box, and checks that the start
// read it.
void StartOverTheRichSave(ScenarioDriver& d)
{
    ASSERT_TRUE(d.Start());
    d.UndrawnFrames(5);
    EXPECT_TRUE(d.Boxes().empty());
    EXPECT_TRUE(d.Game().saveData.progress[3].completed);
}
} // namespace

// A save kept in another folder through a link (a synced folder, say) is read and saved
// there: progress reaches the file the link leads to, and the link stays.
TEST(Scenario, ASaveUnderALinkIsSavedWhereTheLinkLeads)
{
    const std::filesystem::path folder = EmptySaveFolder();
    const std::filesystem::path synced = WorkFolder() / "synced";
    std::filesystem::create_directories(synced);
    WriteFileBytes(synced / "Tollivan.sav", RichSaveFile());
    std::filesystem::create_symlink(synced / "Tollivan.sav", folder / "Data.sav");
    {
        ScenarioDriver d;
        ASSERT_TRUE(d.Start());
        d.UndrawnFrames(5);
        EXPECT_TRUE(d.Boxes().empty());
        EXPECT_TRUE(d.Game().saveData.progress[3].completed);
        d.Game().saveData.progress[6].completed = true; // progress made in this run
    }
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "Data.sav"));
    ScenarioDriver later;
    ASSERT_TRUE(later.Start());
    later.UndrawnFrames(5);
    EXPECT_TRUE(later.Game().saveData.progress[3].completed);
    EXPECT_TRUE(later.Game().saveData.progress[6].completed);
    cSaveData there;
    ASSERT_TRUE(there.ReadFromMemory(FileBytes(synced / "Tollivan.sav").data(), cSaveData::kFileSizeV3, false));
    EXPECT_TRUE(there.progress[6].completed);
    later.Stop();
    EmptySaveFolder();
}

// A drive that goes away while the game runs (here the folder the links lead into is renamed
// away and an empty one made under its name, as an unmounted drive leaves its mount point): the
// store of an achievement and the saves at quit through the links are refused and said, each
// once, nothing is made in the empty folder, and the files moved away stay as they were. The
// next start, with the folder back, reads them; this run's progress is not there.
TEST(Scenario, ADriveGoneDuringTheRunGetsNothingInItsMountPoint)
{
    const std::filesystem::path folder = EmptySaveFolder();
    RemoveStoredStatistics(folder);
    const std::filesystem::path synced = WorkFolder() / "synced";
    const std::filesystem::path away = WorkFolder() / "synced.away";
    for (const std::filesystem::path& place : {synced, away})
        std::filesystem::remove_all(place);
    std::filesystem::create_directories(synced);
    const std::vector<uint8_t> file = RichSaveFile();
    WriteFileBytes(synced / "Tollivan.sav", file);
    GameServiceStats achieved;
    achieved.achievements.insert("ACH_BREAKOUT");
    const std::string statsText = SerialiseGameServiceStats(achieved);
    WriteFileBytes(synced / "stats", std::vector<uint8_t>(statsText.begin(), statsText.end()));
    std::filesystem::create_symlink(synced / "Tollivan.sav", folder / "Data.sav");
    std::filesystem::create_symlink(synced / "stats", folder / kGameServiceStatsFile);
    const std::string kept = Snapshot(synced);

    std::string atQuit;
    {
        ScenarioDriver d;
        StartOverTheRichSave(d);
        std::filesystem::rename(synced, away);
        std::filesystem::create_directories(synced);
        d.Game().saveData.progress[6].completed = true; // progress made in this run
        GameServiceSetAchievement("ACH_DONT_JUMP");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(GameServiceStoreStats());
        d.UndrawnFrames(5);
        d.Stop();
        atQuit = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(d.Boxes().empty());
    }
    const auto gone = [&](const std::string& file) {
        return "(it is a link to " + (synced / file).string() +
               ", in another folder than the one it led into when the game started)";
    };
    EXPECT_EQ(Occurrences(atQuit, "The game could not be saved to " + (folder / "Data.sav").string() + " " +
                                      gone("Tollivan.sav")),
              1u)
        << atQuit;
    EXPECT_EQ(Occurrences(atQuit, "achievements and scores were not stored: could not write " +
                                      (folder / kGameServiceStatsFile).string() + " " + gone("stats")),
              1u)
        << atQuit;
    EXPECT_TRUE(std::filesystem::is_empty(synced)) << Snapshot(synced);
    EXPECT_EQ(Snapshot(away), kept);

    // The drive mounted again.
    std::filesystem::remove(synced);
    std::filesystem::rename(away, synced);
    {
        ScenarioDriver later;
        ASSERT_TRUE(later.Start());
        later.UndrawnFrames(5);
        EXPECT_TRUE(later.Boxes().empty());
        EXPECT_EQ(later.Game().saveData.Serialise(), file) << "the file as it was before that run";
        bool has = false;
        ASSERT_TRUE(GameServiceGetAchievement("ACH_BREAKOUT", &has));
        EXPECT_TRUE(has);
        ASSERT_TRUE(GameServiceGetAchievement("ACH_DONT_JUMP", &has));
        EXPECT_FALSE(has);
        later.Stop();
    }
    for (const char* name : {"Data.sav", kGameServiceStatsFile})
        EXPECT_TRUE(std::filesystem::is_symlink(folder / name)) << name;
    RemoveStoredStatistics(folder);
    EmptySaveFolder();
    std::filesystem::remove_all(synced);
}

namespace
{
// A save of another player's: level 30 completed with a score of 77, of a save's whole size.
std::vector<uint8_t> TheirSaveFile()
{
    cSaveData theirs;
    theirs.progress[30].completed = true;
    theirs.progress[30].bestScore = 77;
    return theirs.Serialise();
}

// Writes the file anew in place (the same inode), keeping its modification time, as a sync tool
// that keeps times may.
void RewriteKeepingTime(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    WriteFileBytes(file, bytes);
    const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// The next start reads their save, not the progress of the run before.
void ExpectTheirSaveReadAtTheNextStart()
{
    ScenarioDriver later;
    ASSERT_TRUE(later.Start());
    later.UndrawnFrames(5);
    EXPECT_TRUE(later.Boxes().empty());
    EXPECT_TRUE(later.Game().saveData.progress[30].completed);
    EXPECT_EQ(later.Game().saveData.progress[30].bestScore, 77);
    EXPECT_FALSE(later.Game().saveData.progress[6].completed);
    later.Stop();
}
} // namespace

// What another copy of the game or a sync tool may do to the save while the game runs: save its
// own over it, write the file a link leads to anew (of the same size and time), or bring a save
// where there was none. The real program's saves at quit replace none of them: the refusal is
// said once, the file stays byte for byte, and the next start reads it.
TEST(Scenario, TheSavesAtQuitReplaceNoFileThatChangedDuringTheRun)
{
    const std::filesystem::path folder = EmptySaveFolder();
    const std::filesystem::path synced = WorkFolder() / "synced";
    const std::vector<uint8_t> theirs = TheirSaveFile();
    const std::string others = "a sync tool or another copy of the game may have";
    const struct
    {
        const char* what;
        bool viaLink;     // Data.sav is a link to synced/Tollivan.sav
        bool fileAtStart; // the start finds a save
        std::function<void(const std::filesystem::path& file)> meanwhile;
        std::string says; // "<file>" stands for the file the link leads to
    } rows[] = {
        {"another copy of the game saves over it", false, true,
         [&](const std::filesystem::path& file) {
             WriteFileBytes(file.string() + ".new", theirs);
             std::filesystem::rename(file.string() + ".new", file);
         },
         "it has changed since the game read it, and it is left as it is: " + others + " written it"},
        {"a sync tool writes the file a link leads to anew, of the same size and time", true, true,
         [&](const std::filesystem::path& file) { RewriteKeepingTime(file, theirs); },
         "it is a link to <file>, which has changed since the game read it, and it is left as it is: " + others +
             " written it"},
        {"a sync tool brings a save where there was none", false, false,
         [&](const std::filesystem::path& file) { WriteFileBytes(file, theirs); },
         "a file has appeared under its name since the game found none there, and it is left as it is: " + others +
             " made it"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        EmptySaveFolder();
        std::filesystem::remove_all(synced);
        std::filesystem::create_directories(synced);
        const std::filesystem::path file = row.viaLink ? synced / "Tollivan.sav" : folder / "Data.sav";
        if (row.viaLink)
            std::filesystem::create_symlink(file, folder / "Data.sav");
        if (row.fileAtStart)
            WriteFileBytes(file, RichSaveFile());
        std::string says = row.says;
        if (const size_t at = says.find("<file>"); at != std::string::npos)
            says.replace(at, 6, file.string());

        std::string atQuit;
        {
            ScenarioDriver d;
            ASSERT_TRUE(d.Start());
            d.UndrawnFrames(5);
            EXPECT_TRUE(d.Boxes().empty());
            EXPECT_EQ(d.Game().saveData.progress[3].completed, row.fileAtStart);
            d.Game().saveData.progress[6].completed = true; // progress made in this run
            row.meanwhile(file);
            testing::internal::CaptureStderr();
            d.UndrawnFrames(5);
            d.Stop();
            atQuit = testing::internal::GetCapturedStderr();
        }
        EXPECT_EQ(Occurrences(atQuit, "The game could not be saved to " + (folder / "Data.sav").string() + " (" + says +
                                          ")"),
                  1u)
            << atQuit;
        EXPECT_EQ(FileBytes(file), theirs);
        EXPECT_EQ(row.viaLink, std::filesystem::is_symlink(folder / "Data.sav"));
        ExpectTheirSaveReadAtTheNextStart();
    }
    EmptySaveFolder();
    std::filesystem::remove_all(synced);
}

// Another drive in the old one's place (here a new memory file system mounted where the old one
// was, in a mount namespace of the test's own). The save and the statistics lie behind links on
// the drive; while the real program runs, the drive cannot be unmounted plainly (the run holds
// its folder); it is pulled out (unmounted lazily) and another mounted in its place, which then
// cannot take the old one's device number, holding a save and statistics of its own under the
// same names (the save of the same size and time as the old one), or nothing. The store of an
// achievement and the saves at quit are refused and said once each, and nothing on the new
// drive is made or replaced.
TEST(Scenario, AnotherDriveInTheOldOnesPlaceGetsNothingFromTheRun)
{
    const std::filesystem::path folder = EmptySaveFolder();
    RemoveStoredStatistics(folder);
    const std::filesystem::path drive = WorkFolder() / "drive";
    std::filesystem::remove_all(drive);
    std::filesystem::create_directories(drive);
    PrivateMounts mounts;
    if (!mounts.Made())
    {
        std::cout << "[   NOTE   ] not tried: " << mounts.Why() << "\n";
        return;
    }
    GameServiceStats achieved;
    achieved.achievements.insert("ACH_BREAKOUT");
    const std::string statsText = SerialiseGameServiceStats(achieved);
    for (const bool ownFiles : {true, false})
    {
        SCOPED_TRACE(ownFiles ? "the new drive with files of its own" : "the new drive empty");
        ASSERT_TRUE(mounts.Mount(drive)) << std::strerror(errno);
        WriteFileBytes(drive / "Tollivan.sav", RichSaveFile());
        WriteFileBytes(drive / "stats", std::vector<uint8_t>(statsText.begin(), statsText.end()));
        struct stat old{};
        ASSERT_EQ(::stat((drive / "Tollivan.sav").c_str(), &old), 0);
        const FolderNumbers numbers = NumbersOf(drive);
        std::filesystem::create_symlink(drive / "Tollivan.sav", folder / "Data.sav");
        std::filesystem::create_symlink(drive / "stats", folder / kGameServiceStatsFile);

        std::string atQuit;
        {
            ScenarioDriver d;
            StartOverTheRichSave(d);
            EXPECT_FALSE(mounts.Unmount(drive)) << "a drive the run holds was unmounted plainly";
            EXPECT_EQ(errno, EBUSY);
            ASSERT_TRUE(mounts.UnmountLazily(drive));
            ASSERT_TRUE(mounts.Mount(drive));
            if (ownFiles)
            {
                WriteFileBytes(drive / "Tollivan.sav", TheirSaveFile());
                WriteFileBytes(drive / "stats", {'t', 'h', 'e', 'i', 'r', 's'});
                const timespec times[2] = {{0, UTIME_OMIT}, old.st_mtim};
                ASSERT_EQ(::utimensat(AT_FDCWD, (drive / "Tollivan.sav").c_str(), times, 0), 0);
            }
            EXPECT_NE(NumbersOf(drive).device, numbers.device)
                << "the new drive took the device number of the one the run holds";
            const std::string before = Snapshot(drive);

            d.Game().saveData.progress[6].completed = true; // progress made in this run
            GameServiceSetAchievement("ACH_DONT_JUMP");
            testing::internal::CaptureStderr();
            EXPECT_FALSE(GameServiceStoreStats());
            d.UndrawnFrames(5);
            d.Stop();
            atQuit = testing::internal::GetCapturedStderr();
            EXPECT_EQ(Snapshot(drive), before);
        }
        EXPECT_EQ(Occurrences(atQuit, "The game could not be saved to " + (folder / "Data.sav").string() +
                                          " (it is a link to " + (drive / "Tollivan.sav").string() + ", "),
                  1u)
            << atQuit;
        EXPECT_EQ(Occurrences(atQuit, "achievements and scores were not stored: could not write " +
                                          (folder / kGameServiceStatsFile).string() + " (it is a link to " +
                                          (drive / "stats").string() + ", "),
                  1u)
            << atQuit;
        ASSERT_TRUE(mounts.Unmount(drive));
        for (const char* name : {"Data.sav", kGameServiceStatsFile})
            std::filesystem::remove(folder / name);
    }
    EmptySaveFolder();
}

// The real program on drives whose numbers are not to be relied on, mounted in a mount
// namespace of the test's own: a FAT stick holding the save folder, an exFAT stick holding the
// save behind a link from the save folder, and an overlay whose lower layer holds the save
// folder. The game saves during the run and at quit; between the saves the system forgets what
// nobody holds (FAT and exFAT then make new numbers up) and the file's time moves, as a stamp at
// close would. Nothing is said, and the next start reads the run's progress.
TEST(Scenario, ARunNobodyTouchesOnAStickOrAnOverlayKeepsItsProgress)
{
    const std::filesystem::path saveFolder = ComputeSaveFolder();
    const std::filesystem::path zumbrel = saveFolder.parent_path();
    const std::filesystem::path stick = WorkFolder() / "stick";
    const std::filesystem::path layers = WorkFolder() / "layers";
    enum Place
    {
        FolderOnFat,
        LinkOntoExFat,
        FolderInAnOverlaysLowerLayer,
    };
    for (const Place place : {FolderOnFat, LinkOntoExFat, FolderInAnOverlaysLowerLayer})
    {
        SCOPED_TRACE(place == FolderOnFat     ? "the save folder on a FAT stick"
                     : place == LinkOntoExFat ? "Data.sav a link onto an exFAT stick"
                                              : "the save folder in an overlay's lower layer");
        std::filesystem::remove_all(zumbrel);
        std::filesystem::remove_all(stick);
        std::filesystem::remove_all(layers);
        std::filesystem::create_directories(zumbrel);
        PrivateMounts mounts;
        const DriveKind kind = place == FolderOnFat     ? DriveKind::Fat
                               : place == LinkOntoExFat ? DriveKind::ExFat
                                                        : DriveKind::Overlay;
        std::string why = mounts.Made() ? WhyCannotMount(kind) : mounts.Why();
        bool mounted = false;
        std::filesystem::path file = saveFolder / "Data.sav";
        if (why.empty() && place == FolderInAnOverlaysLowerLayer)
        {
            for (const char* part : {"lower/Tollivan", "upper", "work"})
                std::filesystem::create_directories(layers / part);
            WriteFileBytes(layers / "lower" / "Tollivan" / "Data.sav", RichSaveFile());
            mounted = mounts.MountOverlay(layers / "lower", layers / "upper", layers / "work", zumbrel, why);
        }
        else if (why.empty())
        {
            mounted = mounts.MountNewImage(kind, WorkFolder() / "stick.img", place == FolderOnFat ? zumbrel : stick, why);
            if (mounted && place == LinkOntoExFat)
            {
                std::filesystem::create_directories(saveFolder);
                file = stick / "Tollivan.sav";
                std::filesystem::create_symlink(file, saveFolder / "Data.sav");
            }
            if (mounted)
            {
                std::filesystem::create_directories(saveFolder);
                WriteFileBytes(file, RichSaveFile());
            }
        }
        if (!mounted)
        {
            std::cout << "[   NOTE   ] not tried: " << why << "\n";
            continue;
        }

        std::string said;
        {
            ScenarioDriver d;
            StartOverTheRichSave(d);
            testing::internal::CaptureStderr();
            for (const int level : {6, 7})
            {
                d.Game().saveData.progress[level].completed = true; // progress made in this run
                if (level == 6)
                {
                    EXPECT_TRUE(d.Game().SaveGame());
                }
                std::string cannot;
                EXPECT_TRUE(mounts.DropCaches(cannot)) << cannot;
                struct stat st{};
                ASSERT_EQ(::stat(file.c_str(), &st), 0);
                const timespec times[2] = {{0, UTIME_OMIT}, {st.st_mtim.tv_sec + 2, 0}};
                EXPECT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
                d.UndrawnFrames(3);
            }
            d.Stop();
            said = testing::internal::GetCapturedStderr();
        }
        EXPECT_FALSE(Says(said, "could not be saved")) << said;
        EXPECT_FALSE(Says(said, "were not stored")) << said;
        {
            ScenarioDriver later;
            StartOverTheRichSave(later);
            EXPECT_TRUE(later.Game().saveData.progress[6].completed);
            EXPECT_TRUE(later.Game().saveData.progress[7].completed);
            later.Stop();
        }
        RemoveStoredStatistics(saveFolder);
        std::filesystem::remove(saveFolder / "Data.sav");
    }
    std::filesystem::remove_all(stick);
    std::filesystem::remove_all(layers);
    std::filesystem::remove_all(zumbrel);
    EmptySaveFolder();
}

// A stick holding the save folder swapped during the run for another made the same way, on a
// file system that keeps no time of making (NTFS): the stick cannot be unmounted plainly while
// the game runs, and pulled out lazily it stays alive for the run, so the other stick cannot
// take its numbers. The run found no save at start; nothing of it reaches the other stick: not
// the store of an achievement, not Print Screen, not the saves at quit, each said once.
TEST(Scenario, AStickSwappedDuringTheRunGetsNothingFromIt)
{
    const std::filesystem::path saveFolder = ComputeSaveFolder();
    const std::filesystem::path zumbrel = saveFolder.parent_path();
    std::filesystem::remove_all(zumbrel);
    PrivateMounts mounts;
    std::string why;
    if (!mounts.MountNewImage(DriveKind::Ntfs, WorkFolder() / "first.img", zumbrel, why))
    {
        std::cout << "[   NOTE   ] not tried: " << why << "\n";
        EmptySaveFolder();
        return;
    }
    SetScreenshotCounterForTests(0);
    std::string said;
    {
        ScenarioDriver d;
        ASSERT_TRUE(d.Start());
        d.Frames(3);
        EXPECT_TRUE(d.Boxes().empty());
        EXPECT_FALSE(d.Game().saveData.progress[3].completed);
        EXPECT_FALSE(mounts.Unmount(zumbrel)) << "a stick the game holds was unmounted plainly";
        EXPECT_EQ(errno, EBUSY);
        ASSERT_TRUE(mounts.UnmountLazily(zumbrel));
        ASSERT_TRUE(mounts.MountNewImage(DriveKind::Ntfs, WorkFolder() / "other.img", zumbrel, why)) << why;
        std::filesystem::create_directories(saveFolder);
        const std::string before = Snapshot(zumbrel);

        d.Game().saveData.progress[6].completed = true; // progress made in this run
        GameServiceSetAchievement("ACH_DONT_JUMP");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(GameServiceStoreStats());
        d.Tap(Key::PrintScreen);
        d.Frames(3);
        d.Stop();
        said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Snapshot(zumbrel), before);
    }
    const std::string another = " (its folder " + saveFolder.string() + " is not the folder the game found there at start)";
    EXPECT_EQ(Occurrences(said, "The game could not be saved to " + (saveFolder / "Data.sav").string() + another), 1u)
        << said;
    EXPECT_EQ(Occurrences(said, "achievements and scores were not stored: could not write " +
                                    (saveFolder / kGameServiceStatsFile).string() + another),
              1u)
        << said;
    EXPECT_EQ(Occurrences(said, "Screenshot not saved: " + saveFolder.string() +
                                    " is another folder than the save folder the game found there when it started."),
              1u)
        << said;
    ASSERT_TRUE(mounts.Unmount(zumbrel)) << std::strerror(errno);
    std::filesystem::remove_all(zumbrel);
    EmptySaveFolder();
}

// Print Screen in the real program over the sample tree: the frame goes into the save folder
// under the first name that holds nothing (a link there, even one to a file outside, is passed
// over and nothing is written through it). With the save folder's path a file, the press is
// refused at once and said on stderr, nothing is written, and the game runs on.
TEST(Scenario, PrintScreenWritesTheFrameUnderAFreeNameOnlyAndNeverHangs)
{
    const std::filesystem::path folder = EmptySaveFolder();
    const std::filesystem::path outside = WorkFolder() / "outside.tga";
    WriteFileBytes(outside, {'k', 'e', 'e', 'p'});
    std::filesystem::remove(folder / "screenshot000.tga");
    std::filesystem::remove(folder / "screenshot001.tga");
    std::filesystem::create_symlink(outside, folder / "screenshot000.tga");
    SetScreenshotCounterForTests(0);
    {
        ScenarioDriver d;
        ASSERT_TRUE(d.Start());
        d.Frames(3);
        d.Tap(Key::PrintScreen);
        const std::vector<uint8_t> shot = FileBytes(folder / "screenshot001.tga");
        std::unique_ptr<cSurface> picture(DecodeTGAFromMemory(shot.data(), shot.size(), 0));
        ASSERT_NE(picture, nullptr) << shot.size() << " bytes";
        EXPECT_GT(picture->GetWidth() * picture->GetHeight(), 0u);
        EXPECT_EQ(FileBytes(outside), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
        EXPECT_TRUE(std::filesystem::is_symlink(folder / "screenshot000.tga"));
        d.Stop();
    }
    std::filesystem::remove(folder / "screenshot000.tga");
    std::filesystem::remove(folder / "screenshot001.tga");

    // The save folder's path a file: the game cannot open the folder at start.
    RemoveStoredStatistics(folder);
    std::filesystem::remove_all(folder);
    WriteFileBytes(folder, {'x'});
    SetScreenshotCounterForTests(0);
    {
        ScenarioDriver d;
        ASSERT_TRUE(d.Start());
        d.Frames(3);
        testing::internal::CaptureStderr();
        d.Tap(Key::PrintScreen);
        d.Frames(3); // the game runs on
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(Says(said, "Screenshot not saved: the save folder " + folder.string() +
                                   " could not be opened when the game started (Not a directory)"))
            << said;
        d.Stop();
    }
    EXPECT_EQ(FileBytes(folder), std::vector<uint8_t>{'x'});
    std::filesystem::remove(folder);
    EmptySaveFolder();
}

// The save folder renamed away while the real program runs: Print Screen writes nothing anywhere
// (neither into the folder renamed away, nor at its path), says why, and the game runs on. With
// the folder renamed back, the next press takes the first name in it.
TEST(Scenario, PrintScreenWritesNothingWhileTheSaveFolderIsRenamedAway)
{
    const std::filesystem::path folder = EmptySaveFolder();
    const std::filesystem::path aside = folder.string() + ".aside";
    std::filesystem::remove(folder / "screenshot000.tga");
    SetScreenshotCounterForTests(0);
    {
        ScenarioDriver d;
        ASSERT_TRUE(d.Start());
        d.Frames(3);
        std::filesystem::rename(folder, aside);
        const std::string before = Snapshot(WorkFolder());
        testing::internal::CaptureStderr();
        d.Tap(Key::PrintScreen);
        d.Frames(3); // the game runs on
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(Says(said, "Screenshot not saved: the save folder " + folder.string() +
                                   " has gone since the game started (No such file or directory)"))
            << said;
        EXPECT_EQ(Snapshot(WorkFolder()), before);

        std::filesystem::rename(aside, folder);
        d.Tap(Key::PrintScreen);
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / "screenshot000.tga"));
        d.Stop();
    }
    std::filesystem::remove(folder / "screenshot000.tga");
    EmptySaveFolder();
}
