/*
 * Edits the tuning values held in the image of the shared AppState, with a second grid for the two
 * band limits. Values travel from the image to buffer_, from there to the cells of TunGrid, and
 * from a cell to the one editor laid over it; OK takes them back the same way. An open editor must
 * therefore be committed before the cells are read, and the cells read before buffer_ is written
 * out or the columns are laid out anew. layout_ ties each shown column to its segment and guards
 * each pass over the cells. Cancel simply leaves buffer_ unwritten.
 */
#include "ui/service/frm_adv.h"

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
// Column 0 holds the row labels and row 0 the headers, so values sit in rows 1 and 2 and in
// columns from 1 to kMaxColumns.
constexpr int kTunRows = 3, kTunColumns = tuning::kMaxColumns + 1;
constexpr int kRowHeight = 400;
// In a row of 400 twips the tuning editor starts 30 down and is 400 - 80 = 320 high, leaving 50
// below it. The band limit editor is 400 - 60 = 340 high, leaving 30 above and below.
constexpr int kEditorTopInset = 30;
constexpr int kTunEditorShrink = 80;
constexpr int kFreqSetEditorShrink = 60;
constexpr int kFreqSetRows = 2, kFreqSetColumns = 3;
constexpr int kFreqSetColumnWidth = 1600;

bool isDigitKey(const QKeyEvent* event) {
    const QString typed = event->text();
    // The size is tested first because front() must not be called on an empty string, which is
    // what keys such as the arrows deliver.
    return typed.size() == 1 && isDigit(typed.front().toLatin1());
}

bool isEnterKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

QString limitText(double mhz) {
    return qs(shortestDecimal(mhz));
}

} // namespace

// state and prompts are kept by reference and must outlive the dialog; the grids, buttons and
// editors are its Qt children.
frmAdv::frmAdv(AppState& state, Prompts& prompts, QWidget* parent)
    : QDialog(parent, kServiceWindowFlags), state_(state), prompts_(prompts) {
    setWindowIcon(programIcon());
    resize(twips(kClientWidth), twips(kClientHeight));

    TunGrid = new ServiceGrid(kTunRows, kTunColumns, this);
    TunGrid->setGeometry(
        twipsRect(kTunGridLeft, kTunGridTop, tuning::kGridWidthTwips, kTunGridHeight));
    TunGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TunGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    cmdOK = new QPushButton(this);
    cmdOK->setGeometry(twipsRect(4838, 1560, 1095, 375));
    Command2 = new QPushButton(this);
    Command2->setGeometry(twipsRect(6278, 1560, 1095, 375));

    // Below the initial client area: seen only when the window is enlarged.
    GridFreqSet = new ServiceGrid(kFreqSetRows, kFreqSetColumns, this);
    GridFreqSet->setGeometry(twipsRect(3690, 5760, 4830, 795));
    GridFreqSet->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridFreqSet->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Command1 = new QPushButton(this);
    Command1->setGeometry(twipsRect(8610, 6000, 1100, 350));

    // Both editors are children of the dialog rather than of a grid, which is why the cell
    // rectangles are later asked for in the dialog's coordinates.
    TxtTun = new FilteredEdit(
        [](QChar typed, const QLineEdit& box) -> std::optional<QString> {
            if (!typed.isDigit() || typed.unicode() > '9')
                return std::nullopt;
            // This rule looks at the length of the text and at whether anything is selected, not
            // at how much is selected.
            if (!tuningDigitAccepted(static_cast<int>(box.text().size()), box.hasSelectedText()))
                return std::nullopt;
            return QString(typed);
        },
        this);
    TxtTun->makeInPlace();
    // A limit from a file may read 136.5: shown whole, typed in three digits.
    TxtFreqSet = new FilteredEdit(
        [](QChar typed, const QLineEdit& box) -> std::optional<QString> {
            // open() selects the whole text, so over "136.5" the first digit finds 5 - 5 = 0
            // characters in the way and replaces it. With the selection gone, the five characters
            // leave no room and digits are dropped.
            if (!typed.isDigit() || typed.unicode() > '9' ||
                !roomForOneMore(box, bandlimits::kMaxDigits))
                return std::nullopt;
            return QString(typed);
        },
        this);
    TxtFreqSet->makeInPlace();

    setTabOrder(TunGrid, cmdOK);
    setTabOrder(cmdOK, Command2);
    setTabOrder(Command2, GridFreqSet);
    setTabOrder(GridFreqSet, Command1);

    // The handlers return true for a key they have used up and false for one they leave to the
    // grid.
    TunGrid->keyHandler = [this](QKeyEvent* e) { return TunGrid_KeyDown(e); };
    connect(TunGrid, &ServiceGrid::leftButtonReleased, this, &frmAdv::ShowTunEditor);
    GridFreqSet->keyHandler = [this](QKeyEvent* e) { return GridFreqSet_KeyDown(e); };
    connect(GridFreqSet, &ServiceGrid::leftButtonReleased, this, &frmAdv::ShowFreqSetEditor);

    connect(TxtTun, &FilteredEdit::enterPressed, this, &frmAdv::TxtTun_Enter);
    connect(TxtTun, &FilteredEdit::escapePressed, this, &frmAdv::TxtTun_Escape);
    // Leaving an editor for another widget of the window keeps what was typed; only Escape brings
    // the old text back.
    connect(TxtTun, &FilteredEdit::focusLost, this, &frmAdv::commitTunEditor);
    connect(TxtFreqSet, &FilteredEdit::enterPressed, this, &frmAdv::TxtFreqSet_Enter);
    connect(TxtFreqSet, &FilteredEdit::escapePressed, this, &frmAdv::TxtFreqSet_Escape);
    connect(TxtFreqSet, &FilteredEdit::focusLost, this, &frmAdv::commitFreqSetEditor);

    connect(cmdOK, &QPushButton::clicked, this, &frmAdv::cmdOK_Click);
    connect(Command2, &QPushButton::clicked, this, &frmAdv::reject);
    connect(Command1, &QPushButton::clicked, this, &frmAdv::Command1_Click);

    // Opening.
    const int language = state_.LanguageIndex;
    setWindowTitle(
        qs(text(FixedText::ModelName, language) + text(FixedText::TuneCaptionSuffix, language)));
    cmdOK->setText(qs(text(FixedText::ButtonOK, language)));
    Command2->setText(qs(text(FixedText::ButtonCancel, language)));
    Command1->setText(qs(text(FixedText::ApplyButton, language)));
    // buffer_ has to be read and layout_ set by RefreshTun before RefreshTunDatas, which fills the
    // cells from both.
    buffer_ = readTuningBuffer(state_.Image);
    RefreshTun();
    RefreshFace();
    RefreshFreqSet();
    RefreshTunDatas();

    centreOnScreen(this);
    TunGrid->setFocus();
}

// Lays out the columns for the band in state_. A column the band does not use is given width 0
// instead of being removed, so a column number means the same in the grid and in layout_. Such a
// column may still hold old text, which StoreTunDatas passes over.
void frmAdv::RefreshTun() {
    layout_ = rv47::tuningLayout(state_.BandLow, state_.BandHigh);
    TunGrid->setGeometry(
        twipsRect(kTunGridLeft, kTunGridTop, tuning::kGridWidthTwips, kTunGridHeight));
    TunGrid->setGridColumnWidth(0, twips(tuning::kLabelWidthTwips));
    for (int r = 0; r < kTunRows; ++r)
        TunGrid->setGridRowHeight(r, twips(kRowHeight));
    for (int r = 1; r < kTunRows; ++r)
        TunGrid->setCellForeground(r, 0, kLabelColour);
    for (int c = 1; c <= tuning::kMaxColumns; ++c) {
        TunGrid->setCellForeground(0, c, kLabelColour);
        if (layout_.shown(c)) {
            TunGrid->setCellText(0, c, qs(layout_.header[c]));
            TunGrid->setGridColumnWidth(c, twips(layout_.columnWidthTwips));
        } else {
            TunGrid->setGridColumnWidth(c, 0);
        }
    }
    // A layout may have no shown column; the current cell is then left where it is.
    if (const auto first = layout_.firstShownColumn())
        TunGrid->setCurrentGridCell(tuning::kSquelchRow, *first);
}

void frmAdv::RefreshFace() {
    const int language = state_.LanguageIndex;
    TunGrid->setCellText(tuning::kSquelchRow, 0, qs(text(FixedText::TuneSquelch, language)));
    TunGrid->setCellText(tuning::kNoiseRow, 0, qs(text(FixedText::TuneNoise, language)));

    GridFreqSet->setCellText(0, 1, qs(text(FixedText::LimitMin, language)));
    GridFreqSet->setCellText(0, 2, qs(text(FixedText::LimitMax, language)));
    GridFreqSet->setCellText(1, 0, qs(text(FixedText::FreqBandLabel, language)));
    for (int c = 0; c < kFreqSetColumns; ++c)
        GridFreqSet->setGridColumnWidth(c, twips(kFreqSetColumnWidth));
    for (int r = 0; r < kFreqSetRows; ++r)
        GridFreqSet->setGridRowHeight(r, twips(kRowHeight));
    GridFreqSet->setCellForeground(1, 0, kLabelColour);
    GridFreqSet->setCellForeground(0, 1, kLabelColour);
    GridFreqSet->setCellForeground(0, 2, kLabelColour);
    // Starts on the lower limit, the first cell of this grid that can be edited.
    GridFreqSet->setCurrentGridCell(1, 1);
}

void frmAdv::RefreshFreqSet() {
    GridFreqSet->setCellText(1, 1, limitText(state_.BandLow));
    GridFreqSet->setCellText(1, 2, limitText(state_.BandHigh));
}

void frmAdv::RefreshTunDatas() {
    for (int c = 1; c <= tuning::kMaxColumns; ++c) {
        // This test must come first, as segment[c] is dereferenced below and is only relied on for
        // shown columns.
        if (!layout_.shown(c))
            continue;
        for (int r : {tuning::kSquelchRow, tuning::kNoiseRow}) {
            // The place in buffer_ follows from the row and the segment, not from the column, so
            // the same value is found again when another band moves its segment to another column.
            const int k = tuningIndex(r, *layout_.segment[c]);
            TunGrid->setCellText(r, c, QString::number(buffer_[k]));
        }
    }
}

// The reverse of RefreshTunDatas, using the same index. Slots of segments that are not shown keep
// what buffer_ already held, so OK writes them back unchanged. It reads only the cells: text still
// in an open editor is missed unless it is committed first.
void frmAdv::StoreTunDatas() {
    for (int c = 1; c <= tuning::kMaxColumns; ++c) {
        if (!layout_.shown(c))
            continue;
        for (int r : {tuning::kSquelchRow, tuning::kNoiseRow}) {
            const int k = tuningIndex(r, *layout_.segment[c]);
            buffer_[k] = tuningCellValue(ss(TunGrid->cellText(r, c)));
        }
    }
}

// Opens the editor over the grid's current cell. The header row and columns not shown get none,
// and tunEditorOpen_ then stays false, which TunGrid_KeyDown relies on.
void frmAdv::ShowTunEditor() {
    commitTunEditor(); // an edit still open elsewhere goes into its own cell first
    const int row = TunGrid->currentGridRow();
    const int column = TunGrid->currentGridColumn();
    if (row < 1 || !layout_.shown(column))
        return;
    const QRect cell = TunGrid->cellRect(row, column, this);
    // The cell is remembered because the grid's current cell may have moved, for instance by a
    // click on another one, before the commit writes the text back.
    tunCell_ = {row, column};
    tunSavedText_ = TunGrid->cellText(row, column);
    tunEditorOpen_ = true;
    TxtTun->open(QRect(cell.left(), cell.top() + twips(kEditorTopInset),
                       cell.width() - twips(kTunEditorShrink),
                       cell.height() - twips(kTunEditorShrink)),
                 tunSavedText_);
}

void frmAdv::ShowFreqSetEditor() {
    // This must come before the next line, which overwrites the cell that an edit still open has
    // to be written to.
    commitFreqSetEditor();
    freqSetCell_ = {GridFreqSet->currentGridRow(), GridFreqSet->currentGridColumn()};
    if (freqSetCell_.row < 1 || (freqSetCell_.column != 1 && freqSetCell_.column != 2))
        return;
    const QRect cell = GridFreqSet->cellRect(freqSetCell_.row, freqSetCell_.column, this);
    freqSetSavedText_ = GridFreqSet->cellText(freqSetCell_.row, freqSetCell_.column);
    freqSetEditorOpen_ = true;
    TxtFreqSet->open(QRect(cell.left(), cell.top() + twips(kEditorTopInset), cell.width(),
                           cell.height() - twips(kFreqSetEditorShrink)),
                     freqSetSavedText_);
}

// Each commit returns at once when its editor is closed, so this can be called at any time, and
// more than once.
void frmAdv::ValidateEditors() {
    commitFreqSetEditor();
    commitTunEditor();
}

bool frmAdv::TunGrid_KeyDown(QKeyEvent* event) {
    // Key combinations such as Ctrl+C are not the start of an edit and are left to the grid.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (isEnterKey(event)) {
        ShowTunEditor();
        return true;
    }
    if (isDigitKey(event)) {
        ShowTunEditor();
        // The digit that opened the editor replaces the old value: over a cell with 45, pressing 7
        // leaves "7" in the editor. Where the current cell takes no editor, the digit is used up
        // without effect.
        if (tunEditorOpen_)
            TxtTun->setText(event->text()); // the caret follows the digit
        return true;
    }
    return false;
}

bool frmAdv::GridFreqSet_KeyDown(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (isEnterKey(event)) {
        ShowFreqSetEditor();
        return true;
    }
    if (isDigitKey(event)) {
        ShowFreqSetEditor();
        if (freqSetEditorOpen_)
            TxtFreqSet->setText(event->text());
        return true;
    }
    return false;
}

// Closes the editor and puts the text that commitTuningText makes of its contents into the cell it
// was opened on. Hiding a line edit does not clear it, so its text can still be read afterwards.
void frmAdv::commitTunEditor() {
    if (!tunEditorOpen_)
        return;
    tunEditorOpen_ = false; // hiding moves the focus and would commit again
    TxtTun->hide();
    const TuningCommit result = commitTuningText(ss(TxtTun->text()));
    TunGrid->setCellText(tunCell_.row, tunCell_.column, qs(result.text));
    // The background is set on every commit, not only for a marked zero, so the colour goes by the
    // latest value.
    TunGrid->setCellBackground(tunCell_.row, tunCell_.column,
                               result.markedZero ? kMarkedZeroColour : QColor());
}

// The next cell is counted from the grid's current cell. It is only selected: another Enter, a
// digit or a click opens the editor there.
void frmAdv::TxtTun_Enter() {
    commitTunEditor();
    TunGrid->setFocus();
    const GridCell next =
        nextTuningCell({TunGrid->currentGridRow(), TunGrid->currentGridColumn()}, layout_);
    TunGrid->setCurrentGridCell(next.row, next.column);
}

void frmAdv::TxtTun_Escape() {
    if (!tunEditorOpen_)
        return;
    // Cleared before hiding, as hiding moves the focus and the commit that follows would otherwise
    // store the text being abandoned.
    tunEditorOpen_ = false;
    TxtTun->hide();
    TunGrid->setCellText(tunCell_.row, tunCell_.column, tunSavedText_);
    TunGrid->setFocus();
}

void frmAdv::commitFreqSetEditor() {
    if (!freqSetEditorOpen_)
        return;
    freqSetEditorOpen_ = false;
    TxtFreqSet->hide();
    // The rule is given the text from before the edit and the row as well as what was typed, so
    // freqSetSavedText_ must still be that of this cell.
    const std::string committed =
        commitBandLimitText(ss(TxtFreqSet->text()), ss(freqSetSavedText_), freqSetCell_.row);
    GridFreqSet->setCellText(freqSetCell_.row, freqSetCell_.column, qs(committed));
}

void frmAdv::TxtFreqSet_Enter() {
    commitFreqSetEditor();
    GridFreqSet->setFocus();
    // The last argument is the index of the last row, here 2 - 1 = 1, the single row with limits.
    const GridCell next = nextBandLimitCell(
        {GridFreqSet->currentGridRow(), GridFreqSet->currentGridColumn()}, kFreqSetRows - 1);
    GridFreqSet->setCurrentGridCell(next.row, next.column);
}

void frmAdv::TxtFreqSet_Escape() {
    if (!freqSetEditorOpen_)
        return;
    freqSetEditorOpen_ = false;
    TxtFreqSet->hide();
    GridFreqSet->setCellText(freqSetCell_.row, freqSetCell_.column, freqSetSavedText_);
    GridFreqSet->setFocus();
}

// The order matters: a value still being typed goes from the editor to its cell, then to buffer_,
// then to the image. Any other order would write out the values from before that edit.
void frmAdv::cmdOK_Click() {
    ValidateEditors();
    StoreTunDatas();
    writeTuningBuffer(state_.Image, buffer_);
    accept();
}

void frmAdv::Command1_Click() {
    // The click has normally taken the focus from an open editor already.
    ValidateEditors();
    // The cells have to be read while layout_ still describes them, because RefreshTun below
    // replaces it and RefreshTunDatas then refills the grid from buffer_.
    StoreTunDatas();
    if (bandLimitsInOrder(ss(GridFreqSet->cellText(1, 1)), ss(GridFreqSet->cellText(1, 2)))) {
        StoreBandLimits(state_);
        RefreshTun();
        RefreshTunDatas();
        return;
    }
    const int language = state_.LanguageIndex;
    PromptMessage message;
    message.text = qs(text(FixedText::BandWrongMessage, language));
    message.title = qs(text(FixedText::ModelName, language));
    message.icon = PromptIcon::Information;
    message.buttons = PromptButtons::Ok;
    prompts_.ask(this, message);
    // After a refusal the cells go back to the limits held in state_, so the rejected entries do
    // not stay on view.
    RefreshFreqSet();
}

void frmAdv::keyPressEvent(QKeyEvent* event) {
    // Escape cancels as Cancel does (an open editor takes its own Escape
    // first); Enter presses no button unless one has the focus.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // Going through the button gives Escape the same path as a click on Cancel.
        Command2->click();
        return;
    }
    // Escape held with a modifier such as Shift fails the test above and is swallowed here, so
    // QDialog never sees it and cannot close the window.
    if (isEnterKey(event) || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// A click on the bare dialog moves no focus, so an open editor would not hear of it through
// focusLost; it is committed here instead.
void frmAdv::mouseReleaseEvent(QMouseEvent* event) {
    QDialog::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        ValidateEditors();
}

} // namespace rv47
