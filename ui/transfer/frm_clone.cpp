/*
 * Carries out a single read or write of a radio in a small modal window. ReadFromRadio() and
 * WriteToRadio() go through runTransfer(), which asks first, stores the direction in the state and
 * runs the window. Once shown, the window starts its CloneTransfer, which from then on is in
 * charge: it calls back for the title, the progress, the message boxes and finally closeWindow().
 * Until that last call the user cannot close the window. The outcome is read from the transfer
 * after the window's event loop ends.
 */
#include "ui/transfer/frm_clone.h"

#include "link/clone_protocol.h"
#include "link/port_doctor.h"
#include "link/port_list_qt.h"
#include "link/serial_line_qt.h"
#include "model/document.h"
#include "model/strings.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"
#include "ui/twips.h"

#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace rv47 {

namespace {

// The message, and below it why the transfer stopped.
QString withDetail(const TransferMessage& message) {
    QString text = qs(message.text);
    if (!message.detail.empty())
        text += QLatin1Char('\n') + qs(message.detail);
    return text;
}

// Client area and controls, in twips.
constexpr int kClientWidth = 4455;
// A twip is 1/1440 inch, so at 96 dpi the client area of 4455 by 1455 is 297 by 97 pixels.
constexpr int kClientHeight = 1455;

// A fixed dialog border with a title and nothing else: no close, minimise or
// maximise box, no system menu.
constexpr Qt::WindowFlags kCloneWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

} // namespace

// Owns its line and port list. Both have to exist before build(), which hands them to the transfer
// by reference.
frmclone::frmclone(AppState& state, Prompts& prompts, CloneWindowHooks hooks, QWidget* parent)
    : QDialog(parent, kCloneWindowFlags), state_(state), prompts_(prompts),
      hooks_(std::move(hooks)) {
    ownLine_ = std::make_unique<QtSerialLine>();
    ownLine_->setLanguageIndex(state.LanguageIndex);
    ownPorts_ = std::make_unique<CablePortList>(state.LanguageIndex);
    line_ = ownLine_.get();
    ports_ = ownPorts_.get();
    build();
}

// Works on a line and a port list of the caller, who has to keep them alive as long as the window.
// ownPorts_ stays null, and askRetry() then leaves out the scan report.
frmclone::frmclone(AppState& state, Prompts& prompts, SerialLine& line, PortList& ports,
                   CloneWindowHooks hooks, QWidget* parent)
    : QDialog(parent, kCloneWindowFlags), state_(state), prompts_(prompts),
      hooks_(std::move(hooks)), line_(&line), ports_(&ports) {
    build();
}

// The transfer was given references to the timers, the line and the window itself, so it goes
// first, before any of them is destroyed.
frmclone::~frmclone() {
    // Form_Unload: the machine stops its timers and closes the port.
    transfer_.reset();
}

void frmclone::build() {
    setObjectName(QStringLiteral("frmclone"));
    setModal(true);
    setFixedSize(twips(kClientWidth), twips(kClientHeight));

    prgPercent = new QProgressBar(this);
    prgPercent->setObjectName(QStringLiteral("prgPercent"));
    prgPercent->setGeometry(twipsRect(225, 360, 4005, 375));
    // Only the lower end is fixed here; the transfer sets the upper end through
    // setProgressMaximum(). The bar's own text is off because lblPercent shows the percentage.
    prgPercent->setMinimum(0);
    prgPercent->setTextVisible(false);

    lblPercent = new QLabel(this);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    // Drawn 2625 wide at 915; as wide as the bar here, so a wider fallback
    // font for Arial cannot clip "Completion percentage: 100%".
    lblPercent->setGeometry(twipsRect(225, 960, 4005, 315));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    lblPercent->setFont(font);
    // The label sits in the middle of the window, and so does its text.
    lblPercent->setAlignment(Qt::AlignCenter);

    // The timers come before the transfer, which takes them by reference.
    tmrSend_ = std::make_unique<QtTransferTimer>();
    tmrOvertime_ = std::make_unique<QtTransferTimer>();
    transfer_ =
        std::make_unique<CloneTransfer>(state_, *line_, *tmrSend_, *tmrOvertime_, *ports_, *this);
}

CloneTransfer::Outcome frmclone::outcome() const {
    return transfer_->outcome();
}

// A window can receive more than one show event, for example when hidden and shown again; started_
// lets only the first one post the start.
void frmclone::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!started_) {
        started_ = true;
        // Once the window is on the screen, so a port error box has its owner.
        QTimer::singleShot(0, this, [this] { Form_Load(); });
    }
}

// Can also be called directly, without waiting for the window to appear. Setting started_ then
// keeps a later show event from posting another call, and loaded_ makes sure the transfer is
// started once even if a call was already posted.
void frmclone::Form_Load() {
    started_ = true;
    if (loaded_)
        return;
    loaded_ = true;
    // Stays hidden until there is something to say: setPercentText() shows it again with the first
    // text.
    lblPercent->hide();
    transfer_->start();
}

void frmclone::setTitle(const std::string& title) {
    setWindowTitle(qs(title));
}

void frmclone::setProgressMaximum(int maximum) {
    prgPercent->setMaximum(maximum);
}

void frmclone::setProgressValue(int value) {
    prgPercent->setValue(value);
}

void frmclone::setPercentText(const std::string& text) {
    lblPercent->setText(qs(text));
    lblPercent->show();
}

// Besides passing the text on, this notes each port for the report that askRetry() gives after a
// scan.
void frmclone::setPortPanel(const std::string& text) {
    // During a scan the machine has just moved to this port.
    scanTried_.push_back(state_.PortNumber);
    if (hooks_.setPortPanel)
        hooks_.setPortPanel(text);
}

void frmclone::showPortError(const TransferMessage& message) {
    prompts_.ask(this, {.text = qs(message.text),
                        .title = qs(message.title),
                        .icon = PromptIcon::Warning,
                        .buttons = PromptButtons::Ok});
}

// Builds the text in up to three parts: the message with its detail, the findings about the port's
// device, and the scan report. The transfer waits for the answer.
RetryAnswer frmclone::askRetry(const TransferMessage& message) {
    // Why it stopped, then what this computer puts in the way, if anything.
    QString text = withDetail(message);
    const QString device = devicePathForPort(state_.PortNumber);
    if (!device.isEmpty()) {
        const std::vector<std::string> lines =
            doctor::diagnosisLines(device.toLocal8Bit().toStdString(), state_.LanguageIndex);
        // This line break and the one before each line leave an empty line between the parts. It
        // is added only if there are lines to follow.
        if (!lines.empty())
            text += QStringLiteral("\n");
        for (const std::string& line : lines)
            text += QLatin1Char('\n') + qs(line);
    }
    // After the port scan, which ports it tried and which it left alone.
    if (ownPorts_) {
        const std::vector<std::string> scan = ownPorts_->scanReport(scanTried_);
        if (!scan.empty())
            text += QStringLiteral("\n");
        for (const std::string& line : scan)
            text += QLatin1Char('\n') + qs(line);
        ownPorts_->startAgain();
    }
    // Cleared after each question, so the next report names only the ports tried since this one.
    scanTried_.clear();
    const PromptAnswer answer = prompts_.ask(this, {.text = text,
                                                    .title = qs(message.title),
                                                    .icon = PromptIcon::Error,
                                                    .buttons = PromptButtons::RetryCancel,
                                                    .defaultButton = PromptAnswer::Retry});
    // Anything but Retry counts as Cancel, so a box closed without a choice does not start another
    // attempt.
    return answer == PromptAnswer::Retry ? RetryAnswer::Retry : RetryAnswer::Cancel;
}

// This and the next three methods report how a transfer ended and differ only in the icon:
// Information for completed and for nothing written, Warning for partly written, Error for a
// failed verification.
void frmclone::showCompleted(const TransferMessage& message) {
    prompts_.ask(this, {.text = withDetail(message),
                        .title = qs(message.title),
                        .icon = PromptIcon::Information,
                        .buttons = PromptButtons::Ok});
}

void frmclone::showPartlyWritten(const TransferMessage& message) {
    prompts_.ask(this, {.text = withDetail(message),
                        .title = qs(message.title),
                        .icon = PromptIcon::Warning,
                        .buttons = PromptButtons::Ok});
}

void frmclone::showVerifyFailed(const TransferMessage& message) {
    prompts_.ask(this, {.text = withDetail(message),
                        .title = qs(message.title),
                        .icon = PromptIcon::Error,
                        .buttons = PromptButtons::Ok});
}

void frmclone::showNothingWritten(const TransferMessage& message) {
    prompts_.ask(this, {.text = withDetail(message),
                        .title = qs(message.title),
                        .icon = PromptIcon::Information,
                        .buttons = PromptButtons::Ok});
}

void frmclone::waitingForPort(const std::string& text) {
    // In place of the percentage while it lasts; the bar's next step puts it back.
    if (!text.empty())
        setPercentText(text);
}

// The transfer exists from construction on, so options can be handed over before the window is
// shown and the transfer starts.
void frmclone::setTransferOptions(const CloneTransfer::Options& options) {
    transfer_->setOptions(options);
}

// The state is refreshed from the image before the hook runs, so whoever listens finds the new
// data in place.
void frmclone::readApplied() {
    RefreshFromImage(state_);
    if (hooks_.readApplied)
        hooks_.readApplied();
}

// closing_ is set before done(), so the guards in reject() and closeEvent() let the window go.
// Only a completed transfer gives Accepted; any other ending gives Rejected.
void frmclone::closeWindow() {
    closing_ = true;
    done(transfer_->outcome() == CloneTransfer::Outcome::Completed ? QDialog::Accepted
                                                                   : QDialog::Rejected);
}

// Escape arrives here. It is ignored until the transfer itself closes the window, so a key press
// cannot break off a transfer halfway.
void frmclone::reject() {
    if (closing_)
        QDialog::reject();
}

// The same rule for close requests from the window system, which can arrive even though the window
// has no close box.
void frmclone::closeEvent(QCloseEvent* event) {
    if (closing_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

// Direction 1 asks about writing; any other value asks about reading.
std::string transferQuestion(int direction, int languageIndex) {
    const int first = direction == 1 ? str::kWriteQuestion : str::kReadQuestion;
    return resString(first, languageIndex) + "\r\n" +
           resString(str::kContinueQuestion, languageIndex);
}

namespace {

// If the user declines, the result is Running although no window was opened, so callers must not
// take that value for a transfer in progress.
CloneTransfer::Outcome runTransfer(AppState& state, Prompts& prompts, CloneWindowHooks hooks,
                                   QWidget* owner, int direction) {
    PromptMessage question;
    question.text = qs(transferQuestion(direction, state.LanguageIndex));
    question.icon = PromptIcon::Question;
    question.buttons = PromptButtons::OkCancel;
    question.defaultButton = PromptAnswer::Ok;
    if (prompts.ask(owner, question) != PromptAnswer::Ok)
        return CloneTransfer::Outcome::Running;
    // Set only after the user agreed, and before the window creates its transfer from this state.
    state.TransferDirection = direction;
    frmclone window(state, prompts, std::move(hooks), owner);
    window.exec();
    return window.outcome();
}

} // namespace

CloneTransfer::Outcome ReadFromRadio(AppState& state, Prompts& prompts, CloneWindowHooks hooks,
                                     QWidget* owner) {
    return runTransfer(state, prompts, std::move(hooks), owner, 0);
}

CloneTransfer::Outcome WriteToRadio(AppState& state, Prompts& prompts, CloneWindowHooks hooks,
                                    QWidget* owner) {
    // Prepares state.Image itself, before the question is asked; FleetWindow::start() prepares a
    // copy in its plan instead.
    clone::prepareImageForWrite(state.Image);
    return runTransfer(state, prompts, std::move(hooks), owner, 1);
}

} // namespace rv47
