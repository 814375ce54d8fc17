// The what-will-change dialog, File > Compare With... and File > Backups...
// on the prompt seam: what the dialogs show and what each command leaves in
// the document.

#include "commands_test_support.h"

#include "model/channel_table.h"
#include "model/document.h"
#include "model/settings.h"
#include "persistence/backups.h"
#include "persistence/data_file.h"
#include "persistence/preferences.h"
#include "persistence/safety_settings.h"
#include "sample_image.h"
#include "scripted_prompts.h"
#include "test_data.h"
#include "ui/backup_commands.h"
#include "ui/main/backups_dialog.h"
#include "ui/transfer/diff_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace rv47 {
namespace {

namespace fs = std::filesystem;
using test::ScriptedPrompts;

// Checks the list of differences between two radio images, the dialog that shows it, and the
// commands that compare with, open and list backups. Callbacks queued in the scripted prompts
// stand in for the user: each receives a dialog, works its widgets and returns its result. The
// first tests feed the dialog a ready diff, such as the one built here from a changed setting and
// a changed channel tone. The fixture tests run whole commands on a started state and then inspect
// it. Two of them write into the folder named by backupFolder() and remove it again, because the
// list test expects exact rows.
ImageDiff squelchAndChannel() {
    RadioImage before = test::sampleImage();
    RadioImage after = before;
    after.at(layout::kSquelch) = 3;
    after.at(0, layout::kTxTone) = 0x14; // D024N
    return diffImages(before, after, 0);
}

TEST(DiffDialogTest, BeforeAWriteListsTheChangesWithWriteAndCancel) {
    // The argument after the mode is the language index: 0 gives the English texts here, 1 the
    // Chinese ones further down.
    DiffDialog d(squelchAndChannel(), DiffDialog::Mode::BeforeWrite, 0, "In the radio",
                 "After writing");
    EXPECT_EQ(d.windowTitle(), "Write data to radio: what changes");
    // A setting stands alone as name, old value and new value. Channel changes come under a
    // heading row and are indented by two spaces, so image row 0 appears as "CH. 1" followed by
    // its tone going from D023N to D024N.
    EXPECT_EQ(d.shownRows(),
              (QStringList{"Squelch Level | 7 | 3", "CH. 1", "  CTCSS/DCS Enc | D023N | D024N"}));
    EXPECT_EQ(d.treeChanges->headerItem()->text(1), "In the radio");
    EXPECT_EQ(d.treeChanges->headerItem()->text(2), "After writing");
    // Both pointers are null in a comparison, so a fatal check has to come before the lines that
    // dereference them.
    ASSERT_TRUE(d.writeButton && d.showBeforeWriteBox);
    EXPECT_TRUE(d.writeButton->isDefault());
    EXPECT_EQ(d.cancelButton->text(), "Cancel");

    // An empty diff still yields one row, a sentence saying the radio already holds this data.
    // Writing stays possible, but Cancel becomes the default button, so Enter does not start a
    // needless write.
    DiffDialog same(ImageDiff{}, DiffDialog::Mode::BeforeWrite, 1, "a", "b");
    EXPECT_EQ(same.shownRows(), QStringList{"对讲机中已是这些数据。"});
    EXPECT_TRUE(same.cancelButton->isDefault());
    EXPECT_EQ(same.writeButton->text(), "写入(&W)");
}

TEST(DiffDialogTest, AComparisonOnlyShows) {
    RadioImage a = test::sampleImage();
    RadioImage b = a;
    // Tuning bytes have no readable old and new value. The two changes are therefore counted
    // together in one line, with a second line telling where they lie.
    b.at(layout::kSquelchTuning) = 0x30;
    b.at(layout::kNoiseTuning) = 0x30;
    DiffDialog d(diffImages(a, b, 0), DiffDialog::Mode::Compare, 0, "backup.tw", "this document");
    EXPECT_EQ(d.windowTitle(), "Compare");
    // The two column titles also fill the introduction: the first names the reference, the second
    // the side described as differing from it.
    EXPECT_EQ(d.introLabel->text(), "How this document differs from backup.tw:");
    EXPECT_EQ(d.shownRows(),
              (QStringList{"2 other bytes (service values) change", "  In: the tuning values"}));
    // The widgets that belong to writing are not created at all in this mode, so code that uses
    // them must test for null first.
    EXPECT_EQ(d.writeButton, nullptr);
    EXPECT_EQ(d.showBeforeWriteBox, nullptr);
    EXPECT_EQ(d.cancelButton->text(), "Close");
}

TEST(DiffDialogTest, TheAnswerAndTheCheckBoxComeBack) {
    ScriptedPrompts prompts;
    // The callbacks are used in order, one per dialog shown, and the returned value acts as the
    // dialog's result: the first call is accepted, the second rejected.
    prompts.dialogs = {[](QDialog& d) {
                           auto& dialog = dynamic_cast<DiffDialog&>(d);
                           EXPECT_TRUE(dialog.showBeforeWriteBox->isChecked());
                           dialog.showBeforeWriteBox->setChecked(false);
                           return int(QDialog::Accepted);
                       },
                       [](QDialog&) { return int(QDialog::Rejected); }};
    bool show = true;
    EXPECT_TRUE(askWriteChanges(prompts, nullptr, squelchAndChannel(), 0, show));
    EXPECT_FALSE(show);
    // Set back to true because the first call turned it off. The second dialog leaves its box
    // alone, so the flag must still be true afterwards.
    show = true;
    EXPECT_FALSE(askWriteChanges(prompts, nullptr, squelchAndChannel(), 0, show));
    EXPECT_TRUE(show);
    EXPECT_EQ(prompts.dialogsShown, (std::vector<QString>{"DiffDialog", "DiffDialog"}));
}

class BackupCommandsTest : public ::testing::Test {
protected:
    AppState state = test::startedState(0);
    ScriptedPrompts prompts;
    test::TempDir dir;
    int shown = 0;
    // Members are initialised in order of declaration, so the host has to come after the state,
    // prompts and counter it uses. The last two callbacks stay empty; the fixture of the File
    // command tests fills them with the commit and the save counter.
    FileCommandHost host{state, prompts, nullptr, [] {}, [this] { ++shown; }, {}, {}};

    fs::path sampleFile(const std::string& name = "sample.tw") {
        const fs::path p = dir / name;
        // A fatal ASSERT can be used only in functions returning void, so a failed write is
        // reported here without stopping the test.
        EXPECT_TRUE(writeDataFile(p, test::sampleImage()).ok);
        return p;
    }
};

TEST_F(BackupCommandsTest, CompareShowsTheGridAsItStandsAndChangesNothing) {
    // Document and file start from the same image, so whatever the dialog lists comes from the
    // edit below or from storing the grid back into an image.
    applyDataFileImage(test::sampleImage(), state);
    // An edit still in the grid, not committed.
    state.channels.setCell(1, col::kDecTone, "100.0");
    // Copied after the edit, so the checks at the end also prove that the pending cell survives
    // and is not committed by comparing.
    const AppState before = state;

    std::vector<std::string> rows;
    QString intro;
    prompts.dialogs = {[&](QDialog& d) {
        // The rows and the introduction are copied out here because the dialog is at hand only
        // inside the callback.
        for (const QString& r : dynamic_cast<DiffDialog&>(d).shownRows())
            rows.push_back(r.toStdString());
        intro = dynamic_cast<DiffDialog&>(d).introLabel->text();
        return int(QDialog::Rejected);
    }};
    // The result is true although the dialog was rejected: it tells that a comparison was shown,
    // not how the dialog was closed.
    ASSERT_TRUE(compareWithFile(host, sampleFile()));
    // Channel 3's BCL and option bits hold 3 and its scrambler number 12,
    // shown "Off" and "0": the grid stores "Off" as 0 and keeps the number, so
    // one byte differs too, without a text to show.
    EXPECT_EQ(rows,
              (std::vector<std::string>{"CH. 1", "  CTCSS/DCS Dec | 88.5 | 100.0",
                                        "1 other byte (service values) changes", "  In: CH. 3"}));
    EXPECT_EQ(intro, "How this document differs from sample.tw:");
    EXPECT_EQ(state.image, before.image);
    EXPECT_EQ(state.savedImage, before.savedImage);
    EXPECT_EQ(state.channels, before.channels);
    EXPECT_EQ(state.gridRows, before.gridRows);

    // A file that is not a data file says so; nothing is compared.
    test::writeBytes(dir / "notes.tw", {1, 2, 3});
    prompts.answers = {PromptAnswer::Ok};
    EXPECT_FALSE(compareWithFile(host, dir / "notes.tw"));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, "Incorrect File Type.");
    EXPECT_EQ(prompts.unexpected, 0);
}

TEST_F(BackupCommandsTest, CompareWithStartsInTheBackupFolder) {
    const fs::path folder = backupFolder();
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(saveBackup(folder, test::sampleImage(), {}, 1797617730).ok);
    // An empty optional plays the user cancelling the file dialog, which makes the command return
    // false.
    prompts.files = {std::nullopt};
    EXPECT_FALSE(compareWithChosenFile(host));
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    // The trailing slash makes the initial name a folder without a file name.
    EXPECT_EQ(prompts.fileRequests[0].initialName.toStdString(), folder.string() + "/");
    // The next list test expects exactly two rows in this folder; a backup left behind could show
    // up as a third.
    fs::remove_all(folder);
}

TEST_F(BackupCommandsTest, OpenAsUntitledAsksBeforeAnEditIsLost) {
    const fs::path backup = sampleFile("2026-12-18_181530_136-174.tw");
    state.channels.setCell(1, col::kRxFreq, "433.12500"); // typed, not saved

    prompts.answers = {PromptAnswer::Cancel};
    // Cancel at the question ends the command before anything is loaded, so the typed frequency is
    // still in the grid.
    EXPECT_FALSE(openAsUntitled(host, backup));
    EXPECT_EQ(state.channels.cell(1, col::kRxFreq), "433.12500");

    // Yes, then the save dialog is cancelled: the document stays.
    prompts.answers = {PromptAnswer::Yes};
    prompts.files = {std::nullopt};
    EXPECT_FALSE(openAsUntitled(host, backup));
    EXPECT_EQ(state.channels.cell(1, col::kRxFreq), "433.12500");
    EXPECT_EQ(prompts.fileRequests.size(), 1u);

    // No gives up the edit: the backup's image replaces the document, and cell 1 goes from
    // 433.12500 back to the file's 400.12500.
    prompts.answers = {PromptAnswer::No};
    ASSERT_TRUE(openAsUntitled(host, backup));
    EXPECT_EQ(state.image, test::sampleImage());
    EXPECT_FALSE(isModified(state));
    // The document does not take the backup's path as its name, so a later Save asks for one
    // instead of overwriting the backup.
    EXPECT_EQ(state.fileName, "Untitled");
    EXPECT_EQ(state.channels.cell(1, col::kRxFreq), "400.12500");
    EXPECT_GT(shown, 0);
}

TEST_F(BackupCommandsTest, TheBackupListOpensAndComparesAndKeepsItsRetention) {
    const fs::path folder = backupFolder();
    fs::create_directories(folder);
    RadioImage older = test::sampleImage();
    // A channel count of 2 against the sample's 3 tells the two files apart in the list, in the
    // comparison and in the final image.
    older.at(layout::kChannelCount) = 2;
    ASSERT_TRUE(writeDataFile(folder / "2026-12-18_181530_136-174.tw", older).ok);
    ASSERT_TRUE(writeDataFile(folder / "2026-12-19_090000_136-174.tw", test::sampleImage()).ok);

    loadSettings(state); // the panel shows the image, as after the window's start
    MemoryKeyValueStore preferences;
    QStringList listed;
    QStringList compared;
    prompts.dialogs = {[&](QDialog& d) {
                           auto& list = dynamic_cast<BackupsDialog&>(d);
                           for (int r = 0; r < list.backupTable->rowCount(); ++r) {
                               QStringList cells;
                               for (int c = 0; c < list.backupTable->columnCount(); ++c)
                                   cells << list.backupTable->item(r, c)->text();
                               listed << cells.join(" | ");
                           }
                           EXPECT_EQ(list.spnKeepCount->value(), 200);
                           EXPECT_EQ(list.spnKeepDays->value(), 365);
                           // Changed while the dialog is open; the stored preference read after
                           // the command must then be 50, not the 200 shown at first.
                           list.spnKeepCount->setValue(50);
                           // Rows run from newest to oldest, so row 1 is the backup of 2026-12-18.
                           list.selectBackup(1);
                           // Clicking Compare runs the second callback while this one is still
                           // active. Open must come after it, since its click settles the result
                           // returned below.
                           list.compareButton->click(); // the comparison opens on top
                           list.openButton->click();
                           return list.result();
                       },
                       [&](QDialog& d) {
                           compared = dynamic_cast<DiffDialog&>(d).shownRows();
                           return int(QDialog::Rejected);
                       }};
    showBackupList(host, preferences);

    // Both files were written moments ago, so the times listed come from their names:
    // 2026-12-18_181530 is shown as 2026-12-18 18:15:30.
    EXPECT_EQ(listed, (QStringList{"2026-12-19 09:00:00 | 136 - 174 MHz | 3 | 400.12500  144.56250",
                                   "2026-12-18 18:15:30 | 136 - 174 MHz | 2 | 400.12500"}));
    EXPECT_FALSE(compared.isEmpty());
    EXPECT_EQ(readSafetySettings(preferences).retention.keepCount, 50);
    // The older backup is now the untitled document.
    EXPECT_EQ(state.image, older);
    EXPECT_EQ(state.fileName, "Untitled");
    EXPECT_EQ(prompts.unexpected, 0);
    fs::remove_all(folder);
}

} // namespace
} // namespace rv47
