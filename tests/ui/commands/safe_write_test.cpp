// Safe writing as the main window runs it against the radio simulator on a
// pseudo-terminal: backups of what was read and of what a radio held before
// a write, the what-will-change dialog, the read-back after the write, and
// File > Backups... over them.

#include "../main/main_window_fixture.h"
#include "radio_sim_process.h"
#include "sample_image.h"

#include "link/clone_protocol.h"
#include "link/write_check.h"
#include "model/document.h"
#include "model/settings.h"
#include "persistence/backups.h"
#include "persistence/data_file.h"
#include "persistence/safety_settings.h"
#include "ui/backup_commands.h"
#include "ui/main/backups_dialog.h"
#include "ui/transfer/diff_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace rv47 {
namespace {

namespace fs = std::filesystem;
using test::RadioSimProcess;

// Follows a write from the menu to the radio's memory and back, and checks the backup that each
// transfer leaves. SafeWriteTest empties the backup folder around each test, so that backups can
// be counted. SafeWriteOnTheLine builds a known radio image, saves it for the simulator to load,
// changes the document and writes it with scripted answers. Afterwards a test compares the rows of
// the changes dialog, the backup files, and the memory and transcript the simulator saves when it
// stops. Those last two end the simulator, so they come after the last transfer.
constexpr int kSimPort = 9;

class SafeWriteTest : public test::MainWindowTest {
protected:
    // Several tests count the backups, so none may be left from before. remove_all() accepts a
    // folder that does not exist.
    void SetUp() override { fs::remove_all(backupFolder()); }
    void TearDown() override {
        // This override replaces the base version, so that one has to be called by name.
        test::MainWindowTest::TearDown();
        fs::remove_all(backupFolder());
    }
    // Stores the port before the window starts; it must be the number the simulator was mapped to.
    void startOnSimPort() {
        prefer("gbPort", "9");
        startEnglish();
    }
    static std::vector<std::string> rowsOf(QDialog& d) {
        std::vector<std::string> out;
        // The cast to a reference throws when another kind of dialog came up, so a wrong dialog
        // fails the test instead of giving no rows.
        for (const QString& r : dynamic_cast<DiffDialog&>(d).shownRows())
            out.push_back(r.toStdString());
        return out;
    }
};

// A read makes a new document: its backup is on disk while "Reading
// completed!" is still open, and Save asks for a name in the folder of the
// file open before instead of overwriting that file.
TEST_F(SafeWriteTest, AReadIsAnUntitledDocumentBackedUpBeforeTheBox) {
    RadioSimProcess radio(kSimPort, {"--channels", "12"});
    ASSERT_TRUE(radio.ready());
    test::TempDir dir;
    const fs::path shop = dir / "shop.tw";
    ASSERT_TRUE(writeDataFile(shop, test::sampleImage()).ok);
    startOnSimPort();
    prompts.answers = {PromptAnswer::No};
    prompts.files = {QString::fromStdString(shop.string())};
    window->openFile();
    ASSERT_EQ(state.fileName, shop.string());

    std::size_t backupsDuringTheBox = 0;
    QString titleDuringTheBox;
    prompts.whileAsking = [&](const PromptMessage& message) {
        if (message.text != "Reading completed!")
            return;
        backupsDuringTheBox = listBackups(backupFolder()).size();
        titleDuringTheBox = window->windowTitle();
    };
    prompts.answers = {PromptAnswer::Ok, PromptAnswer::Ok};
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(prompts.asked.back().text, "Reading completed!");
    EXPECT_EQ(backupsDuringTheBox, 1u);
    EXPECT_EQ(titleDuringTheBox, "*RV47 Programming Software [400 - 480 MHz]  "
                                 "[FileName:Untitled (read from the radio)]");
    EXPECT_EQ(state.fileName, "Untitled");

    prompts.files = {std::nullopt}; // the user looks at the proposal and cancels
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(prompts.fileRequests.size(), 2u);
    EXPECT_EQ(prompts.fileRequests[1].initialName.toStdString(),
              dir.path().string() + "/Untitled.tw");
    EXPECT_EQ(readDataFile(shop).image, test::sampleImage()); // the file open before is untouched

    const fs::path copy = dir / "radio.tw";
    prompts.files = {QString::fromStdString(copy.string())};
    window->saveFile();
    EXPECT_EQ(readDataFile(copy).image, state.image);
    EXPECT_EQ(window->windowTitle().toStdString(),
              "RV47 Programming Software [400 - 480 MHz]  [FileName:" + copy.string() + "]");
}

TEST_F(SafeWriteTest, AReadIsKeptAsABackupThatTheBackupListShowsAndCompares) {
    RadioSimProcess radio(kSimPort, {"--channels", "12"});
    ASSERT_TRUE(radio.ready());
    startOnSimPort();
    prompts.answers = {PromptAnswer::Ok, PromptAnswer::Ok};
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(prompts.asked.size(), 2u);
    ASSERT_EQ(prompts.asked[1].text, "Reading completed!");

    const std::vector<BackupEntry> backups = listBackups(backupFolder());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_NE(backups[0].path.filename().string().find("_400-480.tw"), std::string::npos);
    EXPECT_EQ(readDataFile(backups[0].path).image, state.image);

    std::vector<std::string> listed;
    std::vector<std::string> compared;
    prompts.dialogs = {[&](QDialog& d) {
                           auto& list = dynamic_cast<BackupsDialog&>(d);
                           for (int c = 1; c < list.backupTable->columnCount(); ++c)
                               listed.push_back(list.backupTable->item(0, c)->text().toStdString());
                           list.compareButton->click();
                           return int(QDialog::Rejected);
                       },
                       [&](QDialog& d) {
                           compared = rowsOf(d);
                           return int(QDialog::Rejected);
                       }};
    window->action("mnuFile_Backups")->trigger();
    EXPECT_EQ(listed,
              (std::vector<std::string>{"400 - 480 MHz", "12", "400.12500  400.62500  401.12500"}));
    EXPECT_EQ(compared, (std::vector<std::string>{"The two hold the same."}));
    EXPECT_EQ(prompts.unexpected, 0);
}

// The radio before a write: a new document's memory with 16 channels, six
// of them used, left as a write by this program leaves it.
RadioImage radioBefore() {
    AppState s;
    s.image.at(layout::kChannelCount) = 16;
    setImageDefaults(s);
    const std::uint8_t tones[][2] = {{0xFF, 0xFF}, {0x75, 0x03}, {0x13, 0x28}};
    for (int k = 0; k < 6; ++k) {
        auto ch = s.image.channel(k);
        // 401.0, 401.1, ... MHz: 4010 0000 + k * 10 0000 in 10 Hz, LSB first.
        ch.setFrequency(Side::Rx, {0x00, 0x00, static_cast<std::uint8_t>(0x10 + k), 0x40});
        ch.setFrequency(Side::Tx, ch.rxFrequency());
        ch.setTone(Side::Rx, 0xFFFF);
        ch.setTone(Side::Tx, static_cast<std::uint16_t>(tones[k % 3][1] << 8 | tones[k % 3][0]));
        ch.bytes()[layout::kOptions] = 0x70; // wide, high power, scanned
        ch.bytes()[layout::kScramblerNo] = 0x00;
        s.image.emptyMap().reset(k);
        s.image.scanSkipMap().reset(k);
    }
    s.image.at(layout::kBandLow) = 0x40;
    s.image.at(layout::kBandLow + 1) = 0x00;
    s.image.at(layout::kBandHigh) = 0x48;
    s.image.at(layout::kBandHigh + 1) = 0x00;
    clone::prepareImageForWrite(s.image);
    return s.image;
}

class SafeWriteOnTheLine : public SafeWriteTest {
protected:
    void SetUp() override {
        // The base version empties the backup folder; the radio's file must then exist before
        // startRadio() names it.
        SafeWriteTest::SetUp();
        before = radioBefore();
        std::vector<std::uint8_t> bytes(before.bytes().begin(), before.bytes().end());
        test::writeBytes(dir / "radio.bin", bytes);
    }

    // The caller has to keep the result for as long as it needs the radio, since its destructor
    // stops the simulator and unmaps the port.
    std::unique_ptr<RadioSimProcess> startRadio(const QStringList& extra = {}) {
        QStringList options{"--load", QString::fromStdString((dir / "radio.bin").string())};
        options += extra;
        auto radio = std::make_unique<RadioSimProcess>(kSimPort, options);
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(radio->ready());
        return radio;
    }

    /// The document becomes the radio's memory changed by `change`, as if a
    /// file holding it had been opened.
    void openChanged(const std::function<void(RadioImage&)>& change) {
        RadioImage image = before;
        change(image);
        applyDataFileImage(image, state);
        window->showState();
    }

    /// Write To Radio with OK on its question; the changes dialog gets
    /// `answer` (its rows are kept), every box after it OK.
    void write(QDialog::DialogCode answer) {
        prompts.answers = {PromptAnswer::Ok, PromptAnswer::Ok, PromptAnswer::Ok};
        prompts.dialogs = {[this, answer](QDialog& d) {
            changes = rowsOf(d);
            return int(answer);
        }};
        window->action("mnuWrite")->trigger();
    }

    // Looks through all messages collected so far, so a test with several writes has to clear
    // prompts.asked between them.
    bool asked(const std::string& part) const {
        for (const PromptMessage& m : prompts.asked)
            if (m.text.toStdString().find(part) != std::string::npos)
                return true;
        return false;
    }

    RadioImage before;
    std::vector<std::string> changes;
    test::TempDir dir;
};

TEST_F(SafeWriteOnTheLine, AWriteKeepsWhatTheRadioHeldByteForByteThenWritesAndVerifies) {
    auto radio = startRadio();
    startOnSimPort();
    applyDataFileImage(before, state);
    window->showState();
    // Two channels changed in the grid, as a user changes them.
    state.channels.setCell(2, col::kEncTone, "D023N");
    state.channels.setCell(5, col::kRxFreq, "402.50000");
    window->showState();

    write(QDialog::Accepted);

    EXPECT_EQ(changes, (std::vector<std::string>{"CH. 2", "  CTCSS/DCS Enc | 88.5 | D023N", "CH. 5",
                                                 "  Rx Freq | 401.40000 | 402.50000"}));
    EXPECT_TRUE(asked("Writing completed!"));
    const std::vector<BackupEntry> backups = listBackups(backupFolder());
    ASSERT_EQ(backups.size(), 1u);
    const DataFileContent kept = readDataFile(backups[0].path);
    ASSERT_EQ(kept.status, DataFileStatus::Ok);
    EXPECT_EQ(kept.image, before); // all 1792 bytes

    RadioImage after;
    const std::vector<std::uint8_t> memory = radio->memory();
    ASSERT_EQ(memory.size(), kImageSize);
    std::copy(memory.begin(), memory.end(), after.bytes().begin());
    EXPECT_EQ(after, clone::radioAfterWrite(before, state.image, 16));
    EXPECT_EQ(diffLines(diffImages(before, after, 0), 0),
              (std::vector<std::string>{"CH. 2: CTCSS/DCS Enc 88.5 → D023N",
                                        "CH. 5: Rx Freq 401.40000 → 402.50000"}));
    // Two transfers: the look at the radio, then the write with its read-back.
    // Each ends with one end mark; a handshake may go twice on a busy computer.
    const std::vector<std::string> lines = radio->transcript();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.find(" end: ") != std::string::npos; }),
        2);
    EXPECT_EQ(prompts.unexpected, 0);
}

// The line changes a byte of CH. 5 (which the write changes) and one of
// CH. 6 (which it leaves) while the radio is read first: both are read
// again, so the backup and the changes dialog hold what the radio holds.
TEST_F(SafeWriteOnTheLine, ABytesChangedInTheReadBeforeTheWriteReachNeitherBackupNorDialog) {
    // Row i of the read is message 4 + 2i.
    auto radio = startRadio({"--fault", "corrupt@12:10", "--fault", "corrupt@14:6"});
    startOnSimPort();
    applyDataFileImage(before, state);
    window->showState();
    state.channels.setCell(2, col::kEncTone, "D023N");
    state.channels.setCell(5, col::kRxFreq, "402.50000");
    window->showState();

    write(QDialog::Accepted);

    EXPECT_EQ(changes, (std::vector<std::string>{"CH. 2", "  CTCSS/DCS Enc | 88.5 | D023N", "CH. 5",
                                                 "  Rx Freq | 401.40000 | 402.50000"}));
    EXPECT_TRUE(asked("Writing completed!"));
    const std::vector<BackupEntry> backups = listBackups(backupFolder());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(readDataFile(backups[0].path).image, before);
    EXPECT_EQ(prompts.unexpected, 0);
}

TEST_F(SafeWriteOnTheLine, ARowTheRadioStoresWronglyFailsTheWriteNamingThatRow) {
    // 56 messages read the 16-channel radio (the settings row, which the
    // write changes, twice); then handshake 57, ident 58, its Ack 59, and
    // row 0 at 60: message 64 carries row 4, channel 5.
    auto radio = startRadio({"--fault", "misstore@64:2"});
    startOnSimPort();
    openChanged([](RadioImage& i) { i.at(layout::kSquelch) = 3; });
    write(QDialog::Accepted);

    EXPECT_FALSE(asked("Writing completed!"));
    ASSERT_FALSE(prompts.asked.empty());
    const PromptMessage& failure = prompts.asked.back();
    EXPECT_EQ(failure.icon, PromptIcon::Error);
    // Named by what the row holds, not by its index from 0.
    EXPECT_NE(failure.text.toStdString().find("written: CH. 5."), std::string::npos)
        << failure.text.toStdString();
    EXPECT_EQ(failure.text.toStdString().find("row"), std::string::npos);
}

// The radio goes away while it is read first: the user is told why, and
// that nothing was written; no backup, no changes dialog.
TEST_F(SafeWriteOnTheLine, AReadBeforeTheWriteThatStopsSaysWhyAndThatNothingWasWritten) {
    auto radio = startRadio({"--hangup-after", "10"});
    startOnSimPort();
    openChanged([](RadioImage& i) { i.at(layout::kSquelch) = 3; });
    // The write's question, the retry question, then the box.
    prompts.answers = {PromptAnswer::Ok, PromptAnswer::Cancel, PromptAnswer::Ok};
    window->action("mnuWrite")->trigger();

    ASSERT_EQ(prompts.asked.size(), 3u);
    EXPECT_NE(prompts.asked[1].text.toStdString().find(
                  "Cause: the line was hung up or the cable unplugged."),
              std::string::npos)
        << prompts.asked[1].text.toStdString();
    EXPECT_EQ(prompts.asked[2].text.toStdString(),
              "Reading the radio before the write did not complete: the line was hung up or the "
              "cable unplugged. Nothing was written.");
    EXPECT_EQ(prompts.asked[2].icon, PromptIcon::Information);
    EXPECT_TRUE(listBackups(backupFolder()).empty());
    const std::vector<std::uint8_t> memory = radio->memory();
    EXPECT_EQ(memory, std::vector<std::uint8_t>(before.bytes().begin(), before.bytes().end()));
    EXPECT_EQ(prompts.unexpected, 0);
}

// CH. 2 read three times, three different ways: not known, so no backup
// and no write, and the box names the row and the cause.
TEST_F(SafeWriteOnTheLine, ARowReadBeforeTheWriteThatNeverReadsTheSameTwiceStopsIt) {
    // 25 rows at 4 + 2i; the two the write changes (CH. 2, CH. 5) read again
    // from 54 on, CH. 2 a third time at 56.
    auto radio = startRadio({"--fault", "corrupt@6:10", "--fault", "corrupt@54:12"});
    startOnSimPort();
    applyDataFileImage(before, state);
    window->showState();
    state.channels.setCell(2, col::kEncTone, "D023N");
    state.channels.setCell(5, col::kRxFreq, "402.50000");
    window->showState();
    prompts.answers = {PromptAnswer::Ok, PromptAnswer::Ok};
    window->action("mnuWrite")->trigger();

    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[1].text.toStdString(),
              "Reading the radio before the write did not complete: line errors: CH. 2 read "
              "differently each of three times. Nothing was written.");
    EXPECT_TRUE(listBackups(backupFolder()).empty());
    const std::vector<std::uint8_t> memory = radio->memory();
    EXPECT_EQ(memory, std::vector<std::uint8_t>(before.bytes().begin(), before.bytes().end()));
    EXPECT_EQ(prompts.unexpected, 0);
}

TEST_F(SafeWriteOnTheLine, TheChangesDialogListsExactlyWhatChanges) {
    const struct {
        const char* name;
        std::function<void(RadioImage&)> change;
        std::vector<std::string> rows;
    } cases[] = {
        {"tones",
         [](RadioImage& i) {
             i.channel(1).setTone(Side::Tx, 0x2813); // D023N
             i.channel(3).setTone(Side::Rx, 0x03E8); // 100.0
         },
         {"CH. 2", "  CTCSS/DCS Enc | 88.5 | D023N", "CH. 4", "  CTCSS/DCS Dec | None | 100.0"}},
        {"count", [](RadioImage& i) { i.at(layout::kChannelCount) = 18; }, {"CHT | 16 | 18"}},
        {"band",
         [](RadioImage& i) {
             i.at(layout::kBandLow) = 0x13;
             i.at(layout::kBandLow + 1) = 0x60;
             i.at(layout::kBandHigh) = 0x17;
             i.at(layout::kBandHigh + 1) = 0x40;
         },
         {"Frequency | 400 - 480 MHz | 136 - 174 MHz"}},
        {"a setting", [](RadioImage& i) { i.at(layout::kSquelch) = 2; }, {"Squelch Level | 5 | 2"}},
        {"a service byte",
         [](RadioImage& i) { i.at(layout::kNoiseTuning + 3) = 0x33; },
         {"1 other byte (service values) changes", "  In: the tuning values"}},
        {"nothing", [](RadioImage&) {}, {"The radio already holds this."}},
    };
    auto radio = startRadio();
    startOnSimPort();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openChanged(c.change);
        write(QDialog::Rejected); // Cancel: nothing is written
        EXPECT_EQ(changes, c.rows);
        EXPECT_FALSE(asked("Writing completed!"));
        prompts.asked.clear();
    }
    EXPECT_EQ(prompts.unexpected, 0);
    // Only reads reached the radio, each kept as a backup.
    const std::vector<std::uint8_t> memory = radio->memory();
    EXPECT_TRUE(std::equal(memory.begin(), memory.end(), before.bytes().begin()));
    EXPECT_EQ(listBackups(backupFolder()).size(), std::size(cases));
    for (const std::string& line : radio->transcript())
        EXPECT_EQ(line.find(" write "), std::string::npos) << line;
}

TEST_F(SafeWriteOnTheLine, BothSafeguardsCanBeTurnedOffButTheBackupStays) {
    auto radio = startRadio();
    prefer("gbPort", "9");
    store.writeValue(kSafetyKeyPath, "VerifyAfterWrite", "0");
    store.writeValue(kSafetyKeyPath, "ShowChangesBeforeWrite", "0");
    startEnglish();
    EXPECT_FALSE(window->action("mnuVerifyAfterWrite")->isChecked());
    EXPECT_FALSE(window->action("mnuShowChangesBeforeWrite")->isChecked());
    openChanged([](RadioImage& i) { i.at(layout::kSquelch) = 2; });

    prompts.answers = {PromptAnswer::Ok, PromptAnswer::Ok};
    window->action("mnuWrite")->trigger();

    EXPECT_TRUE(prompts.dialogsShown.empty()); // no changes dialog
    EXPECT_TRUE(asked("Writing completed!"));
    EXPECT_EQ(listBackups(backupFolder()).size(), 1u);
    // No read after the first write.
    const std::vector<std::string> lines = radio->transcript();
    const auto firstWrite = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find(" write ") != std::string::npos;
    });
    ASSERT_NE(firstWrite, lines.end());
    EXPECT_TRUE(std::none_of(firstWrite, lines.end(), [](const std::string& l) {
        return l.find(" read ") != std::string::npos;
    }));

    // The menu turns them on again, and the dialog's box can turn it off.
    window->action("mnuShowChangesBeforeWrite")->trigger();
    EXPECT_TRUE(readSafetySettings(store).showChangesBeforeWrite);
}

TEST_F(SafeWriteOnTheLine, TheDialogsBoxTurnsTheChangesOffForTheNextWrites) {
    auto radio = startRadio();
    startOnSimPort();
    openChanged([](RadioImage& i) { i.at(layout::kSquelch) = 2; });
    prompts.answers = {PromptAnswer::Ok, PromptAnswer::Ok};
    prompts.dialogs = {[](QDialog& d) {
        dynamic_cast<DiffDialog&>(d).showBeforeWriteBox->setChecked(false);
        return int(QDialog::Rejected);
    }};
    window->action("mnuWrite")->trigger();
    EXPECT_FALSE(readSafetySettings(store).showChangesBeforeWrite);
    EXPECT_FALSE(window->action("mnuShowChangesBeforeWrite")->isChecked());
}

} // namespace
} // namespace rv47
