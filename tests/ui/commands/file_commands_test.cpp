// The File commands on the prompt seam: questions, file dialogs, messages,
// and what each command leaves in the document.

#include "commands_test_support.h"

#include "model/channel_table.h"
#include "model/document.h"
#include "model/frequency.h"
#include "model/settings.h"
#include "persistence/data_file.h"
#include "scripted_prompts.h"
#include "test_data.h"
#include "ui/file_commands.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace rv47 {
namespace {

namespace fs = std::filesystem;
using test::ScriptedPrompts;
using test::TempDir;
using test::writeBytes;

// Runs New, Save, Save As, Open and the exit question on a started document, with prompts answered
// from a script. A test queues answers and file choices in the order the command will ask for
// them, calls the command, then checks what was asked, what is on disk and what the state holds.
// Edits live at three levels that the tests keep apart: grid cells and panel choices not yet
// committed, the image they are committed into, and the snapshot of the last saved image. Counters
// in the fixture record which host callbacks a command reached.
QString qpath(const fs::path& p) {
    return QString::fromStdString(p.string());
}

// Each test gets its own state, prompts and temporary folder, so files and queued answers do not
// carry over from one test to another.
class FileCommandsTest : public ::testing::Test {
protected:
    AppState state = test::startedState(0);
    ScriptedPrompts prompts;
    TempDir dir;
    int focusCommits = 0;
    int shown = 0;
    int commits = 0;
    int saves = 0;
    // Declared after the members its callbacks touch. The commit callback really runs commitEdits
    // besides counting, so a save that goes through it writes what the grid and the panel hold.
    FileCommandHost host{state,
                         prompts,
                         nullptr,
                         [this] { ++focusCommits; },
                         [this] { ++shown; },
                         [this] {
                             ++commits;
                             commitEdits(state);
                         },
                         [this] { ++saves; }};

    /// A document that differs from the defaults in a channel, committed the
    /// way the window commits it (but not saved).
    void editAndCommit(const std::string& rx = "433.12500") {
        state.channels.setCell(1, col::kRxFreq, rx);
        state.channels.setCell(1, col::kTxFreq, rx);
        commitEdits(state);
    }

    /// A data file holding an image that differs from the current one.
    fs::path otherFile(const std::string& name = "other.tw") {
        AppState other = test::startedState(0);
        // Limits other than the start values let a test see that opening this file also brings its
        // band: the caption then shows 433.5 - 470 MHz.
        other.bandLow = 433.5;
        other.bandHigh = 470;
        // Copies the limits from the state into the image. Without it the written file would not
        // carry them.
        storeBandLimits(other);
        setChannelRx(other, 2, "446.00625"); // as typed: a whole channel
        commitEdits(other);
        const fs::path p = dir / name;
        EXPECT_TRUE(writeDataFile(p, other.image).ok);
        // Kept for the tests, which compare the document with it after an Open. It is meaningful
        // only once otherFile has run.
        otherImage = other.image;
        return p;
    }
    RadioImage otherImage;
};

// ---- New ------------------------------------------------------------------

TEST_F(FileCommandsTest, NewAsksAlertWithCancelAsDefault) {
    // The document is unchanged since the start, so the question about saving is skipped and the
    // warning is the single prompt.
    prompts.answers = {PromptAnswer::Cancel};
    newDocument(host);
    ASSERT_EQ(prompts.asked.size(), 1u);
    const PromptMessage& q = prompts.asked.front();
    EXPECT_EQ(q.text, "All data will be cleared.");
    EXPECT_EQ(q.title, "Alert!");
    EXPECT_EQ(q.icon, PromptIcon::Warning);
    EXPECT_EQ(q.buttons, PromptButtons::OkCancel);
    // With Cancel as the default, pressing Enter by habit does not clear the document.
    EXPECT_EQ(q.defaultButton, PromptAnswer::Cancel);

    // The language is read when the prompt is made, so changing the index is enough for the next
    // call to ask in Chinese.
    state.languageIndex = 1;
    prompts.answers = {PromptAnswer::Cancel};
    newDocument(host);
    EXPECT_EQ(prompts.asked.back().text, "所有数据将被清空。");
    EXPECT_EQ(prompts.asked.back().title, "警告!");
}

TEST_F(FileCommandsTest, NewCancelChangesNothing) {
    editAndCommit();
    state.image.at(0x700 - 1) = 0x42; // an uncommitted change of the image
    const AppState before = state;
    // A modified document brings two questions. No to the first declines the save but goes on to
    // the second, where Cancel stops the command.
    prompts.answers = {PromptAnswer::No, PromptAnswer::Cancel}; // not saved, not cleared
    EXPECT_FALSE(newDocument(host));
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0].text, "File has been modified, save it now?");
    EXPECT_EQ(prompts.asked[1].text, "All data will be cleared.");
    // The image still holds the 0x42 set directly above, so the cancelled command neither reset it
    // nor wrote it into the snapshot.
    EXPECT_EQ(state.image, before.image);
    EXPECT_EQ(state.savedImage, before.savedImage);
    EXPECT_EQ(state.channels, before.channels);
    EXPECT_EQ(state.panel, before.panel);
    EXPECT_EQ(shown, 0);
}

TEST_F(FileCommandsTest, NewOkResetsImageKeepsCountBandNameAndTitle) {
    // A 40-channel document in the 136-174 band, named, with edits.
    state.gridRows = 41;
    applyChannelCount(state);
    state.previousGridRows = 41;
    state.image.at(layout::kChannelCount) = 40;
    state.bandLow = 136;
    state.bandHigh = 174;
    // The order matters: the limits go from the state into the image first, and loadSettings then
    // fills the panel from that image. The other way round the panel would show the old band.
    storeBandLimits(state);
    loadSettings(state); // the panel shows the count and the band
    state.fileName = "/somewhere/radio.tw";
    buildCaption(state);
    state.fileName = "/somewhere/renamed.tw"; // as Save As leaves it: title not rebuilt
    // 150 MHz lies inside the 136 - 174 band chosen above.
    editAndCommit("150.00000");
    state.image.at(0x6F0) = 0x99; // a spare byte a service window might change

    // The expected result is built on a second state with the same row count and band, then given
    // the defaults. Comparing whole images with it also proves that the spare byte 0x99 is gone.
    AppState fresh = test::startedState(0, 41);
    fresh.bandLow = 136;
    fresh.bandHigh = 174;
    storeBandLimits(fresh);
    setImageDefaults(fresh);
    loadChannels(fresh);

    // The caption still names radio.tw while the file name is already renamed.tw. If New rebuilt
    // the title, the comparison with this copy would fail.
    const std::string caption = state.caption;
    prompts.answers = {PromptAnswer::No, PromptAnswer::Ok};
    ASSERT_TRUE(newDocument(host));
    // Single bytes are checked before the whole image, so a failure points at the value that went
    // wrong.
    EXPECT_EQ(state.image.at(layout::kChannelCount), 40);
    EXPECT_EQ(state.image.row(layout::kIdentRow)[6], fresh.image.row(layout::kIdentRow)[6]);
    EXPECT_EQ(state.image, fresh.image);
    // The fresh image also becomes the snapshot, so New leaves nothing to ask about.
    EXPECT_FALSE(isModified(state));
    EXPECT_EQ(state.channels.cell(1, col::kRxFreq), fresh.channels.cell(1, col::kRxFreq));
    EXPECT_EQ(state.channels, fresh.channels);
    EXPECT_EQ(state.gridRows, 41);
    EXPECT_EQ(state.fileName, "/somewhere/renamed.tw");
    EXPECT_EQ(state.caption, caption);
    EXPECT_EQ(shown, 1);
}

// ---- Save and Save As -----------------------------------------------------

TEST_F(FileCommandsTest, FirstSaveOffersUntitledSecondSaveWritesWithoutDialog) {
    editAndCommit();
    const fs::path target = dir / "first.tw";
    // One file choice is queued for two saves. The second save has to reuse the path stored by the
    // first.
    prompts.files = {qpath(target)};
    ASSERT_TRUE(saveDataFile(host));
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(prompts.fileRequests[0].initialName, "Untitled.tw");
    EXPECT_EQ(prompts.fileRequests[0].filter, "tw Files (*.tw)|*.tw");
    EXPECT_TRUE(prompts.fileRequests[0].askBeforeOverwrite);
    EXPECT_EQ(state.fileName, target.string());
    EXPECT_EQ(readDataFile(target).image, state.image);
    // Save asks the host once to take over the field being edited, so a value still being typed is
    // not left out of the file.
    EXPECT_EQ(focusCommits, 1);

    // A new value makes the second file differ from the first, so the read below cannot pass on
    // the old content.
    editAndCommit("440.50000");
    ASSERT_TRUE(saveDataFile(host));
    EXPECT_EQ(prompts.fileRequests.size(), 1u); // no second dialog
    EXPECT_EQ(readDataFile(target).image, state.image);
    EXPECT_EQ(prompts.unexpected, 0);
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(FileCommandsTest, SaveDialogCancelledWritesNothingAndKeepsTheDocumentModified) {
    editAndCommit();
    prompts.files = {std::nullopt};
    EXPECT_FALSE(saveDataFile(host));
    EXPECT_EQ(state.fileName, "Untitled");
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_TRUE(prompts.asked.empty());
    // A save that did not happen does not mark the document saved.
    EXPECT_TRUE(isModified(state));
    // The save callback runs after a successful write, not at each attempt.
    EXPECT_EQ(saves, 0);
}

TEST_F(FileCommandsTest, OnlyASaveThatWroteTheFileTakesTheSnapshotAndRetitles) {
    const fs::path first = dir / "first.tw";
    const fs::path second = dir / "second.tw";
    // The edit makes the document modified first; otherwise the check after the save would hold
    // even if no snapshot were taken.
    editAndCommit();
    prompts.files = {qpath(first)};
    ASSERT_TRUE(saveDataFile(host));
    EXPECT_FALSE(isModified(state));
    // The title carries the band and the full path, and it is rebuilt as part of the save.
    EXPECT_EQ(state.caption,
              "RV47 Programming Software [400 - 480 MHz]  [FileName:" + first.string() + "]");
    EXPECT_EQ(saves, 1);

    // Save As: the title follows the new name at once (it once kept the old one).
    editAndCommit("440.00000");
    prompts.files = {qpath(second)};
    ASSERT_TRUE(saveDataFileAs(host));
    EXPECT_EQ(state.fileName, second.string());
    EXPECT_EQ(state.caption,
              "RV47 Programming Software [400 - 480 MHz]  [FileName:" + second.string() + "]");
    EXPECT_FALSE(isModified(state));
    EXPECT_EQ(saves, 2);
    EXPECT_GE(shown, 2);
}

TEST_F(FileCommandsTest, SaveAsStartsFromCurrentNameAndCancelKeepsIt) {
    const fs::path first = dir / "a.tw";
    // This file does not exist. The name serves as the dialog's starting value, and cancelling
    // must neither create the file nor change the name.
    state.fileName = first.string();
    prompts.files = {std::nullopt};
    EXPECT_FALSE(saveDataFileAs(host));
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(prompts.fileRequests[0].initialName, qpath(first));
    EXPECT_EQ(state.fileName, first.string());
    EXPECT_FALSE(fs::exists(first));

    // Over an existing, longer file: its whole content is replaced.
    const fs::path second = dir / "b.tw";
    // 5000 bytes are more than an encoded data file takes. If the old content were overwritten
    // without being cut off, the size check below would see the tail.
    writeBytes(second, std::vector<std::uint8_t>(5000, 0xAB));
    prompts.files = {qpath(second)};
    ASSERT_TRUE(saveDataFileAs(host));
    EXPECT_EQ(state.fileName, second.string());
    EXPECT_EQ(fs::file_size(second), encodeDataFile(state.image).size());
    EXPECT_EQ(readDataFile(second).image, state.image);
}

TEST_F(FileCommandsTest, WriteFailureNamesTheFileAndWhyAndKeepsEverything) {
    fs::create_directory(dir / "is-a-folder.tw");
    const fs::path readOnly = dir / "read-only.tw";
    writeBytes(readOnly, {1, 2, 3});
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    // An ordinary open of a pipe for writing waits until someone reads from it, so the command has
    // to recognise the pipe beforehand instead of hanging.
    ASSERT_EQ(mkfifo((dir / "pipe.tw").c_str(), 0644), 0);
    // A link may be created before its target exists. The first one stays without a target, and
    // the next two point at each other, which makes the loop.
    fs::create_symlink(dir / "nowhere.tw", dir / "dangling.tw");
    fs::create_symlink(dir / "loop-b.tw", dir / "loop-a.tw");
    fs::create_symlink(dir / "loop-a.tw", dir / "loop-b.tw");
    // Each row gives a target that cannot be written, the language index and the reason expected
    // at the end of the message. Some targets appear twice to cover both languages.
    const struct {
        fs::path target;
        int language;
        const char* reason;
    } cases[] = {
        {dir / "no-such-folder" / "x.tw", 0, "No such file or directory"},
        {dir / "is-a-folder.tw", 0, "Is a directory"},
        {readOnly, 0, "Permission denied"},
        {dir / "pipe.tw", 0, "It is not a regular file but a device, a pipe or a socket."},
        {dir / "pipe.tw", 1, "它不是普通文件，而是设备、管道或套接字。"},
        {dir / "dangling.tw", 0, "It is a symbolic link that leads to no file."},
        // The system's reason in the language in force, a link loop called so.
        {dir / "no-such-folder" / "x.tw", 1, "没有那个文件或目录"},
        {dir / "is-a-folder.tw", 1, "是一个目录"},
        {dir / "loop-a.tw", 0, "Symbolic link loop: the links lead back to themselves."},
        {dir / "loop-a.tw", 1, "符号链接循环：链接最终指回自身。"},
    };
    // The document already has a name, so the loop can show that a failed Save As does not replace
    // it with the target's.
    const fs::path named = dir / "named.tw";
    state.fileName = named.string();
    buildCaption(state);
    editAndCommit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.string());
        state.languageIndex = c.language;
        // Messages pile up in the prompts. Clearing them each round keeps the count of one and
        // front() tied to the current target.
        prompts.asked.clear();
        prompts.files = {qpath(c.target)};
        EXPECT_FALSE(saveDataFileAs(host));
        ASSERT_EQ(prompts.asked.size(), 1u);
        const PromptMessage& m = prompts.asked.front();
        EXPECT_EQ(m.title, "RV47");
        EXPECT_EQ(m.icon, PromptIcon::Warning);
        EXPECT_EQ(m.buttons, PromptButtons::Ok);
        const std::string intro = c.language == 1 ? "文件未保存：" : "The file was not saved:";
        // The message is the introduction, the path on its own line, an empty line and the reason.
        // For the folder in English: "The file was not saved:", the path of is-a-folder.tw, then
        // "Is a directory".
        EXPECT_EQ(m.text.toStdString(), intro + "\n" + c.target.string() + "\n\n" + c.reason);
        // The document keeps its name and stays modified.
        EXPECT_EQ(state.fileName, named.string());
        EXPECT_TRUE(isModified(state));
    }
    EXPECT_EQ(saves, 0);
    // The targets must still be what they were: a failed save may not swap a folder, a pipe or a
    // link for a regular file.
    EXPECT_TRUE(fs::is_directory(dir / "is-a-folder.tw"));
    EXPECT_EQ(test::readBytes(readOnly), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(fs::status(dir / "pipe.tw").type(), fs::file_type::fifo);
    // symlink_status looks at the link itself, whereas status would follow it to the target that
    // does not exist.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "dangling.tw")));
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(fs::exists(dir / "nowhere.tw"));
}

// ---- Open -----------------------------------------------------------------

TEST_F(FileCommandsTest, OpenTakesFileImageSnapshotAndPath) {
    // otherFile also sets otherImage, which the checks below rely on, so it has to run first.
    const fs::path file = otherFile();
    prompts.files = {qpath(file)};
    ASSERT_TRUE(openDataFile(host));
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(prompts.fileRequests[0].initialName, "");
    EXPECT_EQ(prompts.fileRequests[0].filter, "tw Files (*.tw)|*.tw");
    EXPECT_TRUE(prompts.asked.empty()); // nothing was modified
    EXPECT_EQ(state.image, otherImage);
    // Open takes the loaded image as the snapshot too, so a file just opened counts as unmodified.
    EXPECT_FALSE(isModified(state));
    EXPECT_EQ(state.channels.cell(2, col::kRxFreq), "446.00625");
    EXPECT_EQ(state.fileName, file.string());
    EXPECT_EQ(state.caption,
              "RV47 Programming Software [433.5 - 470 MHz]  [FileName:" + file.string() + "]");
    EXPECT_EQ(shown, 1);
    // Unlike Save, Open does not ask the host to commit the focused field.
    EXPECT_EQ(focusCommits, 0);

    // A later Save goes back to the opened file, without a dialog.
    editAndCommit("470.00000");
    ASSERT_TRUE(saveDataFile(host));
    EXPECT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(readDataFile(file).image, state.image);
}

// One answer to the question about saving and what must follow from it. The optional has three
// states: empty means no Save dialog appears, true that it returns a path, false that it is
// cancelled. PrintTo makes a failing case show its name instead of raw bytes.
struct UnsavedCase {
    friend void PrintTo(const UnsavedCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    PromptAnswer answer;
    bool named;                       // the document already has a file
    std::optional<bool> saveDialogOk; // Yes on an untitled document: the Save dialog's answer
    bool opened;                      // the chosen file ends up loaded
    bool saved;                       // the edited document was written first
};

// Takes the whole fixture over and adds the case as a parameter, so the test body runs once for
// each row of the table below.
class OpenUnsavedTest : public FileCommandsTest,
                        public ::testing::WithParamInterface<UnsavedCase> {};

TEST_P(OpenUnsavedTest, QuestionDecidesSaveAndOpen) {
    const UnsavedCase& c = GetParam();
    const fs::path file = otherFile();
    // Serves either as the document's present name or as the answer of the Save dialog, so the
    // checks can look for the saved file in one place.
    const fs::path saved = dir / "saved.tw";
    if (c.named)
        state.fileName = saved.string();
    editAndCommit();
    // Typed into the grid and chosen in the panel, but not committed: Open
    // commits nothing, and the question must see them all the same.
    state.channels.setCell(4, col::kRxFreq, "440.00000");
    state.channels.setCell(4, col::kTxFreq, "440.00000");
    state.panel.combos[5] = 2; // volume 3
    const RadioImage imageBefore = state.image;
    // The image as a commit would make it, worked out while state.image stays as it is. It is the
    // yardstick both for the saved file and for edits that must survive.
    const RadioImage edited = committedImage(state);
    // Guards the test itself: if the pending edits made no difference, the later checks could not
    // tell a commit from none.
    ASSERT_NE(edited, state.image);

    prompts.answers = {c.answer};
    // Tests whether the optional holds a value, not whether that value is true. In
    // YesUntitledSaveCancelled it holds false, so the branch is taken and an empty choice is
    // queued, which cancels the dialog.
    if (c.saveDialogOk)
        prompts.files.push_back(*c.saveDialogOk ? std::optional<QString>(qpath(saved))
                                                : std::optional<QString>());
    // Queued after the Save dialog's answer because the save comes first. When the Open must not
    // happen no path is queued, and asking for one would be an unexpected prompt.
    if (c.opened)
        prompts.files.push_back(qpath(file));

    EXPECT_EQ(openDataFile(host), c.opened);
    ASSERT_GE(prompts.asked.size(), 1u);
    const PromptMessage& q = prompts.asked.front();
    EXPECT_EQ(q.text, "File has been modified, save it now?");
    EXPECT_EQ(q.title, "");
    EXPECT_EQ(q.icon, PromptIcon::Warning);
    EXPECT_EQ(q.buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(prompts.unexpected, 0);
    // An empty queue shows that each expected dialog really appeared and took its answer.
    EXPECT_TRUE(prompts.files.empty());

    EXPECT_EQ(fs::exists(saved), c.saved);
    if (c.saved) {
        EXPECT_EQ(readDataFile(saved).image, edited); // the grid's and the panel's values too
    }
    if (c.opened) {
        EXPECT_EQ(state.image, otherImage);
        EXPECT_EQ(state.fileName, file.string());
        EXPECT_FALSE(hasUnsavedChanges(state));
    } else {
        // The Open did not happen: the edits are all still there, and unsaved
        // unless the save went through.
        EXPECT_EQ(committedImage(state), edited);
        EXPECT_EQ(state.fileName, c.named ? saved.string() : "Untitled");
        // Cancel must leave even the commit undone: the image is as before, and the pending values
        // remain in the grid and the panel.
        if (c.answer == PromptAnswer::Cancel) {
            EXPECT_EQ(state.image, imageBefore);
            EXPECT_EQ(commits, 0);
        }
        EXPECT_TRUE(hasUnsavedChanges(state));
    }
}

// A save that fails or is cancelled cancels the Open (it once went on and the
// other file replaced the unsaved document).
INSTANTIATE_TEST_SUITE_P(
    Answers, OpenUnsavedTest,
    ::testing::Values(
        UnsavedCase{"No", PromptAnswer::No, false, std::nullopt, true, false},
        UnsavedCase{"Cancel", PromptAnswer::Cancel, false, std::nullopt, false, false},
        UnsavedCase{"YesNamed", PromptAnswer::Yes, true, std::nullopt, true, true},
        UnsavedCase{"YesUntitledSaved", PromptAnswer::Yes, false, true, true, true},
        UnsavedCase{"YesUntitledSaveCancelled", PromptAnswer::Yes, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileCommandsTest, AFailedSaveCancelsOpenNewAndExit) {
    const fs::path file = otherFile();
    // The parent folder does not exist, so each attempt to save under this name fails. As the
    // document is named, Yes leads straight to the write without a dialog.
    const fs::path target = dir / "missing-folder" / "x.tw";
    state.fileName = target.string();
    // The edit is left in the grid without a commit, so the commands have to count pending cells
    // as unsaved changes.
    state.channels.setCell(1, col::kRxFreq, "433.12500");
    state.channels.setCell(1, col::kTxFreq, "433.12500");
    const RadioImage edited = committedImage(state);
    // Open, New and Exit share the same question, so one loop checks that a failed save stops all
    // three.
    const struct {
        const char* name;
        std::function<bool()> command;
    } commands[] = {{"Open", [&] { return openDataFile(host); }},
                    {"New", [&] { return newDocument(host); }},
                    {"Exit", [&] { return confirmClose(host); }}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        prompts.asked.clear();
        prompts.answers = {PromptAnswer::Yes};
        prompts.files = {qpath(file)}; // an Open that went on would take it
        EXPECT_FALSE(c.command());
        // Exactly two: if New had gone on, its warning about clearing the data would have been a
        // third.
        ASSERT_EQ(prompts.asked.size(), 2u); // the question, then the write failure
        EXPECT_EQ(prompts.asked[1].icon, PromptIcon::Warning);
        EXPECT_EQ(committedImage(state), edited);
        EXPECT_TRUE(hasUnsavedChanges(state));
        EXPECT_EQ(state.fileName, target.string());
        // The path was not taken by the command, so it is removed before it could reach another
        // dialog.
        prompts.files.clear();
    }
    EXPECT_EQ(saves, 0);
}

TEST_F(FileCommandsTest, ExitAsksOnlyWhileSomethingIsUnsaved) {
    // Nothing changed since start: no question.
    EXPECT_TRUE(confirmClose(host));
    EXPECT_TRUE(prompts.asked.empty());

    // An edit in the grid alone counts.
    state.channels.setCell(1, col::kRxFreq, "433.12500");
    state.channels.setCell(1, col::kTxFreq, "433.12500");
    // Two calls with two answers: Cancel keeps the program open, and No lets it close without
    // saving. The edit stays in the grid either way, so the save below still has something to
    // write.
    prompts.answers = {PromptAnswer::Cancel};
    EXPECT_FALSE(confirmClose(host));
    prompts.answers = {PromptAnswer::No};
    EXPECT_TRUE(confirmClose(host));
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0].text, "File has been modified, save it now?");
    EXPECT_EQ(prompts.asked[0].buttons, PromptButtons::YesNoCancel);

    // Yes saves what the grid holds; then there is nothing left to ask about.
    const fs::path target = dir / "exit.tw";
    prompts.answers = {PromptAnswer::Yes};
    // The document is untitled, so Yes brings up the Save dialog, which needs this path.
    prompts.files = {qpath(target)};
    EXPECT_TRUE(confirmClose(host));
    // The channel index here counts from 0, so index 0 is the channel edited in grid row 1.
    EXPECT_EQ(frequencyCellText(state, Side::Rx, 0), "433.12500");
    EXPECT_EQ(readDataFile(target).image, state.image);
    EXPECT_EQ(saves, 1);
    prompts.asked.clear();
    // The successful save updated the snapshot, so a second attempt to exit passes without a
    // question.
    EXPECT_TRUE(confirmClose(host));
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(prompts.unexpected, 0);

    state.languageIndex = 1;
    // Flipped rather than set, so the panel differs from the saved state whatever the box held
    // before.
    state.panel.checks[0] = !state.panel.checks[0]; // the beep box, unsaved
    prompts.answers = {PromptAnswer::Cancel};
    EXPECT_FALSE(confirmClose(host));
    EXPECT_EQ(prompts.asked.back().text, "文件已被修改，是否保存？");
}

TEST_F(FileCommandsTest, OpenDialogCancelledChangesNothing) {
    prompts.files = {std::nullopt};
    // Copied before the call, so the checks show that a cancelled dialog leaves the image and the
    // name as they were.
    const AppState before = state;
    EXPECT_FALSE(openDataFile(host));
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(state.image, before.image);
    EXPECT_EQ(state.fileName, before.fileName);
    EXPECT_EQ(shown, 0);
}

TEST_F(FileCommandsTest, RefusedFileShowsItsMessageAndChangesNothing) {
    AppState plain = test::startedState(0);
    // The data record as it is before being encoded for a file. One case writes these plain bytes
    // to show that they are refused.
    const std::vector<std::uint8_t> record = buildDataRecord(plain.image);
    // A row names a fixture or supplies its own bytes, then gives the title, language and text
    // expected. A null title means that the refusal shows no message.
    struct Case {
        const char* fixture; // under tests/data, or nullptr for the bytes below
        std::vector<std::uint8_t> bytes;
        const char* title; // nullptr: no message at all
        int language;
        const char* text;
    };
    // The title depends on how the file fails: "RV47" for the two damaged fixtures, "Error" for a
    // file that is not compressed or is empty. The missing file is expected to stay silent.
    const Case cases[] = {
        {"fuzz/data_file/record_1809.tw", {}, "RV47", 0, "Incorrect File Type."},
        {"fuzz/data_file/signature_changed.tw", {}, "RV47", 1, "文件类型不正确。"},
        {nullptr, record, "Error", 0, "Incorrect File Type."}, // not compressed at all
        {nullptr, {}, "Error", 1, "文件类型不正确。"},         // empty file
        {"no-such-file.tw", {}, nullptr, 0, ""},               // unreadable: silent
    };
    editAndCommit();
    takeSnapshot(state); // as a save leaves it: no question before the dialog
    state.fileName = "/kept/name.tw";
    buildCaption(state);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture ? c.fixture : "bytes");
        // Numbered names keep the files of different cases apart. The path is replaced below when
        // the row names a fixture.
        fs::path file = dir / ("refused" + std::to_string(n++) + ".tw");
        if (c.fixture)
            file = test::dataPath(c.fixture);
        else
            writeBytes(file, c.bytes);
        state.languageIndex = c.language;
        // Taken after the language is set, so each round compares with the state just before its
        // own Open.
        const AppState before = state;
        prompts.asked.clear();
        prompts.files = {qpath(file)};
        EXPECT_FALSE(openDataFile(host));
        if (c.title) {
            ASSERT_EQ(prompts.asked.size(), 1u);
            EXPECT_EQ(prompts.asked[0].text, QString::fromUtf8(c.text));
            // "Error" is translated and "RV47" is not. The empty file in language 1 is therefore
            // titled 错误, while the changed signature in the same language keeps RV47. Wrapping one
            // side in std::string compares the characters instead of the pointers.
            EXPECT_EQ(prompts.asked[0].title, c.title == std::string("Error") && c.language == 1
                                                  ? QStringLiteral("错误")
                                                  : QString::fromUtf8(c.title));
            // A refused file uses the error icon, whereas a failed save uses the warning icon.
            EXPECT_EQ(prompts.asked[0].icon, PromptIcon::Error);
        } else {
            EXPECT_TRUE(prompts.asked.empty());
        }
        EXPECT_EQ(state.image, before.image);
        EXPECT_EQ(state.savedImage, before.savedImage);
        EXPECT_EQ(state.channels, before.channels);
        EXPECT_EQ(state.fileName, before.fileName);
        EXPECT_EQ(state.caption, before.caption);
    }
    // Counted over all rounds: no refused file may cause the window to be refreshed.
    EXPECT_EQ(shown, 0);
}

} // namespace
} // namespace rv47
