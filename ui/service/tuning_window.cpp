/*
 * Lets the user type over squelch and noise values in a grid with a column per shown segment,
 * using an editor laid on top of the cell. Values travel from the image into buffer_, into the
 * cells by loadTuning, back by storeTuning, and into the image when OK is clicked; Cancel skips
 * that last step. layout_ ties a grid column to its segment, so buildTuningGrid has to set it
 * before cells are loaded or stored. The tuning grid and the band-limit grid each keep their own
 * open flag, edited cell and saved text, and an edit ends once, by its commit or by its cancel
 * method.
 */
#include "ui/service/tuning_window.h"

#include "model/app_state.h"
#include "model/numbers.h"
#include "model/settings.h"
#include "model/strings.h"
#include "model/text_format.h"
#include "resources/icons.h"
#include "ui/prompts.h"
#include "ui/service/filtered_edit.h"
#include "ui/service/service_grid.h"
#include "ui/service/service_window.h"
#include "ui/twips.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace rv47 {

namespace {

// Layout in twips.
constexpr int kClientWidth = 12210;
constexpr int kClientHeight = 2055;
constexpr int kTunGridLeft = 120, kTunGridTop = 120;
constexpr int kTunGridHeight = 1200;
// Three rows of kRowHeight, 3 x 400 twips, fill kTunGridHeight of 1200 exactly, which matters
// because the scroll bars are switched off. The extra column is the fixed label column 0.
constexpr int kTunRows = 3, kTunColumns = tuning::kMaxColumns + 1;
constexpr int kRowHeight = 400;
// An editor starts this far below the top of its cell. In a 400-twip row the tuning editor is 400
// - 80 = 320 high and ends at 350, and the band-limit editor is 340 high and ends at 370, so the
// cell's lower edge stays visible under both.
constexpr int kEditorTopInset = 30;
constexpr int kTunEditorShrink = 80;
constexpr int kFreqSetEditorShrink = 60;
constexpr int kFreqSetRows = 2, kFreqSetColumns = 3;
constexpr int kFreqSetColumnWidth = 1600;

// Keys such as the arrows give no text and fail the size test. A character outside Latin-1 turns
// into 0 in toLatin1, so it is not taken for a digit.
bool isDigitKey(const QKeyEvent* event) {
    const QString typed = event->text();
    return typed.size() == 1 && isDigit(typed.front().toLatin1());
}

// Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter.
bool isEnterKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

QString limitText(double mhz) {
    return qs(shortestDecimal(mhz));
}

} // namespace

TuningWindow::TuningWindow(AppState& state, Prompts& prompts, QWidget* parent)
    : QDialog(parent, kServiceWindowFlags), state_(state), prompts_(prompts) {
    setWindowIcon(programIcon());
    resize(twips(kClientWidth), twips(kClientHeight));

    tuningGrid = new ServiceGrid(kTunRows, kTunColumns, this);
    tuningGrid->setGeometry(
        twipsRect(kTunGridLeft, kTunGridTop, tuning::kGridWidthTwips, kTunGridHeight));
    tuningGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tuningGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    okButton = new QPushButton(this);
    okButton->setGeometry(twipsRect(4838, 1560, 1095, 375));
    cancelButton = new QPushButton(this);
    cancelButton->setGeometry(twipsRect(6278, 1560, 1095, 375));

    // Below the initial client area: seen only when the window is enlarged.
    bandLimitGrid = new ServiceGrid(kFreqSetRows, kFreqSetColumns, this);
    bandLimitGrid->setGeometry(twipsRect(3690, 5760, 4830, 795));
    bandLimitGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bandLimitGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applyButton = new QPushButton(this);
    applyButton->setGeometry(twipsRect(8610, 6000, 1100, 350));

    tuningEditor = new FilteredEdit(
        [](QChar typed, const QLineEdit& box) -> std::optional<QString> {
            // QChar::isDigit also accepts decimal digits of other scripts, which lie above '9' in
            // Unicode; the second test keeps the input to 0-9.
            if (!typed.isDigit() || typed.unicode() > '9')
                return std::nullopt;
            if (!tuningDigitAccepted(static_cast<int>(box.text().size()), box.hasSelectedText()))
                return std::nullopt;
            return QString(typed);
        },
        this);
    tuningEditor->makeInPlace();
    // A limit from a file may read 136.5: shown whole, typed in three digits.
    bandLimitEditor = new FilteredEdit(
        [](QChar typed, const QLineEdit& box) -> std::optional<QString> {
            if (!typed.isDigit() || typed.unicode() > '9' ||
                !roomForOneMore(box, bandlimits::kMaxDigits))
                return std::nullopt;
            return QString(typed);
        },
        this);
    bandLimitEditor->makeInPlace();

    // The in-place editors are left out of this chain, since they are opened from a cell and not
    // reached by Tab.
    setTabOrder(tuningGrid, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, bandLimitGrid);
    setTabOrder(bandLimitGrid, applyButton);

    tuningGrid->keyHandler = [this](QKeyEvent* e) { return tuningGridKey(e); };
    connect(tuningGrid, &ServiceGrid::leftButtonReleased, this, &TuningWindow::editTuningCell);
    bandLimitGrid->keyHandler = [this](QKeyEvent* e) { return bandLimitGridKey(e); };
    connect(bandLimitGrid, &ServiceGrid::leftButtonReleased, this,
            &TuningWindow::editBandLimitCell);

    connect(tuningEditor, &FilteredEdit::enterPressed, this, &TuningWindow::commitTuningEdit);
    connect(tuningEditor, &FilteredEdit::escapePressed, this, &TuningWindow::cancelTuningEdit);
    // Losing the focus commits without moving on: the user has already chosen where to go. Enter
    // is wired to commitTuningEdit instead, which also returns the focus to the grid and steps to
    // the next cell.
    connect(tuningEditor, &FilteredEdit::focusLost, this, &TuningWindow::commitTunEditor);
    connect(bandLimitEditor, &FilteredEdit::enterPressed, this, &TuningWindow::commitBandLimitEdit);
    connect(bandLimitEditor, &FilteredEdit::escapePressed, this,
            &TuningWindow::cancelBandLimitEdit);
    connect(bandLimitEditor, &FilteredEdit::focusLost, this, &TuningWindow::commitFreqSetEditor);

    connect(okButton, &QPushButton::clicked, this, &TuningWindow::onOkClicked);
    connect(cancelButton, &QPushButton::clicked, this, &TuningWindow::reject);
    connect(applyButton, &QPushButton::clicked, this, &TuningWindow::applyTuning);

    // Opening.
    const int language = state_.languageIndex;
    setWindowTitle(
        qs(text(FixedText::ModelName, language) + text(FixedText::TuneCaptionSuffix, language)));
    okButton->setText(qs(text(FixedText::ButtonOK, language)));
    cancelButton->setText(qs(text(FixedText::ButtonCancel, language)));
    applyButton->setText(qs(text(FixedText::ApplyButton, language)));
    // loadTuning at the end needs both buffer_ and the layout_ that buildTuningGrid computes, so
    // these calls cannot be reordered freely.
    buffer_ = readTuningBuffer(state_.image);
    buildTuningGrid();
    showTexts();
    loadBandLimitGrid();
    loadTuning();

    centreOnScreen(this);
    tuningGrid->setFocus();
}

// Recomputes layout_ from the band in state_ and fits the columns to it. It runs on opening and
// again after Apply, so it sets the width of a column whether shown or not; a column hidden
// earlier gets its width back. Cell values are not touched here, so loadTuning has to follow.
void TuningWindow::buildTuningGrid() {
    // The qualifier is needed: inside the class the plain name finds the member tuningLayout(),
    // which takes no arguments.
    layout_ = rv47::tuningLayout(state_.bandLow, state_.bandHigh);
    tuningGrid->setGeometry(
        twipsRect(kTunGridLeft, kTunGridTop, tuning::kGridWidthTwips, kTunGridHeight));
    tuningGrid->setGridColumnWidth(0, twips(tuning::kLabelWidthTwips));
    for (int r = 0; r < kTunRows; ++r)
        tuningGrid->setGridRowHeight(r, twips(kRowHeight));
    for (int r = 1; r < kTunRows; ++r)
        tuningGrid->setCellForeground(r, 0, kLabelColour);
    for (int c = 1; c <= tuning::kMaxColumns; ++c) {
        tuningGrid->setCellForeground(0, c, kLabelColour);
        if (layout_.shown(c)) {
            tuningGrid->setCellText(0, c, qs(layout_.header[c]));
            tuningGrid->setGridColumnWidth(c, twips(layout_.columnWidthTwips));
        } else {
            // Unused columns stay in the table at width 0, so column numbers keep matching the
            // indexes of layout_.
            tuningGrid->setGridColumnWidth(c, 0);
        }
    }
    // With no column shown there is nothing to select, and the current cell stays as it was.
    if (const auto first = layout_.firstShownColumn())
        tuningGrid->setCurrentGridCell(tuning::kSquelchRow, *first);
}

// Fills the fixed labels in the chosen language and sizes the band-limit grid. Three columns of
// 1600 twips take 4800 of the 4830 the grid is wide. The lower limit becomes the current cell, so
// Enter or a digit starts there.
void TuningWindow::showTexts() {
    const int language = state_.languageIndex;
    tuningGrid->setCellText(tuning::kSquelchRow, 0, qs(text(FixedText::TuneSquelch, language)));
    tuningGrid->setCellText(tuning::kNoiseRow, 0, qs(text(FixedText::TuneNoise, language)));

    bandLimitGrid->setCellText(0, 1, qs(text(FixedText::LimitMin, language)));
    bandLimitGrid->setCellText(0, 2, qs(text(FixedText::LimitMax, language)));
    bandLimitGrid->setCellText(1, 0, qs(text(FixedText::FreqBandLabel, language)));
    for (int c = 0; c < kFreqSetColumns; ++c)
        bandLimitGrid->setGridColumnWidth(c, twips(kFreqSetColumnWidth));
    for (int r = 0; r < kFreqSetRows; ++r)
        bandLimitGrid->setGridRowHeight(r, twips(kRowHeight));
    bandLimitGrid->setCellForeground(1, 0, kLabelColour);
    bandLimitGrid->setCellForeground(0, 1, kLabelColour);
    bandLimitGrid->setCellForeground(0, 2, kLabelColour);
    bandLimitGrid->setCurrentGridCell(1, 1);
}

// Shows the limits held in state_, replacing whatever the two cells contain. applyTuning uses this
// to drop limits it has refused.
void TuningWindow::loadBandLimitGrid() {
    bandLimitGrid->setCellText(1, 1, limitText(state_.bandLow));
    bandLimitGrid->setCellText(1, 2, limitText(state_.bandHigh));
}

// Copies buffer_ into the shown cells. The index comes from the segment and not from the column
// number, so a value stays with its segment when the layout places that segment in another column.
// The shown test also guards the dereference of segment[c].
void TuningWindow::loadTuning() {
    for (int c = 1; c <= tuning::kMaxColumns; ++c) {
        if (!layout_.shown(c))
            continue;
        for (int r : {tuning::kSquelchRow, tuning::kNoiseRow}) {
            const int k = tuningIndex(r, *layout_.segment[c]);
            tuningGrid->setCellText(r, c, QString::number(buffer_[k]));
        }
    }
}

// The reverse of loadTuning, under the same layout_. Segments without a shown column keep the
// value they have in buffer_, so OK writes them back as they were read. An open editor's text is
// not seen here; call validateEditors first.
void TuningWindow::storeTuning() {
    for (int c = 1; c <= tuning::kMaxColumns; ++c) {
        if (!layout_.shown(c))
            continue;
        for (int r : {tuning::kSquelchRow, tuning::kNoiseRow}) {
            const int k = tuningIndex(r, *layout_.segment[c]);
            buffer_[k] = tuningCellValue(ss(tuningGrid->cellText(r, c)));
        }
    }
}

// Opens the editor on the current cell, after a click, Enter or a digit key. It may return without
// opening one, when no data cell is current or the column is hidden, so callers check
// tunEditorOpen_ before using the editor.
void TuningWindow::editTuningCell() {
    commitTunEditor(); // an edit still open elsewhere goes into its own cell first
    const int row = tuningGrid->currentGridRow();
    const int column = tuningGrid->currentGridColumn();
    if (row < 1 || !layout_.shown(column))
        return;
    const QRect cell = tuningGrid->cellRect(row, column, this);
    tunCell_ = {row, column};
    tunSavedText_ = tuningGrid->cellText(row, column);
    tunEditorOpen_ = true;
    tuningEditor->open(QRect(cell.left(), cell.top() + twips(kEditorTopInset),
                             cell.width() - twips(kTunEditorShrink),
                             cell.height() - twips(kTunEditorShrink)),
                       tunSavedText_);
}

// Works as editTuningCell does for the two limit cells. The earlier edit must be committed before
// freqSetCell_ is overwritten, or its text would land in the newly chosen cell.
void TuningWindow::editBandLimitCell() {
    commitFreqSetEditor();
    freqSetCell_ = {bandLimitGrid->currentGridRow(), bandLimitGrid->currentGridColumn()};
    if (freqSetCell_.row < 1 || (freqSetCell_.column != 1 && freqSetCell_.column != 2))
        return;
    const QRect cell = bandLimitGrid->cellRect(freqSetCell_.row, freqSetCell_.column, this);
    freqSetSavedText_ = bandLimitGrid->cellText(freqSetCell_.row, freqSetCell_.column);
    freqSetEditorOpen_ = true;
    bandLimitEditor->open(QRect(cell.left(), cell.top() + twips(kEditorTopInset), cell.width(),
                                cell.height() - twips(kFreqSetEditorShrink)),
                          freqSetSavedText_);
}

// Brings the text of an open editor into its cell; with none open it does nothing. Whatever reads
// the cells calls this first.
void TuningWindow::validateEditors() {
    commitFreqSetEditor();
    commitTunEditor();
}

bool TuningWindow::tuningGridKey(QKeyEvent* event) {
    // Ctrl, Alt and Meta combinations are left to the grid. Shift and the keypad modifier are not
    // tested, so digits from the keypad open the editor too.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (isEnterKey(event)) {
        editTuningCell();
        return true;
    }
    if (isDigitKey(event)) {
        editTuningCell();
        // The digit replaces the old text instead of being added to it: typing 7 on a cell showing
        // 57 leaves 7 in the editor. tunSavedText_ was taken before this, so Escape still brings
        // back 57.
        if (tunEditorOpen_)
            tuningEditor->setText(event->text()); // the caret follows the digit
        // The key counts as used even if no editor opened, so the table does not act on the digit
        // itself.
        return true;
    }
    return false;
}

bool TuningWindow::bandLimitGridKey(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (isEnterKey(event)) {
        editBandLimitCell();
        return true;
    }
    if (isDigitKey(event)) {
        editBandLimitCell();
        if (freqSetEditorOpen_)
            bandLimitEditor->setText(event->text());
        return true;
    }
    return false;
}

// Ends the edit and writes the text that commitTuningText returns, which need not be what was
// typed. It uses tunCell_ and not the current cell, because a click may already have moved the
// current cell elsewhere.
void TuningWindow::commitTunEditor() {
    if (!tunEditorOpen_)
        return;
    tunEditorOpen_ = false; // hiding moves the focus and would commit again
    tuningEditor->hide();
    const TuningCommit result = commitTuningText(ss(tuningEditor->text()));
    tuningGrid->setCellText(tunCell_.row, tunCell_.column, qs(result.text));
    // An invalid colour restores the normal background, so a cell marked earlier loses its mark
    // when a later commit is not a marked zero.
    tuningGrid->setCellBackground(tunCell_.row, tunCell_.column,
                                  result.markedZero ? kMarkedZeroColour : QColor());
}

void TuningWindow::commitTuningEdit() {
    commitTunEditor();
    tuningGrid->setFocus();
    const GridCell next =
        nextTuningCell({tuningGrid->currentGridRow(), tuningGrid->currentGridColumn()}, layout_);
    tuningGrid->setCurrentGridCell(next.row, next.column);
}

// The flag is cleared before hiding for the reason given in commitTunEditor: the loss of focus
// would otherwise commit the very text being dropped.
void TuningWindow::cancelTuningEdit() {
    if (!tunEditorOpen_)
        return;
    tunEditorOpen_ = false;
    tuningEditor->hide();
    tuningGrid->setCellText(tunCell_.row, tunCell_.column, tunSavedText_);
    tuningGrid->setFocus();
}

// Follows commitTunEditor, but also hands over the text the cell had before the edit and its row.
// The result goes into the grid cell and not into state_.
void TuningWindow::commitFreqSetEditor() {
    if (!freqSetEditorOpen_)
        return;
    freqSetEditorOpen_ = false;
    bandLimitEditor->hide();
    const std::string committed =
        commitBandLimitText(ss(bandLimitEditor->text()), ss(freqSetSavedText_), freqSetCell_.row);
    bandLimitGrid->setCellText(freqSetCell_.row, freqSetCell_.column, qs(committed));
}

void TuningWindow::commitBandLimitEdit() {
    commitFreqSetEditor();
    bandLimitGrid->setFocus();
    // The last argument is the number of data rows, 2 - 1 = 1, as row 0 is the header.
    const GridCell next = nextBandLimitCell(
        {bandLimitGrid->currentGridRow(), bandLimitGrid->currentGridColumn()}, kFreqSetRows - 1);
    bandLimitGrid->setCurrentGridCell(next.row, next.column);
}

void TuningWindow::cancelBandLimitEdit() {
    if (!freqSetEditorOpen_)
        return;
    freqSetEditorOpen_ = false;
    bandLimitEditor->hide();
    bandLimitGrid->setCellText(freqSetCell_.row, freqSetCell_.column, freqSetSavedText_);
    bandLimitGrid->setFocus();
}

// Open editors go into the cells, the cells into buffer_, and buffer_ into the image; each step
// reads what the one before it wrote.
void TuningWindow::onOkClicked() {
    validateEditors();
    storeTuning();
    writeTuningBuffer(state_.image, buffer_);
    accept();
}

void TuningWindow::applyTuning() {
    // The click has normally taken the focus from an open editor already.
    validateEditors();
    // Must come before buildTuningGrid replaces layout_: the cells still stand under the present
    // columns, and another layout could assign them to other segments. This updates buffer_ alone;
    // the tuning values reach the image with OK.
    storeTuning();
    if (bandLimitsInOrder(ss(bandLimitGrid->cellText(1, 1)), ss(bandLimitGrid->cellText(1, 2)))) {
        storeBandLimits(state_);
        buildTuningGrid();
        loadTuning();
        return;
    }
    // Limits out of order: tell the user and show the limits of state_ again. The tuning grid
    // keeps its columns, and the tuning values just stored stay in buffer_.
    const int language = state_.languageIndex;
    PromptMessage message;
    message.text = qs(text(FixedText::BandWrongMessage, language));
    message.title = qs(text(FixedText::ModelName, language));
    message.icon = PromptIcon::Information;
    message.buttons = PromptButtons::Ok;
    prompts_.ask(this, message);
    loadBandLimitGrid();
}

void TuningWindow::keyPressEvent(QKeyEvent* event) {
    // Escape cancels as Cancel does (an open editor takes its own Escape
    // first); Enter presses no button unless one has the focus.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        cancelButton->click();
        return;
    }
    // Accepted and ignored, so that QDialog does not press a default button on Enter. Escape with
    // a modifier also ends here, without closing the window.
    if (isEnterKey(event) || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// A click on the bare window area does not take the focus from an editor, so no focusLost would
// arrive; the release commits the edit instead.
void TuningWindow::mouseReleaseEvent(QMouseEvent* event) {
    QDialog::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        validateEditors();
}

} // namespace rv47
