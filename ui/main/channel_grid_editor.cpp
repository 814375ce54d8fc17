#include "ui/main/channel_grid_editor.h"

#include "model/app_state.h"
#include "model/channel_grid_rules.h"
#include "model/channel_table.h"
#include "model/frequency.h"
#include "model/strings.h"
#include "model/text_format.h"
#include "model/tone_input.h"
#include "model/tx_offset.h"
#include "ui/main/channel_grid_model.h"
#include "ui/main/combo_popup.h"
#include "ui/twips.h"

#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>

#include <optional>

namespace rv47 {

namespace {

constexpr char kEnter = '\r';
constexpr char kEscape = '\x1b';
constexpr char kBackspace = '\b';
constexpr char kRefused = '\x01'; // a character no filter lets through

// The editors' frame is 20 twips narrower than the cell (the combos' is 20 wider).
constexpr int kEditorInset = 20;

// The character a key types, as the editors see it; nullopt for keys that
// type nothing (arrows, paging, Tab, Delete), which keep their own behaviour.
std::optional<char> typedChar(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kEnter;
    case Qt::Key_Escape:
        return kEscape;
    case Qt::Key_Backspace:
        return kBackspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return std::nullopt;
    default:
        break;
    }
    const QString text = event.text();
    if (text.isEmpty())
        return std::nullopt;
    // Ctrl+V and friends type a control character: refused like any other.
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return kRefused;
    const char16_t c = text.front().unicode();
    return c < 0x80 ? static_cast<char>(c) : kRefused;
}

// Ctrl+Tab and Ctrl+Shift+Tab leave the grid, as in Qt's item views (Tab
// itself moves between the cells): true forward, false backward.
std::optional<bool> leavingStep(const QKeyEvent& event) {
    if (!(event.modifiers() & Qt::ControlModifier))
        return std::nullopt;
    if (event.key() == Qt::Key_Backtab)
        return false;
    if (event.key() == Qt::Key_Tab)
        return !(event.modifiers() & Qt::ShiftModifier);
    return std::nullopt;
}

bool ignoresFocusLoss(Qt::FocusReason reason) {
    // The combo's own list popping up, another window becoming active (a
    // message box among them) and the menu bar do not take the edit away.
    return reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason ||
           reason == Qt::MenuBarFocusReason;
}

} // namespace

ChannelGridEditor::ChannelGridEditor(AppState& state, QTableView& grid, ChannelGridModel& model,
                                     QLineEdit& txtChannel, QComboBox& toneEditor,
                                     QComboBox& optionEditor, QObject* parent)
    : QObject(parent), state_(state), grid_(grid), model_(model),
      txtChannel_(txtChannel), cboChannel_{&toneEditor, &optionEditor} {
    txtChannel_.setFrame(false);
    txtChannel_.setAlignment(Qt::AlignCenter);
    txtChannel_.setMaxLength(9);
    txtChannel_.setContextMenuPolicy(Qt::NoContextMenu);
    txtChannel_.hide();

    QComboBox& tone = *cboChannel_[0];
    tone.setEditable(true);
    tone.setInsertPolicy(QComboBox::NoInsert);
    tone.setCompleter(nullptr);
    limitPopup(tone);
    tone.lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    tone.hide();

    cboChannel_[1]->setEditable(false);
    limitPopup(*cboChannel_[1]);
    cboChannel_[1]->hide();

    // Keys are the only way in: an input method, a drop or the X11 middle-button
    // paste would put in text that no key filter has seen.
    for (QWidget* line :
         {static_cast<QWidget*>(&txtChannel_), static_cast<QWidget*>(tone.lineEdit())}) {
        line->setAttribute(Qt::WA_InputMethodEnabled, false);
        line->setAcceptDrops(false);
    }

    grid_.installEventFilter(this);
    grid_.viewport()->installEventFilter(this);
    txtChannel_.installEventFilter(this);
    tone.installEventFilter(this);
    tone.lineEdit()->installEventFilter(this);
    cboChannel_[1]->installEventFilter(this);

    connect(grid_.selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    ChannelGrid_EnterCell();
            });
    connect(grid_.verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { ChannelGrid_Scroll(); });
    connect(grid_.horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { ChannelGrid_Scroll(); });
}

void ChannelGridEditor::fillToneList() {
    QComboBox& tone = *cboChannel_[0];
    tone.clear();
    for (const std::string& entry : state_.ToneCodeList)
        tone.addItem(QString::fromStdString(entry));
}

// ---- Current cell ---------------------------------------------------------

void ChannelGridEditor::setCurrentCell(int gridRow, int column) {
    const QModelIndex index = model_.cellIndex(gridRow, column);
    if (index.isValid())
        grid_.setCurrentIndex(index);
}

int ChannelGridEditor::currentRow() const {
    const QModelIndex index = grid_.currentIndex();
    return index.isValid() ? ChannelGridModel::gridRow(index) : state_.EditRow;
}

int ChannelGridEditor::currentColumn() const {
    const QModelIndex index = grid_.currentIndex();
    return index.isValid() ? index.column() : state_.EditColumn;
}

void ChannelGridEditor::ChannelGrid_EnterCell() {
    state_.EditColumn = currentColumn();
    state_.EditRow = currentRow();
}

// ---- Opening --------------------------------------------------------------

QRect ChannelGridEditor::cellRectInFrame(int gridRow, int column) const {
    const QRect cell = grid_.visualRect(model_.cellIndex(gridRow, column));
    QWidget* frame = txtChannel_.parentWidget();
    const QPoint topLeft = grid_.viewport()->mapTo(frame, cell.topLeft());
    return QRect(topLeft, cell.size());
}

void ChannelGridEditor::ShowCellEditor() {
    commitOpenEditors(); // only one editor at a time
    ChannelGrid_EnterCell();
    const int row = state_.EditRow;
    const int column = state_.EditColumn;
    const QString text = QString::fromStdString(state_.Channels.cell(row, column));
    const QRect cell = cellRectInFrame(row, column);
    const int inset = twips(kEditorInset);

    if (column == col::kRxFreq || column == col::kTxFreq) {
        txtChannel_.setGeometry(cell.x(), cell.y(), cell.width() - inset, cell.height() - inset);
        txtChannel_.setToolTip(
            column == col::kTxFreq
                ? QString::fromStdString(rv47::text(FixedText::TxOffsetTip, state_.LanguageIndex))
                : QString());
        txtChannel_.setMaxLength(9);
        txtChannel_.setText(text);
        txtChannel_.show();
        txtChannel_.raise();
        txtChannel_.selectAll();
        txtChannel_.setFocus(Qt::OtherFocusReason);
        restoreText_ = text;
    } else if (column == col::kDecTone || column == col::kEncTone) {
        QComboBox& tone = *cboChannel_[0];
        tone.setGeometry(cell.x() - inset, cell.y() - inset, cell.width() + inset,
                         tone.sizeHint().height());
        if (text.isEmpty())
            return; // a tone of an empty channel or of a receive-only one
        if (tone.count() > 0)
            tone.setItemText(0,
                             QString::fromStdString(resString(str::kNoTone, state_.LanguageIndex)));
        tone.setEditText(text);
        restoreText_ = text;
        tone.show();
        tone.raise();
        tone.setFocus(Qt::OtherFocusReason);
        tone.lineEdit()->selectAll();
    } else if (column >= col::kPower && column <= col::kScramblerNo) {
        QComboBox& option = *cboChannel_[1];
        option.setGeometry(cell.x() - inset, cell.y() - inset, cell.width() + inset,
                           option.sizeHint().height());
        option.clear();
        for (const std::string& entry : optionColumnEntries(column, state_.LanguageIndex))
            option.addItem(QString::fromStdString(entry));
        option.setCurrentIndex(option.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        option.show();
        option.raise();
        option.setFocus(Qt::OtherFocusReason);
    }
}

// ---- Committing -----------------------------------------------------------

bool ChannelGridEditor::isShown(const QWidget& editor) const {
    return !editor.isHidden();
}

bool ChannelGridEditor::editorOpen() const {
    return isShown(txtChannel_) || isShown(*cboChannel_[0]) || isShown(*cboChannel_[1]);
}

void ChannelGridEditor::closeEditor(QWidget& editor) {
    QScopedValueRollback<bool> guard(closing_, true);
    // An editor that holds the focus hands it to the grid rather than to
    // whatever widget comes next.
    QWidget* focus = editor.window()->focusWidget();
    if (focus && (focus == &editor || editor.isAncestorOf(focus)))
        grid_.setFocus(Qt::OtherFocusReason);
    editor.hide();
}

void ChannelGridEditor::TxtChannel_Validate() {
    if (closing_ || !isShown(txtChannel_))
        return;
    std::string text = txtChannel_.text().toStdString();
    const int row = state_.EditRow;
    const int column = state_.EditColumn;
    closeEditor(txtChannel_);
    QScopedValueRollback<bool> guard(closing_, true); // the warning box takes the focus
    if (column == col::kTxFreq && isTxOffset(text)) {
        // "+5", "-0.6": the receive frequency plus the offset, checked as typed;
        // an offset without a number leaves the cell as it was.
        const std::string& rx = state_.Channels.cell(row, col::kRxFreq);
        const auto sum = txOffsetSum(rx, text, state_.UserNumberFormat);
        if (!sum) {
            model_.setData(model_.cellIndex(row, column), restoreText_,
                           ChannelGridModel::RawTextRole);
            if (rx.empty())
                emit offsetNeedsRxFrequency();
            return;
        }
        text = *sum;
    }
    storeTypedFrequency(row, column, text);
}

void ChannelGridEditor::storeTypedFrequency(int gridRow, int column, const std::string& text) {
    const QModelIndex index = model_.cellIndex(gridRow, column);
    if (!index.isValid() || (column != col::kRxFreq && column != col::kTxFreq))
        return;
    // The warning comes while the cell still shows its old text; then the
    // corrected text goes in (and checks again to itself).
    const CheckedFreq checked = text.empty() ? CheckedFreq{} : CheckFreq(state_, text);
    if (checked.outOfRange)
        emit frequencyOutOfRange();
    model_.setData(index, QString::fromStdString(text.empty() ? text : checked.text));
}

void ChannelGridEditor::CboChannel_Validate(int index) {
    if (index < 0 || index > 1)
        return;
    QComboBox& editor = *cboChannel_[static_cast<std::size_t>(index)];
    if (closing_ || !isShown(editor))
        return;
    const QString text = editor.currentText();
    const QModelIndex cell = model_.cellIndex(state_.EditRow, state_.EditColumn);
    model_.setData(cell, text); // a tone takes its stored form
    closeEditor(editor);
}

void ChannelGridEditor::commitOpenEditors() {
    if (isShown(txtChannel_))
        TxtChannel_Validate();
    for (int i = 0; i < 2; ++i) {
        if (isShown(*cboChannel_[static_cast<std::size_t>(i)]))
            CboChannel_Validate(i);
    }
}

void ChannelGridEditor::cancelOpenEditor() {
    if (isShown(txtChannel_)) {
        model_.setData(model_.cellIndex(state_.EditRow, state_.EditColumn), restoreText_,
                       ChannelGridModel::RawTextRole);
        closeEditor(txtChannel_);
    } else if (isShown(*cboChannel_[0]) || isShown(*cboChannel_[1])) {
        closeEditor(isShown(*cboChannel_[0]) ? *cboChannel_[0] : *cboChannel_[1]);
    } else {
        return;
    }
    grid_.setFocus(Qt::OtherFocusReason);
}

QString ChannelGridEditor::editorText() const {
    const QLineEdit* line = isShown(txtChannel_)       ? &txtChannel_
                            : isShown(*cboChannel_[0]) ? cboChannel_[0]->lineEdit()
                                                       : nullptr;
    if (line)
        return line->hasSelectedText() ? line->selectedText() : line->text();
    return isShown(*cboChannel_[1]) ? cboChannel_[1]->currentText() : QString();
}

bool ChannelGridEditor::cutFromEditor() {
    if (!editorOpen())
        return false;
    QGuiApplication::clipboard()->setText(editorText());
    QLineEdit* line = isShown(txtChannel_)       ? &txtChannel_
                      : isShown(*cboChannel_[0]) ? cboChannel_[0]->lineEdit()
                                                 : nullptr;
    if (line) {
        if (!line->hasSelectedText())
            line->selectAll();
        line->del(); // as Delete would: no key filter refuses taking text out
    }
    return true;
}

bool ChannelGridEditor::pasteIntoEditor(const QString& text) {
    // One value: the first field of the first line.
    const QString value = text.section(QRegularExpression(QStringLiteral("[\\t\\r\\n]")), 0, 0,
                                       QString::SectionSkipEmpty)
                              .trimmed();
    if (isShown(txtChannel_)) {
        const bool transmit = state_.EditColumn == col::kTxFreq;
        for (const QChar c : value) {
            const char key = c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : kRefused;
            const std::string before = txtChannel_.text().toStdString();
            const bool allSelected = txtChannel_.selectedText() == txtChannel_.text();
            if (state_.EditColumn == col::kRxFreq && offsetWithoutRx(key) &&
                (before.empty() || allSelected)) {
                cancelOpenEditor();
                emit offsetNeedsRxFrequency();
                return true;
            }
            if (acceptFrequencyKeyAt(key, transmit, before, allSelected))
                txtChannel_.insert(QString(c));
        }
        return true;
    }
    if (isShown(*cboChannel_[0])) {
        QLineEdit& line = *cboChannel_[0]->lineEdit();
        for (const QChar c : value) {
            const char key = c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : kRefused;
            const bool allSelected = line.selectedText().size() == line.text().size();
            if (const auto accepted = acceptToneKey(key, line.text().toStdString(), allSelected))
                line.insert(QString(QChar(*accepted)));
        }
        return true;
    }
    if (isShown(*cboChannel_[1])) {
        QComboBox& option = *cboChannel_[1];
        const int found = option.findText(value, Qt::MatchFixedString);
        if (found >= 0)
            option.setCurrentIndex(found);
        return true;
    }
    return false;
}

void ChannelGridEditor::TransferFocus() {
    if (isShown(txtChannel_))
        TxtChannel_Validate();
    else if (isShown(*cboChannel_[0]))
        CboChannel_Validate(0);
    else if (isShown(*cboChannel_[1]))
        CboChannel_Validate(1);
    else
        return;
    grid_.setFocus(Qt::OtherFocusReason);
}

void ChannelGridEditor::ChannelGrid_Scroll() {
    TransferFocus();
}

// ---- Navigation -----------------------------------------------------------

void ChannelGridEditor::moveAfterComboEnter() {
    const bool allShown = !grid_.isColumnHidden(col::kPower); // View > Show All Columns
    const GridCell next =
        cellAfterChoiceEnter(state_.Channels, {currentRow(), currentColumn()}, allShown);
    setCurrentCell(next.row, next.column);
    ChannelGrid_EnterCell();
}

// ---- Keys and mouse -------------------------------------------------------

void ChannelGridEditor::leaveGrid(bool forward) {
    TransferFocus(); // an open editor commits first
    QWidget* next = &grid_;
    for (;;) {
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        if (!next || next == &grid_)
            return;
        if (next->window() == grid_.window() && next->isVisible() && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus) && !grid_.isAncestorOf(next))
            break;
    }
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool ChannelGridEditor::ChannelGrid_KeyPress(char key) {
    aimedColumn_ = currentColumn();
    if (offsetWithoutRx(key)) {
        emit offsetNeedsRxFrequency();
        return true;
    }
    if (const auto edited = editedInstead(state_.Channels, state_.EditRow, currentColumn())) {
        setCurrentCell(currentRow(), *edited);
        state_.EditColumn = *edited;
    }
    const int column = currentColumn();
    if (column == col::kRxFreq || column == col::kTxFreq) {
        if (key == kEnter) {
            ShowCellEditor();
        } else if (isDigit(key) || key == '.' ||
                   (column == col::kTxFreq && (key == '+' || key == '-'))) {
            ShowCellEditor();
            txtChannel_.setText(QString(QChar(key))); // caret after it
        }
    } else if (key == kEnter) {
        ShowCellEditor();
    }
    return true; // the grid never searches by typed text
}

bool ChannelGridEditor::ChannelGrid_MouseUp(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int row = currentRow();
        aimedColumn_ = currentColumn();
        const auto edited = editedInstead(state_.Channels, row, currentColumn());
        if (edited && *edited != currentColumn())
            setCurrentCell(row, *edited);
        ChannelGrid_EnterCell();
        ShowCellEditor();
        return false;
    }
    if (event->button() == Qt::RightButton) {
        const auto held = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                Qt::AltModifier | Qt::MetaModifier);
        if (held == (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            emit memoryMapRequested();
        return true;
    }
    return false;
}

bool ChannelGridEditor::offsetWithoutRx(char key) const {
    // The cell aimed at is the transmit one, but the channel is empty (its
    // receive frequency is what the editor edits instead).
    return (key == '+' || key == '-') && aimedColumn_ == col::kTxFreq &&
           state_.Channels.cell(currentRow(), col::kRxFreq).empty();
}

bool ChannelGridEditor::editorClipboardKey(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        pasteIntoEditor(QGuiApplication::clipboard()->text());
        return true;
    }
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(editorText());
        return true;
    }
    if (event->matches(QKeySequence::Cut))
        return cutFromEditor();
    if (event->matches(QKeySequence::Undo)) {
        cancelOpenEditor();
        return true;
    }
    return false;
}

bool ChannelGridEditor::TxtChannel_KeyPress(QKeyEvent* event) {
    if (editorClipboardKey(event))
        return true;
    const std::optional<char> key = typedChar(*event);
    if (!key)
        return false;
    switch (*key) {
    case kBackspace:
        return false;
    case kEnter: {
        const GridCell here{currentRow(), currentColumn()};
        TxtChannel_Validate();
        grid_.setFocus(Qt::OtherFocusReason);
        const GridCell next = cellAfterFrequencyEnter(here);
        setCurrentCell(next.row, next.column);
        ChannelGrid_EnterCell();
        return true;
    }
    case kEscape:
        cancelOpenEditor();
        return true;
    default:
        if (state_.EditColumn == col::kRxFreq && offsetWithoutRx(*key) &&
            (txtChannel_.text().isEmpty() || txtChannel_.selectedText() == txtChannel_.text())) {
            cancelOpenEditor();
            emit offsetNeedsRxFrequency();
            return true;
        }
        // Accepted characters go in as typed; the length limit still applies.
        return !acceptFrequencyKeyAt(*key, state_.EditColumn == col::kTxFreq,
                                     txtChannel_.text().toStdString(),
                                     txtChannel_.selectedText() == txtChannel_.text());
    }
}

bool ChannelGridEditor::CboChannel_KeyPress(int index, QKeyEvent* event) {
    QComboBox& editor = *cboChannel_[static_cast<std::size_t>(index)];
    if (editorClipboardKey(event))
        return true;
    const std::optional<char> key = typedChar(*event);
    if (!key)
        return false;
    if (*key == kEnter) {
        CboChannel_Validate(index);
        grid_.setFocus(Qt::OtherFocusReason);
        moveAfterComboEnter();
        return true;
    }
    if (index == 1)
        return *key == kEscape; // a choice list: its own keys pick entries
    switch (*key) {
    case kBackspace:
        return false;
    case kEscape:
        editor.setEditText(restoreText_); // the combo stays open
        editor.lineEdit()->selectAll();
        return true;
    default: {
        QLineEdit& line = *editor.lineEdit();
        const bool allSelected = line.selectedText().size() == line.text().size();
        const std::optional<char> accepted =
            acceptToneKey(*key, line.text().toStdString(), allSelected);
        if (accepted)
            line.insert(QString(QChar(*accepted)));
        return true;
    }
    }
}

bool ChannelGridEditor::isToneEditorObject(QObject* object) const {
    return object == cboChannel_[0] || object == cboChannel_[0]->lineEdit();
}

bool ChannelGridEditor::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (const std::optional<bool> forward = leavingStep(*key);
            forward && (watched == &grid_ || watched == &txtChannel_ ||
                        isToneEditorObject(watched) || watched == cboChannel_[1])) {
            leaveGrid(*forward);
            return true;
        }
        if (watched == &grid_) {
            const std::optional<char> c = typedChar(*key);
            return c ? ChannelGrid_KeyPress(*c) : false;
        }
        if (watched == &txtChannel_)
            return TxtChannel_KeyPress(key);
        if (isToneEditorObject(watched))
            return CboChannel_KeyPress(0, key);
        if (watched == cboChannel_[1])
            return CboChannel_KeyPress(1, key);
        break;
    }
    case QEvent::FocusOut: {
        if (ignoresFocusLoss(static_cast<QFocusEvent*>(event)->reason()))
            break;
        if (watched == &txtChannel_)
            TxtChannel_Validate();
        else if (isToneEditorObject(watched))
            CboChannel_Validate(0);
        else if (watched == cboChannel_[1])
            CboChannel_Validate(1);
        break;
    }
    case QEvent::FocusIn:
        // The tone editor selects its whole text on receiving the focus, so
        // the first typed character replaces it.
        if (isToneEditorObject(watched) && !closing_ &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            cboChannel_[0]->lineEdit()->selectAll();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The right button does not move the current cell.
        if (watched == grid_.viewport() &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            return true;
        break;
    case QEvent::MouseButtonRelease:
        if (watched == grid_.viewport())
            return ChannelGrid_MouseUp(static_cast<QMouseEvent*>(event));
        if ((watched == &txtChannel_ || watched == cboChannel_[0]->lineEdit()) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
            return true;
        break;
    case QEvent::InputMethod:
        if (watched == &txtChannel_ || isToneEditorObject(watched))
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace rv47
