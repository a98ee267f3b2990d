// What a link under a stored file's name may lead to that is no plain file (a folder, a pipe,
// a device node), made for a test, and a record of it to show afterwards that nothing changed.
#pragma once

#include "host/gameservice/GameService.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace tvtest
{
struct NotAFile
{
    enum Kind
    {
        Folder,
        Pipe,
        Device,
    };
    Kind kind;
    const char* what; // as the game names it: "a folder", "a pipe", "a device"
    BrokenLink link;  // what the game service says a link to it leads to
};

inline const std::vector<NotAFile>& NotAFiles()
{
    static const std::vector<NotAFile> kinds = {
        {NotAFile::Folder, "a folder", BrokenLink::ToFolder},
        {NotAFile::Pipe, "a pipe", BrokenLink::ToPipe},
        {NotAFile::Device, "a device", BrokenLink::ToDevice},
    };
    return kinds;
}

// Makes one at path: a folder holding a file, a pipe, or a character device with the numbers
// of the null device. False, with why, where it cannot be made (only root makes device nodes).
inline bool MakeNotAFile(NotAFile::Kind kind, const std::filesystem::path& path, std::string& why)
{
    int made = 0;
    switch (kind)
    {
    case NotAFile::Folder:
        std::filesystem::create_directories(path);
        std::ofstream(path / "letter.txt") << "the player's own";
        return true;
    case NotAFile::Pipe:
        made = ::mkfifo(path.c_str(), 0644);
        break;
    case NotAFile::Device:
        made = ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3));
        break;
    }
    if (made != 0)
        why = std::string("cannot make ") + path.string() + ": " + std::strerror(errno);
    return made == 0;
}

// What is at a path, as text: its kind and device numbers and, for a folder, the names and bytes
// of everything in it. Equal texts mean that nothing there was moved, replaced or changed.
inline std::string Snapshot(const std::filesystem::path& path)
{
    struct stat st = {};
    if (::lstat(path.c_str(), &st) != 0)
        return "nothing";
    std::string text = "mode " + std::to_string(st.st_mode) + " device " + std::to_string(major(st.st_rdev)) + "," +
                       std::to_string(minor(st.st_rdev));
    if (S_ISLNK(st.st_mode))
        text += " link to " + std::filesystem::read_symlink(path).string();
    if (S_ISREG(st.st_mode))
    {
        std::ifstream in(path, std::ios::binary);
        text += " holding " + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (S_ISDIR(st.st_mode))
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            text += "\n  " + name + ": " + Snapshot(path / name);
    }
    return text;
}
} // namespace tvtest
