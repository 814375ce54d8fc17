/*
 * Edits grid cells with three shared widgets, a line edit for frequencies and two combos for tones
 * and options, laid over the current cell one at a time. An event filter on the grid and the
 * editors turns keys, clicks and focus changes into opening, committing, cancelling or moving on.
 * The cell being edited is kept in state_.editRow and state_.editColumn, so a commit has to run
 * before those move to another cell. Typed values reach the channels through the model's setData,
 * and closing_ keeps the focus changes caused by closing an editor from committing a second time.
 */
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
    // Must be caught before the text is looked at, because Tab and Delete also carry a control
    // character as their text.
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
    // A character outside ASCII becomes kRefused rather than nullopt: the filters then swallow it,
    // whereas nullopt would hand the key on to the widget.
    return c < 0x80 ? static_cast<char>(c) : kRefused;
}

// Ctrl+Tab and Ctrl+Shift+Tab leave the grid, as in Qt's item views (Tab
// itself moves between the cells): true forward, false backward.
std::optional<bool> leavingStep(const QKeyEvent& event) {
    // The result has three states, so callers must test whether it holds a value before reading
    // it; false means backward, not "no step".
    if (!(event.modifiers() & Qt::ControlModifier))
        return std::nullopt;
    // Qt usually reports Shift+Tab as Key_Backtab; the Shift test below covers a plain Key_Tab
    // with Shift held.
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

// Takes references to widgets it does not own, so they, the model and the state must outlive this
// object. The grid must already have its model, because its selection model is connected here;
// giving the grid another model later would replace that selection model and drop the connection.
ChannelGridEditor::ChannelGridEditor(AppState& state, QTableView& grid, ChannelGridModel& model,
                                     QLineEdit& frequencyEditor, QComboBox& toneEditor,
                                     QComboBox& optionEditor, QObject* parent)
    : QObject(parent), state_(state), grid_(grid), model_(model),
      frequencyEditor_(frequencyEditor), cellChoosers_{&toneEditor, &optionEditor} {
    frequencyEditor_.setFrame(false);
    frequencyEditor_.setAlignment(Qt::AlignCenter);
    frequencyEditor_.setMaxLength(9);
    frequencyEditor_.setContextMenuPolicy(Qt::NoContextMenu);
    frequencyEditor_.hide();

    QComboBox& tone = *cellChoosers_[0];
    // Comes before the calls on lineEdit(), which is null while a combo is not editable. NoInsert
    // keeps Enter from adding typed text to the list, and without a completer the text stays as
    // the key filter let it through.
    tone.setEditable(true);
    tone.setInsertPolicy(QComboBox::NoInsert);
    tone.setCompleter(nullptr);
    limitPopup(tone);
    tone.lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    tone.hide();

    cellChoosers_[1]->setEditable(false);
    limitPopup(*cellChoosers_[1]);
    cellChoosers_[1]->hide();

    // Keys are the only way in: an input method, a drop or the X11 middle-button
    // paste would put in text that no key filter has seen.
    for (QWidget* line :
         {static_cast<QWidget*>(&frequencyEditor_), static_cast<QWidget*>(tone.lineEdit())}) {
        line->setAttribute(Qt::WA_InputMethodEnabled, false);
        line->setAcceptDrops(false);
    }

    // Keys arrive at the grid and mouse events at its viewport, so both are watched. The tone
    // combo and its line edit are both watched too, as either may receive an event, and
    // isToneEditorObject treats them as one.
    grid_.installEventFilter(this);
    grid_.viewport()->installEventFilter(this);
    frequencyEditor_.installEventFilter(this);
    tone.installEventFilter(this);
    tone.lineEdit()->installEventFilter(this);
    cellChoosers_[1]->installEventFilter(this);

    // Keeps the stored edit cell in step with the current cell. When no cell is current the last
    // one is kept, and currentRow and currentColumn fall back to it.
    connect(grid_.selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    enterCell();
            });
    // An open editor is placed in the frame, not in the scrolled contents, so it would stay behind
    // when its cell moves. Scrolling therefore commits and closes it.
    connect(grid_.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { gridScrolled(); });
    connect(grid_.horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { gridScrolled(); });
}

void ChannelGridEditor::fillToneList() {
    QComboBox& tone = *cellChoosers_[0];
    // Cleared first, so that a second call replaces the entries instead of adding them again.
    // Entry 0 gets its text in the current language later, when a tone cell is opened.
    tone.clear();
    for (const std::string& entry : state_.toneTexts)
        tone.addItem(QString::fromStdString(entry));
}

// ---- Current cell ---------------------------------------------------------

void ChannelGridEditor::setCurrentCell(int gridRow, int column) {
    // A cell the model has no index for is ignored. Setting the cell that is already current sends
    // no currentChanged, which is why callers that rely on the stored edit cell also call
    // enterCell.
    const QModelIndex index = model_.cellIndex(gridRow, column);
    if (index.isValid())
        grid_.setCurrentIndex(index);
}

int ChannelGridEditor::currentRow() const {
    // The row goes through the model's gridRow and is not the index's own row, while the column is
    // used directly. Without a current cell the stored edit row is returned.
    const QModelIndex index = grid_.currentIndex();
    return index.isValid() ? ChannelGridModel::gridRow(index) : state_.editRow;
}

int ChannelGridEditor::currentColumn() const {
    const QModelIndex index = grid_.currentIndex();
    return index.isValid() ? index.column() : state_.editColumn;
}

void ChannelGridEditor::enterCell() {
    state_.editColumn = currentColumn();
    state_.editRow = currentRow();
}

// ---- Opening --------------------------------------------------------------

QRect ChannelGridEditor::cellRectInFrame(int gridRow, int column) const {
    // visualRect is relative to the viewport, but the editors are placed in their parent, so the
    // corner is mapped: a cell at (100, 40) in a viewport that starts at (30, 20) gives (130, 60).
    // The parent must be an ancestor of the viewport, and the one rectangle serves the combos as
    // well, so they need the same parent as the line edit.
    const QRect cell = grid_.visualRect(model_.cellIndex(gridRow, column));
    QWidget* frame = frequencyEditor_.parentWidget();
    const QPoint topLeft = grid_.viewport()->mapTo(frame, cell.topLeft());
    return QRect(topLeft, cell.size());
}

void ChannelGridEditor::openCellEditor() {
    commitOpenEditors(); // only one editor at a time
    // Comes after the commit above, which still writes to the previous edit row and column.
    enterCell();
    const int row = state_.editRow;
    const int column = state_.editColumn;
    const QString text = QString::fromStdString(state_.channels.cell(row, column));
    const QRect cell = cellRectInFrame(row, column);
    const int inset = twips(kEditorInset);

    if (column == col::kRxFreq || column == col::kTxFreq) {
        frequencyEditor_.setGeometry(cell.x(), cell.y(), cell.width() - inset,
                                     cell.height() - inset);
        // The offset tip belongs to transmit cells; the empty string clears it when the same
        // widget is reused for a receive cell. The function needs its namespace because the local
        // variable text hides it.
        frequencyEditor_.setToolTip(
            column == col::kTxFreq
                ? QString::fromStdString(rv47::text(FixedText::TxOffsetTip, state_.languageIndex))
                : QString());
        frequencyEditor_.setMaxLength(9);
        frequencyEditor_.setText(text);
        frequencyEditor_.show();
        frequencyEditor_.raise();
        // With the old text selected, the first typed character replaces it.
        frequencyEditor_.selectAll();
        frequencyEditor_.setFocus(Qt::OtherFocusReason);
        // Kept for cancelOpenEditor, and for a commit whose offset gives no number.
        restoreText_ = text;
    } else if (column == col::kDecTone || column == col::kEncTone) {
        QComboBox& tone = *cellChoosers_[0];
        tone.setGeometry(cell.x() - inset, cell.y() - inset, cell.width() + inset,
                         tone.sizeHint().height());
        if (text.isEmpty())
            return; // a tone of an empty channel or of a receive-only one
        // Refreshes the first entry at each opening, so that it follows a change of language.
        if (tone.count() > 0)
            tone.setItemText(0,
                             QString::fromStdString(resString(str::kNoTone, state_.languageIndex)));
        // Shows the cell's text whether or not the list has such an entry.
        tone.setEditText(text);
        restoreText_ = text;
        tone.show();
        tone.raise();
        tone.setFocus(Qt::OtherFocusReason);
        tone.lineEdit()->selectAll();
    } else if (column >= col::kPower && column <= col::kScramblerNo) {
        QComboBox& option = *cellChoosers_[1];
        option.setGeometry(cell.x() - inset, cell.y() - inset, cell.width() + inset,
                           option.sizeHint().height());
        // Rebuilt at each opening, because the entries depend on both the column and the language.
        option.clear();
        for (const std::string& entry : optionColumnEntries(column, state_.languageIndex))
            option.addItem(QString::fromStdString(entry));
        // Without an exact match findText gives -1, and the combo opens with no entry chosen.
        // restoreText_ is not set for this combo, since cancelling it writes nothing back.
        option.setCurrentIndex(option.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        option.show();
        option.raise();
        option.setFocus(Qt::OtherFocusReason);
    }
}

// ---- Committing -----------------------------------------------------------

bool ChannelGridEditor::isShown(const QWidget& editor) const {
    // Asks whether the editor itself was hidden, not whether it is visible on screen: isVisible
    // would also be false while a parent is hidden, and an open edit would then be overlooked.
    return !editor.isHidden();
}

bool ChannelGridEditor::editorOpen() const {
    return isShown(frequencyEditor_) || isShown(*cellChoosers_[0]) || isShown(*cellChoosers_[1]);
}

void ChannelGridEditor::closeEditor(QWidget& editor) {
    // Moving the focus and hiding the editor both send it a FocusOut, whose handler commits. With
    // closing_ set that commit returns at once. The guard puts back the former value, so it can be
    // nested.
    QScopedValueRollback<bool> guard(closing_, true);
    // An editor that holds the focus hands it to the grid rather than to
    // whatever widget comes next.
    QWidget* focus = editor.window()->focusWidget();
    if (focus && (focus == &editor || editor.isAncestorOf(focus)))
        grid_.setFocus(Qt::OtherFocusReason);
    editor.hide();
}

// Copies the text and the cell first, then closes the editor, then stores. The warning signals are
// thus sent with the editor already gone, and a focus change they cause cannot commit again.
void ChannelGridEditor::commitFrequencyEditor() {
    if (closing_ || !isShown(frequencyEditor_))
        return;
    std::string text = frequencyEditor_.text().toStdString();
    const int row = state_.editRow;
    const int column = state_.editColumn;
    closeEditor(frequencyEditor_);
    QScopedValueRollback<bool> guard(closing_, true); // the warning box takes the focus
    if (column == col::kTxFreq && isTxOffset(text)) {
        // "+5", "-0.6": the receive frequency plus the offset, checked as typed;
        // an offset without a number leaves the cell as it was.
        const std::string& rx = state_.channels.cell(row, col::kRxFreq);
        // With a receive frequency of 145 and "-0.6" typed, the sum is 144.4, which then goes
        // through the same check as a typed frequency.
        const auto sum = txOffsetSum(rx, text, state_.numberFormat);
        if (!sum) {
            model_.setData(model_.cellIndex(row, column), restoreText_,
                           ChannelGridModel::RawTextRole);
            // The message is for an empty receive cell; when the sum fails for another reason, the
            // old text comes back without a signal.
            if (rx.empty())
                emit offsetNeedsRxFrequency();
            return;
        }
        text = *sum;
    }
    storeTypedFrequency(row, column, text);
}

// Checks its own arguments, so a cell outside the model or in another column leaves everything
// unchanged. Empty text skips the frequency check and is stored as it is, which empties the cell.
void ChannelGridEditor::storeTypedFrequency(int gridRow, int column, const std::string& text) {
    const QModelIndex index = model_.cellIndex(gridRow, column);
    if (!index.isValid() || (column != col::kRxFreq && column != col::kTxFreq))
        return;
    // The warning comes while the cell still shows its old text; then the
    // corrected text goes in (and checks again to itself).
    const CheckedFreq checked = text.empty() ? CheckedFreq{} : checkFrequency(state_, text);
    if (checked.outOfRange)
        emit frequencyOutOfRange();
    model_.setData(index, QString::fromStdString(text.empty() ? text : checked.text));
}

// Index 0 is the tone combo and 1 the option combo; other values are ignored, as is a combo that
// is not shown. It writes to the stored edit cell, not to the grid's current one.
void ChannelGridEditor::commitCellChooser(int index) {
    if (index < 0 || index > 1)
        return;
    QComboBox& editor = *cellChoosers_[static_cast<std::size_t>(index)];
    if (closing_ || !isShown(editor))
        return;
    const QString text = editor.currentText();
    const QModelIndex cell = model_.cellIndex(state_.editRow, state_.editColumn);
    model_.setData(cell, text); // a tone takes its stored form
    closeEditor(editor);
}

// Goes through the three editors and leaves the focus to closeEditor, which moves it only if the
// closed editor held it. commitOpenEditor instead stops at the first one shown and then gives the
// grid the focus in any case.
void ChannelGridEditor::commitOpenEditors() {
    if (isShown(frequencyEditor_))
        commitFrequencyEditor();
    for (int i = 0; i < 2; ++i) {
        if (isShown(*cellChoosers_[static_cast<std::size_t>(i)]))
            commitCellChooser(i);
    }
}

void ChannelGridEditor::cancelOpenEditor() {
    if (isShown(frequencyEditor_)) {
        // Writes the text from the time of opening back under the raw role. The combos need no
        // such step, because their cell is not written before a commit.
        model_.setData(model_.cellIndex(state_.editRow, state_.editColumn), restoreText_,
                       ChannelGridModel::RawTextRole);
        closeEditor(frequencyEditor_);
    } else if (isShown(*cellChoosers_[0]) || isShown(*cellChoosers_[1])) {
        closeEditor(isShown(*cellChoosers_[0]) ? *cellChoosers_[0] : *cellChoosers_[1]);
    } else {
        return;
    }
    grid_.setFocus(Qt::OtherFocusReason);
}

// The selected part if there is one, otherwise the whole text; for the option combo it is the
// chosen entry. Copy and Cut both take their text from here.
QString ChannelGridEditor::editorText() const {
    const QLineEdit* line = isShown(frequencyEditor_)    ? &frequencyEditor_
                            : isShown(*cellChoosers_[0]) ? cellChoosers_[0]->lineEdit()
                                                         : nullptr;
    if (line)
        return line->hasSelectedText() ? line->selectedText() : line->text();
    return isShown(*cellChoosers_[1]) ? cellChoosers_[1]->currentText() : QString();
}

bool ChannelGridEditor::cutFromEditor() {
    if (!editorOpen())
        return false;
    QGuiApplication::clipboard()->setText(editorText());
    QLineEdit* line = isShown(frequencyEditor_)    ? &frequencyEditor_
                      : isShown(*cellChoosers_[0]) ? cellChoosers_[0]->lineEdit()
                                                   : nullptr;
    // The option combo has no text to take out, so a cut there only copies. The result is still
    // true, which marks the key as dealt with.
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
    // Text such as a tab, "145.5", a tab and "146.1" has been cut down to "145.5" by now, as empty
    // fields are skipped.
    if (isShown(frequencyEditor_)) {
        const bool transmit = state_.editColumn == col::kTxFreq;
        // Each character passes the same filter as a typed one, and a refused one is dropped while
        // the rest go on. Text and selection are read again each round, because the first accepted
        // character replaces the selection and later ones are added to it.
        for (const QChar c : value) {
            const char key = c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : kRefused;
            const std::string before = frequencyEditor_.text().toStdString();
            const bool allSelected = frequencyEditor_.selectedText() == frequencyEditor_.text();
            // A leading sign meant for the transmit cell of an empty channel has no receive
            // frequency to work on, so the edit is cancelled and the rest of the pasted text is
            // dropped.
            if (state_.editColumn == col::kRxFreq && offsetWithoutRx(key) &&
                (before.empty() || allSelected)) {
                cancelOpenEditor();
                emit offsetNeedsRxFrequency();
                return true;
            }
            if (acceptFrequencyKeyAt(key, transmit, before, allSelected))
                frequencyEditor_.insert(QString(c));
        }
        return true;
    }
    if (isShown(*cellChoosers_[0])) {
        QLineEdit& line = *cellChoosers_[0]->lineEdit();
        for (const QChar c : value) {
            const char key = c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : kRefused;
            // In an empty field both sizes are 0, so it counts as fully selected.
            const bool allSelected = line.selectedText().size() == line.text().size();
            if (const auto accepted = acceptToneKey(key, line.text().toStdString(), allSelected))
                line.insert(QString(QChar(*accepted)));
        }
        return true;
    }
    if (isShown(*cellChoosers_[1])) {
        QComboBox& option = *cellChoosers_[1];
        // Ignores case, unlike the exact search made on opening. Without a match the present
        // choice stays, and the paste still counts as handled.
        const int found = option.findText(value, Qt::MatchFixedString);
        if (found >= 0)
            option.setCurrentIndex(found);
        return true;
    }
    return false;
}

void ChannelGridEditor::commitOpenEditor() {
    if (isShown(frequencyEditor_))
        commitFrequencyEditor();
    else if (isShown(*cellChoosers_[0]))
        commitCellChooser(0);
    else if (isShown(*cellChoosers_[1]))
        commitCellChooser(1);
    else
        return;
    grid_.setFocus(Qt::OtherFocusReason);
}

void ChannelGridEditor::gridScrolled() {
    commitOpenEditor();
}

// ---- Navigation -----------------------------------------------------------

void ChannelGridEditor::moveAfterComboEnter() {
    // The power column's being hidden tells whether the grid shows its reduced set of columns, and
    // the next cell is chosen to suit.
    const bool allShown = !grid_.isColumnHidden(col::kPower); // View > Show All Columns
    const GridCell next =
        cellAfterChoiceEnter(state_.channels, {currentRow(), currentColumn()}, allShown);
    setCurrentCell(next.row, next.column);
    // Repeated here because setCurrentCell sends no signal when the cell does not change.
    enterCell();
}

// ---- Keys and mouse -------------------------------------------------------

void ChannelGridEditor::leaveGrid(bool forward) {
    commitOpenEditor(); // an open editor commits first
    QWidget* next = &grid_;
    // The focus chain is a ring, so coming back to the grid means that no other widget qualifies,
    // and the focus stays where it is. Hidden editors fail the visibility test, and the grid's own
    // children are ruled out by the ancestor test.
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

bool ChannelGridEditor::gridKeyPress(char key) {
    // Recorded before editedInstead can move the current cell, because offsetWithoutRx has to know
    // which column the user was on.
    aimedColumn_ = currentColumn();
    if (offsetWithoutRx(key)) {
        emit offsetNeedsRxFrequency();
        return true;
    }
    // Some cells are edited through another column of the same row. The current cell moves there
    // first, so that the editor opens over the cell it will write to.
    if (const auto edited = editedInstead(state_.channels, state_.editRow, currentColumn())) {
        setCurrentCell(currentRow(), *edited);
        state_.editColumn = *edited;
    }
    const int column = currentColumn();
    if (column == col::kRxFreq || column == col::kTxFreq) {
        if (key == kEnter) {
            openCellEditor();
        } else if (isDigit(key) || key == '.' ||
                   (column == col::kTxFreq && (key == '+' || key == '-'))) {
            openCellEditor();
            // The typed character replaces the cell's text in the editor, but restoreText_ still
            // holds the old one: "4" typed on a cell with "145.000" shows "4", and Escape brings
            // "145.000" back. This first character is checked by the condition above instead of
            // the editor's key filter.
            frequencyEditor_.setText(QString(QChar(key))); // caret after it
        }
    } else if (key == kEnter) {
        openCellEditor();
    }
    return true; // the grid never searches by typed text
}

// A left release opens the editor and returns false, so the grid still gets the event. A right
// release is always swallowed, with or without the modifier keys.
bool ChannelGridEditor::gridMouseUp(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int row = currentRow();
        aimedColumn_ = currentColumn();
        const auto edited = editedInstead(state_.channels, row, currentColumn());
        if (edited && *edited != currentColumn())
            setCurrentCell(row, *edited);
        enterCell();
        openCellEditor();
        return false;
    }
    if (event->button() == Qt::RightButton) {
        const auto held = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                Qt::AltModifier | Qt::MetaModifier);
        // An exact comparison: Shift, Ctrl and Alt must be held together, and Meta held as well
        // rules it out.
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
           state_.channels.cell(currentRow(), col::kRxFreq).empty();
}

// Has to run before typedChar, which turns keys with Ctrl held into a refused character. Undo
// drops the whole edit rather than the last keystroke.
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

// As in an event filter, true means the key is used up and false lets the line edit handle it, as
// with Backspace, arrows and accepted characters.
bool ChannelGridEditor::frequencyEditorKey(QKeyEvent* event) {
    if (editorClipboardKey(event))
        return true;
    const std::optional<char> key = typedChar(*event);
    if (!key)
        return false;
    switch (*key) {
    case kBackspace:
        return false;
    case kEnter: {
        // Taken before the commit, so the next cell is worked out from the one that was edited,
        // whatever a warning does to the focus in between.
        const GridCell here{currentRow(), currentColumn()};
        commitFrequencyEditor();
        grid_.setFocus(Qt::OtherFocusReason);
        const GridCell next = cellAfterFrequencyEnter(here);
        setCurrentCell(next.row, next.column);
        enterCell();
        return true;
    }
    case kEscape:
        cancelOpenEditor();
        return true;
    default:
        // Applies when the sign would be the first character, in an empty or fully selected field;
        // elsewhere it goes to the normal filter.
        if (state_.editColumn == col::kRxFreq && offsetWithoutRx(*key) &&
            (frequencyEditor_.text().isEmpty() ||
             frequencyEditor_.selectedText() == frequencyEditor_.text())) {
            cancelOpenEditor();
            emit offsetNeedsRxFrequency();
            return true;
        }
        // Accepted characters go in as typed; the length limit still applies.
        return !acceptFrequencyKeyAt(*key, state_.editColumn == col::kTxFreq,
                                     frequencyEditor_.text().toStdString(),
                                     frequencyEditor_.selectedText() == frequencyEditor_.text());
    }
}

bool ChannelGridEditor::cellChooserKey(int index, QKeyEvent* event) {
    QComboBox& editor = *cellChoosers_[static_cast<std::size_t>(index)];
    if (editorClipboardKey(event))
        return true;
    const std::optional<char> key = typedChar(*event);
    if (!key)
        return false;
    if (*key == kEnter) {
        // The commit comes before the move, because it writes to the stored edit cell, which the
        // move changes.
        commitCellChooser(index);
        grid_.setFocus(Qt::OtherFocusReason);
        moveAfterComboEnter();
        return true;
    }
    // Escape is swallowed and the combo stays open with its choice; other keys go to the combo.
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
        // The accepted character can differ from the typed one, so it is inserted here and the key
        // itself does not reach the line edit.
        const std::optional<char> accepted =
            acceptToneKey(*key, line.text().toStdString(), allSelected);
        if (accepted)
            line.insert(QString(QChar(*accepted)));
        return true;
    }
    }
}

bool ChannelGridEditor::isToneEditorObject(QObject* object) const {
    return object == cellChoosers_[0] || object == cellChoosers_[0]->lineEdit();
}

bool ChannelGridEditor::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tested before the handlers below, for which Tab types nothing and would pass through to
        // the widget.
        if (const std::optional<bool> forward = leavingStep(*key);
            forward && (watched == &grid_ || watched == &frequencyEditor_ ||
                        isToneEditorObject(watched) || watched == cellChoosers_[1])) {
            leaveGrid(*forward);
            return true;
        }
        if (watched == &grid_) {
            const std::optional<char> c = typedChar(*key);
            // Keys that type nothing, such as the arrows, go on to the grid and move the current
            // cell.
            return c ? gridKeyPress(*c) : false;
        }
        if (watched == &frequencyEditor_)
            return frequencyEditorKey(key);
        if (isToneEditorObject(watched))
            return cellChooserKey(0, key);
        if (watched == cellChoosers_[1])
            return cellChooserKey(1, key);
        break;
    }
    case QEvent::FocusOut: {
        if (ignoresFocusLoss(static_cast<QFocusEvent*>(event)->reason()))
            break;
        // An editor that loses the focus is committed, not cancelled. The commit functions return
        // early while closing_ is set or the editor is hidden, so a FocusOut sent during closing
        // does nothing.
        if (watched == &frequencyEditor_)
            commitFrequencyEditor();
        else if (isToneEditorObject(watched))
            commitCellChooser(0);
        else if (watched == cellChoosers_[1])
            commitCellChooser(1);
        break;
    }
    case QEvent::FocusIn:
        // The tone editor selects its whole text on receiving the focus, so
        // the first typed character replaces it.
        if (isToneEditorObject(watched) && !closing_ &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            cellChoosers_[0]->lineEdit()->selectAll();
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
            return gridMouseUp(static_cast<QMouseEvent*>(event));
        // Swallows the middle-button release, which would paste the X11 selection past the key
        // filters.
        if ((watched == &frequencyEditor_ || watched == cellChoosers_[0]->lineEdit()) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
            return true;
        break;
    case QEvent::InputMethod:
        if (watched == &frequencyEditor_ || isToneEditorObject(watched))
            return true;
        break;
    default:
        break;
    }
    // Reached by events that no case above has used up; the base class returns false, so they go
    // on to their widget.
    return QObject::eventFilter(watched, event);
}

} // namespace rv47
