#pragma once

// The transfer window: a progress bar and a percentage while one read or one
// write of the radio image runs. It has no close button; the transfer ends
// it, by completing or by the user answering the retry question with Cancel.
// The step machine is the core's CloneTransfer; this window gives it the
// serial line, the two timers, the port list and the user's side.

#include "link/clone_transfer.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;

namespace rv47 {

class CablePortList;
class Prompts;
class QtSerialLine;
class QtTransferTimer;

/// What the transfer window needs from the main window.
struct TransferWindowHooks {
    /// A read has completed and the state has been refreshed from the image
    /// (band limits, channel count, grid, settings, caption), before
    /// "Reading completed!" is shown: show it.
    std::function<void()> readApplied;
    /// Status panel 2 ("COM3" / "通信端口3"), when the port scan moves on or
    /// a cancel puts the port back.
    std::function<void(const std::string&)> setPortPanel;
};

class TransferWindow final : public QDialog, public TransferUser {
    Q_OBJECT
public:
    /// A read or a write on the computer's serial ports (the port map) with
    /// real timers.
    TransferWindow(AppState& state, clone::Direction direction, Prompts& prompts,
                   TransferWindowHooks hooks, QWidget* parent = nullptr);
    /// The same on a given line and port list.
    TransferWindow(AppState& state, clone::Direction direction, Prompts& prompts, SerialLine& line,
                   PortList& ports, TransferWindowHooks hooks, QWidget* parent = nullptr);
    ~TransferWindow() override;

    QProgressBar* progressBar = nullptr;
    QLabel* percentLabel = nullptr;

    /// Starts the transfer, once; showing the window the first time calls it.
    void startTransfer();
    /// Verify a write, or read into an image of its own; before the window shows.
    void setTransferOptions(const CloneTransfer::Options& options);

    CloneTransfer::Outcome outcome() const;
    const CloneTransfer& transfer() const { return *transfer_; }

    // TransferUser
    void setTitle(const std::string& title) override;
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;
    void setPercentText(const std::string& text) override;
    void setPortPanel(const std::string& text) override;
    void showPortError(const TransferMessage& message) override;
    bool showsPortErrorLater() const override { return true; }
    /// Shows the question once the handler that asked it has returned.
    void askRetry(const TransferMessage& message) override;
    void showCompleted(const TransferMessage& message) override;
    void showPartlyWritten(const TransferMessage& message) override;
    void showVerifyFailed(const TransferMessage& message) override;
    void showNothingWritten(const TransferMessage& message) override;
    void waitingForPort(const std::string& text) override;
    void readApplied() override;
    void closeWindow() override;

    /// The retry question's box, with why it stopped and what this computer
    /// puts in the way; the user's answer.
    RetryAnswer showRetryQuestion(const TransferMessage& message);

    /// Only the transfer closes the window: Escape and the window system's
    /// close request are refused while it runs.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build(clone::Direction direction);

    AppState& state_;
    Prompts& prompts_;
    TransferWindowHooks hooks_;
    std::unique_ptr<QtSerialLine> ownLine_;
    std::unique_ptr<CablePortList> ownPorts_;
    std::vector<int> scanTried_; // the ports the scan moved to since the last question
    SerialLine* line_ = nullptr;
    PortList* ports_ = nullptr;
    std::unique_ptr<QtTransferTimer> sendTimer_;
    std::unique_ptr<QtTransferTimer> waitTimer_;
    std::unique_ptr<QtTransferTimer> quietLimitTimer_;
    std::unique_ptr<CloneTransfer> transfer_;
    bool started_ = false; // the start is queued or done
    bool loaded_ = false;  // the transfer has started
    bool closing_ = false;
};

/// The read command: "Read data from radio." / "Do you wish to continue?";
/// OK runs a read in the transfer window. Returns how the transfer ended
/// (Running when the user said Cancel and nothing was transferred).
CloneTransfer::Outcome readFromRadio(AppState& state, Prompts& prompts, TransferWindowHooks hooks,
                                     QWidget* owner);

/// The write command, after commitEdits: the two bytes a write carries are
/// set in the image (they stay set if the user then says Cancel), then the
/// question "Write data to radio." / "Do you wish to continue?"; OK runs the write.
CloneTransfer::Outcome writeToRadio(AppState& state, Prompts& prompts, TransferWindowHooks hooks,
                                    QWidget* owner);

/// The question of a read (1881) or a write (1880) in the state's language.
std::string transferQuestion(clone::Direction direction, int languageIndex);

} // namespace rv47
