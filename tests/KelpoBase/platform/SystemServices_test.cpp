#include "KelpoBase/platform/SystemServices.h"

#include "KelpoBase/core/ResourceFile.h"
#include "KelpoBase/platform/DebugScreenHook.h"
#include "host/gameservice/GameService.h"
#include "host/music/MediaControl.h"

#include <gtest/gtest.h>

#include "PlatformTestSupport.h"
#include "support/AsNobody.h"
#include "support/PrivateMounts.h"
#include "support/TestSupport.h"

#include <csignal>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
class SystemServicesTest : public testing::Test
{
protected:
    void TearDown() override
    {
        GetSystemHooks() = SystemHooks();
        MediaShutdown();
        MediaClearCommandLog();
    }
};
} // namespace

TEST_F(SystemServicesTest, StartSetsFoldersScreenAndIdentity)
{
    SystemStart(1280, 720, "");
    const std::string expected = (tvtest::WorkFolder() / "xdg" / "Zumbrel" / "Tollivan").string();
    EXPECT_EQ(GetSaveFolder(), expected);
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_EQ(GetWorkingFolder(), fs::current_path().string());
    EXPECT_FALSE(GetModulePath().empty());
    EXPECT_EQ(GetScreenWidth(), 1280);
    EXPECT_EQ(GetScreenHeight(), 720);
    EXPECT_FLOAT_EQ(GetScreenAspect(), 1280.0f / 720.0f);
    EXPECT_STREQ(GetPlatformName(), "Windows");
    EXPECT_EQ(GetDeviceKind(), 13);
    EXPECT_EQ(GetPerformanceMode(), 3);
    EXPECT_EQ(GetRendererTextureFlag(), 1);
    EXPECT_EQ(GetCpuSpeedWord(), 1);
    EXPECT_FALSE(GetQuitRequested());
    SystemShutdown();

    // Without XDG_DATA_HOME the folder is under HOME; a second start finds it in place.
    const std::string xdg = std::getenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_HOME");
    SystemStart(1280, 720, "");
    EXPECT_EQ(GetSaveFolder(), (tvtest::WorkFolder() / "home" / ".local/share/Zumbrel/Tollivan").string());
    EXPECT_TRUE(fs::is_directory(GetSaveFolder()));
    SystemShutdown();
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
}

TEST_F(SystemServicesTest, CommandLineWordsAreQuoteAware)
{
    struct Case
    {
        const char* line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"\"-screenwidth\" 800", {"-screenwidth", "800"}},
        {"  game.exe   -a  ", {"game.exe", "-a"}},
        {"\"C:/Program Files/x.exe\" -b", {"C:/Program Files/x.exe", "-b"}},
        {"a\"b c\"d", {"a\"b c\"d"}}, // inner quotes stay
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;

    // Words joined into a command line split back into the same words, spaces and empty
    // words included; quotes inside a word cannot be carried and are left out.
    struct JoinCase
    {
        std::vector<std::string> words, back;
        const char* line;
    };
    const JoinCase joins[] = {
        {{"-screenwidth", "800"}, {"-screenwidth", "800"}, "-screenwidth 800"},
        {{"My Saves/slot 1", "-x"}, {"My Saves/slot 1", "-x"}, "\"My Saves/slot 1\" -x"},
        {{"", "a"}, {"", "a"}, "\"\" a"},
        {{"say \"hi\" now", "b"}, {"say hi now", "b"}, "\"say hi now\" b"},
        {{}, {}, ""},
    };
    for (const JoinCase& j : joins)
    {
        EXPECT_EQ(JoinCommandLine(j.words), j.line);
        EXPECT_EQ(SplitCommandLine(JoinCommandLine(j.words)), j.back) << j.line;
    }

    SystemStart(1280, 720, "prog -ScreenWidth 800 -x");
    EXPECT_EQ(FindCommandLineArg("-screenwidth"), 1);
    EXPECT_EQ(FindCommandLineArg("-missing"), -1);
    EXPECT_EQ(GetCommandLineArg(2), "800");
    EXPECT_EQ(GetCommandLineArg(9), "");
    EraseCommandLineArg(1);
    EXPECT_EQ(GetCommandLineArg(1), "800");
    EraseCommandLineArg(-1);
    EXPECT_EQ(GetCommandLineArgs().size(), 3u);
    SystemShutdown();
}

TEST_F(SystemServicesTest, ClockConversion)
{
    EXPECT_EQ(CounterToNanoseconds(123456789, 1000000000), 123456789u); // multiply-first form
    EXPECT_EQ(CounterToNanoseconds(3000, 3000000000), 1000u);           // above 1 GHz: divide
    EXPECT_EQ(CounterToNanoseconds(10000000, 10000000), 1000000000u);   // 10 MHz, one second
    // Ten days at 10 MHz: the product would not fit in 64 bits.
    const int64_t tenDays = int64_t(10000000) * 86400 * 10;
    EXPECT_EQ(CounterToNanoseconds(tenDays, 10000000), uint64_t(86400) * 10 * 1000000000);
    EXPECT_EQ(CounterToNanoseconds(5, 0), 0u);

    tvtest::cPlatformFixture fixture; // the scripted host's clock
    fixture.host.clockNs = 5000000000ull;
    EXPECT_EQ(GetTimeNanoseconds(), 5000000000ull);
    EXPECT_EQ(GetTimeMilliseconds(), 5000u);
    EXPECT_DOUBLE_EQ(GetTimeSeconds(), 5.0);
    fixture.host.AdvanceClockMs(250);
    EXPECT_FLOAT_EQ(GetTimeSecondsFloat(), 5.25f);
}

TEST_F(SystemServicesTest, OrientationSwapsTheScreenAndResizesTheWindow)
{
    tvtest::cPlatformFixture fixture;
    ASSERT_TRUE(fixture.Start());
    std::vector<int> rendererOrientations;
    GetSystemHooks().applyRendererOrientation = [&](int o) { rendererOrientations.push_back(o); };
    SetOrientation(1);
    EXPECT_EQ(GetScreenWidth(), 720);
    EXPECT_EQ(GetScreenHeight(), 1280);
    EXPECT_FLOAT_EQ(GetScreenAspect(), 0.5625f);
    EXPECT_FLOAT_EQ(GetOrientationDegrees(), 90.0f);
    EXPECT_EQ(fixture.window.orientation, 1);
    EXPECT_EQ(fixture.window.windowWidth, 720);
    EXPECT_EQ(fixture.window.windowHeight, 1280);
    EXPECT_FLOAT_EQ(fixture.window.angle, float(M_PI * 0.5));
    SetOrientation(2);
    EXPECT_EQ(GetScreenWidth(), 1280);
    EXPECT_EQ(rendererOrientations, (std::vector<int>{1, 2}));
    SetScreenSize(100, 50);
    EXPECT_FLOAT_EQ(GetScreenAspect(), 2.0f);
    SetOrientation(0);
}

TEST_F(SystemServicesTest, WindowModesUrlsAndFrameRate)
{
    tvtest::cPlatformFixture fixture;
    ASSERT_TRUE(fixture.Start());
    std::vector<int> stored;
    GetSystemHooks().storeWindowedSetting = [&](int w) { stored.push_back(w); };
    GoFullscreen();
    GoWindowed();
    EXPECT_EQ(stored, (std::vector<int>{0, 1}));
    EXPECT_EQ(fixture.host.log, (std::vector<std::string>{"enter fullscreen", "enter windowed"}));

    fixture.window.framesPerSecond = 60;
    SetFrameRate30();
    EXPECT_EQ(fixture.window.framesPerSecond, 30);
    EXPECT_FLOAT_EQ(GetMeasuredFrameRate(), 30.0f);

    EXPECT_FALSE(GetQuitRequested());
    OpenUrl("https://example.org/page");
    EXPECT_EQ(fixture.host.urls, std::vector<std::string>{"https://example.org/page"});
    EXPECT_TRUE(GetQuitRequested());
    SetQuitRequested(false);
}

namespace
{
// What the renderer would give as the frame's TGA file; screenshots write it unchanged.
const std::string kPicture = "a picture's bytes, written as they are";

void GivePicture()
{
    GetSystemHooks().encodeScreenshot = [](std::string& tga) {
        tga = kPicture;
        return true;
    };
}

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every entry below a folder, with its kind and (for plain files) its size; links are not
// followed and folders that cannot be read are passed over.
std::vector<std::string> Listing(const fs::path& root)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
    {
        const fs::file_status st = it->symlink_status(ec);
        std::ostringstream line;
        line << it->path().string() << ' ' << int(st.type());
        if (st.type() == fs::file_type::regular)
            line << ' ' << it->file_size(ec);
        out.push_back(line.str());
    }
    return out;
}
} // namespace

TEST_F(SystemServicesTest, ScreenshotsTakeTheFirstFreeNumber)
{
    SystemStart(1280, 720, "");
    SetScreenshotCounterForTests(0);
    const fs::path folder = GetSaveFolder();
    std::ofstream(folder / "screenshot000.tga").put('x');
    std::ofstream(folder / "screenshot001.tga").put('x');
    // A link that leads nowhere holds its name too: nothing is written through it.
    fs::create_symlink(folder / "unmounted" / "shot.tga", folder / "screenshot002.tga");
    GivePicture();
    // A resource of that name also counts as taken.
    GetSystemHooks().resourceExists = [&](const std::string& name) {
        return name == (folder / "screenshot003.tga").string();
    };
    EXPECT_TRUE(TakeScreenshot(""));
    EXPECT_TRUE(TakeScreenshot(nullptr));
    EXPECT_TRUE(TakeScreenshot("custom.tga"));
    SetScreenshotCounterForTests(1000);
    EXPECT_TRUE(TakeScreenshot(""));
    for (const fs::path& written : {folder / "screenshot004.tga", folder / "screenshot005.tga", fs::path("custom.tga"),
                                    folder / "screenshot1000.tga"})
        EXPECT_EQ(ReadWhole(written), kPicture) << written;
    EXPECT_EQ(ReadWhole(folder / "screenshot001.tga"), "x");
    EXPECT_FALSE(fs::exists(folder / "screenshot003.tga"));
    EXPECT_FALSE(fs::exists(folder / "unmounted"));

    GetSystemHooks().encodeScreenshot = nullptr; // no renderer: nothing written
    EXPECT_FALSE(TakeScreenshot(""));
    EXPECT_FALSE(fs::exists(folder / "screenshot006.tga"));
    SystemShutdown();
}

namespace
{
// A save folder whose names cannot be looked at: every look answers an error other than
// "no such file".
struct UnusableSaveFolder
{
    const char* name;
    const char* reason; // the system's words for it
    bool byMode;        // only a user whom modes stop meets it (run as nobody under root)
    void (*make)(const fs::path& folder);
};

const UnusableSaveFolder kUnusableSaveFolders[] = {
    {"AFile", "Not a directory", false,
     [](const fs::path& folder) {
         fs::remove_all(folder);
         std::ofstream(folder).put('x');
     }},
    {"ALinkLoop", "Too many levels of symbolic links", false,
     [](const fs::path& folder) {
         fs::remove_all(folder);
         fs::create_symlink(folder.filename(), folder);
     }},
    {"AFolderNobodyMaySearch", "Permission denied", true,
     [](const fs::path& folder) { fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_write); }},
};

void PrintTo(const UnusableSaveFolder& way, std::ostream* out) { *out << way.name; }

class UnusableSaveFolderTest : public SystemServicesTest, public testing::WithParamInterface<UnusableSaveFolder>
{
};
} // namespace

TEST_P(UnusableSaveFolderTest, APressIsRefusedAtOnceSaidAndWritesNothing)
{
    const UnusableSaveFolder& way = GetParam();
    // Root searches any folder: a way made by the folder's mode runs as the user nobody.
    if (way.byMode && tvtest::RunsAsNobodyInstead(way.name))
        return;

    SystemStart(1280, 720, "");
    SetScreenshotCounterForTests(0);
    const fs::path folder = GetSaveFolder();
    way.make(folder);
    GivePicture();
    const std::vector<std::string> before = Listing(tvtest::WorkFolder());

    testing::internal::CaptureStderr();
    const bool taken = TakeScreenshot("");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(taken);
    EXPECT_TRUE(Contains(said, folder.string())) << said;
    EXPECT_TRUE(Contains(said, way.reason)) << said;
    EXPECT_EQ(Listing(tvtest::WorkFolder()), before);

    // The search ended at its first name: with the folder usable again (a new one, held from
    // the next start), the next press takes number 0.
    std::error_code ec;
    fs::permissions(folder, fs::perms::owner_all, ec);
    fs::remove_all(folder);
    fs::create_directory(folder);
    SystemShutdown();
    SystemStart(1280, 720, "");
    EXPECT_TRUE(TakeScreenshot(""));
    EXPECT_EQ(ReadWhole(folder / "screenshot000.tga"), kPicture);
    SystemShutdown();
}

INSTANTIATE_TEST_SUITE_P(Ways, UnusableSaveFolderTest, testing::ValuesIn(kUnusableSaveFolders),
                         [](const testing::TestParamInfo<UnusableSaveFolder>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SystemServicesTest, TheLastNumberEndsTheSearchWithoutWritingThroughLinks)
{
    SystemStart(1280, 720, "");
    const fs::path folder = GetSaveFolder();
    const fs::path outside = tvtest::WorkFolder() / "outside.tga";
    const fs::path nowhere = tvtest::WorkFolder() / "nowhere.tga";
    const fs::path unmounted = tvtest::WorkFolder() / "unmounted";
    std::ofstream(outside) << "keep";
    const fs::path links[] = {folder / "screenshot4294967293.tga", folder / "screenshot4294967294.tga",
                              folder / "screenshot4294967295.tga"};
    fs::create_symlink(nowhere, links[0]);
    fs::create_symlink(outside, links[1]);
    fs::create_symlink(unmounted / "shot.tga", links[2]);
    GivePicture();
    SetScreenshotCounterForTests(0xFFFFFFFD);

    testing::internal::CaptureStderr();
    const bool first = TakeScreenshot("");
    const bool again = TakeScreenshot(""); // the count never starts over
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(first);
    EXPECT_FALSE(again);
    EXPECT_TRUE(Contains(said, "every screenshot number is used in " + folder.string())) << said;
    EXPECT_EQ(ReadWhole(outside), "keep");
    EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(unmounted)));
    for (const fs::path& link : links)
        EXPECT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_FALSE(fs::exists(folder / "screenshot000.tga"));

    // The last number itself is a name like any other.
    fs::remove(links[2]);
    SetScreenshotCounterForTests(0xFFFFFFFF);
    EXPECT_TRUE(TakeScreenshot(""));
    EXPECT_EQ(ReadWhole(links[2]), kPicture);
    SystemShutdown();
}

TEST_F(SystemServicesTest, ANameTakenAfterItsLookIsPassedOverNeverWrittenThrough)
{
    SystemStart(1280, 720, "");
    SetScreenshotCounterForTests(0);
    const fs::path folder = GetSaveFolder();
    const fs::path outside = tvtest::WorkFolder() / "outside.tga";
    const fs::path nowhere = tvtest::WorkFolder() / "nowhere.tga";
    std::ofstream(outside) << "keep";
    GivePicture();
    // Something takes each name just after it was found free on disk: a link to a file
    // outside, a link to nothing, a folder.
    GetSystemHooks().resourceExists = [&](const std::string& name) {
        if (name == (folder / "screenshot000.tga").string())
            fs::create_symlink(outside, name);
        else if (name == (folder / "screenshot001.tga").string())
            fs::create_symlink(nowhere, name);
        else if (name == (folder / "screenshot002.tga").string())
            fs::create_directory(name);
        return false;
    };
    EXPECT_TRUE(TakeScreenshot(""));
    EXPECT_EQ(ReadWhole(folder / "screenshot003.tga"), kPicture);
    EXPECT_EQ(ReadWhole(outside), "keep");
    EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere)));
    EXPECT_TRUE(fs::is_symlink(folder / "screenshot000.tga"));
    EXPECT_TRUE(fs::is_symlink(folder / "screenshot001.tga"));
    std::error_code ec;
    EXPECT_TRUE(fs::is_directory(folder / "screenshot002.tga") && fs::is_empty(folder / "screenshot002.tga", ec));
    SystemShutdown();
}

TEST_F(SystemServicesTest, OnePressLooksAtABoundedNumberOfNamesAndTheNextGoesOn)
{
    SystemStart(1280, 720, "");
    SetScreenshotCounterForTests(0);
    const fs::path folder = GetSaveFolder();
    GivePicture();
    // Every name looks taken up to 150000, as in a folder that answers every look with
    // "something is there".
    uint32_t looks = 0;
    GetSystemHooks().resourceExists = [&](const std::string&) { return ++looks <= 150000; };

    testing::internal::CaptureStderr();
    const bool first = TakeScreenshot("");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(first);
    EXPECT_EQ(looks, 100000u);
    EXPECT_TRUE(Contains(said, "100000 names in a row are taken in " + folder.string())) << said;
    EXPECT_TRUE(Contains(said, (folder / "screenshot100000.tga").string())) << said;

    EXPECT_TRUE(TakeScreenshot(""));
    EXPECT_EQ(looks, 150001u);
    EXPECT_EQ(ReadWhole(folder / "screenshot150000.tga"), kPicture);
    SystemShutdown();
}

TEST_F(SystemServicesTest, AScreenshotCutShortLeavesNoFileBehind)
{
    SystemStart(1280, 720, "");
    SetScreenshotCounterForTests(0);
    const fs::path folder = GetSaveFolder();
    const std::string picture(256 * 1024, 'p');
    GetSystemHooks().encodeScreenshot = [&](std::string& tga) {
        tga = picture;
        return true;
    };
    // A file size limit stands in for a full disk: the write stops part way.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    if (before.rlim_cur != RLIM_INFINITY && before.rlim_cur < 2 * picture.size())
        GTEST_SKIP() << "files are already limited to " << before.rlim_cur << " bytes here";
    rlimit small = before;
    small.rlim_cur = 64 * 1024;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    const bool automatic = TakeScreenshot("");
    const bool named = TakeScreenshot("custom.tga");
    const std::string said = testing::internal::GetCapturedStderr();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(automatic);
    EXPECT_FALSE(named);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_FALSE(fs::exists("custom.tga"));
    EXPECT_TRUE(Contains(said, "writing " + (folder / "screenshot000.tga").string() + " failed (File too large); "
                                   "the unfinished file was removed"))
        << said;
    EXPECT_TRUE(Contains(said, "writing custom.tga failed")) << said;

    EXPECT_TRUE(TakeScreenshot(""));
    EXPECT_EQ(ReadWhole(folder / "screenshot001.tga"), picture);
    SystemShutdown();
}

namespace
{
// What comes to stand at the save folder's path during the run: the folder the game holds is
// renamed to aside (or removed), and another folder may be at other.
struct SaveFolderPathChange
{
    const char* what;
    void (*make)(const fs::path& folder, const fs::path& aside, const fs::path& other);
    const char* says; // after "Screenshot not saved: "; "<folder>" stands for the save folder's path
    bool renamedAway; // the held folder is at aside, and is renamed back afterwards
};

const SaveFolderPathChange kSaveFolderPathChanges[] = {
    {"renamed away and a new folder made at its path",
     [](const fs::path& folder, const fs::path& aside, const fs::path&) {
         fs::rename(folder, aside);
         fs::create_directory(folder);
     },
     "<folder> is another folder than the save folder the game found there when it started", true},
    {"renamed away and a link at its path to another folder",
     [](const fs::path& folder, const fs::path& aside, const fs::path& other) {
         fs::rename(folder, aside);
         fs::create_directory(other);
         fs::create_directory_symlink(other, folder);
     },
     "<folder> is another folder than the save folder the game found there when it started", true},
    {"renamed away, nothing at its path",
     [](const fs::path& folder, const fs::path& aside, const fs::path&) { fs::rename(folder, aside); },
     "the save folder <folder> has gone since the game started (No such file or directory)", true},
    {"removed", [](const fs::path& folder, const fs::path&, const fs::path&) { fs::remove_all(folder); },
     "the save folder <folder> has gone since the game started (No such file or directory)", false},
};
} // namespace

// A press writes only into the save folder the game holds, and only while the folder's path
// still leads to it: with the path leading elsewhere or nowhere, it is refused at once, said
// with the folder named, and writes nothing anywhere (neither into the folder at the path, nor
// into the one renamed away). Renamed back, the next press lands in it under the next number.
TEST_F(SystemServicesTest, APressWritesOnlyWhileTheSaveFoldersPathLeadsToTheFolderHeld)
{
    const fs::path aside = tvtest::WorkFolder() / "aside";
    const fs::path other = tvtest::WorkFolder() / "other";
    for (const SaveFolderPathChange& change : kSaveFolderPathChanges)
    {
        SCOPED_TRACE(change.what);
        SystemStart(1280, 720, "");
        SetScreenshotCounterForTests(0);
        GivePicture();
        const fs::path folder = GetSaveFolder();
        EXPECT_TRUE(TakeScreenshot(""));
        change.make(folder, aside, other);
        const std::vector<std::string> before = Listing(tvtest::WorkFolder());

        testing::internal::CaptureStderr();
        const bool taken = TakeScreenshot("");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(taken);
        std::string says = change.says;
        says.replace(says.find("<folder>"), 8, folder.string());
        EXPECT_TRUE(Contains(said, "Screenshot not saved: " + says + ".")) << said;
        EXPECT_EQ(Listing(tvtest::WorkFolder()), before);

        if (change.renamedAway)
        {
            fs::remove(folder);
            fs::rename(aside, folder);
            EXPECT_TRUE(TakeScreenshot(""));
            EXPECT_EQ(ReadWhole(folder / "screenshot001.tga"), kPicture);
        }
        SystemShutdown();
        for (const fs::path& made : {folder, aside, other})
            fs::remove_all(made);
    }

    // Once the game has shut down, no folder is held: a press is refused.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(TakeScreenshot(""));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(said, "Screenshot not saved: the game has shut down.")) << said;
}

// The save folder on a drive (a memory file system mounted in a mount namespace of the test's
// own), held by the platform, or by the game service that starts first: the drive cannot be
// unmounted plainly while the game runs. Unmounted lazily and another mounted in its place with
// the same folders (it may take the old one's numbers), a press writes nothing on the new drive
// and says so; also when the platform starts only after the swap, as it takes the folder the
// service holds. The folder is let go when the game shuts down.
TEST_F(SystemServicesTest, APressWritesNothingOnAnotherDriveInTheOldOnesPlace)
{
    const fs::path drive = tvtest::WorkFolder() / "xdg" / "Zumbrel";
    for (const bool service : {true, false})
    {
        SCOPED_TRACE(service ? "the game service holds the save folder" : "the platform holds the save folder");
        fs::remove_all(drive);
        fs::create_directories(drive);
        tvtest::PrivateMounts mounts;
        if (!mounts.MountOrNote(drive))
            return;
        if (service)
        {
            ASSERT_TRUE(GameServiceInit(ComputeSaveFolder()));
        }
        else
            SystemStart(1280, 720, "");
        const bool unmounted = mounts.Unmount(drive);
        const int error = errno;
        EXPECT_FALSE(unmounted);
        EXPECT_EQ(error, EBUSY) << std::strerror(error);
        ASSERT_TRUE(mounts.UnmountLazily(drive)) << std::strerror(errno);
        ASSERT_TRUE(mounts.Mount(drive)) << std::strerror(errno);
        const fs::path folder = ComputeSaveFolder();
        fs::create_directories(folder);
        if (service)
            SystemStart(1280, 720, "");
        SetScreenshotCounterForTests(0);
        GivePicture();
        const std::vector<std::string> before = Listing(drive);

        testing::internal::CaptureStderr();
        const bool taken = TakeScreenshot("");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(taken);
        EXPECT_TRUE(Contains(said, "Screenshot not saved: " + folder.string() + " is another folder than the save "
                                   "folder the game found there when it started."))
            << said;
        EXPECT_EQ(Listing(drive), before);
        SystemShutdown();
        GameServiceShutdown();

        // The folder is let go at shutdown: then the drive can be unmounted plainly.
        SystemStart(1280, 720, "");
        SystemShutdown();
        EXPECT_TRUE(mounts.Unmount(drive)) << std::strerror(errno);
    }
}

namespace
{
// What the system reports of the files in a watched folder, in the order it happened: "removed
// <name>" and "closed <name>" (closed after writing, once no descriptor of it is left).
std::vector<std::string> FolderEvents(int watch)
{
    std::vector<std::string> out;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof(buffer))) > 0;)
        for (ssize_t at = 0; at < n;)
        {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof(event));
            const std::string name = event.len > 0 ? std::string(buffer + at + sizeof(event)) : std::string();
            if (event.mask & IN_DELETE)
                out.push_back("removed " + name);
            if (event.mask & IN_CLOSE_WRITE)
                out.push_back("closed " + name);
            at += ssize_t(sizeof(event) + event.len);
        }
    return out;
}
} // namespace

// The save folder renamed away and a new folder put at its path, holding a file of its own under
// the next name, during a press after its check (as the press looks the first name up in the
// pack, which holds it): the next name is looked at and the picture made in the folder held, where
// that name is free, and the new folder is left as it is. A write cut short (a file size limit
// stands in for a full disk) removes the unfinished file from the folder held while the file is
// still open, so that no other file can have its numbers then: its removal comes before its close.
TEST_F(SystemServicesTest, APressWritesIntoTheFolderHeldWhateverComesToItsPathMeanwhile)
{
    rlimit unlimited{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    const std::string picture(256 * 1024, 'p');
    if (unlimited.rlim_cur != RLIM_INFINITY && unlimited.rlim_cur < 2 * picture.size())
        GTEST_SKIP() << "files are already limited to " << unlimited.rlim_cur << " bytes here";
    const fs::path aside = tvtest::WorkFolder() / "aside";
    for (const bool cutShort : {false, true})
    {
        SCOPED_TRACE(cutShort ? "the write cut short" : "the whole picture written");
        SystemStart(1280, 720, "");
        SetScreenshotCounterForTests(0);
        const fs::path folder = GetSaveFolder();
        GetSystemHooks().encodeScreenshot = [&](std::string& tga) {
            tga = picture;
            return true;
        };
        GetSystemHooks().resourceExists = [&](const std::string& name) {
            if (name != (folder / "screenshot000.tga").string())
                return false;
            fs::rename(folder, aside);
            fs::create_directory(folder);
            std::ofstream(folder / "screenshot001.tga") << "theirs";
            return true;
        };
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0) << std::strerror(errno);
        ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_DELETE | IN_CLOSE_WRITE), 0) << std::strerror(errno);

        rlimit small = unlimited;
        small.rlim_cur = 64 * 1024;
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (cutShort)
        {
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        testing::internal::CaptureStderr();
        const bool taken = TakeScreenshot("");
        const std::string said = testing::internal::GetCapturedStderr();
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_EQ(taken, !cutShort) << said;
        EXPECT_EQ(Listing(folder), (std::vector<std::string>{(folder / "screenshot001.tga").string() + " 1 6"}));
        EXPECT_EQ(ReadWhole(folder / "screenshot001.tga"), "theirs");
        const std::vector<std::string> events = FolderEvents(watch);
        ::close(watch);
        if (cutShort)
        {
            EXPECT_TRUE(fs::is_empty(aside));
            EXPECT_TRUE(Contains(said, "writing " + (folder / "screenshot001.tga").string() +
                                           " failed (File too large); the unfinished file was removed"))
                << said;
            EXPECT_EQ(events, (std::vector<std::string>{"removed screenshot001.tga", "closed screenshot001.tga"}));
        }
        else
        {
            EXPECT_EQ(Listing(aside), (std::vector<std::string>{(aside / "screenshot001.tga").string() + " 1 " +
                                                                std::to_string(picture.size())}));
            EXPECT_EQ(ReadWhole(aside / "screenshot001.tga"), picture);
            EXPECT_EQ(events, (std::vector<std::string>{"closed screenshot001.tga"}));
        }
        SystemShutdown();
        GetSystemHooks() = SystemHooks();
        for (const fs::path& made : {folder, aside})
            fs::remove_all(made);
    }
}

// Before the system has started there is no save folder, and a press writes nothing anywhere
// (the automatic name would otherwise lie at the root of the file system). Run in a fresh copy
// of the program, whose system has not started.
TEST_F(SystemServicesTest, APressBeforeTheSystemStartsWritesNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const bool atRoot = fs::exists("/screenshot000.tga");
    EXPECT_EXIT(
        {
            GetSystemHooks().encodeScreenshot = [](std::string& tga) {
                tga = "picture";
                return true;
            };
            std::_Exit(TakeScreenshot("") ? 1 : 0);
        },
        testing::ExitedWithCode(0), "no save folder");
    EXPECT_EQ(fs::exists("/screenshot000.tga"), atRoot);
}

TEST_F(SystemServicesTest, MediaCommandsAreSentExactly)
{
    SystemStart(1280, 720, "");
    MediaClearCommandLog();
    std::ofstream("track1.mp3").put('x');
    OpenAndPlayMedia("mp3", "track1");
    EXPECT_EQ(MediaOpenPath(), "track1.mp3");
    OpenAndPlayMedia("mp3", "res\\audio\\track0"); // not present: the release folder
    PauseMedia();
    PlayMedia();
    StopMedia();
    SetMediaVolume(0.8f);
    SetMediaVolume(1.0f);
    SetMediaVolume(0.0f);
    SetMediaVolume(-2.0f);
    SetMediaVolume(7.0f);
    const std::vector<std::string> expected = {
        "open \"track1.mp3\" type mpegvideo alias MediaFile",
        "play MediaFile REPEAT",
        "open \"../RuntimeRelease/res/audio/track0.mp3\" type mpegvideo alias MediaFile",
        "play MediaFile REPEAT",
        "pause MediaFile",
        "play MediaFile",
        "stop MediaFile",
        "setaudio MediaFile volume to 800",
        "setaudio MediaFile volume to 1000",
        "setaudio MediaFile volume to 0",
        "setaudio MediaFile volume to 0",
        "setaudio MediaFile volume to 1000",
    };
    EXPECT_EQ(MediaCommandLog(), expected);
    // Opening the second track closed the first.
    EXPECT_EQ(MediaOpenPath(), "../RuntimeRelease/res/audio/track0.mp3");
    EXPECT_EQ(MediaVolume(), 1000);
    fs::remove("track1.mp3");
    SystemShutdown();
    EXPECT_EQ(MediaOpenPath(), "");
}

TEST_F(SystemServicesTest, PackFileAndShutdownOrder)
{
    fs::create_directory("folder.dat"); // not a plain file
    std::ofstream("notes.txt").put('x');
    std::ofstream("Game.DAT").put('x');
    std::vector<std::string> log;
    SystemHooks& h = GetSystemHooks();
    h.openPackFile = [&](const std::string& path) { log.push_back("pack " + path); };
    h.createRenderer = [&] { log.emplace_back("renderer"); };
    h.releaseResources = [&] { log.emplace_back("release resources"); };
    h.destroyRenderer = [&] { log.emplace_back("delete renderer"); };
    h.closePackFile = [&] { log.emplace_back("close pack"); };
    h.shutdownAudio = [&] { log.emplace_back("audio"); };
    SystemStart(1280, 720, "");
    CreateDebugScreenAtStartup();
    ASSERT_TRUE(HasDebugScreen());
    EXPECT_FALSE(GetDebugScreen()->IsEnabled());
    SystemShutdown();
    EXPECT_FALSE(HasDebugScreen());
    const std::vector<std::string> expected = {"pack " + (fs::current_path() / "Game.DAT").string(), "renderer",
                                               "release resources", "delete renderer", "close pack", "audio"};
    EXPECT_EQ(log, expected);
    fs::remove("Game.DAT");
    fs::remove("notes.txt");
    fs::remove("folder.dat");

    // No pack file: the hook is not called.
    log.clear();
    SystemStart(1280, 720, "");
    EXPECT_EQ(log, std::vector<std::string>{"renderer"});
    SystemShutdown();

    // Without hooks the pack is opened into gPackFile and freed at shutdown.
    GetSystemHooks() = SystemHooks();
    std::ofstream("data.dat") << "not a pack";
    SystemStart(1280, 720, "");
    EXPECT_NE(GetPackFile(), nullptr);
    SystemShutdown();
    EXPECT_EQ(GetPackFile(), nullptr);
    fs::remove("data.dat");
}

TEST_F(SystemServicesTest, PerformanceModeFollowsTheDeviceKind)
{
    const std::pair<int, int> table[] = {{0, 3}, {9, 3}, {13, 3}, {14, 3}, {2, 0}, {6, 0},
                                         {7, 0}, {3, 1}, {1, 2}, {8, 2}, {15, 2}};
    for (auto [kind, mode] : table)
        EXPECT_EQ(PerformanceModeForDeviceKind(kind, 2), mode) << kind;
}

TEST_F(SystemServicesTest, DebugScreenFactoryIsUsed)
{
    struct cCountingScreen : cDebugScreenBase
    {
        explicit cCountingScreen(int& d) : deleted(d) {}
        ~cCountingScreen() override { ++deleted; }
        int& deleted;
    };
    int deleted = 0;
    SetDebugScreenFactory([&]() -> cDebugScreenBase* { return new cCountingScreen(deleted); });
    // Shutdown asks for the screen even when nothing made it, then frees it.
    DestroyDebugScreenAtShutdown();
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(HasDebugScreen());
    SetDebugScreenFactory(nullptr);
}
