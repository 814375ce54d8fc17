#include "ui/service/frm_memory_map.h"

#include "model/app_state.h"
#include "model/numbers.h"
#include "model/strings.h"
#include "resources/icons.h"
#include "ui/service/filtered_edit.h"
#include "ui/service/memory_map_rules.h"
#include "ui/service/service_grid.h"
#include "ui/service/service_window.h"
#include "ui/twips.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace rv47 {

namespace {

// Positions and sizes here are in twips; twips() converts them where they are used.
constexpr int kGridLeft = 105, kGridTop = 120;
constexpr int kGridDesignWidth = 8175;
// The byte rows keep the height a grid gives its 8-point font, so that the
// header and 16 rows fit above the labels.
constexpr int kRowHeight = 255;
constexpr int kGridFontPoints = 8;

QLabel* framedLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

frmMemoryMap::frmMemoryMap(AppState& state, Prompts&, QWidget* parent)
    : QDialog(parent, kServiceWindowFlags), state_(state) {
    setWindowIcon(programIcon());
    setFixedSize(twips(8370), twips(5115));
    const int language = state_.LanguageIndex;
    setWindowTitle(qs(text(FixedText::MemoryMapTitle, language)));

    const QFont gridFont = makeByteGrid();
    makeByteEditor(gridFont);
    makeAddressLabels(language);
    makeButtons(language);
    connectEditing();
    showBytes();

    centreOnScreen(this);
    msgMemory->setFocus();
}

QFont frmMemoryMap::makeByteGrid() {
    msgMemory = new ServiceGrid(memmap::kGridRows, memmap::kGridColumns, this);
    QFont gridFont = msgMemory->font();
    gridFont.setPointSize(kGridFontPoints);
    msgMemory->setFont(gridFont);
    msgMemory->horizontalHeader()->setFont(gridFont);
    msgMemory->verticalHeader()->setFont(gridFont);
    msgMemory->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return gridFont;
}

void frmMemoryMap::makeByteEditor(const QFont& gridFont) {
    txtMemory = new FilteredEdit(
        [](QChar typed, const QLineEdit& box) -> std::optional<QString> {
            if (typed.unicode() > 0x7F)
                return std::nullopt;
            const auto accepted =
                acceptedHexChar(static_cast<char>(typed.unicode()),
                                static_cast<int>(box.text().size()), box.hasSelectedText());
            if (!accepted)
                return std::nullopt;
            return QString(QChar(*accepted));
        },
        this);
    txtMemory->setFont(gridFont);
    txtMemory->makeInPlace();
}

void frmMemoryMap::makeAddressLabels(int language) {
    lblAddr = framedLabel(this);
    lblAddr->setGeometry(twipsRect(105, 4590, 1095, 300));
    lblAddr->setText(qs(text(FixedText::MemoryMapInitialAddress, language)));
    Label1 = new QLabel(qs(text(FixedText::MemoryMapEquals, language)), this);
    Label1->move(twips(1320), twips(4600));
    Label1->adjustSize();
    LblValue = framedLabel(this);
    LblValue->setGeometry(twipsRect(1560, 4560, 1095, 300));
}

void frmMemoryMap::makeButtons(int language) {
    cmdOK = new QPushButton(qs(text(FixedText::MemoryMapOK, language)), this);
    cmdOK->setGeometry(twipsRect(6000, 4560, 1100, 350));
    cmdCancel = new QPushButton(qs(text(FixedText::MemoryMapCancel, language)), this);
    cmdCancel->setGeometry(twipsRect(7173, 4560, 1100, 350));
    connect(cmdOK, &QPushButton::clicked, this, &frmMemoryMap::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMemoryMap::reject);
    setTabOrder(msgMemory, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
}

void frmMemoryMap::connectEditing() {
    msgMemory->keyHandler = [this](QKeyEvent* e) { return msgMemory_KeyDown(e); };
    connect(msgMemory, &ServiceGrid::leftButtonReleased, this, [this] {
        ShowMemoryEditor(msgMemory->currentGridRow(), msgMemory->currentGridColumn());
    });
    connect(msgMemory, &ServiceGrid::scrolled, this, [this] {
        if (editorOpen_)
            cancelEdit();
    });
    connect(msgMemory, &QTableWidget::currentCellChanged, this,
            &frmMemoryMap::msgMemory_RowColChange);
    connect(txtMemory, &FilteredEdit::enterPressed, this, &frmMemoryMap::txtMemory_Enter);
    connect(txtMemory, &FilteredEdit::escapePressed, this, &frmMemoryMap::cancelEdit);
    connect(txtMemory, &FilteredEdit::focusLost, this, &frmMemoryMap::commitEdit);
}

// Opening: geometry, headers, the bytes, then the first byte current.
void frmMemoryMap::showBytes() {
    const int designWidth = kGridDesignWidth;
    msgMemory->setGridColumnWidth(0,
                                  twips(static_cast<int>(roundHalfEven(2.0 * designWidth / 19))));
    for (int c = 1; c < memmap::kGridColumns; ++c)
        msgMemory->setGridColumnWidth(c,
                                      twips(static_cast<int>(roundHalfEven(designWidth / 19.0))));
    for (int r = 0; r < memmap::kGridRows; ++r)
        msgMemory->setGridRowHeight(r, twips(kRowHeight));
    // The header row and 16 byte rows in view, the rest scrolls.
    msgMemory->setGeometry(twips(kGridLeft), twips(kGridTop), twips(designWidth) - 2,
                           17 * msgMemory->gridRowHeight(0) + 2 * msgMemory->frameWidth());
    for (int c = 0; c < kRowSize; ++c)
        msgMemory->setCellText(0, c + 1, qs(hexColumnHeader(c)));
    for (int r = 0; r < kRowCount; ++r) {
        msgMemory->setCellText(r + 1, 0, qs(hexRowHeader(r)));
        for (int c = 0; c < kRowSize; ++c)
            msgMemory->setCellText(r + 1, c + 1, qs(hexByteText(state_.Image.at(r, c))));
    }
    msgMemory->setCurrentGridCell(1, 1);
}

// An edit still open is committed first, because editRow_, editColumn_ and SavedCellText are about
// to be overwritten. A header cell (row or column 0) ends that edit but opens no new one, so
// callers must check editorOpen_ before touching the box.
void frmMemoryMap::ShowMemoryEditor(int row, int column) {
    commitEdit();
    if (row < 1 || column < 1)
        return;
    msgMemory->setCurrentGridCell(row, column);
    editRow_ = row;
    editColumn_ = column;
    SavedCellText = msgMemory->cellText(row, column);
    // Set only after the current cell has changed: if that change scrolls the grid, the scrolled
    // handler finds no open edit to cancel.
    editorOpen_ = true;
    txtMemory->open(msgMemory->cellRect(row, column, this), SavedCellText);
}

// Returns true for the keys it has used. Combinations with Ctrl, Alt or Meta are left alone, so
// that Ctrl+C, for instance, does not start an edit with C.
bool frmMemoryMap::msgMemory_KeyDown(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int row = msgMemory->currentGridRow();
    const int column = msgMemory->currentGridColumn();
    const bool separator =
        event->key() == Qt::Key_Comma && (event->modifiers() & Qt::KeypadModifier);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || separator) {
        ShowMemoryEditor(row, column);
        return true;
    }
    // A hex key opens the editor and replaces the cell's text rather than adding to it: on a cell
    // holding 3C, pressing A leaves A in the box, which commits as 0A. SavedCellText still holds
    // 3C for Escape.
    if (const auto typed = hexCharForGridKey(event->key())) {
        ShowMemoryEditor(row, column);
        if (editorOpen_)
            txtMemory->setText(QString(QChar(*typed))); // the caret follows the character
        return true;
    }
    return false;
}

// Shows the current cell's address in hex and its value in decimal. Grid row 27, column 4 has the
// headers 1A and 3, giving address 1A3; a cell text of FF gives 255. Text that is not a hex pair
// leaves the value blank.
void frmMemoryMap::msgMemory_RowColChange() {
    const int row = msgMemory->currentGridRow();
    const int column = msgMemory->currentGridColumn();
    if (row < 1 || column < 1)
        return;
    lblAddr->setText(qs(
        memoryAddressLabel(ss(msgMemory->cellText(row, 0)), ss(msgMemory->cellText(0, column)))));
    const auto value = hexCellByte(ss(msgMemory->cellText(row, column)));
    LblValue->setText(value ? QString::number(*value) : QString());
}

// Does nothing when no edit is open, so it can be called before any step that needs the cell text
// settled. It leaves the focus alone because it also runs when the box has lost it to another
// control.
void frmMemoryMap::commitEdit() {
    if (!editorOpen_)
        return;
    editorOpen_ = false; // hiding moves the focus and would commit again
    txtMemory->hide();
    msgMemory->setCellText(editRow_, editColumn_, qs(commitHexText(ss(txtMemory->text()))));
}

void frmMemoryMap::cancelEdit() {
    if (!editorOpen_)
        return;
    // Cleared before hide() for the same reason as in commitEdit: the focus loss would otherwise
    // commit the text that is being thrown away.
    editorOpen_ = false;
    txtMemory->hide();
    msgMemory->setCellText(editRow_, editColumn_, SavedCellText);
    msgMemory->setFocus();
}

// Commits, then moves on to the next byte without opening the editor there. The commit has to come
// first, since moving the current cell can scroll the grid, and a scroll cancels an open edit.
// From row 5, column 16 the move goes to row 6, column 1.
void frmMemoryMap::txtMemory_Enter() {
    commitEdit();
    msgMemory->setFocus();
    const MemoryCell next =
        nextMemoryCell({msgMemory->currentGridRow(), msgMemory->currentGridColumn()});
    msgMemory->setCurrentGridCell(next.row, next.column);
    msgMemory->scrollToItem(msgMemory->currentItem());
}

// Takes in a still open edit, then writes all cells back, shifting by one for the header row and
// column. A cell that does not parse as a hex pair leaves its image byte as it was.
void frmMemoryMap::cmdOK_Click() {
    commitEdit();
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kRowSize; ++c)
            if (const auto byte = hexCellByte(ss(msgMemory->cellText(r + 1, c + 1))))
                state_.Image.at(r, c) = *byte;
    accept();
}

} // namespace rv47
