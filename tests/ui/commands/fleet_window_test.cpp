// Program Several Radios against one simulator process serving a
// pseudo-terminal per radio: Start, a row per radio with its outcome,
// cancelling one radio, the changes asked for each, and the next radio on
// the same cable.

#include "../main/main_window_fixture.h"

#include "link/clone_protocol.h"
#include "link/port_list_qt.h"
#include "link/write_check.h"
#include "model/settings.h"
#include "persistence/backups.h"
#include "persistence/csv_text.h"
#include "persistence/fleet_log.h"
#include "persistence/preferences.h"
#include "persistence/safety_settings.h"
#include "scripted_prompts.h"
#include "test_data.h"
#include "ui/transfer/diff_dialog.h"
#include "ui/transfer/fleet_window.h"

#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace rv47 {
namespace {

namespace fs = std::filesystem;

// Drives the fleet window against a child process whose pseudo-terminals stand behind port numbers
// from 41 up. The fixture supplies the document, scripted prompts, an in-memory settings store and
// a log in a temporary folder. A run test ticks ports, clicks Start and keeps events going until
// the run reports itself finished; then it reads the table, the log, the backups or the memory the
// simulator saved. Simulator and port mappings must be in place before the window opens, so these
// tests assert ready() first.
constexpr int kFirstPort = 41;

/// rv47-radio-sim serving radios 1..N on COM41.., each with the options given for it.
class SimulatedRadios {
public:
    // The keys of own are radio numbers counted from 1. If the process does not start, the
    // constructor returns early with ready_ still false and no port mapped, so a test has to check
    // ready() before it opens the window.
    SimulatedRadios(int count, const std::map<int, QStringList>& own = {}) : count_(count) {
        // The {n} in both paths stands for the radio number: link(2) and memory(2) rebuild the
        // same names as radio2 and out2.bin, so the patterns here and there must change together.
        QStringList args{"--radios",   QString::number(count),
                         "--link",     QString::fromStdString((dir_ / "radio{n}").string()),
                         "--channels", "12",
                         "--save-raw", QString::fromStdString((dir_ / "out{n}.bin").string())};
        // {2, {"--silent"}} becomes "--radio 2 --silent", so the option follows the radio it
        // belongs to.
        for (const auto& [n, options] : own)
            args << "--radio" << QString::number(n) << options;
        // Forwards just the error channel, so the simulator's complaints reach the test output
        // while its standard output stays readable for the ready lines.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(RV47_BINARY_DIR "/tools/radio_sim/rv47-radio-sim"), args);
        if (!process_.waitForStarted(10000))
            return;
        int ready = 0;
        // Counts one "ready" line per radio. The loop also ends when the process exits or stays
        // quiet for ten seconds, and the count then falls short.
        while (ready < count && process_.state() == QProcess::Running) {
            // Looks at buffered lines before waiting, because waitForReadyRead reports new data
            // and would sit out its timeout over a line that has already arrived.
            if (!process_.canReadLine() && !process_.waitForReadyRead(10000))
                break;
            while (process_.canReadLine())
                ready += process_.readLine().startsWith("ready") ? 1 : 0;
        }
        ready_ = ready == count;
        // Radio n sits on port 40 + n, so radio 3 is COM43; entries() and the destructor use the
        // same sum.
        for (int n = 1; n <= count; ++n)
            mapPort(kFirstPort + n - 1, QString::fromStdString(link(n)), false);
    }
    // The mappings are made through a free function and would outlive this object, so they are
    // taken back here for the tests that follow.
    ~SimulatedRadios() {
        stop();
        for (int n = 1; n <= count_; ++n)
            unmapPort(kFirstPort + n - 1);
    }

    bool ready() const { return ready_; }
    std::string link(int n) const { return (dir_ / ("radio" + std::to_string(n))).string(); }
    // Ends the simulator before reading the file, which takes all its radios off their lines. Call
    // it after the run has finished.
    std::vector<std::uint8_t> memory(int n) {
        stop();
        return test::readBytes(dir_ / ("out" + std::to_string(n) + ".bin"));
    }
    // May be called twice: after memory() has stopped the process, the destructor finds it not
    // running and returns at once.
    void stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        process_.waitForFinished(10000);
    }
    QList<SerialPortEntry> entries() const {
        QList<SerialPortEntry> list;
        for (int n = 1; n <= count_; ++n)
            list.push_back({kFirstPort + n - 1, QString::fromStdString(link(n)), QString()});
        return list;
    }

private:
    // Declared before process_ so that it is destroyed after it: the folder holds the simulator's
    // links and output files.
    test::TempDir dir_;
    int count_;
    QProcess process_;
    bool ready_ = false;
};

class FleetWindowTest : public ::testing::Test {
protected:
    // The backup folder is the default one, shared by the tests, so it is emptied before and after
    // each; the test that counts backups relies on starting from none.
    void SetUp() override {
        // Matches the "--channels 12" the simulator is started with, and the 12 passed to
        // writeOrder below.
        state.image.at(layout::kChannelCount) = 12;
        setImageDefaults(state);
        state.image.identRow().setLowerLimit({0x40, 0x00});
        state.image.identRow().setUpperLimit({0x48, 0x00});
        state.gridRows = 13;
        state.fileName = "school.tw";
        state.languageIndex = 0;
        fs::remove_all(defaultBackupFolder());
        SafetySettings safety;
        // Without this, Start could raise a changes dialog that no script answers. The test about
        // that dialog turns it on again before opening the window.
        safety.showChangesBeforeWrite = false;
        writeSafetySettings(store, safety);
    }
    void TearDown() override { fs::remove_all(defaultBackupFolder()); }

    // The log goes into the fixture's temporary folder, the same path logRows() reads. The window
    // gets the fixture's state, prompts and store, so a test changes these before calling this.
    std::unique_ptr<FleetWindow> open(SimulatedRadios& radios) {
        auto w = std::make_unique<FleetWindow>(state, radios.entries(), prompts, store);
        w->setLogFile(dir / "fleet.csv");
        return w;
    }
    // qWaitFor goes on processing events while it polls, which a plain sleep would not. It returns
    // false after 60 seconds, hence the ASSERT_TRUE around the calls.
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60000); }
    static QString cell(FleetWindow& w, int row, int column) {
        return w.radioTable->item(row, column)->text();
    }
    // Starts at record 1 to pass over the header. The tests use field 1 for the port, 5 for the
    // file name and 7 for the outcome.
    std::vector<std::vector<std::string>> logRows() const {
        const CsvText csv = parseCsvText(test::readText(dir / "fleet.csv"));
        std::vector<std::vector<std::string>> rows;
        for (std::size_t i = 1; i < csv.records.size(); ++i)
            rows.push_back(csv.records[i].fields);
        return rows;
    }

    test::TempDir dir;
    AppState state;
    test::ScriptedPrompts prompts;
    MemoryKeyValueStore store;
};

// Radio 2 is silent, so one run shows both results: its failure must not stop radios 1 and 3, and
// its log row must still appear.
TEST_F(FleetWindowTest, StartWritesEveryTickedRadioAndShowsEachOutcome) {
    SimulatedRadios radios(3, {{2, {"--silent"}}});
    ASSERT_TRUE(radios.ready());
    auto w = open(radios);
    ASSERT_EQ(w->radioTable->rowCount(), 3);
    EXPECT_EQ(cell(*w, 0, FleetWindow::ColPort), "COM41");
    EXPECT_EQ(cell(*w, 0, FleetWindow::ColAdapter), "pseudo-terminal");
    EXPECT_FALSE(w->startButton->isEnabled()); // nothing ticked yet
    for (int port : {41, 42, 43})
        w->choosePort(port, true);
    w->startButton->click();
    EXPECT_FALSE(w->startButton->isEnabled());
    ASSERT_TRUE(waitFor([&] { return w->run()->allFinished(); }));

    EXPECT_EQ(cell(*w, 0, FleetWindow::ColOutcome), "Written and verified");
    EXPECT_EQ(cell(*w, 1, FleetWindow::ColOutcome), "Nothing written");
    // The cell holds the short outcome; the reason, and the assurance that nothing was written,
    // are in its tooltip.
    EXPECT_EQ(w->radioTable->item(1, FleetWindow::ColOutcome)->toolTip().toStdString(),
              "Reading the radio before the write did not complete: the radio did not answer. "
              "Nothing was written.");
    EXPECT_EQ(cell(*w, 2, FleetWindow::ColOutcome), "Written and verified");
    EXPECT_EQ(w->progressOf(0)->value(), 100);
    EXPECT_EQ(w->summaryLabel->text(), "2 of 3 radios written and verified.");
    EXPECT_TRUE(w->startButton->isEnabled());

    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 3u);
    // Rows are told apart by their port field, so the check does not depend on the order in which
    // the radios finish.
    for (const auto& row : rows) {
        EXPECT_EQ(row.at(5), "school.tw");
        EXPECT_EQ(row.at(7), row.at(1) == "COM42" ? "not-written" : "verified");
    }
    // Prepares a copy the way a write does, because the bytes sent may differ from those in the
    // document.
    RadioImage prepared = state.image;
    clone::prepareImageForWrite(prepared);
    const std::vector<std::uint8_t> written = radios.memory(1);
    // Row r begins at byte r * kRowSize of the saved memory. Rows outside the write order are not
    // compared.
    for (const int r : clone::writeOrder(12))
        EXPECT_TRUE(std::equal(prepared.row(r).begin(), prepared.row(r).end(),
                               written.begin() + r * kRowSize))
            << "row " << r;
    EXPECT_EQ(prompts.unexpected, 0);
}

TEST_F(FleetWindowTest, CancellingOneRadioLeavesTheOthersToFinish) {
    SimulatedRadios radios(2);
    ASSERT_TRUE(radios.ready());
    auto w = open(radios);
    w->choosePort(41, true);
    w->choosePort(42, true);
    w->startButton->click();
    // The cancel button works on the current row, so radio 1 has to be selected first.
    w->radioTable->setCurrentCell(0, FleetWindow::ColPort);
    // Once rows have gone out (a busy machine may be reading them back by then).
    ASSERT_TRUE(waitFor([&] {
        const FleetRadio& r = w->run()->radio(0);
        return (r.phase() == RadioPhase::Writing || r.phase() == RadioPhase::Verifying) &&
               r.percent() > 20;
    }));
    // Taken right before the click with no event processing in between, since the expected outcome
    // depends on the phase in which the cancel lands.
    const bool verifying = w->run()->radio(0).phase() == RadioPhase::Verifying;
    ASSERT_TRUE(w->cancelRadioButton->isEnabled());
    w->cancelRadioButton->click();
    EXPECT_EQ(cell(*w, 0, FleetWindow::ColOutcome),
              verifying ? "Read-back unfinished" : "Partly written");
    // Proves that the second radio was still busy at the cancel; had it already finished, the test
    // would show nothing about leaving it alone.
    EXPECT_FALSE(w->run()->radio(1).finished());
    ASSERT_TRUE(waitFor([&] { return w->run()->allFinished(); }));
    EXPECT_EQ(cell(*w, 1, FleetWindow::ColOutcome), "Written and verified");
    EXPECT_EQ(w->summaryLabel->text(), "1 of 2 radios written and verified.");
}

TEST_F(FleetWindowTest, TheChangesAreAskedForEachRadio) {
    SafetySettings safety;
    safety.showChangesBeforeWrite = true;
    writeSafetySettings(store, safety);
    SimulatedRadios radios(2);
    ASSERT_TRUE(radios.ready());
    auto w = open(radios);
    w->choosePort(41, true);
    w->choosePort(42, true);
    int asked = 0;
    std::vector<std::string> titles;
    // Builds a dialog handler. write is captured by value because the parameter is gone by the
    // time the handler runs; the counter and titles live in the test and are taken by reference.
    auto answer = [&](bool write) {
        return [&, write](QDialog& d) {
            ++asked;
            EXPECT_NE(dynamic_cast<DiffDialog*>(&d), nullptr);
            titles.push_back(d.windowTitle().toStdString());
            return write ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
    };
    // The first dialog to appear is accepted and the second refused, whichever radio each belongs
    // to.
    prompts.dialogs = {answer(true), answer(false)};
    w->startButton->click();
    ASSERT_TRUE(waitFor([&] { return w->run()->allFinished(); }));
    EXPECT_EQ(asked, 2);
    // Each dialog names the port of its radio.
    std::sort(titles.begin(), titles.end());
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_NE(titles[0].find(" - COM41"), std::string::npos) << titles[0];
    EXPECT_NE(titles[1].find(" - COM42"), std::string::npos) << titles[1];
    // Which radio was refused depends on who asked first, so the test counts outcomes: one
    // verified and one not written.
    int verified = 0, left = 0;
    for (int slot = 0; slot < 2; ++slot) {
        verified += w->run()->radio(slot).outcome() == RadioOutcome::Verified;
        left += w->run()->radio(slot).outcome() == RadioOutcome::NotWritten;
    }
    EXPECT_EQ(verified, 1);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(prompts.unexpected, 0);
}

TEST_F(FleetWindowTest, NextRadioOnThisPortWritesTheRadioNowOnTheCable) {
    SimulatedRadios radios(1);
    ASSERT_TRUE(radios.ready());
    auto w = open(radios);
    w->choosePort(41, true);
    w->startButton->click();
    w->radioTable->setCurrentCell(0, FleetWindow::ColPort);
    EXPECT_FALSE(w->nextRadioButton->isEnabled()); // the radio on the cable is being written
    ASSERT_TRUE(waitFor([&] { return w->run()->allFinished(); }));
    ASSERT_TRUE(w->nextRadioButton->isEnabled());
    w->nextRadioButton->click();
    // The click clears the old outcome at once and puts the slot back to unfinished. Otherwise the
    // wait below would succeed on the first radio's result.
    EXPECT_EQ(cell(*w, 0, FleetWindow::ColOutcome), "");
    EXPECT_FALSE(w->run()->radio(0).finished());
    ASSERT_TRUE(waitFor([&] { return w->run()->allFinished(); }));
    EXPECT_EQ(cell(*w, 0, FleetWindow::ColOutcome), "Written and verified");
    // Two radios through one cable: two backups, two rows in the log.
    EXPECT_EQ(listBackups(defaultBackupFolder()).size(), 2u);
    EXPECT_EQ(logRows().size(), 2u);
}

TEST_F(FleetWindowTest, TheWindowSpeaksTheUsersLanguage) {
    // Set before the window is built, as the texts are checked straight after construction without
    // any run.
    state.languageIndex = 1;
    SimulatedRadios radios(1);
    ASSERT_TRUE(radios.ready());
    FleetWindow w(state, radios.entries(), prompts, store);
    EXPECT_EQ(w.windowTitle(), "批量写入多台对讲机");
    EXPECT_EQ(w.nextRadioButton->text(), "此端口下一台(&N)");
    EXPECT_EQ(w.radioTable->horizontalHeaderItem(FleetWindow::ColOutcome)->text(), "结果");
}

// Uses the main window's fixture in place of the one above, because the command is started from
// the menu.
class FleetMenuTest : public test::MainWindowTest {};

TEST_F(FleetMenuTest, ProgramSeveralRadiosOpensTheWindow) {
    startEnglish();
    EXPECT_EQ(window->action("mnuProgramSeveral")->text(), "Program &Several Radios...");
    // Leaves an edit in the grid, which must still be shown, as 401.50000, after the window has
    // been opened and dismissed.
    typeChannel(1, "401.5");
    int opened = 0;
    // The handler runs inside trigger(), so the count can be checked on the line after it.
    prompts.dialogs = {[&](QDialog& d) {
        ++opened;
        EXPECT_EQ(d.objectName(), "FleetWindow");
        EXPECT_EQ(d.windowTitle(), "Program Several Radios");
        return int(QDialog::Rejected);
    }};
    window->action("mnuProgramSeveral")->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(shown(1, col::kRxFreq), "401.50000");
    EXPECT_EQ(prompts.unexpected, 0);
}

} // namespace
} // namespace rv47
