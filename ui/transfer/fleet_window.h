#pragma once

// Program > Program Several Radios...: the document into many radios at
// once, each on its own port with the whole safe write of a single radio
// (read and backup, what will change when that is on, write, read-back).
// One row per port: tick it, Start, and the row shows the radio's phase,
// progress and outcome; a radio can be cancelled alone, and once it is done
// the next radio put on the same cable starts with "Next Radio on This
// Port". Every radio that ends adds a row to the log.

#include "link/fleet_run.h"
#include "link/port_list_qt.h"

#include <QDialog>
#include <QList>

#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace rv47 {

class KeyValueStore;
class Prompts;
struct AppState;

class FleetWindow final : public QDialog {
    Q_OBJECT
public:
    enum Column { ColPort, ColDevice, ColAdapter, ColPhase, ColProgress, ColOutcome, ColCount };

    /// The ports offered are those given (the program passes
    /// presentSerialPorts(): the system's and the mapped ones). The
    /// document is taken as it stands; state is not changed.
    FleetWindow(const AppState& state, QList<SerialPortEntry> ports, Prompts& prompts,
                KeyValueStore& preferences, QWidget* parent = nullptr);
    ~FleetWindow() override;

    QLabel* introLabel = nullptr;
    QTableWidget* radioTable = nullptr;
    QLabel* logLabel = nullptr;
    QLabel* summaryLabel = nullptr;
    QPushButton* startButton = nullptr;
    QPushButton* cancelRadioButton = nullptr;
    QPushButton* cancelAllButton = nullptr;
    QPushButton* nextRadioButton = nullptr;
    QPushButton* closeButton = nullptr;

    /// The log every radio's row goes to (default: $XDG_DATA_HOME/rv47/fleet-log.csv).
    void setLogFile(const std::filesystem::path& file);
    const std::filesystem::path& logFile() const { return log_; }

    /// Ticks or unticks the port's row.
    void choosePort(int portNumber, bool chosen);
    /// The row of a port, -1 when it is not listed.
    int rowOfPort(int portNumber) const;
    QProgressBar* progressOf(int row) const;
    /// The run under way or last run; null before the first Start.
    const FleetRun* run() const { return run_.get(); }

    void start();
    void cancelRadio();
    void cancelAll();
    void nextRadio();

protected:
    void reject() override;

private:
    void retranslate();
    void radioChanged(int slot);
    void radioFinished(int slot);
    void askNextChanges();
    void updateButtons();
    void updateSummary();
    int slotOfRow(int row) const;

    const AppState& state_;
    Prompts& prompts_;
    KeyValueStore& preferences_;
    QList<SerialPortEntry> ports_;
    std::vector<QProgressBar*> bars_;
    std::filesystem::path log_;
    std::unique_ptr<FleetRun> run_;
    std::vector<int> rowOfSlot_;
    std::deque<std::pair<int, ImageDiff>> changesToAsk_;
    bool asking_ = false;
    bool showChanges_ = true;
    int lang_ = 0;
};

/// Opens the window for the document (after the edits are committed).
void ProgramSeveralRadios(AppState& state, Prompts& prompts, KeyValueStore& preferences,
                          QWidget* owner);

} // namespace rv47
