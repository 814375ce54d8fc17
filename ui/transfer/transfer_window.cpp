#include "ui/transfer/transfer_window.h"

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
constexpr int kClientHeight = 1455;

// A fixed dialog border with a title and nothing else: no close, minimise or
// maximise box, no system menu.
constexpr Qt::WindowFlags kCloneWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

} // namespace

TransferWindow::TransferWindow(AppState& state, clone::Direction direction, Prompts& prompts,
                               TransferWindowHooks hooks, QWidget* parent)
    : QDialog(parent, kCloneWindowFlags), state_(state), prompts_(prompts),
      hooks_(std::move(hooks)) {
    ownLine_ = std::make_unique<QtSerialLine>();
    ownLine_->setLanguageIndex(state.languageIndex);
    ownPorts_ = std::make_unique<CablePortList>(state.languageIndex);
    line_ = ownLine_.get();
    ports_ = ownPorts_.get();
    build(direction);
}

TransferWindow::TransferWindow(AppState& state, clone::Direction direction, Prompts& prompts,
                               SerialLine& line, PortList& ports, TransferWindowHooks hooks,
                               QWidget* parent)
    : QDialog(parent, kCloneWindowFlags), state_(state), prompts_(prompts),
      hooks_(std::move(hooks)), line_(&line), ports_(&ports) {
    build(direction);
}

TransferWindow::~TransferWindow() {
    // The machine stops its timers and closes the port.
    transfer_.reset();
}

void TransferWindow::build(clone::Direction direction) {
    setObjectName(QStringLiteral("transferWindow"));
    setModal(true);
    setFixedSize(twips(kClientWidth), twips(kClientHeight));

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setGeometry(twipsRect(225, 360, 4005, 375));
    progressBar->setMinimum(0);
    progressBar->setTextVisible(false);

    percentLabel = new QLabel(this);
    percentLabel->setObjectName(QStringLiteral("percentLabel"));
    // Drawn 2625 wide at 915; as wide as the bar here, so a wider fallback
    // font for Arial cannot clip "Completion percentage: 100%".
    percentLabel->setGeometry(twipsRect(225, 960, 4005, 315));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    percentLabel->setFont(font);
    // The label sits in the middle of the window, and so does its text.
    percentLabel->setAlignment(Qt::AlignCenter);

    sendTimer_ = std::make_unique<QtTransferTimer>();
    waitTimer_ = std::make_unique<QtTransferTimer>();
    quietLimitTimer_ = std::make_unique<QtTransferTimer>();
    transfer_ = std::make_unique<CloneTransfer>(
        state_, direction, *line_,
        CloneTransfer::Timers{*sendTimer_, *waitTimer_, *quietLimitTimer_}, *ports_, *this);
}

CloneTransfer::Outcome TransferWindow::outcome() const {
    return transfer_->outcome();
}

void TransferWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!started_) {
        started_ = true;
        // Once the window is on the screen, so a port error box has its owner.
        QTimer::singleShot(0, this, [this] { startTransfer(); });
    }
}

void TransferWindow::startTransfer() {
    started_ = true;
    if (loaded_)
        return;
    loaded_ = true;
    percentLabel->hide();
    transfer_->start();
}

void TransferWindow::setTitle(const std::string& title) {
    setWindowTitle(qs(title));
}

void TransferWindow::setProgressMaximum(int maximum) {
    progressBar->setMaximum(maximum);
}

void TransferWindow::setProgressValue(int value) {
    progressBar->setValue(value);
}

void TransferWindow::setPercentText(const std::string& text) {
    percentLabel->setText(qs(text));
    percentLabel->show();
}

void TransferWindow::setPortPanel(const std::string& text) {
    // During a scan the machine has just moved to this port.
    scanTried_.push_back(state_.portNumber);
    if (hooks_.setPortPanel)
        hooks_.setPortPanel(text);
}

void TransferWindow::showPortError(const TransferMessage& message) {
    // As the question: the box opens from the event loop, and the scan goes
    // on once it is closed.
    QTimer::singleShot(0, this, [this, message] {
        prompts_.ask(this, {.text = qs(message.text),
                            .title = qs(message.title),
                            .icon = PromptIcon::Warning,
                            .buttons = PromptButtons::Ok});
        transfer_->portErrorSeen();
    });
}

void TransferWindow::askRetry(const TransferMessage& message) {
    // The machine asks from a reply or a tick and returns; the box opens
    // from the event loop, not inside that handler.
    QTimer::singleShot(0, this,
                       [this, message] { transfer_->answerRetry(showRetryQuestion(message)); });
}

RetryAnswer TransferWindow::showRetryQuestion(const TransferMessage& message) {
    // Why it stopped, then what this computer puts in the way, if anything.
    QString text = withDetail(message);
    const QString device = devicePathForPort(state_.portNumber);
    if (!device.isEmpty()) {
        const std::vector<std::string> lines =
            doctor::diagnosisLines(device.toLocal8Bit().toStdString(), state_.languageIndex);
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
    scanTried_.clear();
    const PromptAnswer answer = prompts_.ask(this, {.text = text,
                                                    .title = qs(message.title),
                                                    .icon = PromptIcon::Error,
                                                    .buttons = PromptButtons::RetryCancel,
                                                    .defaultButton = PromptAnswer::Retry});
    return answer == PromptAnswer::Retry ? RetryAnswer::Retry : RetryAnswer::Cancel;
}

void TransferWindow::showCompleted(const TransferMessage& message) {
    prompts_.ask(this, {.text = withDetail(message),
                        .title = qs(message.title),
                        .icon = PromptIcon::Information,
                        .buttons = PromptButtons::Ok});
}

void TransferWindow::showPartlyWritten(const TransferMessage& message) {
    prompts_.ask(this, {.text = withDetail(message),
                        .title = qs(message.title),
                        .icon = PromptIcon::Warning,
                        .buttons = PromptButtons::Ok});
}

void TransferWindow::showVerifyFailed(const TransferMessage& message) {
    prompts_.ask(this, {.text = withDetail(message),
                        .title = qs(message.title),
                        .icon = PromptIcon::Error,
                        .buttons = PromptButtons::Ok});
}

void TransferWindow::showNothingWritten(const TransferMessage& message) {
    prompts_.ask(this, {.text = withDetail(message),
                        .title = qs(message.title),
                        .icon = PromptIcon::Information,
                        .buttons = PromptButtons::Ok});
}

void TransferWindow::waitingForPort(const std::string& text) {
    // In place of the percentage while it lasts; the bar's next step puts it back.
    if (!text.empty())
        setPercentText(text);
}

void TransferWindow::setTransferOptions(const CloneTransfer::Options& options) {
    transfer_->setOptions(options);
}

void TransferWindow::readApplied() {
    loadImage(state_);
    if (hooks_.readApplied)
        hooks_.readApplied();
}

void TransferWindow::closeWindow() {
    closing_ = true;
    done(transfer_->outcome() == CloneTransfer::Outcome::Completed ? QDialog::Accepted
                                                                   : QDialog::Rejected);
}

void TransferWindow::reject() {
    if (closing_)
        QDialog::reject();
}

void TransferWindow::closeEvent(QCloseEvent* event) {
    if (closing_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

std::string transferQuestion(clone::Direction direction, int languageIndex) {
    const int first =
        direction == clone::Direction::Write ? str::kWriteQuestion : str::kReadQuestion;
    return resString(first, languageIndex) + "\r\n" +
           resString(str::kContinueQuestion, languageIndex);
}

namespace {

CloneTransfer::Outcome runTransfer(AppState& state, Prompts& prompts, TransferWindowHooks hooks,
                                   QWidget* owner, clone::Direction direction) {
    PromptMessage question;
    question.text = qs(transferQuestion(direction, state.languageIndex));
    question.icon = PromptIcon::Question;
    question.buttons = PromptButtons::OkCancel;
    question.defaultButton = PromptAnswer::Ok;
    if (prompts.ask(owner, question) != PromptAnswer::Ok)
        return CloneTransfer::Outcome::Running;
    TransferWindow window(state, direction, prompts, std::move(hooks), owner);
    window.exec();
    return window.outcome();
}

} // namespace

CloneTransfer::Outcome readFromRadio(AppState& state, Prompts& prompts, TransferWindowHooks hooks,
                                     QWidget* owner) {
    return runTransfer(state, prompts, std::move(hooks), owner, clone::Direction::Read);
}

CloneTransfer::Outcome writeToRadio(AppState& state, Prompts& prompts, TransferWindowHooks hooks,
                                    QWidget* owner) {
    clone::prepareImageForWrite(state.image);
    return runTransfer(state, prompts, std::move(hooks), owner, clone::Direction::Write);
}

} // namespace rv47
