#include "game/shell/StoredDataNotice.h"

namespace
{
constexpr const char* kCheckFile = "Check that the file can be read and written, then start the game again.";
constexpr const char* kCheckFolder = "Check that the folder can be written, then start the game again.";
// A link that leads to no file or folder: the player keeps the real one elsewhere.
std::string MendLink(const char* what)
{
    return std::string("Make the link lead to your ") + what +
           " again (mount the drive it is on, say), or remove the link, then start the game again.";
}

// Paragraphs are parted by an empty line.
void Add(std::string& text, const std::string& paragraph)
{
    if (!paragraph.empty())
        text += (text.empty() ? "" : "\n\n") + paragraph;
}

std::string AboutFolder(const GameServiceStartFindings& service)
{
    if (!service.folderUnusable.empty())
        return "The folder for your saved game, achievements and scores, " + service.folder +
               ", cannot be used: " + service.folderUnusable +
               ". The game starts without them, and nothing of this run will be kept. " +
               (service.folderBrokenLink ? MendLink("folder")
                                         : "Check that the folder can be entered, read and written (and that no file "
                                           "holds its name), then start the game again.");
    if (!service.folderUnwritable.empty())
        return "The folder for your saved game, achievements and scores, " + service.folder +
               ", cannot be written: " + service.folderUnwritable +
               ". What it holds was read, but progress made in this run will not be kept. " + kCheckFolder;
    return std::string();
}

std::string AboutSave(const cSaveData::ReadFindings& save, const std::string& file)
{
    const std::string start = "Your saved game " + file + " ";
    switch (save.result)
    {
    case cSaveData::ReadResult::Loaded:
        if (save.linkFolder.empty())
            return std::string();
        return start + "is a link into " + save.linkFolder + ", which cannot be written: " + save.linkWhy +
               ". What it holds was read, but progress made in this run will not be kept. " + kCheckFolder;
    case cSaveData::ReadResult::Missing:
        return std::string();
    case cSaveData::ReadResult::Unreadable:
        return start + "could not be read: " + save.why +
               ". It is left as it is, and this run will not save over it: the game starts without it, and progress "
               "made in this run will not be kept, so that a later start that can read it finds your progress "
               "again. " + (save.brokenLink ? MendLink("saved game") : kCheckFile);
    case cSaveData::ReadResult::Partial:
        if (!save.why.empty())
            return start + save.problem + ": what it holds was read, but a copy of it could not be kept aside: " +
                   save.why +
                   ". No save replaces it until the copy is kept, so progress made in this run may not be kept. " +
                   kCheckFolder;
        return start + save.problem + ": what it holds was read, and a copy of it is kept as " + save.keptAs +
               ". Progress made in this run will be kept.";
    case cSaveData::ReadResult::Damaged:
        if (!save.why.empty())
            return start + save.problem + ", so the game starts without it, and it could not be kept aside: " +
                   save.why +
                   ". It is left as it is, and no save replaces it until it can be kept aside, so progress made in "
                   "this run may not be kept. " + kCheckFolder;
        if (save.keptAs.empty())
            return start + save.problem + ", so the game starts without it. Progress made in this run will be kept.";
        return start + save.problem + ", so the game starts without it: it is kept as " + save.keptAs +
               ". Progress made in this run will be kept.";
    }
    return std::string();
}

std::string AboutStats(const GameServiceStartFindings& service)
{
    const std::string& file = service.statsFile;
    if (!service.statsUnread.empty())
        return "Your achievements and scores in " + file + " could not be read: " + service.statsUnread +
               ". It is left as it is, and this run will not store any over it: they start empty, and what this run "
               "wins will not be kept. " + (service.statsBrokenLink ? MendLink("achievements and scores") : kCheckFile);
    if (!service.statsLinkFolder.empty())
        return "Your achievements and scores in " + file + " lie behind a link into " + service.statsLinkFolder +
               ", which cannot be written: " + service.statsLinkWhy +
               ". They were read, but what this run wins will not be kept. " + kCheckFolder;
    if (service.statsDamage.empty())
        return std::string();
    // The name may hold a folder or a pipe: "it", never "the file".
    const std::string start = "Your achievements and scores could not be used: " + file + " " + service.statsDamage;
    if (!service.statsNotKept.empty())
        return start + ", and it could not be kept aside: " + service.statsNotKept +
               ". They start empty, and it is left as it is: none is stored over it until it can be kept aside, so "
               "what this run wins may not be kept. " + kCheckFolder;
    return start + ". They start empty" +
           (service.statsKeptAs.empty() ? std::string() : ", and it is kept as " + service.statsKeptAs) +
           ". What this run wins will be kept.";
}
} // namespace

std::string StoredDataNotice(const GameServiceStartFindings& service, const cSaveData::ReadFindings& save,
                             const std::string& saveFile)
{
    std::string text;
    Add(text, AboutFolder(service));
    // A folder that cannot be used holds nothing the game could read.
    if (service.folderUnusable.empty())
    {
        Add(text, AboutSave(save, saveFile));
        Add(text, AboutStats(service));
    }
    return text;
}
