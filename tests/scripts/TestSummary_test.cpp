// The last lines of the test command (scripts/test-summary.sh), over made-up logs of the two
// builds: how many tests passed in each, and every test that skipped, by name, under ctest or in
// the runs in one process. A skip is never counted as passed.
#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace
{
void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The end of what ctest prints for a run of total tests, those named in notRun ("  7 - A.B
// (Skipped)" lines) among them.
std::string CtestLog(int total, const std::string& notRun = std::string())
{
    std::string log = "      Start  1: GameServiceTest.ResultsArriveOnlyWhenCallbacksRun\n"
                      " 1/" + std::to_string(total) + " Test  #1: GameServiceTest.ResultsArriveOnlyWhenCallbacksRun ...   Passed    0.05 sec\n"
                      "\n100% tests passed, 0 tests failed out of " + std::to_string(total) + "\n"
                      "\nTotal Test time (real) =  12.34 sec\n";
    if (!notRun.empty())
        log += "\nThe following tests did not run:\n" + notRun;
    return log;
}

// One build folder as the test command leaves it: ctest's log and, when given, the skips of
// the runs in one process (nullptr: that run has not written its list).
void LayBuild(const fs::path& build, const std::string& ctestLog, const char* repeatSkipped)
{
    fs::create_directories(build);
    WriteText(build / "ctest-summary.log", ctestLog);
    if (repeatSkipped != nullptr)
        WriteText(build / "repeat-skipped.txt", repeatSkipped);
}

// Runs the summary over the two build folders; its exit status, and what it printed in out.
int Summarise(const fs::path& sanitizer, const fs::path& release, std::string& out)
{
    const fs::path printed = tvtest::WorkFolder() / "summary.txt";
    const std::string command = "bash '" + (tvtest::SourceDir() / "scripts" / "test-summary.sh").string() + "' '" +
                                sanitizer.string() + "' '" + release.string() + "' > '" + printed.string() + "' 2>&1";
    const int raw = std::system(command.c_str());
    out = ReadText(printed);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
} // namespace

TEST(TestSummary, CountsOnlyTheTestsThatRanAndNamesEverySkip)
{
    const struct
    {
        const char* what;
        std::string sanitizerLog;
        const char* sanitizerRepeat;
        std::string releaseLog;
        const char* releaseRepeat;
        std::string says;
    } rows[] = {
        {"nothing skipped", CtestLog(1001), "", CtestLog(999), "",
         "tests: 1001 passed in the sanitizer build, 999 in the release build, 0 failed, 0 skipped\n"},
        {"no list of the runs in one process yet", CtestLog(12), nullptr, CtestLog(10), nullptr,
         "tests: 12 passed in the sanitizer build, 10 in the release build, 0 failed, 0 skipped\n"},
        {"skips under ctest and in one process, in both builds",
         CtestLog(1001, "\t 17 - UnreadableFiles.ModeZero (Skipped)\n\t812 - Copies/NobodyCopyTest.Says (Skipped)\n"),
         "test_game_shell_SaveData_test: SaveDataTest.AsNobody\n",
         CtestLog(999, "\t  4 - UnreadableFiles.ModeZero (Skipped)\n"), "",
         "tests: 999 passed in the sanitizer build, 998 in the release build, 0 failed; skipped, not counted as "
         "passed:\n"
         "  sanitizer build, ctest: UnreadableFiles.ModeZero (Skipped)\n"
         "  sanitizer build, ctest: Copies/NobodyCopyTest.Says (Skipped)\n"
         "  sanitizer build, in one process: test_game_shell_SaveData_test: SaveDataTest.AsNobody\n"
         "  release build, ctest: UnreadableFiles.ModeZero (Skipped)\n"},
        {"a skip only in one process", CtestLog(5), "", CtestLog(5), "test_x: A.B\ntest_y: C.D\n",
         "tests: 5 passed in the sanitizer build, 5 in the release build, 0 failed; skipped, not counted as "
         "passed:\n"
         "  release build, in one process: test_x: A.B\n"
         "  release build, in one process: test_y: C.D\n"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        const fs::path sanitizer = tvtest::WorkFolder() / "summary" / "test";
        const fs::path release = tvtest::WorkFolder() / "summary" / "release";
        fs::remove_all(tvtest::WorkFolder() / "summary");
        LayBuild(sanitizer, row.sanitizerLog, row.sanitizerRepeat);
        LayBuild(release, row.releaseLog, row.releaseRepeat);
        std::string out;
        EXPECT_EQ(Summarise(sanitizer, release, out), 0) << out;
        EXPECT_EQ(out, row.says);
    }
}
