/*
 * Builds the notice the player sees at start about stored data that could not be used as it is:
 * the service's folder, the saved game and the achievements and scores file. StoredDataNotice
 * joins up to three paragraphs through Add, and each About function returns an empty string when
 * it has nothing to say, so that Add leaves that paragraph out. When the folder cannot be used,
 * only the folder's paragraph is given. Each paragraph says what was found, what the run does
 * about it and what the player can do.
 */
#include "game/shell/StoredDataNotice.h"

namespace
{
// kCheckFile ends a notice about a file that could not be read through no broken link;
// kCheckFolder ends one about a folder that cannot be written or a copy that could not be kept
// aside.
constexpr const char* kCheckFile = "Check that the file can be read and written, then start the game again.";
constexpr const char* kCheckFolder = "Check that the folder can be written, then start the game again.";

// What a link leads to instead of a file, as the player knows it: ", not a pipe". Empty for
// what has no everyday name (a socket), which the reason before has named as well as it can.
std::string NotWhatItLeadsTo(BrokenLink how)
{
    // Every other kind falls to the default and adds nothing; that includes ToNothing, which
    // MendFileLink handles on its own path.
    switch (how)
    {
    case BrokenLink::ToFolder:
        return ", not a folder";
    case BrokenLink::ToPipe:
        return ", not a pipe";
    case BrokenLink::ToDevice:
        return ", not a device";
    default:
        return std::string();
    }
}

// What to do about a link under a stored file's name that leads to no file: mount the drive it
// leads onto, or make it lead to the file itself (file names it: "your save file"); or remove
// it, and the game starts anew without it (fresh: "start a new save").
std::string MendFileLink(BrokenLink how, const std::string& file, const std::string& fresh)
{
    // For example, ToFolder with "your save file" and "start a new save" gives "Make the link lead
    // to your save file itself, not a folder, or remove it to start a new save. Then start the
    // game again."
    const std::string then = "remove it to " + fresh + ". Then start the game again.";
    if (how == BrokenLink::ToNothing)
        return "Mount the drive the link leads to, or " + then;
    return "Make the link lead to " + file + " itself" + NotWhatItLeadsTo(how) + ", or " + then;
}

// Paragraphs are parted by an empty line.
void Add(std::string& text, const std::string& paragraph)
{
    // An empty paragraph is skipped, so no stray blank lines appear. The first paragraph gets no
    // separator.
    if (!paragraph.empty())
        text += (text.empty() ? "" : "\n\n") + paragraph;
}

std::string AboutFolder(const GameServiceStartFindings& service)
{
    const std::string start = "The folder for your saved game, achievements and scores, " + service.folder;
    // An unusable folder is checked before an unwritable one. Its advice is chosen in this order:
    // a link to nothing, any other broken link (a loop among them), a thing in the way, and then
    // the general check.
    if (!service.folderUnusable.empty())
    {
        std::string todo = "Check that the folder can be entered, read and written, and that no file holds its name, "
                           "then start the game again.";
        if (service.folderBrokenLink == BrokenLink::ToNothing)
            todo = "Mount the drive the link " + service.folderLink +
                   " leads to, or remove the link (the game then makes a new folder). Then start the game again.";
        else if (service.folderBrokenLink != BrokenLink::None)
            todo = "Make the link " + service.folderLink +
                   " lead to a folder, or remove it (the game then makes a new folder). Then start the game again.";
        else if (!service.folderInTheWay.empty())
            todo = "Move or remove " + service.folderInTheWay +
                   " (the game then makes the folders it needs). Then start the game again.";
        return start + ", cannot be used: " + service.folderUnusable +
               ". The game starts without them, and nothing of this run will be kept. " + todo;
    }
    if (!service.folderUnwritable.empty())
        return start + ", cannot be written: " + service.folderUnwritable +
               ". What it holds was read, but progress made in this run will not be kept. " + kCheckFolder;
    return std::string();
}

std::string AboutSave(const cSaveData::ReadFindings& save, const std::string& file)
{
    const std::string start = "Your saved game " + file + " ";
    switch (save.result)
    {
    // A loaded save gets a notice only when it lies behind a link into a folder that cannot be
    // written.
    case cSaveData::ReadResult::Loaded:
        if (save.linkFolder.empty())
            return std::string();
        return start + "is a link into " + save.linkFolder + ", which cannot be written: " + save.linkWhy +
               ". What it holds was read, but progress made in this run will not be kept. " + kCheckFolder;
    case cSaveData::ReadResult::Missing:
        return std::string();
    // When brokenLink is None, the player is told to check the file; otherwise they are told to
    // mend or remove the link.
    case cSaveData::ReadResult::Unreadable:
        return start + "could not be read: " + save.why +
               ". The game starts without it and leaves it as it is: progress made in this run will not be kept. " +
               (save.brokenLink == BrokenLink::None ? std::string(kCheckFile)
                                                    : MendFileLink(save.brokenLink, "your save file", "start a new save"));
    case cSaveData::ReadResult::Partial:
        // A non-empty why means the copy could not be kept aside. Saves stay refused until it is
        // kept, so progress "may not" be kept.
        if (!save.why.empty())
            return start + save.problem + ". What it holds was read. A copy of it could not be kept aside: " +
                   save.why + ". Until then no save replaces it, and progress made in this run may not be kept. " +
                   kCheckFolder;
        return start + save.problem + ". What it holds was read, and a copy of it is kept as " + save.keptAs +
               ". Progress made in this run will be kept.";
    case cSaveData::ReadResult::Damaged:
        if (!save.why.empty())
            return start + save.problem + ". The game starts without it. It could not be kept aside: " + save.why +
                   ". Until then no save replaces it, and progress made in this run may not be kept. " + kCheckFolder;
        // The ", and it is kept as" clause is left out when keptAs is empty.
        return start + save.problem + ". The game starts without it" +
               (save.keptAs.empty() ? std::string() : ", and it is kept as " + save.keptAs) +
               ". Progress made in this run will be kept.";
    }
    // Reached only for a result value outside the cases listed above.
    return std::string();
}

std::string AboutStats(const GameServiceStartFindings& service)
{
    const std::string& file = service.statsFile;
    // Only the first case that holds is said: an unread file, then a link into an unwritable
    // folder, then damage.
    if (!service.statsUnread.empty())
        return "Your achievements and scores in " + file + " could not be read: " + service.statsUnread +
               ". They start empty, and the file is left as it is: what this run wins will not be kept. " +
               (service.statsBrokenLink == BrokenLink::None
                    ? std::string(kCheckFile)
                    : MendFileLink(service.statsBrokenLink, "the statistics file", "start them anew"));
    if (!service.statsLinkFolder.empty())
        return "Your achievements and scores in " + file + " lie behind a link into " + service.statsLinkFolder +
               ", which cannot be written: " + service.statsLinkWhy +
               ". They were read, but what this run wins will not be kept. " + kCheckFolder;
    if (service.statsDamage.empty())
        return std::string();
    // The name may hold a folder or a pipe: "it", never "the file".
    const std::string start = "Your achievements and scores could not be used: " + file + " " + service.statsDamage;
    // A non-empty statsNotKept means the damaged file could not be moved aside, so nothing is
    // stored over it until it is.
    if (!service.statsNotKept.empty())
        return start + ". They start empty. It could not be kept aside: " + service.statsNotKept +
               ". Until then none is stored over it, and what this run wins may not be kept. " + kCheckFolder;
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
