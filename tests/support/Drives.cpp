#include "Drives.h"
#include "PrivateMounts.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tvtest
{
namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr off_t kImageBytes = off_t{8} << 20;
constexpr Clock::duration kToolTime = 60s;   // for a tool to make an image
constexpr Clock::duration kMountTime = 10s;  // for a drive to appear once its driver runs
constexpr Clock::duration kEndTime = 10s;    // for a driver to end once its drive is unmounted
constexpr Clock::duration kLeftTime = 3s;    // for the drivers left at the end, all together
constexpr Clock::duration kKilledTime = 5s;  // for a killed child to be reaped
// Requests to a user-space driver after the system forgot, to be sure it has heard: more than
// the kernel lets pass ahead of that word (eight).
constexpr int kRequestsAheadOfForgetting = 32;

// A program the drives need, and the package that brings it.
struct Tool
{
    const char* name = "";
    const char* package = "";
};
constexpr Tool kMkfsVfat{"mkfs.vfat", "dosfstools"};
constexpr Tool kMkfsExfat{"mkfs.exfat", "exfatprogs"};
constexpr Tool kMkntfs{"mkntfs", "ntfs-3g"};
constexpr Tool kMkfsExt4{"mkfs.ext4", "e2fsprogs"};
constexpr Tool kFusefat{"fusefat", "fusefat"};
constexpr Tool kExfatFuse{"mount.exfat-fuse", "exfat-fuse"};
constexpr Tool kNtfs3g{"ntfs-3g", "ntfs-3g"};

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string NotInstalled(const Tool& tool)
{
    return std::string(tool.name) + " is not installed (package " + tool.package + ")";
}

// The tool's path: on PATH, or in the system's folders, which a user's PATH may leave out.
fs::path FindTool(const Tool& tool)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(std::string(path != nullptr ? path : "") +
                              ":/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
    {
        if (folder.empty())
            continue;
        const fs::path candidate = fs::path(folder) / tool.name;
        struct stat st{};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Whether the kernel has the file system type.
bool KernelHas(std::string_view type)
{
    std::ifstream list("/proc/filesystems");
    for (std::string line; std::getline(list, line);)
    {
        const std::string_view text(line);
        const size_t start = text.find_last_of(" \t");
        if (text.substr(start == std::string_view::npos ? 0 : start + 1) == type)
            return true;
    }
    return false;
}

std::string CannotOpen(const char* device)
{
    const int fd = ::open(device, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return SystemError(std::string("cannot open ") + device);
    ::close(fd);
    return {};
}

// Starts the program with the arguments, its standard streams on /dev/null. No other
// descriptor of the test goes with it: a driver that held a folder on its own drive would
// keep the drive busy. The child is killed when the thread that started it ends, so that a
// test that dies leaves no driver behind (PrivateMounts lives on one thread).
pid_t Start(const fs::path& program, std::vector<std::string> args, std::string& why)
{
    args.insert(args.begin(), program.filename().string());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
    {
        why = SystemError("cannot open /dev/null");
        return -1;
    }
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0)
    {
        // Only calls that are safe between fork and exec in a program with threads.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        if (::dup2(null, STDIN_FILENO) < 0 || ::dup2(null, STDOUT_FILENO) < 0 || ::dup2(null, STDERR_FILENO) < 0)
            ::_exit(127);
        ::close_range(3, ~0U, 0);
        ::execve(program.c_str(), argv.data(), environ);
        ::_exit(127);
    }
    const int error = errno;
    ::close(null);
    if (child < 0)
    {
        errno = error;
        why = SystemError("cannot start " + program.string());
    }
    return child;
}

// Waits at most the time for the child to end. True once it has ended and is reaped, with
// how it ended in status; false while it runs on.
bool WaitFor(pid_t child, Clock::duration limit, int& status)
{
    const Clock::time_point end = Clock::now() + limit;
    for (;;)
    {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)
            return true;
        if (ended < 0 && errno != EINTR)
        {
            status = 0; // not a child of this thread's process any more
            return true;
        }
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
}

void Kill(pid_t child)
{
    ::kill(child, SIGKILL);
    int status = 0;
    WaitFor(child, kKilledTime, status);
}

std::string HowItEnded(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 127 ? "could not be run"
                                          : "ended with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "was ended by signal " + std::to_string(WTERMSIG(status));
    return "ended";
}

// Runs a tool to its end, bounded. False with the reason when it cannot, fails or hangs.
bool Run(const Tool& tool, const std::vector<std::string>& args, std::string& why)
{
    const fs::path program = FindTool(tool);
    if (program.empty())
    {
        why = NotInstalled(tool);
        return false;
    }
    const pid_t child = Start(program, args, why);
    if (child < 0)
        return false;
    int status = 0;
    if (!WaitFor(child, kToolTime, status))
    {
        Kill(child);
        why = std::string(tool.name) + " did not end within " +
              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kToolTime).count()) + " s";
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    why = std::string(tool.name) + " " + HowItEnded(status);
    return false;
}

// Sets a loop device over the image that frees itself once nothing holds it. The descriptor
// answered is the device's only holder until the drive opens it: the caller closes it once
// the drive is mounted, or at once to give the device up. -1 with the reason in why.
int AttachLoop(const fs::path& image, std::string& device, std::string& why)
{
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0)
    {
        why = SystemError("cannot open /dev/loop-control");
        return -1;
    }
    const int backing = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    if (backing < 0)
    {
        why = SystemError("cannot open " + image.string());
        ::close(control);
        return -1;
    }
    why.clear();
    int fd = -1;
    // Another process may claim the device said to be free before this one does: the claim
    // then fails with EBUSY, and another device is asked for.
    for (int tries = 0; tries < 50 && fd < 0 && why.empty(); ++tries)
    {
        const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0)
        {
            why = SystemError("no free loop device");
            break;
        }
        device = "/dev/loop" + std::to_string(number);
        const int candidate = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
        if (candidate < 0)
        {
            if (errno == ENOENT)
                std::this_thread::sleep_for(5ms); // a device just added: its node is on its way
            else
                why = SystemError("cannot open " + device);
            continue;
        }
        loop_config config{};
        config.fd = static_cast<__u32>(backing);
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        image.string().copy(reinterpret_cast<char*>(config.info.lo_file_name), LO_NAME_SIZE - 1);
        if (::ioctl(candidate, LOOP_CONFIGURE, &config) == 0)
            fd = candidate;
        else
        {
            if (errno != EBUSY)
                why = SystemError("cannot set " + device + " over " + image.string());
            ::close(candidate);
        }
    }
    if (fd < 0 && why.empty())
        why = "every free loop device was claimed by another process first";
    ::close(backing);
    ::close(control);
    return fd;
}

// Waits until the folder is on another device than before, the drive the driver mounts
// there, while the driver runs; bounded. On failure the driver is ended and anything it left
// mounted is detached.
bool WaitUntilMounted(pid_t driver, const char* name, const fs::path& at, dev_t before, dev_t& device,
                      std::string& why)
{
    const Clock::time_point end = Clock::now() + kMountTime;
    for (;;)
    {
        int status = 0;
        const pid_t ended = ::waitpid(driver, &status, WNOHANG);
        if (ended < 0 && errno == EINTR)
            continue;
        struct stat st{};
        if (ended == 0 && ::stat(at.c_str(), &st) == 0 && st.st_dev != before)
        {
            device = st.st_dev;
            return true;
        }
        if (ended != 0)
            why = std::string(name) + " " + HowItEnded(status) + " before its drive appeared at " + at.string();
        else if (Clock::now() >= end)
        {
            Kill(driver);
            why = std::string(name) + "'s drive did not appear at " + at.string() + " within " +
                  std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kMountTime).count()) + " s";
        }
        else
        {
            std::this_thread::sleep_for(5ms);
            continue;
        }
        // A drive that appeared as its driver went, or one whose driver is gone (ENOTCONN).
        if (::stat(at.c_str(), &st) == 0 ? st.st_dev != before : errno == ENOTCONN)
            ::umount2(at.c_str(), MNT_DETACH);
        return false;
    }
}
} // namespace

const char* NameOf(DriveKind kind)
{
    switch (kind)
    {
    case DriveKind::Memory: return "tmpfs";
    case DriveKind::Fat: return "FAT";
    case DriveKind::ExFat: return "exFAT";
    case DriveKind::Ntfs: return "NTFS";
    case DriveKind::Ext4SmallInodes: return "ext4 with 128-byte inodes";
    case DriveKind::Overlay: return "overlay";
    }
    return "?";
}

std::string WhyCannotMount(DriveKind kind)
{
    if (::geteuid() != 0)
        return "mounting drives needs root";
    std::vector<Tool> tools;
    const char* type = "";
    bool userSpace = false;
    bool loop = false;
    switch (kind)
    {
    case DriveKind::Memory: type = "tmpfs"; break;
    case DriveKind::Overlay: type = "overlay"; break;
    case DriveKind::Fat:
        tools = {kMkfsVfat, kFusefat};
        type = "fuse";
        userSpace = true;
        break;
    case DriveKind::ExFat:
        tools = {kMkfsExfat, kExfatFuse};
        type = "fuseblk";
        userSpace = loop = true;
        break;
    case DriveKind::Ntfs:
        tools = {kMkntfs, kNtfs3g};
        type = "fuse";
        userSpace = true;
        break;
    case DriveKind::Ext4SmallInodes:
        tools = {kMkfsExt4};
        type = "ext4";
        loop = true;
        break;
    }
    for (const Tool& tool : tools)
        if (FindTool(tool).empty())
            return NotInstalled(tool);
    if (!KernelHas(type))
        return std::string("the kernel has no ") + type + " file system (not in /proc/filesystems)";
    if (userSpace)
        if (std::string why = CannotOpen("/dev/fuse"); !why.empty())
            return why;
    if (loop)
        if (std::string why = CannotOpen("/dev/loop-control"); !why.empty())
            return why;
    return {};
}

bool MakeImage(DriveKind kind, const fs::path& image, std::string& why)
{
    const std::string path = image.string();
    Tool tool;
    std::vector<std::string> args;
    switch (kind)
    {
    case DriveKind::Fat:
        tool = kMkfsVfat;
        args = {path};
        break;
    case DriveKind::ExFat:
        tool = kMkfsExfat;
        args = {path};
        break;
    case DriveKind::Ntfs:
        // -F: an image, not a device; -Q: no zeroing, the image is new and reads as zeros.
        tool = kMkntfs;
        args = {"-F", "-q", "-Q", path};
        break;
    case DriveKind::Ext4SmallInodes:
        tool = kMkfsExt4;
        args = {"-q", "-F", "-I", "128", path};
        break;
    case DriveKind::Memory:
    case DriveKind::Overlay:
        why = std::string(NameOf(kind)) + " drives have no image";
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        why = SystemError("cannot make " + path);
        return false;
    }
    const bool sized = ::ftruncate(fd, kImageBytes) == 0;
    if (!sized)
        why = SystemError("cannot size " + path);
    ::close(fd);
    return sized && Run(tool, args, why);
}

bool PrivateMounts::DropCaches(std::string& why)
{
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::write(fd, "2", 1) != 1)
    {
        why = SystemError("cannot write /proc/sys/vm/drop_caches") + (::geteuid() != 0 ? " (it needs root)" : "");
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    // The system has forgotten at once, and queued word of it to each user-space driver; but
    // the kernel lets a few requests (eight at most in a row) pass ahead of such word, and a
    // driver that answered a look-up of a forgotten file before it heard would give the file
    // its old number again. The FAT and exFAT drivers run on one thread, so once one has
    // answered more requests than may pass, it has heard.
    for (const Driver& driver : mDrivers)
    {
        struct stat st{};
        if (::stat(driver.at.c_str(), &st) != 0 || st.st_dev != driver.device)
            continue; // a drive unmounted lazily: out of reach, and its files with it
        struct statfs counts{};
        for (int request = 0; request < kRequestsAheadOfForgetting && ::statfs(driver.at.c_str(), &counts) == 0;
             ++request)
        {
        }
    }
    return true;
}

bool PrivateMounts::MountNewImage(DriveKind kind, const fs::path& image, const fs::path& at, std::string& why)
{
    why = Made() ? WhyCannotMount(kind) : (mWhy.empty() ? "no mount namespace" : mWhy);
    std::error_code ec;
    if (!why.empty() || !MakeImage(kind, image, why))
        return false;
    fs::create_directories(at, ec);
    return MountImage(kind, image, at, why);
}

bool PrivateMounts::MountImage(DriveKind kind, const fs::path& image, const fs::path& at, std::string& why)
{
    if (kind == DriveKind::Memory || kind == DriveKind::Overlay)
    {
        why = std::string(NameOf(kind)) + " drives have no image";
        return false;
    }
    if (!Made())
    {
        why = mWhy.empty() ? "no mount namespace" : mWhy;
        return false;
    }
    struct stat before{};
    if (::stat(at.c_str(), &before) != 0 || !S_ISDIR(before.st_mode))
    {
        why = "no folder to mount on at " + at.string();
        return false;
    }
    // The drivers are given whole paths: they need not resolve them where the test does.
    const std::string imagePath = fs::absolute(image).string();
    const std::string folder = fs::absolute(at).string();
    std::string device;
    if (kind == DriveKind::Ext4SmallInodes)
    {
        const int loop = AttachLoop(imagePath, device, why);
        if (loop < 0)
            return false;
        const bool mounted = ::mount(device.c_str(), at.c_str(), "ext4", 0, nullptr) == 0;
        if (!mounted)
            why = SystemError("cannot mount " + device + " (over " + imagePath + ") as ext4 on " + at.string());
        ::close(loop); // the drive holds the device now, or it frees itself
        if (mounted)
            mMounted.push_back(at.string());
        return mounted;
    }

    // Each driver stays in the foreground, a child of the test, until its drive is unmounted.
    const Tool tool = kind == DriveKind::Fat ? kFusefat : kind == DriveKind::ExFat ? kExfatFuse : kNtfs3g;
    const fs::path program = FindTool(tool);
    if (program.empty())
    {
        why = NotInstalled(tool);
        return false;
    }
    const int loop = kind == DriveKind::ExFat ? AttachLoop(imagePath, device, why) : -1;
    if (kind == DriveKind::ExFat && loop < 0)
        return false;
    std::vector<std::string> args;
    if (kind == DriveKind::Fat)
        // -s, one thread: what the kernel sends is handled in its order, which DropCaches
        // counts on.
        args = {"-f", "-s", "-o", "rw+", imagePath, folder};
    else if (kind == DriveKind::ExFat)
        args = {"-d", device, folder}; // its only way to stay in the foreground; the log goes to /dev/null
    else
        args = {"-o", "no_detach", imagePath, folder};
    const pid_t driver = Start(program, args, why);
    dev_t mounted = 0;
    const bool up = driver > 0 && WaitUntilMounted(driver, tool.name, at, before.st_dev, mounted, why);
    if (loop >= 0)
        ::close(loop); // the driver holds the device now, or it has ended and the device frees itself
    if (!up)
        return false;
    mMounted.push_back(at.string());
    mDrivers.push_back(Driver{driver, mounted, tool.name, at.string()});
    return true;
}

bool PrivateMounts::MountOverlay(const fs::path& lower, const fs::path& upper, const fs::path& work,
                                 const fs::path& at, std::string& why)
{
    if (!Made())
    {
        why = mWhy.empty() ? "no mount namespace" : mWhy;
        return false;
    }
    std::string options;
    for (const auto& [key, folder] : {std::pair{"lowerdir", &lower}, {"upperdir", &upper}, {"workdir", &work}})
    {
        const std::string path = fs::absolute(*folder).string();
        if (path.find_first_of(",:\\") != std::string::npos)
        {
            why = "an overlay's folders may not hold ',', ':' or '\\': " + path;
            return false;
        }
        options += std::string(options.empty() ? "" : ",") + key + "=" + path;
    }
    if (::mount("overlay", at.c_str(), "overlay", 0, options.c_str()) != 0)
    {
        why = SystemError("cannot mount an overlay (" + options + ") on " + at.string());
        return false;
    }
    mMounted.push_back(at.string());
    return true;
}

void PrivateMounts::EndDriverOf(dev_t device)
{
    const auto it = std::find_if(mDrivers.begin(), mDrivers.end(), [&](const Driver& d) { return d.device == device; });
    if (it == mDrivers.end())
        return;
    int status = 0;
    if (!WaitFor(it->pid, kEndTime, status))
        Kill(it->pid);
    mDrivers.erase(it);
}

void PrivateMounts::EndDrivers()
{
    const Clock::time_point end = Clock::now() + kLeftTime;
    for (const Driver& driver : mDrivers)
    {
        int status = 0;
        const Clock::time_point now = Clock::now();
        if (!WaitFor(driver.pid, now < end ? end - now : Clock::duration::zero(), status))
            Kill(driver.pid);
    }
    mDrivers.clear();
}
} // namespace tvtest
