// Safe writing as the main window runs it against the radio simulator on a
// pseudo-terminal: backups of what was read, and File > Backups... over them.

#include "../main/main_window_fixture.h"
#include "radio_sim_process.h"

#include "persistence/backups.h"
#include "persistence/data_file.h"
#include "ui/backup_commands.h"
#include "ui/main/backups_dialog.h"
#include "ui/transfer/diff_dialog.h"

#include <QAction>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace rv47 {
namespace {

namespace fs = std::filesystem;
using test::RadioSimProcess;

constexpr int kSimPort = 9;

class SafeWriteTest : public test::MainWindowTest {
protected:
    void SetUp() override { fs::remove_all(backupFolder()); }
    void TearDown() override {
        test::MainWindowTest::TearDown();
        fs::remove_all(backupFolder());
    }
    void startOnSimPort() {
        prefer("gbPort", "9");
        startEnglish();
    }
    static std::vector<std::string> rowsOf(QDialog& d) {
        std::vector<std::string> out;
        for (const QString& r : dynamic_cast<DiffDialog&>(d).shownRows())
            out.push_back(r.toStdString());
        return out;
    }
};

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
    EXPECT_EQ(ReadDataFile(backups[0].path).image, state.Image);

    std::vector<std::string> listed;
    std::vector<std::string> compared;
    prompts.dialogs = {[&](QDialog& d) {
                           auto& list = dynamic_cast<BackupsDialog&>(d);
                           for (int c = 1; c < list.tblBackups->columnCount(); ++c)
                               listed.push_back(list.tblBackups->item(0, c)->text().toStdString());
                           list.cmdCompare->click();
                           return int(QDialog::Rejected);
                       },
                       [&](QDialog& d) {
                           compared = rowsOf(d);
                           return int(QDialog::Rejected);
                       }};
    window->mnuFile_Backups->trigger();
    EXPECT_EQ(listed,
              (std::vector<std::string>{"400 - 480 MHz", "12", "400.12500  400.62500  401.12500"}));
    EXPECT_EQ(compared, (std::vector<std::string>{"The two hold the same."}));
    EXPECT_EQ(prompts.unexpected, 0);
}

} // namespace
} // namespace rv47
