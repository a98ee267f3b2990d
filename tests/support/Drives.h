// Drives of the kinds players save on, for tests that mount them (PrivateMounts.h): images of
// real file systems made in a folder the test owns, and what this machine lacks to mount each
// kind. Some of these file systems keep their numbers badly: FAT and exFAT make up a folder's
// and a file's inode numbers when they read them, and make new ones once the system has
// forgotten them (PrivateMounts::DropCaches); NTFS and ext4 with 128-byte inodes keep no time
// of making; an overlay copies a lower layer's folder up on its first change.
//
// Here FAT and exFAT are mounted through user-space drivers (fusefat over the image, and
// mount.exfat-fuse over a loop device), NTFS through ntfs-3g over the image, ext4 and the
// overlay by the kernel. The tools run as children of the test with their output thrown away,
// and every wait for one is bounded.
#pragma once

#include <filesystem>
#include <string>

namespace tvtest
{
enum class DriveKind
{
    Memory,          // tmpfs (PrivateMounts::Mount)
    Fat,             // FAT, a user-space driver over the image
    ExFat,           // exFAT, a user-space driver over a loop device over the image
    Ntfs,            // NTFS, a user-space driver over the image
    Ext4SmallInodes, // ext4 with 128-byte inodes, the kernel's, over a loop device
    Overlay,         // an overlay of folders the test names (PrivateMounts::MountOverlay)
};

// The kind's name, for messages.
const char* NameOf(DriveKind kind);

// Why drives of the kind cannot be made and mounted here (not root, a tool or the kernel's
// file system missing, no /dev/fuse or no loop devices); empty when they can. The mount
// namespace itself is PrivateMounts::Made's to say.
std::string WhyCannotMount(DriveKind kind);

// Makes a file system of the kind, a few MiB, in a new image file at image (replacing one
// there). Only for the kinds that have images: FAT, exFAT, NTFS and ext4. False with the
// reason in why.
bool MakeImage(DriveKind kind, const std::filesystem::path& image, std::string& why);
} // namespace tvtest
