// The document through the real window: what Exit and Open ask, what a save
// leaves, what the panel and the band box show after the core changed them,
// and the recovery file while the window runs.

#include "main_window_fixture.h"

#include "model/document.h"
#include "model/frequency.h"
#include "model/settings.h"
#include "persistence/data_file.h"
#include "persistence/recovery.h"
#include "started_state.h"
#include "test_data.h"
#include "ui/main/recovery_keeper.h"
#include "ui/service/band_limits_dialog.h"
#include "ui/service/filtered_edit.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <optional>
#include <string>

namespace rv47::test {
namespace {

namespace fs = std::filesystem;

// The recovery file is written a while after the last edit; on a busy
// computer that while can be long. A cap, not an expected time.
constexpr int kRecoveryWaitMs = 60000;

QString qpath(const fs::path& p) {
    return QString::fromStdString(p.string());
}

class DocumentWindowTest : public MainWindowTest {
protected:
    TempDir dir;

    /// Types a frequency into an empty row's receive cell and leaves the
    /// editor open: the text is in no cell yet.
    void typeWithoutEnter(int row, const char* frequency) {
        click(row, col::kRxFreq);
        QTest::keyClicks(&txt(), frequency);
        ASSERT_FALSE(txt().isHidden());
    }
};

// ---- Exit ---------------------------------------------------------------------

enum class Typed { Nothing, Committed, InOpenEditor };

struct ExitCase {
    const char* name;
    Typed typed;
    bool viaMenu;                       // File > Exit, else the close box
    std::optional<PromptAnswer> answer; // the question's answer; none: no question expected
    std::optional<bool> saveDialog;     // Yes: the Save dialog is answered (true) or cancelled
    bool closes;
};

void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

class ExitTest : public DocumentWindowTest, public ::testing::WithParamInterface<ExitCase> {};

// Exit once closed the window without a word and the typed channels were gone.
TEST_P(ExitTest, AsksWhileAnythingIsUnsavedAndDoesWhatTheAnswerSays) {
    const ExitCase& c = GetParam();
    startEnglish();
    if (c.typed == Typed::Committed)
        typeChannel(2, "446.00625");
    else if (c.typed == Typed::InOpenEditor)
        typeWithoutEnter(2, "446.00625");
    const fs::path file = dir / "exit.tw";
    if (c.answer)
        prompts.answers = {*c.answer};
    if (c.saveDialog)
        prompts.files = {*c.saveDialog ? std::optional<QString>(qpath(file))
                                       : std::optional<QString>()};

    if (c.viaMenu)
        window->action("mnuFile_Exit")->trigger();
    else
        window->close();

    if (c.answer) {
        ASSERT_EQ(prompts.asked.size(), 1u);
        const PromptMessage& q = prompts.asked[0];
        EXPECT_EQ(q.text, "File has been modified, save it now?");
        EXPECT_EQ(q.title, "");
        EXPECT_EQ(q.icon, PromptIcon::Warning);
        EXPECT_EQ(q.buttons, PromptButtons::YesNoCancel);
    } else {
        EXPECT_TRUE(prompts.asked.empty());
    }
    EXPECT_EQ(prompts.unexpected, 0);
    EXPECT_EQ(window->isHidden(), c.closes);
    const bool saved = c.saveDialog.value_or(false);
    EXPECT_EQ(fs::exists(file), saved);
    if (saved) {
        AppState reopened = startedState(0);
        reopened.image = readDataFile(file).image;
        EXPECT_EQ(frequencyCellText(reopened, Side::Rx, 1), "446.00625");
        EXPECT_EQ(reopened.image, state.image);
    }
    if (!c.closes && c.typed != Typed::Nothing) {
        EXPECT_EQ(shown(2, col::kRxFreq), "446.00625"); // nothing typed was lost
        EXPECT_TRUE(hasUnsavedChanges(state));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ExitTest,
    ::testing::Values(
        ExitCase{"NothingTypedClosesWithoutAQuestion", Typed::Nothing, false, {}, {}, true},
        ExitCase{"CancelKeepsTheWindow", Typed::Committed, false, PromptAnswer::Cancel, {}, false},
        ExitCase{"CancelFromTheMenu", Typed::Committed, true, PromptAnswer::Cancel, {}, false},
        ExitCase{"NoCloses", Typed::Committed, false, PromptAnswer::No, {}, true},
        ExitCase{"YesSavesThenCloses", Typed::Committed, true, PromptAnswer::Yes, true, true},
        ExitCase{"YesButTheSaveIsCancelledKeepsTheWindow", Typed::Committed, false,
                 PromptAnswer::Yes, false, false},
        ExitCase{"AnOpenEditorCounts", Typed::InOpenEditor, false, PromptAnswer::Cancel, {}, false},
        ExitCase{"AnOpenEditorIsSavedToo", Typed::InOpenEditor, true, PromptAnswer::Yes, true,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentWindowTest, ExitAsksInChineseToo) {
    start();
    typeChannel(1, "433");
    prompts.answers = {PromptAnswer::Cancel};
    window->close();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, QString::fromUtf8("文件已被修改，是否保存？"));
    EXPECT_FALSE(window->isHidden());
}

TEST_F(DocumentWindowTest, AFailedSaveAtExitKeepsTheWindowAndSaysWhichFileAndWhy) {
    startEnglish();
    typeChannel(1, "433");
    const fs::path target = dir / "missing" / "x.tw";
    prompts.answers = {PromptAnswer::Yes};
    prompts.files = {qpath(target)};
    window->close();
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[1].text.toStdString(),
              "The file was not saved:\n" + target.string() + "\n\nNo such file or directory");
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(state.fileName, "Untitled");
}

// ---- Open ---------------------------------------------------------------------

// Open once looked at the image only, so a channel typed into the grid was
// lost without a question.
TEST_F(DocumentWindowTest, OpenAsksAboutAChannelThatIsOnlyInTheGrid) {
    startEnglish();
    const fs::path other = dir / "other.tw";
    ASSERT_TRUE(writeDataFile(other, startedState(0).image).ok);
    typeChannel(3, "440");
    ASSERT_TRUE(isModified(state)); // a committed cell is in the image at once
    prompts.answers = {PromptAnswer::Cancel};
    window->action("mnuFile_Open")->trigger();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, "File has been modified, save it now?");
    EXPECT_TRUE(prompts.fileRequests.empty()); // Cancel: no Open dialog
    EXPECT_EQ(shown(3, col::kRxFreq), "440.00000");

    // And a choice in the panel alone counts as well.
    window.reset();
    state = AppState{};
    prompts = ScriptedPrompts{};
    startEnglish();
    choose(*named<QComboBox>(*window, "Combo1_1"), 9); // squelch 9
    prompts.answers = {PromptAnswer::No};
    prompts.files = {qpath(other)};
    window->action("mnuFile_Open")->trigger();
    EXPECT_EQ(prompts.asked.size(), 1u);
}

// ---- The band in force ----------------------------------------------------------

// Start, save at once, open again: the band is the one shown (it once came
// back as 0 - 0, every frequency out of range).
TEST_F(DocumentWindowTest, SavedAtOnceAfterStartTheFileHoldsTheBandShown) {
    prefer("Model-FreqL", "136");
    prefer("Model-FreqH", "174");
    startEnglish();
    const fs::path file = dir / "at-once.tw";
    prompts.files = {qpath(file)};
    window->action("mnuFile_Save")->trigger();
    const DataFileContent saved = readDataFile(file);
    ASSERT_EQ(saved.status, DataFileStatus::Ok);
    EXPECT_EQ(saved.image.at(layout::kBandLow), 0x13);
    EXPECT_EQ(saved.image.at(layout::kBandLow + 1), 0x60);
    EXPECT_EQ(saved.image.at(layout::kBandHigh), 0x17);
    EXPECT_EQ(saved.image.at(layout::kBandHigh + 1), 0x40);

    // A start in another band, then the file opened.
    window.reset();
    state = AppState{};
    store = MemoryKeyValueStore{};
    startEnglish();
    ASSERT_EQ(named<QComboBox>(*window, "CobFreq")->currentText(), "400 - 480 MHz");
    prompts.files = {qpath(file)};
    window->action("mnuFile_Open")->trigger();
    EXPECT_EQ(named<QComboBox>(*window, "CobFreq")->currentText(), "136 - 174 MHz");
    EXPECT_EQ(named<QLabel>(*window, "MSBar_Freq")->text(), " [136 - 174 MHz]");
    // New keeps the band in force in the new image.
    prompts.answers = {PromptAnswer::Ok};
    window->action("mnuFile_New")->trigger();
    EXPECT_EQ(state.image.at(layout::kBandLow), 0x13);
    EXPECT_FALSE(hasUnsavedChanges(state));
}

// ---- What the window shows is what is stored -------------------------------------

TEST_F(DocumentWindowTest, ThePanelShowsTheWorkingChannelACommitRepaired) {
    startEnglish();
    typeChannel(5, "440");
    choose(*named<QComboBox>(*window, "Combo1_4"), 2); // channel 3: empty
    window->toolbarButton("Print")->trigger();
    EXPECT_EQ(state.image.settings().workingChannel(), 4);
    EXPECT_EQ(named<QComboBox>(*window, "Combo1_4")->currentText(), "5"); // it once kept showing 3
}

TEST_F(DocumentWindowTest, CancelInTheCustomRangeDialogShowsTheBandInForce) {
    startEnglish();
    withDialog<BandLimitsDialog>([&] { choose(*named<QComboBox>(*window, "CobFreq"), 4); },
                                 [](BandLimitsDialog& range) { range.cancelButton->click(); });
    EXPECT_EQ(state.bandLow, 400.0);
    EXPECT_EQ(named<QComboBox>(*window, "CobFreq")->currentText(),
              "400 - 480 MHz"); // it once read "Custom"
    EXPECT_EQ(state.bandInForce, 3);
    // A later refresh (the language command) keeps it so.
    prompts.answers = {};
    window->refreshWindow();
    EXPECT_EQ(named<QComboBox>(*window, "CobFreq")->currentText(), "400 - 480 MHz");
}

// With "." as the point, a typed "," is read as the point (it once grouped
// digits: 433,5 became 4335 and then 490 MHz, with a warning).
TEST_F(DocumentWindowTest, ACommaTypedInAFrequencyIsTheDecimalPoint) {
    startEnglish();
    ASSERT_EQ(state.numberFormat.decimalPoint, '.');
    click(1, col::kRxFreq);
    QTest::keyClicks(&txt(), "433,5");
    QTest::keyClick(&txt(), Qt::Key_Return);
    EXPECT_EQ(shown(1, col::kRxFreq), "433.50000");
    EXPECT_TRUE(prompts.asked.empty());
}

// ---- Recovery while the window runs -------------------------------------------------

TEST_F(DocumentWindowTest, TheRecoveryFileFollowsTheDocument) {
    recovery = std::make_unique<RecoveryStore>(dir / "state");
    startEnglish();
    ASSERT_TRUE(recovery->holdsSlot());
    const fs::path file = recovery->recoveryFile();
    typeChannel(1, "433");
    EXPECT_FALSE(fs::exists(file)); // not while the user is typing
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(file); }, kRecoveryWaitMs));
    const auto kept = decodeRecovery(readBytes(file));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->image, committedImage(state));
    EXPECT_EQ(kept->fileName, "Untitled");

    // A save makes it go at once.
    prompts.files = {qpath(dir / "saved.tw")};
    window->action("mnuFile_Save")->trigger();
    EXPECT_FALSE(fs::exists(file));

    // So does a clean exit, after the next edit brought it back.
    typeChannel(2, "440");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(file); }, kRecoveryWaitMs));
    prompts.answers = {PromptAnswer::No};
    window->close();
    EXPECT_TRUE(window->isHidden());
    EXPECT_FALSE(fs::exists(file));
}

struct RestoreCase {
    const char* name;
    int language;
    PromptAnswer answer;
    const char* question;
};

void PrintTo(const RestoreCase& c, std::ostream* os) {
    *os << c.name;
}

class RestoreTest : public DocumentWindowTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, TheStartOffersWhatACrashLeft) {
    const RestoreCase& c = GetParam();
    // What a run that died left: a named document with one channel more than its file.
    AppState before = startedState(c.language);
    setChannelRx(before, 1, "433");
    commitEdits(before);
    takeSnapshot(before);
    setChannelRx(before, 2, "446.00625");
    commitEdits(before);
    const RecoveredDocument left{"/radios/shop.tw", before.savedImage, before.image};
    {
        RecoveryStore crashed(dir / "state");
        ASSERT_TRUE(crashed.acquire());
        ASSERT_TRUE(crashed.save(left).ok);
    }
    recovery = std::make_unique<RecoveryStore>(dir / "state");
    prefer("Language", c.language == 0 ? "0" : "1");
    prompts.answers = {c.answer};
    start();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, QString::fromUtf8(c.question));
    EXPECT_EQ(prompts.asked[0].title, "RV47");
    EXPECT_EQ(prompts.asked[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(prompts.asked[0].defaultButton, PromptAnswer::Yes);
    if (c.answer == PromptAnswer::Yes) {
        EXPECT_EQ(state.image, left.image);
        EXPECT_EQ(state.savedImage, left.snapshot);
        EXPECT_EQ(state.fileName, "/radios/shop.tw");
        EXPECT_EQ(shown(1, col::kRxFreq), "433.00000");
        EXPECT_EQ(shown(2, col::kRxFreq), "446.00625");
        EXPECT_TRUE(window->windowTitle().endsWith("/radios/shop.tw]"));
        EXPECT_TRUE(hasUnsavedChanges(state)); // still to be saved
        EXPECT_TRUE(fs::exists(recovery->recoveryFile()));
    } else {
        EXPECT_EQ(shown(1, col::kRxFreq), "");
        EXPECT_EQ(state.fileName, "Untitled");
        EXPECT_FALSE(hasUnsavedChanges(state));
        EXPECT_FALSE(fs::exists(recovery->recoveryFile()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RestoreTest,
    ::testing::Values(
        RestoreCase{"YesEnglish", 0, PromptAnswer::Yes,
                    "The program did not end normally. Restore the unsaved channels?"},
        RestoreCase{"YesChinese", 1, PromptAnswer::Yes,
                    "程序上次没有正常结束。是否恢复未保存的信道？"},
        RestoreCase{"NoEnglish", 0, PromptAnswer::No,
                    "The program did not end normally. Restore the unsaved channels?"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace rv47::test
