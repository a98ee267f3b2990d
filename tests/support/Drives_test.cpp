// The drives tests mount in a namespace of their own: every kind keeps what is written on it
// and leaves nothing behind once unmounted (no mount, loop device or driver); FAT and exFAT
// make up new numbers for a file the system forgot, but not for a folder held open; a held
// folder keeps a drive busy until it is unmounted lazily, after which the next drive mounted
// there is another device, and the end of the test ends the old drive's driver without
// waiting for the holder.
#include "PrivateMounts.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvtest
{
void PrintTo(DriveKind kind, std::ostream* os) { *os << NameOf(kind); }
} // namespace tvtest

namespace
{
namespace fs = std::filesystem;
using tvtest::DriveKind;
using tvtest::PrivateMounts;

constexpr const char* kSave = "progress: level 7";

// A descriptor closed when it goes out of scope.
struct Held
{
    int fd = -1;
    ~Held()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Says, as a note, why the kind cannot be tried here; false when it can.
bool CannotTry(const PrivateMounts& mounts, DriveKind kind)
{
    const std::string why = mounts.Made() ? tvtest::WhyCannotMount(kind) : mounts.Why();
    if (!why.empty())
        std::cout << "[   NOTE   ] not tried: " << tvtest::NameOf(kind) << ": " << why << "\n";
    return !why.empty();
}

// A test's drive: the folder it is mounted on, and what it is mounted from.
struct Drive
{
    DriveKind kind = DriveKind::Memory;
    fs::path at;
    fs::path image;
    fs::path lower, upper, work; // an overlay's, on a memory drive of their own
};

// Makes a drive of the kind in the work folder, and what it is mounted from. The lower
// layer of an overlay holds a saves folder with a file.
bool MakeDrive(PrivateMounts& mounts, DriveKind kind, Drive& drive, std::string& why)
{
    const fs::path root = fs::canonical(tvtest::WorkFolder()) / "drives";
    drive = Drive{kind, root / "drive", root / "drive.img", root / "layers/lower", root / "layers/upper",
                  root / "layers/work"};
    fs::create_directories(drive.at);
    if (kind == DriveKind::Overlay)
    {
        fs::create_directories(root / "layers");
        if (!mounts.Mount(root / "layers"))
        {
            why = std::string("cannot mount the layers' memory drive: ") + std::strerror(errno);
            return false;
        }
        for (const fs::path& folder : {drive.lower / "saves", drive.upper, drive.work})
            fs::create_directories(folder);
        std::ofstream(drive.lower / "saves" / "Old.sav") << "old";
        return true;
    }
    return kind == DriveKind::Memory || tvtest::MakeImage(kind, drive.image, why);
}

bool MountDrive(PrivateMounts& mounts, const Drive& drive, std::string& why)
{
    switch (drive.kind)
    {
    case DriveKind::Memory:
        if (mounts.Mount(drive.at))
            return true;
        why = std::strerror(errno);
        return false;
    case DriveKind::Overlay: return mounts.MountOverlay(drive.lower, drive.upper, drive.work, drive.at, why);
    default: return mounts.MountImage(drive.kind, drive.image, drive.at, why);
    }
}

bool OverLoop(DriveKind kind) { return kind == DriveKind::ExFat || kind == DriveKind::Ext4SmallInodes; }

// How many mounts this thread's namespace has on the folder (a whole path).
int MountsOn(const fs::path& at)
{
    std::ifstream info("/proc/thread-self/mountinfo");
    int count = 0;
    for (std::string line; std::getline(info, line);)
    {
        std::istringstream fields(line);
        std::string id, parent, numbers, root, point;
        fields >> id >> parent >> numbers >> root >> point;
        count += point == at.string();
    }
    return count;
}

// How many loop devices are set over the image (a whole path).
int LoopsOver(const fs::path& image)
{
    int count = 0;
    std::error_code ec;
    for (const fs::directory_entry& device : fs::directory_iterator("/sys/block", ec))
    {
        std::ifstream backing(device.path() / "loop" / "backing_file");
        std::string file;
        count += std::getline(backing, file) && file == image.string();
    }
    return count;
}

// Whether the loop devices over the image are gone, given a moment to go (at most a second).
bool LoopsGone(const fs::path& image)
{
    for (int tries = 0; tries < 100 && LoopsOver(image) > 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return LoopsOver(image) == 0;
}

// Whether this process has no child left, running or ended and not reaped.
bool NoChildLeft()
{
    siginfo_t info{};
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 && errno == ECHILD;
}

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string NameOfCase(const testing::TestParamInfo<DriveKind>& info)
{
    switch (info.param)
    {
    case DriveKind::Memory: return "Tmpfs";
    case DriveKind::Fat: return "Fat";
    case DriveKind::ExFat: return "ExFat";
    case DriveKind::Ntfs: return "Ntfs";
    case DriveKind::Ext4SmallInodes: return "Ext4SmallInodes";
    case DriveKind::Overlay: return "Overlay";
    }
    return "Unknown";
}

class DriveTest : public testing::TestWithParam<DriveKind>
{
};
class ForgetfulDriveTest : public testing::TestWithParam<DriveKind>
{
};
} // namespace

// Mounted twice: what the first mount wrote is read there, and again from the second mount
// (but for a memory drive, which starts empty each time). An overlay copies the lower
// layer's folder up to keep the file. Each unmount leaves no mount on the folder, no loop
// device over the image and no driver running.
TEST_P(DriveTest, KeepsWhatIsWrittenAndLeavesNothingOnceUnmounted)
{
    const DriveKind kind = GetParam();
    PrivateMounts mounts;
    if (CannotTry(mounts, kind))
        return;
    Drive drive;
    std::string why;
    ASSERT_TRUE(MakeDrive(mounts, kind, drive, why)) << why;
    const fs::path save = drive.at / "saves" / "Data.sav";
    for (const bool again : {false, true})
    {
        SCOPED_TRACE(again ? "mounted again" : "mounted first");
        ASSERT_TRUE(MountDrive(mounts, drive, why)) << why;
        EXPECT_EQ(MountsOn(drive.at), 1);
        EXPECT_EQ(LoopsOver(drive.image), OverLoop(kind) ? 1 : 0);
        if (!again || kind == DriveKind::Memory)
        {
            fs::create_directories(save.parent_path());
            std::ofstream(save) << kSave;
        }
        EXPECT_EQ(ReadAll(save), kSave);

        ASSERT_TRUE(mounts.Unmount(drive.at)) << std::strerror(errno);
        EXPECT_EQ(MountsOn(drive.at), 0);
        EXPECT_FALSE(fs::exists(save));
        EXPECT_TRUE(LoopsGone(drive.image));
        EXPECT_TRUE(NoChildLeft());
        if (kind == DriveKind::Overlay)
        {
            EXPECT_EQ(ReadAll(drive.upper / "saves" / "Data.sav"), kSave);
            EXPECT_FALSE(fs::exists(drive.lower / "saves" / "Data.sav"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DriveTest,
                         testing::Values(DriveKind::Memory, DriveKind::Fat, DriveKind::ExFat, DriveKind::Ntfs,
                                         DriveKind::Ext4SmallInodes, DriveKind::Overlay),
                         NameOfCase);

// Once the system has forgotten what nothing holds, the driver makes up a new number for a
// file, while a folder held open keeps the one it had, through its descriptor and its path.
TEST_P(ForgetfulDriveTest, MakesUpANewNumberForAForgottenFileButNotForAHeldFolder)
{
    const DriveKind kind = GetParam();
    PrivateMounts mounts;
    if (CannotTry(mounts, kind))
        return;
    Drive drive;
    std::string why;
    ASSERT_TRUE(MakeDrive(mounts, kind, drive, why)) << why;
    ASSERT_TRUE(MountDrive(mounts, drive, why)) << why;
    const fs::path folder = drive.at / "saves";
    fs::create_directories(folder);
    std::ofstream(folder / "Data.sav") << kSave;
    Held held{::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    ASSERT_GE(held.fd, 0) << std::strerror(errno);
    struct stat folderThen{}, fileThen{};
    ASSERT_EQ(::stat(folder.c_str(), &folderThen), 0);
    ASSERT_EQ(::stat((folder / "Data.sav").c_str(), &fileThen), 0);

    ASSERT_TRUE(mounts.DropCaches(why)) << why;
    struct stat folderHeld{}, folderNow{}, fileNow{};
    ASSERT_EQ(::fstat(held.fd, &folderHeld), 0);
    ASSERT_EQ(::stat(folder.c_str(), &folderNow), 0);
    ASSERT_EQ(::stat((folder / "Data.sav").c_str(), &fileNow), 0);
    EXPECT_EQ(folderHeld.st_ino, folderThen.st_ino);
    EXPECT_EQ(folderNow.st_ino, folderThen.st_ino);
    EXPECT_NE(fileNow.st_ino, fileThen.st_ino);
    EXPECT_EQ(ReadAll(folder / "Data.sav"), kSave);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ForgetfulDriveTest, testing::Values(DriveKind::Fat, DriveKind::ExFat), NameOfCase);

// A plain unmount fails while a folder on the drive is held; a lazy one takes the drive
// away, which lives on for its holder, and the next drive mounted there is another device.
TEST(MemoryDrive, IsBusyWhileAFolderOnItIsHeldAndTheNextOneThereIsAnotherDevice)
{
    PrivateMounts mounts;
    if (CannotTry(mounts, DriveKind::Memory))
        return;
    Drive drive;
    std::string why;
    ASSERT_TRUE(MakeDrive(mounts, DriveKind::Memory, drive, why)) << why;
    ASSERT_TRUE(MountDrive(mounts, drive, why)) << why;
    fs::create_directories(drive.at / "saves");
    Held held{::open((drive.at / "saves").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    ASSERT_GE(held.fd, 0) << std::strerror(errno);

    errno = 0;
    EXPECT_FALSE(mounts.Unmount(drive.at));
    EXPECT_EQ(errno, EBUSY);
    ASSERT_TRUE(mounts.UnmountLazily(drive.at)) << std::strerror(errno);
    EXPECT_EQ(MountsOn(drive.at), 0);
    ASSERT_TRUE(MountDrive(mounts, drive, why)) << why;
    struct stat old{}, now{};
    ASSERT_EQ(::fstat(held.fd, &old), 0);
    ASSERT_EQ(::stat(drive.at.c_str(), &now), 0);
    EXPECT_NE(now.st_dev, old.st_dev);
    EXPECT_TRUE(mounts.Unmount(drive.at)) << std::strerror(errno);
}

// The driver of a drive unmounted lazily lives on while a folder on it is held: the end of
// the test ends it all the same, without waiting for the holder to let go.
TEST(FatDrive, ItsDriverIsEndedAtTheEndEvenWhileAFolderOnItIsHeld)
{
    Held held;
    {
        PrivateMounts mounts;
        if (CannotTry(mounts, DriveKind::Fat))
            return;
        Drive drive;
        std::string why;
        ASSERT_TRUE(MakeDrive(mounts, DriveKind::Fat, drive, why)) << why;
        ASSERT_TRUE(MountDrive(mounts, drive, why)) << why;
        fs::create_directories(drive.at / "saves");
        held.fd = ::open((drive.at / "saves").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(held.fd, 0) << std::strerror(errno);
        ASSERT_TRUE(mounts.UnmountLazily(drive.at)) << std::strerror(errno);
        EXPECT_EQ(MountsOn(drive.at), 0);
        EXPECT_FALSE(NoChildLeft());
    }
    EXPECT_TRUE(NoChildLeft());
}
