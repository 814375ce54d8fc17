#include "ui/service/memory_map_window.h"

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

MemoryMapWindow::MemoryMapWindow(AppState& state, Prompts&, QWidget* parent)
    : QDialog(parent, kServiceWindowFlags), state_(state) {
    setWindowIcon(programIcon());
    setFixedSize(twips(8370), twips(5115));
    const int language = state_.languageIndex;
    setWindowTitle(qs(text(FixedText::MemoryMapTitle, language)));

    const QFont gridFont = makeByteGrid();
    makeByteEditor(gridFont);
    makeAddressLabels(language);
    makeButtons(language);
    connectEditing();
    showBytes();

    centreOnScreen(this);
    memoryGrid->setFocus();
}

QFont MemoryMapWindow::makeByteGrid() {
    memoryGrid = new ServiceGrid(memmap::kGridRows, memmap::kGridColumns, this);
    QFont gridFont = memoryGrid->font();
    gridFont.setPointSize(kGridFontPoints);
    memoryGrid->setFont(gridFont);
    memoryGrid->horizontalHeader()->setFont(gridFont);
    memoryGrid->verticalHeader()->setFont(gridFont);
    memoryGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return gridFont;
}

void MemoryMapWindow::makeByteEditor(const QFont& gridFont) {
    memoryEditor = new FilteredEdit(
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
    memoryEditor->setFont(gridFont);
    memoryEditor->makeInPlace();
}

void MemoryMapWindow::makeAddressLabels(int language) {
    addressLabel = framedLabel(this);
    addressLabel->setGeometry(twipsRect(105, 4590, 1095, 300));
    addressLabel->setText(qs(text(FixedText::MemoryMapInitialAddress, language)));
    equalsLabel = new QLabel(qs(text(FixedText::MemoryMapEquals, language)), this);
    equalsLabel->move(twips(1320), twips(4600));
    equalsLabel->adjustSize();
    valueLabel = framedLabel(this);
    valueLabel->setGeometry(twipsRect(1560, 4560, 1095, 300));
}

void MemoryMapWindow::makeButtons(int language) {
    okButton = new QPushButton(qs(text(FixedText::MemoryMapOK, language)), this);
    okButton->setGeometry(twipsRect(6000, 4560, 1100, 350));
    cancelButton = new QPushButton(qs(text(FixedText::MemoryMapCancel, language)), this);
    cancelButton->setGeometry(twipsRect(7173, 4560, 1100, 350));
    connect(okButton, &QPushButton::clicked, this, &MemoryMapWindow::onOkClicked);
    connect(cancelButton, &QPushButton::clicked, this, &MemoryMapWindow::reject);
    setTabOrder(memoryGrid, okButton);
    setTabOrder(okButton, cancelButton);
}

void MemoryMapWindow::connectEditing() {
    memoryGrid->keyHandler = [this](QKeyEvent* e) { return memoryGridKey(e); };
    connect(memoryGrid, &ServiceGrid::leftButtonReleased, this, [this] {
        editMemoryCell(memoryGrid->currentGridRow(), memoryGrid->currentGridColumn());
    });
    connect(memoryGrid, &ServiceGrid::scrolled, this, [this] {
        if (editorOpen_)
            cancelEdit();
    });
    connect(memoryGrid, &QTableWidget::currentCellChanged, this,
            &MemoryMapWindow::msgMemory_RowColChange);
    connect(memoryEditor, &FilteredEdit::enterPressed, this, &MemoryMapWindow::commitMemoryEdit);
    connect(memoryEditor, &FilteredEdit::escapePressed, this, &MemoryMapWindow::cancelEdit);
    connect(memoryEditor, &FilteredEdit::focusLost, this, &MemoryMapWindow::commitEdit);
}

// Opening: geometry, headers, the bytes, then the first byte current.
void MemoryMapWindow::showBytes() {
    const int designWidth = kGridDesignWidth;
    memoryGrid->setGridColumnWidth(0,
                                   twips(static_cast<int>(roundHalfEven(2.0 * designWidth / 19))));
    for (int c = 1; c < memmap::kGridColumns; ++c)
        memoryGrid->setGridColumnWidth(c,
                                       twips(static_cast<int>(roundHalfEven(designWidth / 19.0))));
    for (int r = 0; r < memmap::kGridRows; ++r)
        memoryGrid->setGridRowHeight(r, twips(kRowHeight));
    // The header row and 16 byte rows in view, the rest scrolls.
    memoryGrid->setGeometry(twips(kGridLeft), twips(kGridTop), twips(designWidth) - 2,
                            17 * memoryGrid->gridRowHeight(0) + 2 * memoryGrid->frameWidth());
    for (int c = 0; c < kRowSize; ++c)
        memoryGrid->setCellText(0, c + 1, qs(hexColumnHeader(c)));
    for (int r = 0; r < kRowCount; ++r) {
        memoryGrid->setCellText(r + 1, 0, qs(hexRowHeader(r)));
        for (int c = 0; c < kRowSize; ++c)
            memoryGrid->setCellText(r + 1, c + 1, qs(hexByteText(state_.image.at(r, c))));
    }
    memoryGrid->setCurrentGridCell(1, 1);
}

void MemoryMapWindow::editMemoryCell(int row, int column) {
    commitEdit();
    if (row < 1 || column < 1)
        return;
    memoryGrid->setCurrentGridCell(row, column);
    editRow_ = row;
    editColumn_ = column;
    savedCellText = memoryGrid->cellText(row, column);
    editorOpen_ = true;
    memoryEditor->open(memoryGrid->cellRect(row, column, this), savedCellText);
}

bool MemoryMapWindow::memoryGridKey(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int row = memoryGrid->currentGridRow();
    const int column = memoryGrid->currentGridColumn();
    const bool separator =
        event->key() == Qt::Key_Comma && (event->modifiers() & Qt::KeypadModifier);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || separator) {
        editMemoryCell(row, column);
        return true;
    }
    if (const auto typed = hexCharForGridKey(event->key())) {
        editMemoryCell(row, column);
        if (editorOpen_)
            memoryEditor->setText(QString(QChar(*typed))); // the caret follows the character
        return true;
    }
    return false;
}

void MemoryMapWindow::msgMemory_RowColChange() {
    const int row = memoryGrid->currentGridRow();
    const int column = memoryGrid->currentGridColumn();
    if (row < 1 || column < 1)
        return;
    addressLabel->setText(qs(
        memoryAddressLabel(ss(memoryGrid->cellText(row, 0)), ss(memoryGrid->cellText(0, column)))));
    const auto value = hexCellByte(ss(memoryGrid->cellText(row, column)));
    valueLabel->setText(value ? QString::number(*value) : QString());
}

void MemoryMapWindow::commitEdit() {
    if (!editorOpen_)
        return;
    editorOpen_ = false; // hiding moves the focus and would commit again
    memoryEditor->hide();
    memoryGrid->setCellText(editRow_, editColumn_, qs(commitHexText(ss(memoryEditor->text()))));
}

void MemoryMapWindow::cancelEdit() {
    if (!editorOpen_)
        return;
    editorOpen_ = false;
    memoryEditor->hide();
    memoryGrid->setCellText(editRow_, editColumn_, savedCellText);
    memoryGrid->setFocus();
}

void MemoryMapWindow::commitMemoryEdit() {
    commitEdit();
    memoryGrid->setFocus();
    const MemoryCell next =
        nextMemoryCell({memoryGrid->currentGridRow(), memoryGrid->currentGridColumn()});
    memoryGrid->setCurrentGridCell(next.row, next.column);
    memoryGrid->scrollToItem(memoryGrid->currentItem());
}

void MemoryMapWindow::onOkClicked() {
    commitEdit();
    for (int r = 0; r < kRowCount; ++r)
        for (int c = 0; c < kRowSize; ++c)
            if (const auto byte = hexCellByte(ss(memoryGrid->cellText(r + 1, c + 1))))
                state_.image.at(r, c) = *byte;
    accept();
}

} // namespace rv47
