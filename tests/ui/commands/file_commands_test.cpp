// The File commands on the prompt seam: questions, file dialogs, messages,
// and what each command leaves in the document.

#include "commands_test_support.h"

#include "model/channel_table.h"
#include "model/settings.h"
#include "persistence/data_file.h"
#include "model/document.h"
#include "ui/file_commands.h"
#include "scripted_prompts.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rv47 {
namespace {

namespace fs = std::filesystem;
using test::ScriptedPrompts;
using test::TempDir;
using test::writeBytes;

QString qpath(const fs::path& p) {
    return QString::fromStdString(p.string());
}

class FileCommandsTest : public ::testing::Test {
protected:
    AppState state = test::startedState(0);
    ScriptedPrompts prompts;
    TempDir dir;
    int focusCommits = 0;
    int shown = 0;
    FileCommandHost host{state, prompts, nullptr, [this] { ++focusCommits; }, [this] { ++shown; }};

    /// A document that differs from the defaults in a channel and a setting,
    /// committed the way the window commits it.
    void editAndCommit(const std::string& rx = "433.12500") {
        state.Channels.setCell(1, col::kRxFreq, rx);
        state.Channels.setCell(1, col::kTxFreq, rx);
        CommitEdits(state);
    }

    /// A data file holding an image that differs from the current one.
    fs::path otherFile(const std::string& name = "other.tw") {
        AppState other = test::startedState(0);
        other.BandLow = 433.5;
        other.BandHigh = 470;
        StoreBandLimits(other);
        other.Channels.setCell(2, col::kRxFreq, "446.00625");
        other.Channels.setCell(2, col::kTxFreq, "446.00625");
        CommitEdits(other);
        const fs::path p = dir / name;
        EXPECT_TRUE(WriteDataFile(p, other.Image).ok);
        otherImage = other.Image;
        return p;
    }
    RadioImage otherImage;
};

// ---- New ------------------------------------------------------------------

TEST_F(FileCommandsTest, NewAsksAlertWithCancelAsDefault) {
    prompts.answers = {PromptAnswer::Cancel};
    NewDocument(host);
    ASSERT_EQ(prompts.asked.size(), 1u);
    const PromptMessage& q = prompts.asked.front();
    EXPECT_EQ(q.text, "All data will be cleared.");
    EXPECT_EQ(q.title, "Alert!");
    EXPECT_EQ(q.icon, PromptIcon::Warning);
    EXPECT_EQ(q.buttons, PromptButtons::OkCancel);
    EXPECT_EQ(q.defaultButton, PromptAnswer::Cancel);

    state.LanguageIndex = 1;
    prompts.answers = {PromptAnswer::Cancel};
    NewDocument(host);
    EXPECT_EQ(prompts.asked.back().text, "所有数据将被清空。");
    EXPECT_EQ(prompts.asked.back().title, "警告!");
}

TEST_F(FileCommandsTest, NewCancelChangesNothing) {
    editAndCommit();
    state.Image.at(0x700 - 1) = 0x42; // an uncommitted change of the image
    const AppState before = state;
    prompts.answers = {PromptAnswer::Cancel};
    EXPECT_FALSE(NewDocument(host));
    EXPECT_EQ(state.Image, before.Image);
    EXPECT_EQ(state.SavedImage, before.SavedImage);
    EXPECT_EQ(state.Channels, before.Channels);
    EXPECT_EQ(state.Panel, before.Panel);
    EXPECT_EQ(shown, 0);
}

TEST_F(FileCommandsTest, NewOkResetsImageKeepsCountBandNameAndTitle) {
    // A 40-channel document in the 136-174 band, named, with edits.
    state.GridRows = 41;
    RefreshChannelOP(state);
    state.PreviousRows = 41;
    state.Image.at(layout::kChannelCount) = 40;
    state.BandLow = 136;
    state.BandHigh = 174;
    StoreBandLimits(state);
    state.CurrentFileName = "/somewhere/radio.tw";
    BuildCaption(state);
    state.CurrentFileName = "/somewhere/renamed.tw"; // as Save As leaves it: title not rebuilt
    editAndCommit("150.00000");
    state.Image.at(0x6F0) = 0x99; // a spare byte a service window might change

    AppState fresh = test::startedState(0, 41);
    fresh.BandLow = 136;
    fresh.BandHigh = 174;
    StoreBandLimits(fresh);
    SetImageDefaults(fresh);
    RefreshChData(fresh);

    const std::string caption = state.Caption;
    prompts.answers = {PromptAnswer::Ok};
    ASSERT_TRUE(NewDocument(host));
    EXPECT_EQ(state.Image.at(layout::kChannelCount), 40);
    EXPECT_EQ(state.Image.row(layout::kIdentRow)[6], fresh.Image.row(layout::kIdentRow)[6]);
    EXPECT_EQ(state.Image, fresh.Image);
    EXPECT_FALSE(IsModified(state));
    EXPECT_EQ(state.Channels.cell(1, col::kRxFreq), fresh.Channels.cell(1, col::kRxFreq));
    EXPECT_EQ(state.Channels, fresh.Channels);
    EXPECT_EQ(state.GridRows, 41);
    EXPECT_EQ(state.CurrentFileName, "/somewhere/renamed.tw");
    EXPECT_EQ(state.Caption, caption);
    EXPECT_EQ(shown, 1);
}

// ---- Save and Save As -----------------------------------------------------

TEST_F(FileCommandsTest, FirstSaveOffersUntitledSecondSaveWritesWithoutDialog) {
    editAndCommit();
    const fs::path target = dir / "first.tw";
    prompts.files = {qpath(target)};
    ASSERT_TRUE(SaveDataFile(host));
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(prompts.fileRequests[0].initialName, "Untitled.tw");
    EXPECT_EQ(prompts.fileRequests[0].filter, "tw Files (*.tw)|*.tw");
    EXPECT_TRUE(prompts.fileRequests[0].askBeforeOverwrite);
    EXPECT_EQ(state.CurrentFileName, target.string());
    EXPECT_EQ(ReadDataFile(target).image, state.Image);
    EXPECT_EQ(focusCommits, 1);

    editAndCommit("440.50000");
    ASSERT_TRUE(SaveDataFile(host));
    EXPECT_EQ(prompts.fileRequests.size(), 1u); // no second dialog
    EXPECT_EQ(ReadDataFile(target).image, state.Image);
    EXPECT_EQ(prompts.unexpected, 0);
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(FileCommandsTest, SaveDialogCancelledWritesNothingAndKeepsUntitled) {
    editAndCommit();
    prompts.files = {std::nullopt};
    EXPECT_FALSE(SaveDataFile(host));
    EXPECT_EQ(state.CurrentFileName, "Untitled");
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(FileCommandsTest, SaveAsStartsFromCurrentNameAndCancelKeepsIt) {
    const fs::path first = dir / "a.tw";
    state.CurrentFileName = first.string();
    prompts.files = {std::nullopt};
    EXPECT_FALSE(SaveDataFileAs(host));
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(prompts.fileRequests[0].initialName, qpath(first));
    EXPECT_EQ(state.CurrentFileName, first.string());
    EXPECT_FALSE(fs::exists(first));

    // Over an existing, longer file: its whole content is replaced.
    const fs::path second = dir / "b.tw";
    writeBytes(second, std::vector<std::uint8_t>(5000, 0xAB));
    prompts.files = {qpath(second)};
    ASSERT_TRUE(SaveDataFileAs(host));
    EXPECT_EQ(state.CurrentFileName, second.string());
    EXPECT_EQ(fs::file_size(second), EncodeDataFile(state.Image).size());
    EXPECT_EQ(ReadDataFile(second).image, state.Image);
}

TEST_F(FileCommandsTest, WriteFailureShowsSystemErrorAndKeepsOldFile) {
    const fs::path cases[] = {dir / "no-such-folder" / "x.tw", dir / "is-a-folder.tw"};
    fs::create_directory(dir / "is-a-folder.tw");
    for (const fs::path& target : cases) {
        SCOPED_TRACE(target.string());
        prompts.asked.clear();
        state.CurrentFileName = target.string();
        EXPECT_FALSE(SaveDataFile(host));
        ASSERT_EQ(prompts.asked.size(), 1u);
        const PromptMessage& m = prompts.asked.front();
        EXPECT_EQ(m.title, "RV47");
        EXPECT_EQ(m.icon, PromptIcon::Warning);
        EXPECT_EQ(m.buttons, PromptButtons::Ok);
        EXPECT_FALSE(m.text.isEmpty());
    }
    EXPECT_TRUE(fs::is_directory(dir / "is-a-folder.tw"));
}

// ---- Open -----------------------------------------------------------------

TEST_F(FileCommandsTest, OpenTakesFileImageSnapshotAndPath) {
    const fs::path file = otherFile();
    prompts.files = {qpath(file)};
    ASSERT_TRUE(OpenDataFile(host));
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(prompts.fileRequests[0].initialName, "");
    EXPECT_EQ(prompts.fileRequests[0].filter, "tw Files (*.tw)|*.tw");
    EXPECT_TRUE(prompts.asked.empty()); // nothing was modified
    EXPECT_EQ(state.Image, otherImage);
    EXPECT_FALSE(IsModified(state));
    EXPECT_EQ(state.Channels.cell(2, col::kRxFreq), "446.00625");
    EXPECT_EQ(state.CurrentFileName, file.string());
    EXPECT_EQ(state.Caption,
              "RV47 Programming Software [433.5 - 470 MHz]  [FileName:" + file.string() + "]");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(focusCommits, 0);

    // A later Save goes back to the opened file, without a dialog.
    editAndCommit("470.00000");
    ASSERT_TRUE(SaveDataFile(host));
    EXPECT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(ReadDataFile(file).image, state.Image);
}

struct UnsavedCase {
    friend void PrintTo(const UnsavedCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    PromptAnswer answer;
    bool named;                       // the document already has a file
    std::optional<bool> saveDialogOk; // Yes on an untitled document: the Save dialog's answer
    bool opened;                      // the chosen file ends up loaded
    bool saved;                       // the edited document was written first
};

class OpenUnsavedTest : public FileCommandsTest,
                        public ::testing::WithParamInterface<UnsavedCase> {};

TEST_P(OpenUnsavedTest, QuestionDecidesSaveAndOpen) {
    const UnsavedCase& c = GetParam();
    const fs::path file = otherFile();
    const fs::path saved = dir / "saved.tw";
    if (c.named)
        state.CurrentFileName = saved.string();
    editAndCommit();
    state.Image.at(layout::kVolume) = 3; // changed since the last snapshot
    ASSERT_TRUE(IsModified(state));
    const RadioImage edited = state.Image;

    prompts.answers = {c.answer};
    if (c.saveDialogOk)
        prompts.files.push_back(*c.saveDialogOk ? std::optional<QString>(qpath(saved))
                                                : std::optional<QString>());
    if (c.answer != PromptAnswer::Cancel)
        prompts.files.push_back(qpath(file));

    EXPECT_EQ(OpenDataFile(host), c.opened);
    ASSERT_GE(prompts.asked.size(), 1u);
    const PromptMessage& q = prompts.asked.front();
    EXPECT_EQ(q.text, "File has been modified, save it now?");
    EXPECT_EQ(q.title, "");
    EXPECT_EQ(q.icon, PromptIcon::Warning);
    EXPECT_EQ(q.buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(prompts.unexpected, 0);
    EXPECT_TRUE(prompts.files.empty());

    EXPECT_EQ(fs::exists(saved), c.saved);
    if (c.saved) {
        EXPECT_EQ(ReadDataFile(saved).image, edited);
    }
    EXPECT_EQ(state.Image, c.opened ? otherImage : edited);
    if (c.opened) {
        EXPECT_EQ(state.CurrentFileName, file.string());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, OpenUnsavedTest,
    ::testing::Values(
        UnsavedCase{"No", PromptAnswer::No, false, std::nullopt, true, false},
        UnsavedCase{"Cancel", PromptAnswer::Cancel, false, std::nullopt, false, false},
        UnsavedCase{"YesNamed", PromptAnswer::Yes, true, std::nullopt, true, true},
        UnsavedCase{"YesUntitledSaved", PromptAnswer::Yes, false, true, true, true},
        UnsavedCase{"YesUntitledSaveCancelled", PromptAnswer::Yes, false, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileCommandsTest, OpenGoesOnWhenTheSaveFails) {
    const fs::path file = otherFile();
    state.CurrentFileName = (dir / "missing-folder" / "x.tw").string();
    state.Image.at(layout::kVolume) = 3;
    prompts.answers = {PromptAnswer::Yes};
    prompts.files = {qpath(file)};
    EXPECT_TRUE(OpenDataFile(host));
    ASSERT_EQ(prompts.asked.size(), 2u); // the question, then the write failure
    EXPECT_EQ(prompts.asked[1].icon, PromptIcon::Warning);
    EXPECT_EQ(state.Image, otherImage);
}

TEST_F(FileCommandsTest, OpenDialogCancelledChangesNothing) {
    prompts.files = {std::nullopt};
    const AppState before = state;
    EXPECT_FALSE(OpenDataFile(host));
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(state.Image, before.Image);
    EXPECT_EQ(state.CurrentFileName, before.CurrentFileName);
    EXPECT_EQ(shown, 0);
}

TEST_F(FileCommandsTest, RefusedFileShowsItsMessageAndChangesNothing) {
    AppState plain = test::startedState(0);
    const std::vector<std::uint8_t> record = BuildDataRecord(plain.Image);
    struct Case {
        const char* fixture; // under tests/data, or nullptr for the bytes below
        std::vector<std::uint8_t> bytes;
        const char* title; // nullptr: no message at all
        int language;
        const char* text;
    };
    const Case cases[] = {
        {"fuzz/data_file/record_1809.tw", {}, "RV47", 0, "Incorrect File Type."},
        {"fuzz/data_file/signature_changed.tw", {}, "RV47", 1, "文件类型不正确。"},
        {nullptr, record, "Error", 0, "Incorrect File Type."}, // not compressed at all
        {nullptr, {}, "Error", 1, "文件类型不正确。"},         // empty file
        {"no-such-file.tw", {}, nullptr, 0, ""},               // unreadable: silent
    };
    editAndCommit();
    state.CurrentFileName = "/kept/name.tw";
    BuildCaption(state);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture ? c.fixture : "bytes");
        fs::path file = dir / ("refused" + std::to_string(n++) + ".tw");
        if (c.fixture)
            file = test::dataPath(c.fixture);
        else
            writeBytes(file, c.bytes);
        state.LanguageIndex = c.language;
        const AppState before = state;
        prompts.asked.clear();
        prompts.files = {qpath(file)};
        EXPECT_FALSE(OpenDataFile(host));
        if (c.title) {
            ASSERT_EQ(prompts.asked.size(), 1u);
            EXPECT_EQ(prompts.asked[0].text, QString::fromUtf8(c.text));
            EXPECT_EQ(prompts.asked[0].title, c.title == std::string("Error") && c.language == 1
                                                  ? QStringLiteral("错误")
                                                  : QString::fromUtf8(c.title));
            EXPECT_EQ(prompts.asked[0].icon, PromptIcon::Error);
        } else {
            EXPECT_TRUE(prompts.asked.empty());
        }
        EXPECT_EQ(state.Image, before.Image);
        EXPECT_EQ(state.SavedImage, before.SavedImage);
        EXPECT_EQ(state.Channels, before.Channels);
        EXPECT_EQ(state.CurrentFileName, before.CurrentFileName);
        EXPECT_EQ(state.Caption, before.Caption);
    }
    EXPECT_EQ(shown, 0);
}

} // namespace
} // namespace rv47
