/*
 * Runs the commands of the Edit and View menus and of the grid's context menu on the channel grid.
 * A row command commits the open editor, takes the chosen channels, changes the radio image, loads
 * the channel table from it and records one undo step. Pasting onto a single cell goes the other
 * way and writes the table directly. While a cell editor is open, undo, cut, copy and paste act on
 * its text instead of on channels. Channels are counted from 0 in the image and from 1 in the
 * grid, where row 0 is the header, so the two are converted at each crossing.
 */
#include "ui/main/edit_commands.h"

#include "model/app_state.h"
#include "model/cell_paste.h"
#include "model/channel_clipboard.h"
#include "model/channel_find.h"
#include "model/channel_table.h"
#include "model/document_history.h"
#include "model/row_operations.h"
#include "model/strings.h"
#include "model/text_format.h"
#include "persistence/view_preferences.h"
#include "ui/action_table.h"
#include "ui/main/channel_grid_editor.h"
#include "ui/main/channel_grid_model.h"
#include "ui/main/find_bar.h"
#include "ui/main/main_window.h"
#include "ui/main/row_selection.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"
#include "ui/twips.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTableView>
#include <QToolBar>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <optional>

namespace rv47 {

namespace {

// The hidden columns and the widths they take when shown, in twips.
struct ShownColumn {
    int column;
    int width;
};
constexpr std::array<ShownColumn, 3> kHiddenColumns = {
    {{col::kPower, 1000}, {col::kOption, 1200}, {col::kScramblerNo, 1300}}};

// The find bar's place: the right end of the toolbar row of the narrower window.
constexpr int kFindBarLeft = 7200;
constexpr int kFindBarWidth = 5900;

// Turns n channels from a zero-based first one into grid rows: firstChannel 4 with n 3 gives rows
// 5, 6 and 7. An n of 0 gives an empty list, which afterImageChange takes as a request to clear
// the choice.
std::vector<int> gridRowsOf(int firstChannel, int n) {
    std::vector<int> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back(firstChannel + i + 1);
    return rows;
}

std::vector<int> gridRowsOf(const std::vector<int>& channels) {
    std::vector<int> rows;
    for (int k : channels)
        rows.push_back(k + 1);
    return rows;
}

// The names here must match the .menu entries of kActions, which say where a row belongs.
constexpr std::array<MenuRow, 2> kMenus = {{
    {"mnuEdit", FixedText::MenuEdit},
    {"mnuView", FixedText::MenuView},
}};

// The Edit and View menus in order; the grid's context menu takes the rows
// marked for it.
using Row = ActionRow<EditCommands>;
constexpr unsigned kGrid = kGridKeys | kInGridMenu;
// A row has either a fixed .text or a .label function; undo and redo need the latter because their
// text names the step at hand. They also go without the grid flags, while Select All has the grid
// keys but no place in the context menu.
const Row kActions[] = {
    {.menu = "mnuEdit",
     .name = "mnuEdit_Undo",
     .keys = {Qt::CTRL | Qt::Key_Z},
     .run = &EditCommands::undo,
     .enabled = &EditCommands::canUndo,
     .label = &EditCommands::undoText},
    {.menu = "mnuEdit",
     .name = "mnuEdit_Redo",
     .keys = {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
     .run = &EditCommands::redo,
     .enabled = &EditCommands::canRedo,
     .label = &EditCommands::redoText},
    {"mnuEdit"},
    {.menu = "mnuEdit",
     .name = "mnuEdit_Cut",
     .text = FixedText::MenuEditCut,
     .keys = {Qt::CTRL | Qt::Key_X},
     .run = &EditCommands::cut,
     .flags = kGrid},
    {.menu = "mnuEdit",
     .name = "mnuEdit_Copy",
     .text = FixedText::MenuEditCopy,
     .keys = {Qt::CTRL | Qt::Key_C},
     .run = &EditCommands::copy,
     .flags = kGrid},
    {.menu = "mnuEdit",
     .name = "mnuEdit_Paste",
     .text = FixedText::MenuEditPaste,
     .keys = {Qt::CTRL | Qt::Key_V},
     .run = &EditCommands::paste,
     .flags = kGrid},
    {.menu = "mnuEdit",
     .name = "mnuEdit_SelectAll",
     .text = FixedText::MenuEditSelectAll,
     .keys = {Qt::CTRL | Qt::Key_A},
     .run = &EditCommands::selectAll,
     .flags = kGridKeys},
    {"mnuEdit"},
    {.menu = "mnuEdit",
     .name = "mnuEdit_Insert",
     .text = FixedText::MenuEditInsert,
     .keys = {QKeyCombination(Qt::Key_Insert)},
     .run = &EditCommands::insertEmpty,
     .flags = kGrid},
    {.menu = "mnuEdit",
     .name = "mnuEdit_Delete",
     .text = FixedText::MenuEditDelete,
     .keys = {QKeyCombination(Qt::Key_Delete)},
     .run = &EditCommands::deleteChannels,
     .flags = kGrid},
    {.menu = "mnuEdit",
     .name = "mnuEdit_Clear",
     .text = FixedText::MenuEditClear,
     .run = &EditCommands::clearChannels,
     .flags = kGrid},
    {"mnuEdit"},
    {.menu = "mnuEdit",
     .name = "mnuEdit_MoveUp",
     .text = FixedText::MenuEditMoveUp,
     .keys = {Qt::ALT | Qt::Key_Up},
     .run = &EditCommands::moveUp,
     .flags = kGrid},
    {.menu = "mnuEdit",
     .name = "mnuEdit_MoveDown",
     .text = FixedText::MenuEditMoveDown,
     .keys = {Qt::ALT | Qt::Key_Down},
     .run = &EditCommands::moveDown,
     .flags = kGrid},
    {.menu = "mnuEdit",
     .name = "mnuEdit_Sort",
     .text = FixedText::MenuEditSort,
     .run = &EditCommands::sortByRx,
     .flags = kGrid},
    {"mnuEdit"},
    {.menu = "mnuEdit",
     .name = "mnuEdit_Find",
     .text = FixedText::MenuEditFind,
     .keys = {Qt::CTRL | Qt::Key_F},
     .run = &EditCommands::find},
    {.menu = "mnuEdit",
     .name = "mnuEdit_FindNext",
     .text = FixedText::MenuEditFindNext,
     .keys = {QKeyCombination(Qt::Key_F3)},
     .run = &EditCommands::findNext},

    {.menu = "mnuView",
     .name = "mnuView_AllColumns",
     .text = FixedText::MenuViewAllColumns,
     .toggle = &EditCommands::showAllColumnsChosen,
     .flags = kCheckable},
};

} // namespace

// The window must already have its central widget and the toolbar named tlbActions, since the find
// bar is a child of the one and takes its top and height from the other. The action table has to
// be built before the context menu is filled from it, and before setShowAllColumns looks up its
// action.
EditCommands::EditCommands(MainWindow& window, QTableView& grid, ChannelGridModel& model,
                           ChannelGridEditor& editor, KeyValueStore& preferences)
    : QObject(&window), window_(window), state_(window.state()), grid_(grid), model_(model),
      editor_(editor), preferences_(preferences) {
    rows_ = new RowSelection(grid_, model_, this);
    connect(rows_, &RowSelection::contextMenuRequested, this,
            [this](const QPoint& at) { showContextMenu(at); });
    // This is how a typed cell becomes an undo step: the model emits the signal after the table
    // took the text, and the step covers one row and names the column.
    connect(&model_, &ChannelGridModel::cellCommitted, this, [this](int row, int column) {
        window_.recordEdit({StepKind::CellEdit, row, 1, column});
    });
    // Tool tip events of a table view arrive at its viewport, not at the view itself.
    grid_.viewport()->installEventFilter(this);

    QWidget* client = window_.centralWidget();
    findBar_ = new FindBar(client);
    const QRect toolbar = window_.findChild<QToolBar*>(QStringLiteral("tlbActions"))->geometry();
    findBar_->setGeometry(twips(kFindBarLeft), toolbar.y(), twips(kFindBarWidth), toolbar.height());
    connect(findBar_, &FindBar::findNextRequested, this, [this] { findNext(); });
    connect(findBar_, &FindBar::closed, this, [this] { grid_.setFocus(Qt::OtherFocusReason); });

    actions_ = std::make_unique<ActionTable<EditCommands>>(*this, kMenus, kActions);
    actions_->build(window_, &grid_);
    contextMenu_ = new QMenu(&grid_);
    contextMenu_->setObjectName(QStringLiteral("ChannelGridMenu"));
    actions_->fillGridMenu(*contextMenu_);
}

EditCommands::~EditCommands() = default;

QAction* EditCommands::action(std::string_view name) const {
    return actions_->action(name);
}

QString EditCommands::undoText() const {
    return qs(undoMenuText(state_.history.undoLabel(), state_.languageIndex));
}

QString EditCommands::redoText() const {
    return qs(redoMenuText(state_.history.redoLabel(), state_.languageIndex));
}

bool EditCommands::canUndo() const {
    return state_.history.canUndo();
}

bool EditCommands::canRedo() const {
    return state_.history.canRedo();
}

// The choice is stored here and not in setShowAllColumns, so a caller of that one changes the view
// without touching the preferences.
void EditCommands::showAllColumnsChosen(bool on) {
    window_.commitOpenEditor();
    setShowAllColumns(on);
    writeShowAllColumns(preferences_, on);
}

void EditCommands::addMenus(QMenuBar& bar, QAction* before) {
    for (QMenu* menu : actions_->menus())
        bar.insertMenu(before, menu);
}

void EditCommands::applyLanguage() {
    actions_->retranslate(state_.languageIndex);
    findBar_->applyLanguage(state_.languageIndex);
}

void EditCommands::refreshActions() {
    actions_->refresh();
}

// ---- Undo and redo ------------------------------------------------------------

void EditCommands::undo() {
    // With an editor open, undo drops the unfinished text and leaves the history alone; a second
    // undo then takes back a recorded step.
    if (editor_.editorOpen()) {
        editor_.cancelOpenEditor(); // the edit in progress goes first
        return;
    }
    window_.commitOpenEditor();
    // The window is redrawn from the state only if a step was really undone, but documentChanged
    // is called either way.
    if (undoStep(state_))
        window_.showState();
    window_.documentChanged();
}

void EditCommands::redo() {
    window_.commitOpenEditor();
    if (redoStep(state_))
        window_.showState();
    window_.documentChanged();
}

// ---- Rows -----------------------------------------------------------------------

int EditCommands::channelCount() const {
    return std::clamp(state_.channelCount(), 0, layout::kChannelRows);
}

// Grid rows past the channel count are dropped, so commands work on channels in use by the count:
// with a count of 10, chosen rows 9 to 12 give channels 8 and 9. The order is that of rows(), and
// callers take front() as the lowest and back() as the highest.
std::vector<int> EditCommands::chosenChannels() const {
    std::vector<int> channels;
    for (int row : rows_->rows())
        if (row >= 1 && row <= channelCount())
            channels.push_back(row - 1);
    return channels;
}

// Called once the image and the table agree again. chooseRows are grid rows, and they are chosen
// last, after the window shows the new state; an empty list leaves nothing chosen.
void EditCommands::afterImageChange(const StepLabel& label, const std::vector<int>& chooseRows) {
    window_.showState();
    window_.recordImageChange(label);
    if (chooseRows.empty())
        rows_->clear();
    else
        rows_->choose(chooseRows);
}

// The shared course of the row commands. The operation gets the image, the zero-based chosen
// channels and the count, changes the image alone, and returns the grid rows to choose afterwards.
// Nothing is recorded when no channel is chosen.
void EditCommands::runRowOperation(StepKind kind, const Operation& operation) {
    window_.commitOpenEditor();
    const std::vector<int> channels = chosenChannels();
    if (channels.empty())
        return;
    encodeControls(state_); // the image as the grid shows it
    const std::vector<int> choose = operation(state_.image, channels, channelCount());
    // The operation changed the image behind the table's back, so the table must be loaded again
    // before it is shown and recorded.
    loadChannels(state_);
    // The label covers the span from first to last chosen channel, gaps included: channels 2 and 4
    // are named as 3 channels starting at number 3.
    const StepLabel label{kind, channels.front() + 1, channels.back() - channels.front() + 1};
    afterImageChange(label, choose);
}

void EditCommands::clearChannels() {
    runRowOperation(StepKind::Clear, [](RadioImage& image, const std::vector<int>& channels, int) {
        clearChannelSlots(image, channels);
        return gridRowsOf(channels);
    });
}

void EditCommands::deleteChannels() {
    runRowOperation(StepKind::Delete,
                    [](RadioImage& image, const std::vector<int>& channels, int count) {
                        // The qualifier is needed because the member function of the same name
                        // would hide the one that works on the image. The empty result clears the
                        // choice, as the chosen channels are gone.
                        rv47::deleteChannels(image, channels, count);
                        return std::vector<int>{};
                    });
}

void EditCommands::moveUp() {
    runRowOperation(StepKind::MoveUp,
                    [](RadioImage& image, const std::vector<int>& channels, int count) {
                        // The function returns where the channels ended up, so the choice moves
                        // along with them and the command can be repeated.
                        return gridRowsOf(moveChannelsUp(image, channels, count));
                    });
}

void EditCommands::moveDown() {
    runRowOperation(StepKind::MoveDown,
                    [](RadioImage& image, const std::vector<int>& channels, int count) {
                        return gridRowsOf(moveChannelsDown(image, channels, count));
                    });
}

void EditCommands::sortByRx() {
    window_.commitOpenEditor();
    // Several chosen rows sort among themselves; otherwise the whole list.
    const bool some = rows_->rowsChosen() && chosenChannels().size() > 1;
    // runRowOperation asks for the chosen channels itself, so sorting the whole list works by
    // choosing all of it first. A single chosen row counts as no choice, since one channel has
    // nothing to be sorted against.
    if (!some)
        rows_->chooseRange(1, channelCount());
    runRowOperation(StepKind::Sort,
                    [some](RadioImage& image, const std::vector<int>& channels, int) {
                        sortChannelsByRx(image, channels);
                        // The lambda keeps the value of some from before chooseRange changed the
                        // choice. A sorted part stays chosen; the choice made for the whole list
                        // is taken away again.
                        return some ? gridRowsOf(channels) : std::vector<int>{};
                    });
}

// Inserts as many empty channels as are chosen, in one block at the first of them. With rows 3 and
// 5 chosen, n is 2 and at is 2, so channels 3 and 4 become the empty ones and are chosen
// afterwards.
void EditCommands::insertEmpty() {
    window_.commitOpenEditor();
    const std::vector<int> channels = chosenChannels();
    if (channels.empty())
        return;
    const int n = static_cast<int>(channels.size());
    int count = channelCount();
    const int lang = state_.languageIndex;
    encodeControls(state_);
    // The question is asked only when channels would be lost; otherwise the count stays as it is.
    // With 99 channels at most, a count of 95 and 3 new ones can be raised to 98, but 97 and 3
    // would need 100 and is refused.
    if (channelsPushedOut(state_.image, n, count) > 0) {
        // Used channels would fall off the end: only with a higher count.
        if (count + n > layout::kChannelRows) {
            showProblem(text(FixedText::InsertNoRoom, lang));
            return;
        }
        PromptMessage question;
        question.text = qs(fillIn(text(FixedText::InsertRaiseCount, lang),
                                  {std::to_string(count), std::to_string(count + n)}));
        question.title = qs(text(FixedText::ModelName, lang));
        question.icon = PromptIcon::Question;
        question.buttons = PromptButtons::OkCancel;
        question.defaultButton = PromptAnswer::Ok;
        if (window_.prompts().ask(&window_, question) != PromptAnswer::Ok)
            return;
        // The raised count must also reach insertEmptyChannels, which would otherwise work with
        // the old end of the list.
        count += n;
        raiseChannelCount(state_, count);
    }
    const int at = channels.front();
    insertEmptyChannels(state_.image, at, n, count);
    loadChannels(state_);
    afterImageChange({StepKind::Insert, at + 1, n}, gridRowsOf(at, n));
}

// ---- Clipboard ------------------------------------------------------------------

void EditCommands::selectAll() {
    window_.commitOpenEditor();
    rows_->chooseRange(1, channelCount());
}

void EditCommands::copy() {
    if (editor_.editorOpen()) {
        QGuiApplication::clipboard()->setText(editor_.editorText());
        return;
    }
    // The copied block is read from the image and the text from the table, so a pending edit has
    // to be committed before either is read.
    window_.commitOpenEditor();
    const std::vector<int> channels = chosenChannels();
    if (channels.empty())
        return;
    // The clipboard gets two forms of the same channels: the program's own block, which paste
    // prefers, and plain text for other programs.
    const std::string block = encodeChannelBlock(copyChannels(state_.image, channels));
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kChannelMimeType.data(), kChannelMimeType.size()),
                  QByteArray(block.data(), static_cast<qsizetype>(block.size())));
    mime->setText(qs(channelsAsText(state_.channels, gridRowsOf(channels), state_.languageIndex)));
    // The clipboard takes ownership of mime, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
}

void EditCommands::cut() {
    // With an editor open its text is cut and the channels are left alone.
    if (editor_.cutFromEditor())
        return;
    // The copy must come before the slots are cleared. Cutting empties the channels in place and
    // does not close the gap; their rows stay chosen, ready for a paste.
    copy();
    runRowOperation(StepKind::Cut, [](RadioImage& image, const std::vector<int>& channels, int) {
        clearChannelSlots(image, channels);
        return gridRowsOf(channels);
    });
}

void EditCommands::paste() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (editor_.editorOpen()) {
        if (mime && mime->hasText())
            editor_.pasteIntoEditor(mime->text());
        return;
    }
    window_.commitOpenEditor();
    if (!mime)
        return;
    const int lang = state_.languageIndex;
    const QString ownType = QString::fromLatin1(kChannelMimeType.data(), kChannelMimeType.size());
    // Stays empty both when the clipboard lacks the program's own format and when its block cannot
    // be decoded; in either case the text form is tried instead.
    std::optional<std::vector<ChannelSlot>> blockSlots;
    if (mime->hasFormat(ownType)) {
        const QByteArray data = mime->data(ownType);
        blockSlots = decodeChannelBlock(std::string_view(data.constData(), data.size()));
    }
    CheckedPaste checked;
    if (!blockSlots) {
        if (!mime->hasText())
            return;
        const std::string text = ss(mime->text());
        const PastedText parsed = parseChannelText(text);
        // Text without a header on a cell sets cells; on chosen rows it
        // replaces the channels.
        if (!parsed.header && !rows_->rowsChosen() && editor_.currentColumn() > col::kNumber) {
            pasteOnCell(text);
            return;
        }
        checked = checkPastedText(state_, parsed);
        if (checked.rows.empty())
            return;
    }
    const int n =
        blockSlots ? static_cast<int>(blockSlots->size()) : static_cast<int>(checked.rows.size());
    // The clipboard's contents have been turned into slots or rows by now, so nothing below reads
    // mime again, not even after the question in pasteLimit.
    const std::vector<int> chosen = chosenChannels();
    const int at = chosen.empty() ? 0 : chosen.front();
    const int count = channelCount();
    // With 10 rows from channel 96, at is 95 and the end is cut from 105 to 99.
    const int end = std::min(at + n, layout::kChannelRows);
    const std::optional<int> limitChosen = pasteLimit(end, count);
    if (!limitChosen)
        return;
    const int limit = *limitChosen;
    encodeControls(state_);
    // Taken after the controls are encoded, so that comparing it with the result in pasteLabel
    // shows what the paste changed and nothing else.
    const RadioImage before = state_.image;

    // Rows past channel 99 are named with the refused ones; rows past a
    // count the user kept are left out on purpose.
    CheckedPaste report = checked;
    if (blockSlots) {
        // A decoded block has no refused rows, so each one is entered as usable with its number;
        // what is left to report is rows that do not fit.
        report.rows.resize(blockSlots->size());
        for (std::size_t i = 0; i < report.rows.size(); ++i) {
            report.rows[i].line = static_cast<int>(i) + 1;
            report.rows[i].usable = true;
        }
        // The room between the first channel and the limit caps the slots handed over: at 8 with a
        // limit of 10 leaves room for 2, so a block of 5 gives its first 2.
        const int fits = std::max(limit - at, 0);
        pasteChannels(
            state_.image, at,
            std::vector<ChannelSlot>(blockSlots->begin(),
                                     blockSlots->begin() +
                                         std::min<std::ptrdiff_t>(fits, std::ssize(*blockSlots))));
    } else {
        applyPastedRows(state_, checked, at, limit);
    }
    // Below the last channel the limit is the paste's own end or the count the user kept, so the
    // rows beyond it are taken out of the report. At the last channel they stay in and are named.
    if (limit < layout::kChannelRows)
        report.rows.resize(static_cast<std::size_t>(std::clamp(limit - at, 0, n)));
    loadChannels(state_);
    const int pasted = std::clamp(limit - at, 0, n);
    afterImageChange(pasteLabel(before, at, pasted), gridRowsOf(at, pasted));

    if (!blockSlots && checked.outOfRange)
        showOutOfRange(); // once for the whole paste
    const std::string problems = pasteProblemText(report, at, lang);
    if (!problems.empty())
        showProblem(problems);
}

// The last channel a paste reaching `end` may fill: the count raised to it
// (Yes) or kept (No); nothing when the paste is cancelled.
std::optional<int> EditCommands::pasteLimit(int end, int count) {
    // A paste that ends within the count needs no question. For 5 rows from channel 9 with a count
    // of 10, end is 13: Yes gives 13 and all five rows fit, No gives 10 and two are pasted.
    if (end <= count)
        return count;
    const int lang = state_.languageIndex;
    PromptMessage question;
    question.text = qs(fillIn(text(FixedText::PasteRaiseCount, lang),
                              {std::to_string(end), std::to_string(count)}));
    question.title = qs(text(FixedText::ModelName, lang));
    question.icon = PromptIcon::Question;
    question.buttons = PromptButtons::YesNoCancel;
    question.defaultButton = PromptAnswer::Yes;
    const PromptAnswer answer = window_.prompts().ask(&window_, question);
    if (answer == PromptAnswer::Yes) {
        // The count is raised at once, so the paste must go through after this; the caller has no
        // way out once it holds a limit.
        raiseChannelCount(state_, end);
        return end;
    }
    if (answer == PromptAnswer::No)
        return count;
    return std::nullopt;
}

// A paste's undo step, named by the channels it really changed.
StepLabel EditCommands::pasteLabel(const RadioImage& before, int at, int pasted) const {
    // The slots are compared one by one, because refused or identical rows can leave the changed
    // range smaller than the pasted one. If slots 4 and 7 differ, the step is named by 4 channels
    // from number 5. If none differs, the pasted range is used.
    std::vector<int> changed;
    for (int k = 0; k < layout::kChannelRows; ++k)
        if (readSlot(before, k) != readSlot(state_.image, k))
            changed.push_back(k);
    return changed.empty() ? StepLabel{StepKind::Paste, at + 1, pasted}
                           : StepLabel{StepKind::Paste, changed.front() + 1,
                                       changed.back() - changed.front() + 1};
}

// Everything is planned before the table is touched, so a plan without changes leaves no undo
// step, though its warnings are still shown. The window's shown columns go into the plan along
// with the current cell.
void EditCommands::pasteOnCell(const std::string& text) {
    const PastedCells cells = splitPastedCells(text);
    const GridCell at{editor_.currentRow(), editor_.currentColumn()};
    const CellPastePlan plan = planCellPaste(state_, at, cells.rows, window_.shownColumns());
    if (!plan.changed.empty()) {
        applyCellPaste(state_, plan);
        // applyCellPaste writes to the state without going through setData, so the view has to be
        // told of the new texts here. The edit is then recorded as one step, however many cells it
        // covers.
        model_.refresh();
        window_.recordEdit(cellPasteLabel(plan));
    }
    if (plan.outOfRange)
        showOutOfRange(); // once for the whole paste
    const std::string problems = cellPasteProblemText(plan, state_.languageIndex);
    if (!problems.empty())
        showProblem(problems);
}

void EditCommands::showProblem(const std::string& message) {
    PromptMessage box;
    box.text = qs(message);
    box.title = qs(text(FixedText::ModelName, state_.languageIndex));
    box.icon = PromptIcon::Warning;
    box.buttons = PromptButtons::Ok;
    window_.prompts().ask(&window_, box);
}

void EditCommands::showOutOfRange() {
    window_.showOutOfRangeWarning();
}

// ---- Find -----------------------------------------------------------------------

void EditCommands::find() {
    window_.commitOpenEditor();
    findBar_->open();
}

// The search takes the current row as its starting point and moves the current cell to the match,
// so repeating the command goes on from there. An empty query opens the bar instead of searching.
void EditCommands::findNext() {
    window_.commitOpenEditor();
    const std::string query = ss(findBar_->query().trimmed());
    if (query.empty()) {
        findBar_->open();
        return;
    }
    const int after = editor_.currentRow();
    const int row =
        findChannel(state_.channels, query, after, state_.numberFormat, state_.languageIndex);
    // F3 also works while the bar is closed; it is shown again so that the not-found mark can be
    // seen.
    if (findBar_->isHidden())
        findBar_->show();
    // Row 0 is the header and can never be a match, so it serves as the answer for nothing found.
    // The choice and the current cell are then left as they were.
    findBar_->showNotFound(row == 0);
    if (row == 0)
        return;
    rows_->clear();
    editor_.setCurrentCell(row, col::kRxFreq);
    grid_.scrollTo(model_.cellIndex(row, col::kRxFreq));
}

// ---- View -------------------------------------------------------------------------

void EditCommands::setShowAllColumns(bool on) {
    showAll_ = on;
    // When the call comes from the menu, the action already has this state and setChecked emits no
    // further signal.
    action("mnuView_AllColumns")->setChecked(on);
    for (const ShownColumn& c : kHiddenColumns) {
        grid_.setColumnHidden(c.column, !on);
        // A width is set each time the columns are shown, so one the user dragged earlier is not
        // kept.
        if (on)
            grid_.setColumnWidth(c.column, twips(c.width));
    }
    // Eleven columns are wider than the grid: they scroll sideways.
    grid_.setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// ---- Context menu and tool tips ---------------------------------------------------

void EditCommands::showContextMenu(const QPoint& globalPos) {
    // The menu's commands work on the committed table, so an edit in progress is finished before
    // the menu opens.
    window_.commitOpenEditor();
    contextMenu_->popup(globalPos);
}

// Shows the offset hint over the transmit frequency column and hides a tip still open over other
// cells. Other events pass on to the base class untouched.
bool EditCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && watched == grid_.viewport()) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = grid_.indexAt(help->pos());
        if (index.isValid() && index.column() == col::kTxFreq) {
            // The cell's rectangle is handed over so that Qt hides the tip once the mouse leaves
            // that cell.
            QToolTip::showText(help->globalPos(),
                               qs(text(FixedText::TxOffsetTip, state_.languageIndex)),
                               grid_.viewport(), grid_.visualRect(index));
            return true;
        }
        QToolTip::hideText();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace rv47
