// A copy of a test program that runs a test as the user nobody: what its parent counts as
// passed, that its folder is gone once it has ended, however it ended, and that a process
// asked to be such a copy never starts one.
#include "AsNobody.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <unistd.h>

extern char** environ;

namespace tvtest
{
void PrintTo(NobodyRun::Outcome outcome, std::ostream* os)
{
    constexpr const char* kNames[] = {"Passed", "Failed", "CannotRun"};
    *os << kNames[static_cast<int>(outcome)];
}
} // namespace tvtest

namespace
{
struct CopyCase
{
    const char* name;
    void (*inCopy)(); // what the test does in the copy
    tvtest::NobodyRun::Outcome counted;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

const CopyCase kCopyCases[] = {
    // Passes, and says that it ran as nobody.
    {"Says", [] { tvtest::SayRunningAsNobody("this case"); }, tvtest::NobodyRun::Outcome::Passed},
    // Passes without saying so: it may not have run what it was started for.
    {"PassesSilently", [] {}, tvtest::NobodyRun::Outcome::Failed},
    // Ends with success before the test has ended, and before it can clear its folder.
    {"EndsEarly", [] { std::_Exit(0); }, tvtest::NobodyRun::Outcome::Failed},
};

class NobodyCopyTest : public testing::TestWithParam<CopyCase>
{
};
} // namespace

// Run as root, each case starts a copy of itself, which does what the case says. The parent
// has inherited a request that asks for nothing: the copy's own request replaces it, or the
// copy would never become nobody.
TEST_P(NobodyCopyTest, IsCountedAsPassedOnlyWhenItPassesAndSaysItRanAsNobody)
{
    if (tvtest::RunningAsNobody())
    {
        GetParam().inCopy();
        return;
    }
    if (::geteuid() != 0 || ::getpwnam("nobody") == nullptr)
        GTEST_SKIP() << "only root starts copies, and only where there is a user nobody";
    const char* variable = "TOLLIVAN_TEST_AS_NOBODY";
    const char* inherited = std::getenv(variable);
    const std::optional<std::string> before = inherited ? std::optional<std::string>(inherited) : std::nullopt;
    ::setenv(variable, "0", 1);
    const tvtest::NobodyRun run = tvtest::RunCurrentTestAsNobody();
    if (before)
        ::setenv(variable, before->c_str(), 1);
    else
        ::unsetenv(variable);
    EXPECT_EQ(run.outcome, GetParam().counted) << run.output;
    ASSERT_FALSE(run.folder.empty());
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::exists(run.folder, ec)) << run.folder;
}

INSTANTIATE_TEST_SUITE_P(Copies, NobodyCopyTest, testing::ValuesIn(kCopyCases),
                         [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// A process whose environment asks it to be a copy never starts a copy, whoever it runs as: a
// copy that became nobody, or one still root (its change of user failed, or the request was
// set by hand). It answers Failed at once, makes no folder and starts nothing. A request that
// an earlier entry of the same name hides from getenv counts as well.
TEST(NobodyCopyRequestTest, AProcessAskedToBeACopyStartsNoCopyOfItsOwn)
{
    if (tvtest::RunningAsNobody())
    {
        // Only a copy this test must never start gets here; it passes, so that its parent sees it ran.
        tvtest::SayRunningAsNobody("a copy started by a process asked to be one");
        return;
    }
    const std::string request = "TOLLIVAN_TEST_AS_NOBODY=" + (tvtest::WorkFolder() / "asked").string();
    const struct
    {
        const char* what;
        std::vector<std::string> entries; // put last in the environment
    } rows[] = {
        {"the request alone", {request}},
        {"the request behind an entry that asks for nothing", {"TOLLIVAN_TEST_AS_NOBODY=0", request}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::vector<std::string> entries;
        for (char** e = environ; *e != nullptr; ++e)
            if (!std::string_view(*e).starts_with("TOLLIVAN_TEST_AS_NOBODY="))
                entries.emplace_back(*e);
        entries.insert(entries.end(), row.entries.begin(), row.entries.end());
        std::vector<char*> asked;
        for (std::string& entry : entries)
            asked.push_back(entry.data());
        asked.push_back(nullptr);

        tvtest::NobodyRun run;
        {
            struct FormerEnvironment
            {
                char** entries = environ;
                ~FormerEnvironment() { environ = entries; }
            } former;
            environ = asked.data();
            run = tvtest::RunCurrentTestAsNobody();
        }

        EXPECT_EQ(run.outcome, tvtest::NobodyRun::Outcome::Failed) << run.output;
        EXPECT_TRUE(run.folder.empty()) << "a folder was made for a copy: " << run.folder;
        EXPECT_FALSE(std::filesystem::exists(tvtest::WorkFolder() / "asked"));
    }
}
