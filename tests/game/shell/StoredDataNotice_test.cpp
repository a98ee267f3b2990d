/*
 * Checks the exact text that StoredDataNotice builds from the start findings for the service
 * folder and statistics file, together with the read findings for the save. Each case starts from
 * a baseline with nothing wrong and changes only the fields its finding needs. `with` makes that
 * change to the start findings, and `Read` makes it to the save's read findings. Each expected
 * paragraph is compared whole and held to a word limit. Two findings together must equal the two
 * single-finding paragraphs joined in order. A clean start or a first start must give an empty
 * string.
 */
#include "game/shell/StoredDataNotice.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// What the box at start says for each finding, one at a time, each paragraph whole: among them
// those the scenarios cannot easily make with the real program (a file that could not be kept
// aside on a full disk, a folder that cannot be written). Each paragraph says, in short
// sentences, which file or folder and why, what became of it, whether this run's progress is
// kept and what to do: for a link that leads to nothing, to mount the drive it leads to; for one
// that leads to a folder, a pipe or a device, to make it lead to the file itself, not what it leads
// to; for a file or a loop on the save folder's path, which name to mend.
namespace
{
// Builds read findings from only the fields the cases vary; any argument left out stays empty or
// None. The third argument `why` has two uses. For an Unreadable save it is the read error. For a
// Partial or Damaged save it is why the copy could not be kept aside. For example, Read(Damaged,
// "is too short to hold a version") has neither keptAs nor why, and gives the plain "starts
// without it" paragraph.
cSaveData::ReadFindings Read(cSaveData::ReadResult result, std::string problem = "", std::string why = "",
                             std::string keptAs = "", BrokenLink brokenLink = BrokenLink::None)
{
    // Fields this helper does not take, such as linkFolder and linkWhy, keep their defaults here;
    // the case at the link into a read-only folder sets them afterwards.
    cSaveData::ReadFindings found;
    found.result = result;
    found.problem = std::move(problem);
    found.why = std::move(why);
    found.keptAs = std::move(keptAs);
    found.brokenLink = brokenLink;
    return found;
}

// Counts whitespace-separated tokens, so a whole path counts as one word and "Permission denied"
// counts as two; an empty string gives 0.
size_t Words(const std::string& text)
{
    std::istringstream in(text);
    size_t n = 0;
    // Extraction skips any run of spaces or line breaks, so "a  b\n\nc" still counts 3; the blank
    // line between two paragraphs adds no word.
    for (std::string word; in >> word;)
        ++n;
    return n;
}
} // namespace

TEST(StoredDataNotice, SaysEachFindingInAParagraphOfShortSentences)
{
    using Result = cSaveData::ReadResult;
    // Passed to every StoredDataNotice call; only the save paragraphs show it, while folder and
    // statistics paragraphs take their paths from the start findings.
    const std::string save = "/home/p/Tollivan/Data.sav";
    // Advice shared by several expected texts, so one change of wording shows in every case that
    // uses it; the unreadable save and the unreadable statistics file end with it.
    const std::string checkFile = "Check that the file can be read and written, then start the game again.";
    // Closing advice for every case where something could not be written or kept aside: an
    // unwritable folder, a link into a read-only folder, and a copy or move aside that failed.
    const std::string checkFolder = "Check that the folder can be written, then start the game again.";
    // Only the folder and statistics paths are set; with a Loaded or Missing save, these findings
    // give no paragraph at all (see the last two checks).
    GameServiceStartFindings fine;
    fine.folder = "/home/p/Tollivan";
    fine.statsFile = "/home/p/Tollivan/GameService.stats";
    // Copies the baseline and applies one edit, so each case differs from `fine` by exactly the
    // fields its lambda sets; the `auto` parameter lets each lambda take the findings by
    // reference.
    const auto with = [&](auto change) {
        GameServiceStartFindings found = fine;
        change(found);
        return found;
    };
    // One row per finding: a label for the trace, both sets of findings, and the full expected
    // text.
    struct Case
    {
        const char* what;
        GameServiceStartFindings service;
        cSaveData::ReadFindings read;
        std::string says; // the whole text: one paragraph
    };
    // Grouped as folder findings, then save findings, then statistics findings; the group decides
    // which subject the paragraph opens with.
    const std::vector<Case> cases = {
        {"a folder that cannot be written", with([](auto& f) { f.folderUnwritable = "Permission denied"; }),
         Read(Result::Loaded),
         "The folder for your saved game, achievements and scores, /home/p/Tollivan, cannot be written: Permission "
         "denied. What it holds was read, but progress made in this run will not be kept. " + checkFolder},
        // A folder that cannot be used holds nothing the game read: only the folder is named.
        {"an unusable folder", with([](auto& f) { f.folderUnusable = "Permission denied"; }),
         Read(Result::Unreadable, "", "Permission denied"),
         "The folder for your saved game, achievements and scores, /home/p/Tollivan, cannot be used: Permission "
         "denied. The game starts without them, and nothing of this run will be kept. Check that the folder can "
         "be entered, read and written, and that no file holds its name, then start the game again."},
        {"a folder above the save folder that is a file",
         with([](auto& f) {
             // This text follows the colon word for word; the paragraph does not rephrase the
             // system's or the finder's words.
             f.folderUnusable = "/home/p/.local is a file, not a folder";
             // With no link set, folderInTheWay is what the advice tells the player to move or
             // remove.
             f.folderInTheWay = "/home/p/.local";
         }),
         Read(Result::Missing),
         "The folder for your saved game, achievements and scores, /home/p/Tollivan, cannot be used: /home/p/.local "
         "is a file, not a folder. The game starts without them, and nothing of this run will be kept. Move or "
         "remove /home/p/.local (the game then makes the folders it needs). Then start the game again."},
        {"a folder above the save folder that is a link round in a loop",
         with([](auto& f) {
             // As with the file in the way, the advice names folderLink, not the path in the error
             // text.
             f.folderUnusable = "/home/p/.local is a link that leads round in a loop";
             f.folderLink = "/home/p/.local";
             // A loop and a link to a file both lead to the same advice: make the link lead to a
             // folder, or remove it.
             f.folderBrokenLink = BrokenLink::Loop;
         }),
         Read(Result::Missing),
         "The folder for your saved game, achievements and scores, /home/p/Tollivan, cannot be used: /home/p/.local "
         "is a link that leads round in a loop. The game starts without them, and nothing of this run will be kept. "
         "Make the link /home/p/.local lead to a folder, or remove it (the game then makes a new folder). Then start "
         "the game again."},
        {"a folder above the save folder that is a link to nothing",
         with([](auto& f) {
             f.folderUnusable = "/home/p is a link to /mnt/usb/p, where there is no folder";
             f.folderLink = "/home/p";
             // ToNothing alone turns the advice to mounting the drive the link leads to.
             f.folderBrokenLink = BrokenLink::ToNothing;
         }),
         Read(Result::Missing),
         "The folder for your saved game, achievements and scores, /home/p/Tollivan, cannot be used: /home/p is a "
         "link to /mnt/usb/p, where there is no folder. The game starts without them, and nothing of this run will "
         "be kept. Mount the drive the link /home/p leads to, or remove the link (the game then makes a new folder). "
         "Then start the game again."},
        {"a save folder that is a link to a file",
         with([](auto& f) {
             f.folderUnusable = "it is a link to /home/p/notes, which is not a folder";
             f.folderLink = "/home/p/Tollivan";
             // The link named here is the save folder itself, so the path in the advice matches
             // the folder path in the opening sentence.
             f.folderBrokenLink = BrokenLink::ToFile;
         }),
         Read(Result::Missing),
         "The folder for your saved game, achievements and scores, /home/p/Tollivan, cannot be used: it is a link to "
         "/home/p/notes, which is not a folder. The game starts without them, and nothing of this run will be kept. "
         "Make the link /home/p/Tollivan lead to a folder, or remove it (the game then makes a new folder). Then "
         "start the game again."},

        {"a save that could not be read", fine, Read(Result::Unreadable, "", "Input/output error"),
         "Your saved game /home/p/Tollivan/Data.sav could not be read: Input/output error. The game starts without it "
         "and leaves it as it is: progress made in this run will not be kept. " + checkFile},
        {"a save under a link to nothing (a drive not mounted)", fine,
         Read(Result::Unreadable, "", "it is a link to /mnt/sync/Tollivan.sav, where there is no file", "",
              BrokenLink::ToNothing),
         "Your saved game /home/p/Tollivan/Data.sav could not be read: it is a link to /mnt/sync/Tollivan.sav, where "
         "there is no file. The game starts without it and leaves it as it is: progress made in this run will not be "
         "kept. Mount the drive the link leads to, or remove it to start a new save. Then start the game again."},
        {"a save under a link to a device", fine,
         Read(Result::Unreadable, "", "it is a link to /dev/null, which is a device, not a file", "",
              BrokenLink::ToDevice),
         "Your saved game /home/p/Tollivan/Data.sav could not be read: it is a link to /dev/null, which is a device, "
         "not a file. The game starts without it and leaves it as it is: progress made in this run will not be kept. "
         "Make the link lead to your save file itself, not a device, or remove it to start a new save. Then start "
         "the game again."},
        {"a save under a link to a pipe", fine,
         Read(Result::Unreadable, "", "it is a link to /home/p/fifo, which is a pipe, not a file", "",
              BrokenLink::ToPipe),
         "Your saved game /home/p/Tollivan/Data.sav could not be read: it is a link to /home/p/fifo, which is a "
         "pipe, not a file. The game starts without it and leaves it as it is: progress made in this run will not be "
         "kept. Make the link lead to your save file itself, not a pipe, or remove it to start a new save. Then start "
         "the game again."},
        {"a save that a link leads into a folder that cannot be written", fine,
         [] {
             // Run at once because Read has no parameters for the link fields. The result stays
             // Loaded, yet a link folder that cannot be written still gives a paragraph.
             cSaveData::ReadFindings found = Read(Result::Loaded);
             found.linkFolder = "/mnt/synced";
             found.linkWhy = "Read-only file system";
             return found;
         }(),
         "Your saved game /home/p/Tollivan/Data.sav is a link into /mnt/synced, which cannot be written: Read-only "
         "file system. What it holds was read, but progress made in this run will not be kept. " + checkFolder},
        {"a short save with its copy kept", fine,
         Read(Result::Partial, "is shorter than the 3670 bytes of its version 3", "", "Data.sav.bad"),
         "Your saved game /home/p/Tollivan/Data.sav is shorter than the 3670 bytes of its version 3. What it holds "
         "was read, and a copy of it is kept as Data.sav.bad. Progress made in this run will be kept."},
        {"a short save whose copy could not be kept", fine,
         Read(Result::Partial, "is shorter than the 3670 bytes of its version 3", "Read-only file system"),
         "Your saved game /home/p/Tollivan/Data.sav is shorter than the 3670 bytes of its version 3. What it holds "
         "was read. A copy of it could not be kept aside: Read-only file system. Until then no save replaces it, "
         "and progress made in this run may not be kept. " + checkFolder},
        {"a damaged save kept aside", fine, Read(Result::Damaged, "is a pipe, not a file", "", "Data.sav.bad"),
         "Your saved game /home/p/Tollivan/Data.sav is a pipe, not a file. The game starts without it, and it is kept as "
         "Data.sav.bad. Progress made in this run will be kept."},
        {"a damaged save gone since it was read", fine, Read(Result::Damaged, "is too short to hold a version"),
         "Your saved game /home/p/Tollivan/Data.sav is too short to hold a version. The game starts without it. "
         "Progress made in this run will be kept."},
        {"a damaged save that could not be moved aside", fine,
         Read(Result::Damaged, "is too short to hold a version", "No space left on device"),
         "Your saved game /home/p/Tollivan/Data.sav is too short to hold a version. The game starts without it. It "
         "could not be kept aside: No space left on device. Until then no save replaces it, and progress made in "
         "this run may not be kept. " + checkFolder},

        {"statistics that could not be read", with([](auto& f) { f.statsUnread = "Input/output error"; }),
         Read(Result::Loaded),
         "Your achievements and scores in /home/p/Tollivan/GameService.stats could not be read: Input/output error. "
         "They start empty, and the file is left as it is: what this run wins will not be kept. " + checkFile},
        {"statistics under a link to nothing",
         with([](auto& f) {
             f.statsUnread = "it is a link to /mnt/sync/stats, where there is no file";
             // The same ToNothing kind as for the save gives the same mounting advice, worded for
             // the statistics ("start them anew").
             f.statsBrokenLink = BrokenLink::ToNothing;
         }),
         Read(Result::Loaded),
         "Your achievements and scores in /home/p/Tollivan/GameService.stats could not be read: it is a link to "
         "/mnt/sync/stats, where there is no file. They start empty, and the file is left as it is: what this run "
         "wins will not be kept. Mount the drive the link leads to, or remove it to start them anew. Then start the "
         "game again."},
        {"statistics under a link to a folder",
         with([](auto& f) {
             f.statsUnread = "it is a link to /home/p/Music, which is a folder, not a file";
             // ToFolder names the kind in the advice ("not a folder"); ToSomethingElse, below,
             // leaves the kind out.
             f.statsBrokenLink = BrokenLink::ToFolder;
         }),
         Read(Result::Loaded),
         "Your achievements and scores in /home/p/Tollivan/GameService.stats could not be read: it is a link to "
         "/home/p/Music, which is a folder, not a file. They start empty, and the file is left as it is: what this "
         "run wins will not be kept. Make the link lead to the statistics file itself, not a folder, or remove it "
         "to start them anew. Then start the game again."},
        // A socket has no everyday name: the advice names no kind.
        {"statistics under a link to a socket",
         with([](auto& f) {
             f.statsUnread = "it is a link to /run/p/bus, which is not a file";
             f.statsBrokenLink = BrokenLink::ToSomethingElse;
         }),
         Read(Result::Loaded),
         "Your achievements and scores in /home/p/Tollivan/GameService.stats could not be read: it is a link to "
         "/run/p/bus, which is not a file. They start empty, and the file is left as it is: what this run wins will "
         "not be kept. Make the link lead to the statistics file itself, or remove it to start them anew. Then start "
         "the game again."},
        {"statistics that a link leads into a folder that cannot be written",
         with([](auto& f) {
             // Statistics that were read through a link into a read-only folder: the paragraph
             // says they were read but wins are not kept.
             f.statsLinkFolder = "/mnt/synced";
             f.statsLinkWhy = "Permission denied";
         }),
         Read(Result::Loaded),
         "Your achievements and scores in /home/p/Tollivan/GameService.stats lie behind a link into /mnt/synced, "
         "which cannot be written: Permission denied. They were read, but what this run wins will not be kept. " +
             checkFolder},
        {"a damaged statistics file kept aside",
         with([](auto& f) {
             f.statsDamage = "is damaged";
             // A damaged file that was kept aside gives "will be kept" and no advice sentence.
             f.statsKeptAs = "GameService.stats.bad";
         }),
         Read(Result::Loaded),
         "Your achievements and scores could not be used: /home/p/Tollivan/GameService.stats is damaged. They start "
         "empty, and it is kept as GameService.stats.bad. What this run wins will be kept."},
        {"a damaged statistics file that could not be moved aside",
         with([](auto& f) {
             f.statsDamage = "is a folder, not a file";
             // When statsNotKept is set and statsKeptAs is not, the wording turns to "may not be
             // kept" and the folder advice is added.
             f.statsNotKept = "No space left on device";
         }),
         Read(Result::Loaded),
         "Your achievements and scores could not be used: /home/p/Tollivan/GameService.stats is a folder, not a file. "
         "They start empty. It could not be kept aside: No space left on device. Until then none is stored over it, "
         "and what this run wins may not be kept. " + checkFolder},
    };
    for (const Case& c : cases)
    {
        // Names the failing row in gtest's output, since all rows share one assertion site.
        SCOPED_TRACE(c.what);
        const std::string text = StoredDataNotice(c.service, c.read, save);
        // Compared whole, so punctuation, order of sentences and spacing all count.
        EXPECT_EQ(text, c.says);
        // Short: a paragraph says what it must in well under ninety words, paths and the system's words
        // included.
        EXPECT_LE(Words(text), 70u) << text;
    }
    // Paragraphs are parted by an empty line, the folder's first.
    const std::string both =
        StoredDataNotice(with([](auto& f) { f.folderUnwritable = "Permission denied"; }),
                         Read(Result::Unreadable, "", "Input/output error"), save);
    // The expectation is built from two single-finding calls, so this pins only the separator and
    // the order, not either paragraph's wording.
    EXPECT_EQ(both, StoredDataNotice(with([](auto& f) { f.folderUnwritable = "Permission denied"; }),
                                     Read(Result::Loaded), save) +
                        "\n\n" + StoredDataNotice(fine, Read(Result::Unreadable, "", "Input/output error"), save));
    // A clean start yields an empty string: no paragraph and no separator.
    EXPECT_EQ(StoredDataNotice(fine, Read(Result::Loaded), save), "");
    // A Missing save with no problem text gives no paragraph, unlike an Unreadable one.
    EXPECT_EQ(StoredDataNotice(fine, Read(Result::Missing), save), "") << "a first start";
}
