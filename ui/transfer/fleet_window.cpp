/*
 * Writes one document into several radios at once, one table row per serial port. start() turns
 * the ticked rows into the slots of a FleetRun, and rowOfSlot_ maps each slot back to its row. The
 * run reports through hooks: radioChanged() repaints a row, radioFinished() appends to the log,
 * and questions about changes wait in changesToAsk_ until askNextChanges() shows them one at a
 * time. updateButtons() derives what may be clicked from the run, the ticks and the current row,
 * so it has to follow whatever alters one of these. Closing or destroying the window cancels the
 * run.
 */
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

// Chip and USB id are joined by a space only when both are there: chip A with id B gives "A B",
// and id B alone gives "B". With neither, the text is empty.
std::string adapterText(const QString& device, int lang) {
    const doctor::AdapterInfo a =
        doctor::adapterInfo(device.toLocal8Bit().toStdString(), doctor::SystemView::live());
    // A pseudo terminal is named as such, in place of any chip or USB id.
    if (a.pseudoTerminal)
        return text(FixedText::DoctorPseudoTerminal, lang);
    std::string out = a.chip;
    if (!a.usbId.empty())
        out += (out.empty() ? "" : " ") + a.usbId;
    return out;
}

// Builds a fresh line and four timers on each call, so radios running side by side share neither a
// port object nor a timer. The order in the braces has to match the fields of RadioLink.
RadioLink qtLink(int lang) {
    auto line = std::make_unique<QtSerialLine>();
    line->setLanguageIndex(lang);
    return {std::move(line), std::make_unique<QtTransferTimer>(),
            std::make_unique<QtTransferTimer>(), std::make_unique<QtTransferTimer>(),
            std::make_unique<QtTransferTimer>()};
}

} // namespace

// Keeps references to state, prompts and preferences, so the caller has to keep all three alive as
// long as the window. The list of ports is taken once and does not change afterwards.
FleetWindow::FleetWindow(const AppState& state, QList<SerialPortEntry> ports, Prompts& prompts,
                         KeyValueStore& preferences, QWidget* parent)
    : QDialog(parent), state_(state), prompts_(prompts), preferences_(preferences),
      ports_(std::move(ports)), log_(defaultFleetLogFile()), lang_(state.languageIndex) {
    setObjectName(QStringLiteral("FleetWindow"));
    setModal(true);
    showChanges_ = readSafetySettings(preferences_).showChangesBeforeWrite;

    auto* layout = new QVBoxLayout(this);
    introLabel = new QLabel(this);
    introLabel->setObjectName(QStringLiteral("lblIntro"));
    introLabel->setWordWrap(true);
    layout->addWidget(introLabel);

    // A row number is also the index into ports_ and bars_. Sorting the table or inserting a row
    // would break that match, and results would appear beside the wrong port.
    radioTable = new QTableWidget(static_cast<int>(ports_.size()), ColCount, this);
    radioTable->setObjectName(QStringLiteral("tblRadios"));
    radioTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    radioTable->setSelectionMode(QAbstractItemView::SingleSelection);
    radioTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    radioTable->verticalHeader()->hide();
    radioTable->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < static_cast<int>(ports_.size()); ++row) {
        const SerialPortEntry& e = ports_[row];
        auto* port = new QTableWidgetItem(qs(portName(e.number)));
        port->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        port->setCheckState(Qt::Unchecked);
        radioTable->setItem(row, ColPort, port);
        radioTable->setItem(row, ColDevice, new QTableWidgetItem(e.path));
        radioTable->setItem(row, ColAdapter, new QTableWidgetItem(qs(adapterText(e.path, lang_))));
        radioTable->setItem(row, ColPhase, new QTableWidgetItem());
        radioTable->setItem(row, ColOutcome, new QTableWidgetItem());
        // The table owns the bar once it is a cell widget; bars_ only keeps a pointer for quick
        // access by row.
        auto* bar = new QProgressBar(radioTable);
        bar->setRange(0, 100);
        bar->setValue(0);
        radioTable->setCellWidget(row, ColProgress, bar);
        bars_.push_back(bar);
    }
    // The port of single writes is ticked to begin with; Space ticks the
    // current row, Down goes on.
    if (const int row = rowOfPort(state_.portNumber); row >= 0) {
        radioTable->item(row, ColPort)->setCheckState(Qt::Checked);
        radioTable->setCurrentCell(row, ColPort);
    } else if (!ports_.isEmpty()) {
        // The port of single writes is not listed, so nothing is ticked and Start stays disabled
        // until the user ticks a row. The first row still becomes current, so the keyboard has a
        // place to begin.
        radioTable->setCurrentCell(0, ColPort);
    }
    QHeaderView* header = radioTable->horizontalHeader();
    for (const int c : {ColPort, ColDevice, ColAdapter})
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    header->resizeSection(ColPhase, 190);
    header->resizeSection(ColProgress, 120);
    // Connected only now, after the rows are filled and the current cell is set: updateButtons()
    // uses the buttons, which are still null at this point and are created further down.
    connect(radioTable, &QTableWidget::currentCellChanged, this, [this] { updateButtons(); });
    connect(radioTable, &QTableWidget::itemChanged, this, [this] { updateButtons(); });
    layout->addWidget(radioTable, 1);

    logLabel = new QLabel(this);
    logLabel->setObjectName(QStringLiteral("lblLog"));
    logLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(logLabel);
    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName(QStringLiteral("lblSummary"));
    layout->addWidget(summaryLabel);

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const char* name, auto handler) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the table
        // could then press one of them.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
        return b;
    };
    startButton = addButton("cmdStart", [this] { start(); });
    cancelRadioButton = addButton("cmdCancelRadio", [this] { cancelRadio(); });
    cancelAllButton = addButton("cmdCancelAll", [this] { cancelAll(); });
    nextRadioButton = addButton("cmdNextRadio", [this] { nextRadio(); });
    buttons->addStretch(1);
    // Goes through the overridden reject(), so the Close button also cancels a run under way.
    closeButton = addButton("cmdClose", [this] { reject(); });
    layout->addLayout(buttons);

    retranslate();
    resize(1000, 420);
    updateButtons();
}

// Cancelled in the body, while the table and the members that the hooks reach through this still
// exist.
FleetWindow::~FleetWindow() {
    if (run_)
        run_->cancelAll();
}

// Sets every fixed text of the window, the log path included. It touches neither the rows nor the
// summary, so it can be called again at any time after the widgets are built.
void FleetWindow::retranslate() {
    setWindowTitle(fixed(FixedText::FleetWindowTitle, lang_));
    introLabel->setText(fixed(FixedText::FleetIntro, lang_));
    radioTable->setHorizontalHeaderLabels({
        fixed(FixedText::FleetColumnPort, lang_),
        fixed(FixedText::FleetColumnDevice, lang_),
        fixed(FixedText::FleetColumnAdapter, lang_),
        fixed(FixedText::FleetColumnPhase, lang_),
        fixed(FixedText::FleetColumnProgress, lang_),
        fixed(FixedText::FleetColumnOutcome, lang_),
    });
    startButton->setText(fixed(FixedText::FleetStart, lang_));
    cancelRadioButton->setText(fixed(FixedText::FleetCancelRadio, lang_));
    cancelAllButton->setText(fixed(FixedText::FleetCancelAll, lang_));
    nextRadioButton->setText(fixed(FixedText::FleetNextRadio, lang_));
    closeButton->setText(fixed(FixedText::FleetClose, lang_));
    logLabel->setText(qs(fillIn(text(FixedText::FleetLogLabel, lang_), {log_.string()})));
}

// The path is part of a label, so the texts are set again. An empty path turns logging off, see
// radioFinished().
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
        radioTable->item(row, ColPort)->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
}

// Gives null for a row outside the table, so callers have to check the result.
QProgressBar* FleetWindow::progressOf(int row) const {
    return row >= 0 && row < static_cast<int>(bars_.size()) ? bars_[static_cast<std::size_t>(row)]
                                                            : nullptr;
}

// The reverse of rowOfSlot_. With rows 1 and 3 ticked, rowOfSlot_ is {1, 3}: row 3 gives slot 1,
// and row 0, which takes no part in the run, gives -1.
int FleetWindow::slotOfRow(int row) const {
    const auto it = std::find(rowOfSlot_.begin(), rowOfSlot_.end(), row);
    return it == rowOfSlot_.end() ? -1 : static_cast<int>(it - rowOfSlot_.begin());
}

// Does nothing while a radio of the earlier run is unfinished, since that run's hooks still rely
// on rowOfSlot_ and run_.
void FleetWindow::start() {
    if (run_ && !run_->allFinished())
        return;
    std::vector<int> numbers;
    rowOfSlot_.clear();
    for (int row = 0; row < static_cast<int>(ports_.size()); ++row)
        if (radioTable->item(row, ColPort)->checkState() == Qt::Checked) {
            // Both lists grow together, so numbers[slot] and rowOfSlot_[slot] speak of the same
            // port.
            numbers.push_back(ports_[row].number);
            rowOfSlot_.push_back(row);
        }
    // The button is disabled when nothing is ticked, but start() is public and can be called
    // without it.
    if (numbers.empty()) {
        PromptMessage box;
        box.text = fixed(FixedText::FleetNoPortChosen, lang_);
        box.icon = PromptIcon::Information;
        prompts_.ask(this, box);
        return;
    }
    // All rows are cleared, not just the ticked ones, so no result of an earlier run stays beside
    // those of the new one.
    for (int row = 0; row < static_cast<int>(ports_.size()); ++row) {
        radioTable->item(row, ColPhase)->setText(QString());
        radioTable->item(row, ColOutcome)->setText(QString());
        radioTable->item(row, ColOutcome)->setToolTip(QString());
        bars_[static_cast<std::size_t>(row)]->setValue(0);
    }

    // Read again here, as the settings may have changed since the window was opened. Verifying and
    // asking are then fixed in the plan for this run.
    const SafetySettings safety = readSafetySettings(preferences_);
    FleetPlan plan;
    plan.image = state_.image;
    // Prepares the image in the plan; the document is only reachable as const here and stays as it
    // is.
    clone::prepareImageForWrite(plan.image);
    plan.channels = std::clamp(state_.channelCount(), 0, clone::kMaxChannels);
    plan.verify = safety.verifyAfterWrite;
    plan.confirmChanges = safety.showChangesBeforeWrite;
    showChanges_ = safety.showChangesBeforeWrite;
    plan.languageIndex = lang_;
    plan.numberFormat = state_.numberFormat;

    FleetRun::Hooks hooks;
    // Retention is read anew at every backup, unlike the settings held in the plan. The result
    // goes back to the run as success, path and error text.
    hooks.keepBackup = [this](int, const RadioImage& image) {
        const BackupResult b =
            saveBackup(defaultBackupFolder(), image, readSafetySettings(preferences_).retention,
                       std::time(nullptr));
        return KeptBackup{b.ok, b.path.string(), b.error};
    };
    hooks.changed = [this](int slot) { radioChanged(slot); };
    hooks.radioFinished = [this](int slot) { radioFinished(slot); };
    hooks.askChanges = [this](int slot, const ImageDiff& diff) {
        // The diff is copied into the queue, because the question is asked later, after this hook
        // has returned.
        changesToAsk_.emplace_back(slot, diff);
        // Asked from the event loop, one radio at a time; the others go on.
        QTimer::singleShot(0, this, [this] { askNextChanges(); });
    };
    hooks.allFinished = [this] {
        updateSummary();
        updateButtons();
    };
    // Questions left from an earlier run carry slot numbers that would now point at other radios.
    changesToAsk_.clear();
    const int lang = lang_;
    // The new run is stored before it is started, because the hooks look the radio up through
    // run_. The language is captured by value, so making a link needs nothing from the window.
    run_ = std::make_unique<FleetRun>(
        plan, numbers, [lang](int) { return qtLink(lang); }, hooks);
    summaryLabel->clear();
    run_->start();
    updateButtons();
}

void FleetWindow::askNextChanges() {
    // The dialog below runs its own event loop, in which another posted call can arrive. asking_
    // turns that call away, so two questions never stand on top of each other.
    if (asking_ || changesToAsk_.empty() || !run_)
        return;
    asking_ = true;
    // This copies the entry, so it stays valid after pop_front() and while further radios add to
    // the queue.
    const auto [slot, diff] = changesToAsk_.front();
    changesToAsk_.pop_front();
    bool write = true;
    // The radio may have left this phase while its question waited, for example by being
    // cancelled. Then no dialog is shown.
    if (run_->radio(slot).phase() == RadioPhase::Confirming) {
        const int row = rowOfSlot_.at(static_cast<std::size_t>(slot));
        radioTable->selectRow(row);
        // As a single write asks, with the port in the title: the radios'
        // changes may differ.
        DiffDialog dialog(diff, DiffDialog::Mode::BeforeWrite, lang_,
                          fixed(FixedText::DiffColumnRadio, lang_),
                          fixed(FixedText::DiffColumnWritten, lang_), this);
        dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" - ") +
                              qs(portName(ports_[row].number)));
        // Shows the user's latest choice, so a box unticked for one radio is also unticked in the
        // next radio's dialog.
        dialog.showBeforeWriteBox->setChecked(showChanges_);
        write = prompts_.runDialog(dialog) == QDialog::Accepted;
        const bool show = dialog.showBeforeWriteBox->isChecked();
        if (show != showChanges_) {
            showChanges_ = show;
            // The settings are read again before being written, so only this one field changes.
            // The plan of the run under way is not touched: its remaining radios can still ask,
            // and the choice counts from the next Start.
            SafetySettings safety = readSafetySettings(preferences_);
            safety.showChangesBeforeWrite = show;
            writeSafetySettings(preferences_, safety);
        }
    }
    asking_ = false;
    if (run_)
        run_->answerChanges(slot, write);
    // Calls that arrived while the dialog was open returned at once, so whatever they left in the
    // queue is posted again here.
    if (!changesToAsk_.empty())
        QTimer::singleShot(0, this, [this] { askNextChanges(); });
}

void FleetWindow::radioChanged(int slot) {
    const FleetRadio& radio = run_->radio(slot);
    const int row = rowOfSlot_.at(static_cast<std::size_t>(slot));
    radioTable->item(row, ColPhase)->setText(qs(phaseText(radio.phase(), FleetTask::Write, lang_)));
    bars_[static_cast<std::size_t>(row)]->setValue(radio.percent());
    radioTable->item(row, ColOutcome)->setText(qs(outcomeText(radio.outcome(), lang_)));
    radioTable->item(row, ColOutcome)->setToolTip(qs(radio.reason()));
    // Other changes only alter texts and the bar. An ending radio also changes which buttons
    // apply, for instance Next Radio for its row.
    if (radio.finished())
        updateButtons();
}

// Adds one log row per radio that ends, whatever the outcome. Without a log path nothing is
// written.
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
    entry.document = state_.fileName;
    // Taken from the plan, so the checksum is that of the prepared image and not of the document
    // as it stands in state_.
    entry.checksum = imageChecksum(run_->plan().image);
    entry.outcome = outcomeKeyword(radio.outcome());
    entry.differingRows = radio.differingRows();
    entry.backup = radio.backupPath();
    // Milliseconds to seconds: a count of 12500 is logged as 12.5.
    entry.seconds = static_cast<double>(radio.elapsed().count()) / 1000.0;
    // A log that cannot be written does not change the radio's outcome. The error goes into the
    // tooltip, on a line of its own below the reason if there is one.
    if (const std::string error = appendFleetLog(log_, entry); !error.empty())
        radioTable->item(row, ColOutcome)
            ->setToolTip(qs(radio.reason() + (radio.reason().empty() ? "" : "\n") + error));
}

// Counts successes against all slots of the run: four good radios out of five fill in "4" and "5".
// The wording depends on whether this run read the data back, which the plan knows; the setting
// may have changed since.
void FleetWindow::updateSummary() {
    if (!run_)
        return;
    int good = 0;
    for (int slot = 0; slot < run_->size(); ++slot)
        good += succeeded(run_->radio(slot).outcome()) ? 1 : 0;
    const FixedText summary = run_->plan().verify ? FixedText::FleetSummaryWritten
                                                  : FixedText::FleetSummaryWrittenUnverified;
    summaryLabel->setText(
        qs(fillIn(text(summary, lang_), {std::to_string(good), std::to_string(run_->size())})));
}

// Acts on the current row, not on the ticks. A row that has no slot in the run is ignored.
void FleetWindow::cancelRadio() {
    const int slot = slotOfRow(radioTable->currentRow());
    if (run_ && slot >= 0)
        run_->cancel(slot);
}

void FleetWindow::cancelAll() {
    if (run_)
        run_->cancelAll();
}

// Starts the same slot again within the same run, so the next radio gets the port and the plan of
// the last Start. The others may still be running; only this slot has to be finished.
void FleetWindow::nextRadio() {
    const int slot = slotOfRow(radioTable->currentRow());
    if (!run_ || slot < 0 || !run_->radio(slot).finished())
        return;
    const int row = rowOfSlot_.at(static_cast<std::size_t>(slot));
    radioTable->item(row, ColOutcome)->setText(QString());
    radioTable->item(row, ColOutcome)->setToolTip(QString());
    bars_[static_cast<std::size_t>(row)]->setValue(0);
    // The count no longer holds once a slot starts over; the allFinished hook fills it in again.
    summaryLabel->clear();
    run_->startRadio(slot);
    updateButtons();
}

void FleetWindow::updateButtons() {
    const bool running = run_ && !run_->allFinished();
    bool anyChosen = false;
    for (int row = 0; row < static_cast<int>(ports_.size()); ++row) {
        QTableWidgetItem* item = radioTable->item(row, ColPort);
        anyChosen = anyChosen || (item && item->checkState() == Qt::Checked);
        if (item) {
            const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // During a run the ticks are locked by taking away the checkable flag. They stay
            // visible and can be changed again when all radios have finished.
            const Qt::ItemFlags flags = running ? base : base | Qt::ItemIsUserCheckable;
            if (item->flags() != flags) {
                // Changing the flags makes the table emit itemChanged, which is connected to this
                // very method. Without the blocker it would call itself from inside the loop.
                const QSignalBlocker quiet(radioTable);
                item->setFlags(flags);
            }
        }
    }
    const int slot = slotOfRow(radioTable->currentRow());
    const bool slotRunning = run_ && slot >= 0 && !run_->radio(slot).finished();
    startButton->setEnabled(!running && anyChosen);
    cancelRadioButton->setEnabled(slotRunning);
    cancelAllButton->setEnabled(running);
    // Depends on the current row's slot alone, so one cable can go on to its next radio while
    // others are still writing.
    nextRadioButton->setEnabled(run_ && slot >= 0 && run_->radio(slot).finished());
}

// Escape and the window's close box end up here too, as QDialog turns both into reject().
void FleetWindow::reject() {
    // Closing stops every radio still being written; each says how it ended.
    if (run_)
        run_->cancelAll();
    QDialog::reject();
}

// Lists the ports present at this moment; an adapter plugged in later appears when the window is
// opened again.
void ProgramSeveralRadios(AppState& state, Prompts& prompts, KeyValueStore& preferences,
                          QWidget* owner) {
    FleetWindow window(state, presentSerialPorts(), prompts, preferences, owner);
    prompts.runDialog(window);
}

} // namespace rv47
