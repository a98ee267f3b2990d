#include "KelpoBase/platform/SystemServices.h"

#include "KelpoBase/core/Debug.h"
#include "KelpoBase/core/FileSystem.h"
#include "KelpoBase/core/HeldFolder.h"
#include "KelpoBase/core/ResourceFile.h"
#include "KelpoBase/core/TextUtil.h"
#include "KelpoBase/platform/DebugScreenHook.h"
#include "host/Host.h"
#include "host/gameservice/GameService.h"
#include "host/music/MediaControl.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The save folder that automatic screenshots go into, held from the system's start to its
// shutdown; or why it could not be held at start (the system's error number).
struct ScreenshotFolder
{
    std::shared_ptr<const HeldFolder> held;
    int whyNotHeld = 0;
};

struct SystemState
{
    bool started = false;
    int64_t timerFrequency = 1000000000;
    int64_t startCounter = 0;

    int baseWidth = 0;
    int baseHeight = 0;
    int width = 0;
    int height = 0;
    float aspect = 1.0f;
    int orientation = 0;
    int appliedOrientation = 0;

    std::string modulePath;
    std::string workingFolder;
    std::string saveFolder;

    std::string platformName = "Windows";
    int deviceKind = 13;
    int performanceMode = 2;
    int cpuSpeedWord = 1;
    int textureFlag = 1;
    int thirdModeWord = 2;

    std::vector<std::string> args;
    bool quitRequested = false;
    uint32_t frameCounter = 0;

    float measuredRate = 0.0f;
    uint64_t rateSecondStart = 0;
    int rateFrames = 0;
    int rateSeconds = 0;

    uint64_t screenshotCounter = 0; // the next number looked at; kScreenshotNumbers when all are used
    ScreenshotFolder screenshotFolder;
};

SystemState& S()
{
    static SystemState state;
    return state;
}

int64_t ReadCounter()
{
    if (cHost* host = GetHost())
        return static_cast<int64_t>(host->NowNanoseconds());
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::string Join(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (a.back() == '/')
        return a + b;
    return a + "/" + b;
}

bool FileExists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

std::string ReadModulePath()
{
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return std::string();
    buffer[n] = '\0';
    return std::string(buffer);
}

std::string ReadWorkingFolder()
{
    char buffer[4096];
    if (::getcwd(buffer, sizeof(buffer)) == nullptr)
        return std::string();
    return std::string(buffer);
}

void MakeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        DebugPrint("Could not create folder %s\n", path.c_str());
}

// Creates every missing folder along a path (the application-data folder itself may be
// missing on a fresh system).
void MakeFolders(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            MakeFolder(path.substr(0, i));
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool ResourceExists(const std::string& name)
{
    const SystemHooks& h = GetSystemHooks();
    if (h.resourceExists)
        return h.resourceExists(name);
    return ResourceFileExists(name);
}

std::string Normalised(std::string path)
{
    NormalisePath(path);
    return path;
}

} // namespace

SystemHooks& GetSystemHooks()
{
    static SystemHooks hooks;
    return hooks;
}

// --- Start and stop -------------------------------------------------------------------

std::string ComputeSaveFolder()
{
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else
    {
        const char* home = std::getenv("HOME");
        base = Join(home != nullptr ? home : ".", ".local/share");
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return Join(Join(base, "Zumbrel"), "Tollivan");
}

namespace
{
void ReportDamagedPack()
{
    const PackFile* pack = GetPackFile();
    if (pack == nullptr || pack->GetDamage().empty())
        return;
    // Beside a loose tree the game may still run; without a word the player would never
    // learn why files of the pack are not there.
    if (pack->IsOpen())
        DebugPrint("The pack file %s is damaged: %s. The files it holds whole are still read.\n",
                   pack->GetPath().c_str(), pack->GetDamage().c_str());
    else
        DebugPrint("The pack file %s is not used: %s. Only loose files are read.\n", pack->GetPath().c_str(),
                   pack->GetDamage().c_str());
}

// Screenshots go into the folder the save data goes into: the game service's own when the
// service runs on the save folder (it took that folder when it started), else one held here.
ScreenshotFolder HoldScreenshotFolder(const std::string& saveFolder)
{
    ScreenshotFolder folder;
    if (GameServiceIsRunning() && GameServiceFolder() == saveFolder)
        folder.held = GameServiceHeldFolder();
    if (folder.held)
        return folder;
    auto own = std::make_shared<HeldFolder>();
    if (own->Hold(saveFolder))
        folder.held = std::move(own);
    else
        folder.whyNotHeld = errno;
    return folder;
}
} // namespace

void SystemStart(int virtualWidth, int virtualHeight, const char* commandLine)
{
    SystemState& s = S();
    s.timerFrequency = 1000000000;
    s.startCounter = ReadCounter();

    s.orientation = 0;
    s.appliedOrientation = 0;
    s.baseWidth = s.width = virtualWidth;
    s.baseHeight = s.height = virtualHeight;
    s.aspect = virtualHeight != 0 ? static_cast<float>(static_cast<double>(virtualWidth) / virtualHeight) : 1.0f;
    s.quitRequested = false;

    s.modulePath = ReadModulePath();
    s.workingFolder = ReadWorkingFolder();
    s.saveFolder = ComputeSaveFolder();
    MakeFolders(s.saveFolder);
    s.screenshotFolder = HoldScreenshotFolder(s.saveFolder);

    s.cpuSpeedWord = 1;
    s.textureFlag = 1;
    s.deviceKind = 13;
    s.platformName = "Windows";
    s.frameCounter = 0;
    s.performanceMode = 2;
    s.thirdModeWord = 2;

    s.args = SplitCommandLine(commandLine != nullptr ? commandLine : "");
    s.performanceMode = PerformanceModeForDeviceKind(s.deviceKind, s.performanceMode);

    s.rateSecondStart = GetTimeMilliseconds();
    s.rateFrames = 0;
    s.rateSeconds = 0;

    const SystemHooks& h = GetSystemHooks();
    const std::string pack = FindPackInFolder(s.workingFolder);
    if (!pack.empty())
    {
        if (h.openPackFile)
            h.openPackFile(pack);
        else
            SetPackFile(new PackFile(pack));
        ReportDamagedPack();
    }
    if (h.createRenderer)
        h.createRenderer();
    s.started = true;
}

void SystemShutdown()
{
    const SystemHooks& h = GetSystemHooks();
    if (h.releaseResources)
        h.releaseResources();
    if (h.destroyRenderer)
        h.destroyRenderer();
    if (h.closePackFile)
        h.closePackFile();
    else if (PackFile* pack = GetPackFile())
    {
        SetPackFile(nullptr);
        delete pack;
    }
    if (h.shutdownAudio)
        h.shutdownAudio();
    DestroyDebugScreenAtShutdown();
    MediaShutdown();
    S().screenshotFolder = ScreenshotFolder();
    S().started = false;
}

bool SystemStarted() { return S().started; }

// --- Clock ----------------------------------------------------------------------------

uint64_t CounterToNanoseconds(int64_t counter, int64_t frequency)
{
    if (frequency <= 0)
        return 0;
    if (frequency > 1000000000)
        return static_cast<uint64_t>(counter) / static_cast<uint64_t>(frequency / 1000000000);
    // Multiply first; the product is widened so that long uptimes do not overflow.
    __int128 product = static_cast<__int128>(counter) * 1000000000;
    return static_cast<uint64_t>(product / frequency);
}

int64_t GetTimerFrequency() { return S().timerFrequency; }

uint64_t GetTimeNanoseconds() { return CounterToNanoseconds(ReadCounter(), S().timerFrequency); }
uint64_t GetTimeMilliseconds() { return GetTimeNanoseconds() / 1000000; }
double GetTimeSeconds() { return static_cast<double>(GetTimeNanoseconds()) * 1e-9; }
float GetTimeSecondsFloat() { return static_cast<float>(GetTimeSeconds()); }

void SleepMilliseconds(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    timespec ts{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR)
    {
    }
}

void DebugOutput(const char* text) { DebugPrint("%s", text != nullptr ? text : ""); }

// --- Screen ---------------------------------------------------------------------------

namespace
{
bool Swaps(int orientation) { return orientation == 1 || orientation == 3; }
} // namespace

void SetOrientation(int orientation)
{
    SystemState& s = S();
    s.orientation = orientation;
    s.width = Swaps(orientation) ? s.baseHeight : s.baseWidth;
    s.height = Swaps(orientation) ? s.baseWidth : s.baseHeight;
    s.aspect = s.height != 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
    const SystemHooks& h = GetSystemHooks();
    if (h.applyRendererOrientation)
        h.applyRendererOrientation(orientation);
    SetWindowOrientation(orientation);
}

void SetWindowOrientation(int orientation)
{
    SystemState& s = S();
    const SystemHooks& h = GetSystemHooks();
    if (!h.resizeWindow)
        return;
    int w = Swaps(orientation) ? s.baseHeight : s.baseWidth;
    int hgt = Swaps(orientation) ? s.baseWidth : s.baseHeight;
    h.resizeWindow(orientation, static_cast<float>(orientation * M_PI * 0.5), w, hgt);
}

void SetScreenSize(int width, int height)
{
    SystemState& s = S();
    s.width = width;
    s.height = height;
    s.aspect = height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
}

int GetBaseWidth() { return S().baseWidth; }
int GetBaseHeight() { return S().baseHeight; }
int GetScreenWidth() { return S().width; }
int GetScreenHeight() { return S().height; }
float GetScreenAspect() { return S().aspect; }
int GetOrientation() { return S().orientation; }
float GetOrientationDegrees() { return static_cast<float>(S().orientation * 90.0); }
int GetAppliedOrientation() { return S().appliedOrientation; }
void SetAppliedOrientation(int orientation) { S().appliedOrientation = orientation; }

// --- Frame counter and measured frame rate ---------------------------------------------

uint32_t GetFrameCounter() { return S().frameCounter; }
void SetFrameCounter(uint32_t frames) { S().frameCounter = frames; }
void IncrementFrameCounter() { ++S().frameCounter; }
float GetMeasuredFrameRate() { return S().measuredRate; }
void SetMeasuredFrameRate(float rate) { S().measuredRate = rate; }

void CountFrameForRate()
{
    SystemState& s = S();
    ++s.rateFrames;
    uint64_t now = GetTimeMilliseconds();
    if (now - s.rateSecondStart >= 1000)
    {
        s.measuredRate = static_cast<float>(s.rateFrames);
        s.rateFrames = 0;
        ++s.rateSeconds;
        s.rateSecondStart = now;
    }
}

void SetFrameRate30()
{
    S().measuredRate = 30.0f;
    const SystemHooks& h = GetSystemHooks();
    if (h.setWindowFrameRate)
        h.setWindowFrameRate(30);
}

bool GetQuitRequested() { return S().quitRequested; }
void SetQuitRequested(bool quit) { S().quitRequested = quit; }

// --- Folders and command line ---------------------------------------------------------

const std::string& GetSaveFolder() { return S().saveFolder; }
const std::string& GetWorkingFolder() { return S().workingFolder; }
const std::string& GetModulePath() { return S().modulePath; }

std::vector<std::string> SplitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    for (char c : commandLine)
    {
        if (c == ' ' && !quoted)
        {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        word += c;
    }
    if (!word.empty())
        words.push_back(word);
    for (std::string& w : words)
    {
        size_t first = w.find_first_not_of('"');
        if (first == std::string::npos)
        {
            w.clear();
            continue;
        }
        size_t last = w.find_last_not_of('"');
        w = w.substr(first, last - first + 1);
    }
    return words;
}

std::string JoinCommandLine(const std::vector<std::string>& words)
{
    std::string line;
    for (size_t i = 0; i < words.size(); ++i)
    {
        std::string kept;
        for (char c : words[i])
            if (c != '"')
                kept += c;
        if (i != 0)
            line += ' ';
        if (kept.empty() || kept.find(' ') != std::string::npos)
            line += '"' + kept + '"';
        else
            line += kept;
    }
    return line;
}

const std::vector<std::string>& GetCommandLineArgs() { return S().args; }

std::string GetCommandLineArg(int index)
{
    const std::vector<std::string>& a = S().args;
    if (index < 0 || static_cast<size_t>(index) >= a.size())
        return std::string();
    return a[index];
}

void EraseCommandLineArg(int index)
{
    std::vector<std::string>& a = S().args;
    if (index < 0 || static_cast<size_t>(index) >= a.size())
        return;
    a.erase(a.begin() + index);
}

int FindCommandLineArg(const char* text)
{
    if (text == nullptr)
        return -1;
    const std::vector<std::string>& a = S().args;
    for (size_t i = 0; i < a.size(); ++i)
        if (EqualNoCase(a[i], text))
            return static_cast<int>(i);
    return -1;
}

// --- Platform identity ----------------------------------------------------------------

const char* GetPlatformName() { return S().platformName.c_str(); }
int GetDeviceKind() { return S().deviceKind; }
int GetPerformanceMode() { return S().performanceMode; }
int GetCpuSpeedWord() { return S().cpuSpeedWord; }
int GetRendererTextureFlag() { return S().textureFlag; }
int GetThirdModeWord() { return S().thirdModeWord; }

int PerformanceModeForDeviceKind(int kind, int current)
{
    if (kind == 0 || (kind >= 9 && kind <= 14))
        return 3;
    if (kind == 2 || kind == 6 || kind == 7)
        return 0;
    if (kind == 3)
        return 1;
    return current;
}

// --- Web links and window modes --------------------------------------------------------

void OpenUrl(const char* url)
{
    const SystemHooks& h = GetSystemHooks();
    if (url != nullptr)
    {
        bool opened = false;
        if (h.openUrl)
            opened = h.openUrl(url);
        else if (cHost* host = GetHost())
            opened = host->OpenUrl(url);
        if (!opened)
            DebugPrint("Could not open %s\n", url);
    }
    S().quitRequested = true;
}

void GoFullscreen()
{
    SetWindowedSetting(0);
    const SystemHooks& h = GetSystemHooks();
    if (h.enterFullscreen)
        h.enterFullscreen();
}

void GoWindowed()
{
    SetWindowedSetting(1);
    const SystemHooks& h = GetSystemHooks();
    if (h.enterWindowed)
        h.enterWindowed();
}

void SetWindowedSetting(int windowed)
{
    const SystemHooks& h = GetSystemHooks();
    if (h.storeWindowedSetting)
        h.storeWindowedSetting(windowed);
}

int ReadWindowedSetting()
{
    const SystemHooks& h = GetSystemHooks();
    if (!h.readWindowedSetting)
        return 0;
    int setting = h.readWindowedSetting(JoinPath(S().saveFolder, "Data.sav"));
    return setting == 1 ? 1 : 0;
}

// --- Screenshots ----------------------------------------------------------------------

namespace
{
// The most names one press looks at. A press costs a look on disk (and in the pack) per
// taken name; a save folder that answers every look with "something is there" would
// otherwise keep the game from answering for hours while the counter walks its 2^32
// numbers. The counter keeps its place, so the next press goes on from there.
constexpr uint32_t kScreenshotNamesPerPress = 100000;
// One past the last number a name can carry: the counter reaching it ends the search.
constexpr uint64_t kScreenshotNumbers = uint64_t(UINT32_MAX) + 1;

// The automatic name of a number, as it stands in the save folder.
std::string ScreenshotName(uint64_t number)
{
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%03u", static_cast<unsigned>(number));
    return std::string("screenshot") + digits + ".tga";
}

std::string ScreenshotPath(uint64_t number) { return JoinPath(S().saveFolder, ScreenshotName(number)); }

// The file a press is writing. An automatic name lies in the held save folder and is removed
// relative to it; a given name is a path of its own.
struct ScreenshotFile
{
    int fd = -1;
    std::string path;                         // the whole path, for what is said
    std::shared_ptr<const HeldFolder> folder; // the held save folder, for an automatic name
    std::string name;                         // the name in that folder
    bool made = true;                         // whether this press created the file
};

// Whether the press may write into the save folder: it is held, and its path still leads to
// it. The player knows the folder by its path: a folder moved away keeps what it holds, and
// whatever stands at the path now (another folder, another drive in the old one's place) is
// not the folder the game found there. Said when not.
bool ScreenshotFolderUsable(const SystemState& s)
{
    const ScreenshotFolder& folder = s.screenshotFolder;
    if (!folder.held)
    {
        DebugPrint("Screenshot not saved: the save folder %s could not be opened when the game started (%s).\n",
                   s.saveFolder.c_str(), std::strerror(folder.whyNotHeld));
        return false;
    }
    int error = 0;
    if (folder.held->IsAt(s.saveFolder, error))
        return true;
    if (error == 0)
        DebugPrint("Screenshot not saved: %s is another folder than the save folder the game found there when it "
                   "started.\n",
                   s.saveFolder.c_str());
    else if (error == ENOENT || error == ENOTDIR)
        DebugPrint("Screenshot not saved: the save folder %s has gone since the game started (%s).\n",
                   s.saveFolder.c_str(), std::strerror(error));
    else
        DebugPrint("Screenshot not saved: could not look at the save folder %s (%s).\n", s.saveFolder.c_str(),
                   std::strerror(error));
    return false;
}

// Creates the file of the first free number from the counter on, new, in the held save
// folder: names are looked at and created relative to it, so that whatever comes to stand
// at its path during the press gets nothing. O_EXCL refuses any entry under the name, a link
// included (also one that leads nowhere), so a name taken between the look and the creation
// is never written through; the search then goes on. The counter passes only numbers found
// taken (or taken now), so a refused press leaves it where it was. Answers false when the
// press is refused (said).
bool CreateNextScreenshot(ScreenshotFile& file)
{
    SystemState& s = S();
    if (!s.started)
    {
        // Before the system has started there is no save folder, and the name would be one at
        // the root of the file system; after its shutdown the folder is no longer held.
        DebugPrint("Screenshot not saved: %s.\n",
                   s.saveFolder.empty() ? "there is no save folder yet" : "the game has shut down");
        return false;
    }
    if (!ScreenshotFolderUsable(s))
        return false;
    const std::shared_ptr<const HeldFolder>& folder = s.screenshotFolder.held;
    for (uint32_t tried = 0; tried < kScreenshotNamesPerPress; ++tried)
    {
        if (s.screenshotCounter >= kScreenshotNumbers)
        {
            DebugPrint("Screenshot not saved: every screenshot number is used in %s.\n", s.saveFolder.c_str());
            return false;
        }
        file.name = ScreenshotName(s.screenshotCounter);
        file.path = JoinPath(s.saveFolder, file.name);
        struct stat st{};
        if (::fstatat(folder->Fd(), file.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        {
            const int error = errno;
            if (error != ENOENT)
            {
                DebugPrint("Screenshot not saved: could not check whether %s is free (%s).\n", file.path.c_str(),
                           std::strerror(error));
                return false;
            }
            if (!ResourceExists(file.path))
            {
                file.fd = ::openat(folder->Fd(), file.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                if (file.fd >= 0)
                {
                    file.folder = folder;
                    ++s.screenshotCounter;
                    return true;
                }
                if (errno != EEXIST)
                {
                    DebugPrint("Screenshot not saved: could not create %s (%s).\n", file.path.c_str(),
                               std::strerror(errno));
                    return false;
                }
            }
        }
        ++s.screenshotCounter;
    }
    DebugPrint("Screenshot not saved: %u names in a row are taken in %s; the next press looks on from %s.\n",
               kScreenshotNamesPerPress, s.saveFolder.c_str(), ScreenshotPath(s.screenshotCounter).c_str());
    return false;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the unfinished file if the name still holds it: an automatic name in the held save
// folder, relative to it; a given name by its path. The file is open while this is decided
// (openFile), so no other file can have its numbers, even where the file system makes numbers
// up afresh.
bool RemoveUnfinished(const ScreenshotFile& file, int openFile)
{
    struct stat opened{};
    struct stat there{};
    if (openFile < 0 || ::fstat(openFile, &opened) != 0)
        return false;
    if (file.folder != nullptr)
        return ::fstatat(file.folder->Fd(), file.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
               SameFile(there, opened) && ::unlinkat(file.folder->Fd(), file.name.c_str(), 0) == 0;
    return ::lstat(file.path.c_str(), &there) == 0 && SameFile(there, opened) && ::unlink(file.path.c_str()) == 0;
}

// Writes the picture into the open file and closes it. When the write fails part way
// (a full disk), the file is removed if this press made it (and the name still leads to
// it), so that no broken picture is left behind; said either way.
bool FinishScreenshot(const ScreenshotFile& file, const std::string& tga)
{
    bool written = WriteAll(file.fd, tga.data(), tga.size());
    int error = errno;
    // The close may still tell that the bytes did not all land; a second descriptor keeps the
    // file open past it, for the decision whether to remove it.
    const int kept = file.made ? ::fcntl(file.fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (::close(file.fd) != 0 && written)
    {
        written = false;
        error = errno;
    }
    const bool removed = !written && RemoveUnfinished(file, kept);
    if (kept >= 0)
        ::close(kept);
    if (written)
        return true;
    DebugPrint("Screenshot not saved: writing %s failed (%s)%s.\n", file.path.c_str(), std::strerror(error),
               removed ? "; the unfinished file was removed" : "");
    return false;
}
} // namespace

void SetScreenshotCounterForTests(uint32_t next) { S().screenshotCounter = next; }

bool TakeScreenshot(const char* name)
{
    const SystemHooks& h = GetSystemHooks();
    std::string tga;
    if (!h.encodeScreenshot || !h.encodeScreenshot(tga))
        return false;
    ScreenshotFile file;
    if (name != nullptr && name[0] != '\0')
    {
        // A name the caller chose is written over when it is there, as a plain file write
        // would; creating it new first tells whether a failed write may remove it.
        file.path = name;
        file.fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file.fd < 0 && errno == EEXIST)
        {
            file.made = false;
            file.fd = ::open(name, O_WRONLY | O_TRUNC | O_CLOEXEC);
        }
        if (file.fd < 0)
        {
            DebugPrint("Screenshot not saved: could not create %s (%s).\n", name, std::strerror(errno));
            return false;
        }
    }
    else if (!CreateNextScreenshot(file))
        return false;
    return FinishScreenshot(file, tga);
}

// --- Media control (music) ------------------------------------------------------------

void OpenAndPlayMedia(const char* extension, const char* baseName)
{
    std::string ext = extension != nullptr ? extension : "";
    std::string base = baseName != nullptr ? baseName : "";
    std::string path = Normalised(base + "." + ext);
    if (!FileExists(path) && !ResourceExists(path))
        path = Normalised("../RuntimeRelease/" + base + "." + ext);
    MediaSendCommand("open \"" + path + "\" type mpegvideo alias MediaFile");
    MediaSendCommand("play MediaFile REPEAT");
}

void PlayMedia() { MediaSendCommand("play MediaFile"); }
void PauseMedia() { MediaSendCommand("pause MediaFile"); }
void StopMedia() { MediaSendCommand("stop MediaFile"); }

void SetMediaVolume(float volume)
{
    double v = static_cast<double>(volume) * 1000.0;
    if (!(v >= 0.0))
        v = 0.0;
    if (v > 1000.0)
        v = 1000.0;
    MediaSendCommand("setaudio MediaFile volume to " + std::to_string(static_cast<int>(v)));
}
