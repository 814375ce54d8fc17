#include "ui/transfer/fleet_window.h"

#include "link/adapter_identity.h"
#include "link/clone_protocol.h"
#include "link/port_doctor.h"
#include "link/port_list.h"
#include "link/serial_line_qt.h"
#include "model/app_state.h"
#include "model/strings.h"
#include "model/text_format.h"
#include "persistence/backups.h"
#include "persistence/fleet_log.h"
#include "persistence/safety_settings.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"
#include "ui/transfer/diff_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>

namespace rv47 {

namespace {

QString fixed(FixedText t, int lang) {
    return qs(text(t, lang));
}

std::string adapterText(const QString& device, int lang) {
    const doctor::AdapterInfo a =
        doctor::adapterInfo(device.toLocal8Bit().toStdString(), doctor::SystemView::live());
    if (a.pseudoTerminal)
        return text(FixedText::DoctorPseudoTerminal, lang);
    std::string out = a.chip;
    if (!a.usbId.empty())
        out += (out.empty() ? "" : " ") + a.usbId;
    return out;
}

RadioLink qtLink(int lang) {
    auto line = std::make_unique<QtSerialLine>();
    line->setLanguageIndex(lang);
    return {std::move(line), std::make_unique<QtTransferTimer>(),
            std::make_unique<QtTransferTimer>(), std::make_unique<QtTransferTimer>(),
            std::make_unique<QtTransferTimer>()};
}

} // namespace

FleetWindow::FleetWindow(const AppState& state, QList<SerialPortEntry> ports, Prompts& prompts,
                         KeyValueStore& preferences, QWidget* parent)
    : QDialog(parent), state_(state), prompts_(prompts), preferences_(preferences),
      ports_(std::move(ports)), log_(defaultFleetLogFile()), lang_(state.LanguageIndex) {
    setObjectName(QStringLiteral("FleetWindow"));
    setModal(true);
    showChanges_ = readSafetySettings(preferences_).showChangesBeforeWrite;

    auto* layout = new QVBoxLayout(this);
    lblIntro = new QLabel(this);
    lblIntro->setObjectName(QStringLiteral("lblIntro"));
    lblIntro->setWordWrap(true);
    layout->addWidget(lblIntro);

    tblRadios = new QTableWidget(static_cast<int>(ports_.size()), ColCount, this);
    tblRadios->setObjectName(QStringLiteral("tblRadios"));
    tblRadios->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblRadios->setSelectionMode(QAbstractItemView::SingleSelection);
    tblRadios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblRadios->verticalHeader()->hide();
    tblRadios->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < static_cast<int>(ports_.size()); ++row) {
        const SerialPortEntry& e = ports_[row];
        auto* port = new QTableWidgetItem(qs(portName(e.number)));
        port->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        port->setCheckState(Qt::Unchecked);
        tblRadios->setItem(row, ColPort, port);
        tblRadios->setItem(row, ColDevice, new QTableWidgetItem(e.path));
        tblRadios->setItem(row, ColAdapter, new QTableWidgetItem(qs(adapterText(e.path, lang_))));
        tblRadios->setItem(row, ColPhase, new QTableWidgetItem());
        tblRadios->setItem(row, ColOutcome, new QTableWidgetItem());
        auto* bar = new QProgressBar(tblRadios);
        bar->setRange(0, 100);
        bar->setValue(0);
        tblRadios->setCellWidget(row, ColProgress, bar);
        bars_.push_back(bar);
    }
    // The port of single writes is ticked to begin with; Space ticks the
    // current row, Down goes on.
    if (const int row = rowOfPort(state_.PortNumber); row >= 0) {
        tblRadios->item(row, ColPort)->setCheckState(Qt::Checked);
        tblRadios->setCurrentCell(row, ColPort);
    } else if (!ports_.isEmpty()) {
        tblRadios->setCurrentCell(0, ColPort);
    }
    QHeaderView* header = tblRadios->horizontalHeader();
    for (const int c : {ColPort, ColDevice, ColAdapter})
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    header->resizeSection(ColPhase, 190);
    header->resizeSection(ColProgress, 120);
    connect(tblRadios, &QTableWidget::currentCellChanged, this, [this] { updateButtons(); });
    connect(tblRadios, &QTableWidget::itemChanged, this, [this] { updateButtons(); });
    layout->addWidget(tblRadios, 1);

    lblLog = new QLabel(this);
    lblLog->setObjectName(QStringLiteral("lblLog"));
    lblLog->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblLog);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    layout->addWidget(lblSummary);

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const char* name, auto handler) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
        return b;
    };
    cmdStart = addButton("cmdStart", [this] { start(); });
    cmdCancelRadio = addButton("cmdCancelRadio", [this] { cancelRadio(); });
    cmdCancelAll = addButton("cmdCancelAll", [this] { cancelAll(); });
    cmdNextRadio = addButton("cmdNextRadio", [this] { nextRadio(); });
    buttons->addStretch(1);
    cmdClose = addButton("cmdClose", [this] { reject(); });
    layout->addLayout(buttons);

    retranslate();
    resize(1000, 420);
    updateButtons();
}

FleetWindow::~FleetWindow() {
    if (run_)
        run_->cancelAll();
}

void FleetWindow::retranslate() {
    setWindowTitle(fixed(FixedText::FleetWindowTitle, lang_));
    lblIntro->setText(fixed(FixedText::FleetIntro, lang_));
    tblRadios->setHorizontalHeaderLabels({
        fixed(FixedText::FleetColumnPort, lang_),
        fixed(FixedText::FleetColumnDevice, lang_),
        fixed(FixedText::FleetColumnAdapter, lang_),
        fixed(FixedText::FleetColumnPhase, lang_),
        fixed(FixedText::FleetColumnProgress, lang_),
        fixed(FixedText::FleetColumnOutcome, lang_),
    });
    cmdStart->setText(fixed(FixedText::FleetStart, lang_));
    cmdCancelRadio->setText(fixed(FixedText::FleetCancelRadio, lang_));
    cmdCancelAll->setText(fixed(FixedText::FleetCancelAll, lang_));
    cmdNextRadio->setText(fixed(FixedText::FleetNextRadio, lang_));
    cmdClose->setText(fixed(FixedText::FleetClose, lang_));
    lblLog->setText(qs(fillIn(text(FixedText::FleetLogLabel, lang_), {log_.string()})));
}

void FleetWindow::setLogFile(const std::filesystem::path& file) {
    log_ = file;
    retranslate();
}

int FleetWindow::rowOfPort(int portNumber) const {
    for (int row = 0; row < static_cast<int>(ports_.size()); ++row)
        if (ports_[row].number == portNumber)
            return row;
    return -1;
}

void FleetWindow::choosePort(int portNumber, bool chosen) {
    const int row = rowOfPort(portNumber);
    if (row >= 0)
        tblRadios->item(row, ColPort)->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
}

QProgressBar* FleetWindow::progressOf(int row) const {
    return row >= 0 && row < static_cast<int>(bars_.size()) ? bars_[static_cast<std::size_t>(row)]
                                                            : nullptr;
}

int FleetWindow::slotOfRow(int row) const {
    const auto it = std::find(rowOfSlot_.begin(), rowOfSlot_.end(), row);
    return it == rowOfSlot_.end() ? -1 : static_cast<int>(it - rowOfSlot_.begin());
}

void FleetWindow::start() {
    if (run_ && !run_->allFinished())
        return;
    std::vector<int> numbers;
    rowOfSlot_.clear();
    for (int row = 0; row < static_cast<int>(ports_.size()); ++row)
        if (tblRadios->item(row, ColPort)->checkState() == Qt::Checked) {
            numbers.push_back(ports_[row].number);
            rowOfSlot_.push_back(row);
        }
    if (numbers.empty()) {
        PromptMessage box;
        box.text = fixed(FixedText::FleetNoPortChosen, lang_);
        box.icon = PromptIcon::Information;
        prompts_.ask(this, box);
        return;
    }
    for (int row = 0; row < static_cast<int>(ports_.size()); ++row) {
        tblRadios->item(row, ColPhase)->setText(QString());
        tblRadios->item(row, ColOutcome)->setText(QString());
        tblRadios->item(row, ColOutcome)->setToolTip(QString());
        bars_[static_cast<std::size_t>(row)]->setValue(0);
    }

    const SafetySettings safety = readSafetySettings(preferences_);
    FleetPlan plan;
    plan.image = state_.Image;
    clone::prepareImageForWrite(plan.image);
    plan.channels = std::clamp(state_.GridRows - 1, 0, clone::kMaxChannels);
    plan.verify = safety.verifyAfterWrite;
    plan.confirmChanges = safety.showChangesBeforeWrite;
    showChanges_ = safety.showChangesBeforeWrite;
    plan.languageIndex = lang_;
    plan.numberFormat = state_.UserNumberFormat;

    FleetRun::Hooks hooks;
    hooks.keepBackup = [this](int, const RadioImage& image) {
        const BackupResult b =
            saveBackup(defaultBackupFolder(), image, readSafetySettings(preferences_).retention,
                       std::time(nullptr));
        return KeptBackup{b.ok, b.path.string(), b.error};
    };
    hooks.changed = [this](int slot) { radioChanged(slot); };
    hooks.radioFinished = [this](int slot) { radioFinished(slot); };
    hooks.askChanges = [this](int slot, const ImageDiff& diff) {
        changesToAsk_.emplace_back(slot, diff);
        // Asked from the event loop, one radio at a time; the others go on.
        QTimer::singleShot(0, this, [this] { askNextChanges(); });
    };
    hooks.allFinished = [this] {
        updateSummary();
        updateButtons();
    };
    changesToAsk_.clear();
    const int lang = lang_;
    run_ = std::make_unique<FleetRun>(
        plan, numbers, [lang](int) { return qtLink(lang); }, hooks);
    lblSummary->clear();
    run_->start();
    updateButtons();
}

void FleetWindow::askNextChanges() {
    if (asking_ || changesToAsk_.empty() || !run_)
        return;
    asking_ = true;
    const auto [slot, diff] = changesToAsk_.front();
    changesToAsk_.pop_front();
    bool write = true;
    if (run_->radio(slot).phase() == RadioPhase::Confirming) {
        const int row = rowOfSlot_.at(static_cast<std::size_t>(slot));
        tblRadios->selectRow(row);
        // As a single write asks, with the port in the title: the radios'
        // changes may differ.
        DiffDialog dialog(diff, DiffDialog::Mode::BeforeWrite, lang_,
                          fixed(FixedText::DiffColumnRadio, lang_),
                          fixed(FixedText::DiffColumnWritten, lang_), this);
        dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" - ") +
                              qs(portName(ports_[row].number)));
        dialog.chkShowBeforeWrite->setChecked(showChanges_);
        write = prompts_.runDialog(dialog) == QDialog::Accepted;
        const bool show = dialog.chkShowBeforeWrite->isChecked();
        if (show != showChanges_) {
            showChanges_ = show;
            SafetySettings safety = readSafetySettings(preferences_);
            safety.showChangesBeforeWrite = show;
            writeSafetySettings(preferences_, safety);
        }
    }
    asking_ = false;
    if (run_)
        run_->answerChanges(slot, write);
    if (!changesToAsk_.empty())
        QTimer::singleShot(0, this, [this] { askNextChanges(); });
}

void FleetWindow::radioChanged(int slot) {
    const FleetRadio& radio = run_->radio(slot);
    const int row = rowOfSlot_.at(static_cast<std::size_t>(slot));
    tblRadios->item(row, ColPhase)->setText(qs(phaseText(radio.phase(), FleetTask::Write, lang_)));
    bars_[static_cast<std::size_t>(row)]->setValue(radio.percent());
    tblRadios->item(row, ColOutcome)->setText(qs(outcomeText(radio.outcome(), lang_)));
    tblRadios->item(row, ColOutcome)->setToolTip(qs(radio.reason()));
    if (radio.finished())
        updateButtons();
}

void FleetWindow::radioFinished(int slot) {
    const FleetRadio& radio = run_->radio(slot);
    const int row = rowOfSlot_.at(static_cast<std::size_t>(slot));
    const SerialPortEntry& port = ports_[row];
    if (log_.empty())
        return;
    FleetLogRow entry;
    entry.time = std::time(nullptr);
    entry.port = portName(port.number);
    entry.adapter = adapterIdentity(port.path.toLocal8Bit().toStdString()).text();
    entry.model = radio.modelText();
    entry.channels = radio.identChannels();
    entry.document = state_.CurrentFileName;
    entry.checksum = imageChecksum(run_->plan().image);
    entry.outcome = outcomeKeyword(radio.outcome());
    entry.differingRows = radio.differingRows();
    entry.backup = radio.backupPath();
    entry.seconds = static_cast<double>(radio.elapsed().count()) / 1000.0;
    if (const std::string error = appendFleetLog(log_, entry); !error.empty())
        tblRadios->item(row, ColOutcome)
            ->setToolTip(qs(radio.reason() + (radio.reason().empty() ? "" : "\n") + error));
}

void FleetWindow::updateSummary() {
    if (!run_)
        return;
    int good = 0;
    for (int slot = 0; slot < run_->size(); ++slot)
        good += succeeded(run_->radio(slot).outcome()) ? 1 : 0;
    const FixedText summary = run_->plan().verify ? FixedText::FleetSummaryWritten
                                                  : FixedText::FleetSummaryWrittenUnverified;
    lblSummary->setText(
        qs(fillIn(text(summary, lang_), {std::to_string(good), std::to_string(run_->size())})));
}

void FleetWindow::cancelRadio() {
    const int slot = slotOfRow(tblRadios->currentRow());
    if (run_ && slot >= 0)
        run_->cancel(slot);
}

void FleetWindow::cancelAll() {
    if (run_)
        run_->cancelAll();
}

void FleetWindow::nextRadio() {
    const int slot = slotOfRow(tblRadios->currentRow());
    if (!run_ || slot < 0 || !run_->radio(slot).finished())
        return;
    const int row = rowOfSlot_.at(static_cast<std::size_t>(slot));
    tblRadios->item(row, ColOutcome)->setText(QString());
    tblRadios->item(row, ColOutcome)->setToolTip(QString());
    bars_[static_cast<std::size_t>(row)]->setValue(0);
    lblSummary->clear();
    run_->startRadio(slot);
    updateButtons();
}

void FleetWindow::updateButtons() {
    const bool running = run_ && !run_->allFinished();
    bool anyChosen = false;
    for (int row = 0; row < static_cast<int>(ports_.size()); ++row) {
        QTableWidgetItem* item = tblRadios->item(row, ColPort);
        anyChosen = anyChosen || (item && item->checkState() == Qt::Checked);
        if (item) {
            const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            const Qt::ItemFlags flags = running ? base : base | Qt::ItemIsUserCheckable;
            if (item->flags() != flags) {
                const QSignalBlocker quiet(tblRadios);
                item->setFlags(flags);
            }
        }
    }
    const int slot = slotOfRow(tblRadios->currentRow());
    const bool slotRunning = run_ && slot >= 0 && !run_->radio(slot).finished();
    cmdStart->setEnabled(!running && anyChosen);
    cmdCancelRadio->setEnabled(slotRunning);
    cmdCancelAll->setEnabled(running);
    cmdNextRadio->setEnabled(run_ && slot >= 0 && run_->radio(slot).finished());
}

void FleetWindow::reject() {
    // Closing stops every radio still being written; each says how it ended.
    if (run_)
        run_->cancelAll();
    QDialog::reject();
}

void ProgramSeveralRadios(AppState& state, Prompts& prompts, KeyValueStore& preferences,
                          QWidget* owner) {
    FleetWindow window(state, presentSerialPorts(), prompts, preferences, owner);
    prompts.runDialog(window);
}

} // namespace rv47
