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
#include "ui/main/channel_grid_editor.h"
#include "ui/main/channel_grid_model.h"
#include "ui/main/find_bar.h"
#include "ui/main/frm_main.h"
#include "ui/main/row_selection.h"
#include "ui/main/twips.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"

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

} // namespace

EditCommands::EditCommands(frmMain& window, QTableView& grid, ChannelGridModel& model,
                           ChannelGridEditor& editor, KeyValueStore& preferences)
    : QObject(&window), window_(window), state_(window.state()), grid_(grid), model_(model),
      editor_(editor), preferences_(preferences) {
    rows_ = new RowSelection(grid_, model_, this);
    connect(rows_, &RowSelection::contextMenuRequested, this,
            [this](const QPoint& at) { showContextMenu(at); });
    connect(&model_, &ChannelGridModel::cellCommitted, this, [this](int row, int column) {
        window_.recordEdit({StepKind::CellEdit, row, 1, column});
    });
    grid_.viewport()->installEventFilter(this);

    QWidget* client = window_.centralWidget();
    findBar_ = new FindBar(client);
    const QRect toolbar = window_.tlbActions->geometry();
    findBar_->setGeometry(twips(kFindBarLeft), toolbar.y(), twips(kFindBarWidth), toolbar.height());
    connect(findBar_, &FindBar::findNextRequested, this, [this] { findNext(); });
    connect(findBar_, &FindBar::closed, this, [this] { grid_.setFocus(Qt::OtherFocusReason); });

    editMenu_ = new QMenu(&window_);
    editMenu_->setObjectName(QStringLiteral("mnuEdit"));
    mnuEdit = editMenu_->menuAction();
    mnuEdit_Undo = addAction(*editMenu_, "mnuEdit_Undo", &EditCommands::undo, false);
    mnuEdit_Undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuEdit_Redo = addAction(*editMenu_, "mnuEdit_Redo", &EditCommands::redo, false);
    mnuEdit_Redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    editMenu_->addSeparator();
    mnuEdit_Cut = addAction(*editMenu_, "mnuEdit_Cut", &EditCommands::cut, true);
    mnuEdit_Cut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuEdit_Copy = addAction(*editMenu_, "mnuEdit_Copy", &EditCommands::copy, true);
    mnuEdit_Copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuEdit_Paste = addAction(*editMenu_, "mnuEdit_Paste", &EditCommands::paste, true);
    mnuEdit_Paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    mnuEdit_SelectAll = addAction(*editMenu_, "mnuEdit_SelectAll", &EditCommands::selectAll, true);
    mnuEdit_SelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    editMenu_->addSeparator();
    mnuEdit_Insert = addAction(*editMenu_, "mnuEdit_Insert", &EditCommands::insertEmpty, true);
    mnuEdit_Insert->setShortcut(QKeySequence(Qt::Key_Insert));
    mnuEdit_Delete = addAction(*editMenu_, "mnuEdit_Delete", &EditCommands::deleteChannels, true);
    mnuEdit_Delete->setShortcut(QKeySequence(Qt::Key_Delete));
    mnuEdit_Clear = addAction(*editMenu_, "mnuEdit_Clear", &EditCommands::clearChannels, true);
    editMenu_->addSeparator();
    mnuEdit_MoveUp = addAction(*editMenu_, "mnuEdit_MoveUp", &EditCommands::moveUp, true);
    mnuEdit_MoveUp->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    mnuEdit_MoveDown = addAction(*editMenu_, "mnuEdit_MoveDown", &EditCommands::moveDown, true);
    mnuEdit_MoveDown->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    mnuEdit_Sort = addAction(*editMenu_, "mnuEdit_Sort", &EditCommands::sortByRx, true);
    editMenu_->addSeparator();
    mnuEdit_Find = addAction(*editMenu_, "mnuEdit_Find", &EditCommands::find, false);
    mnuEdit_Find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuEdit_FindNext = addAction(*editMenu_, "mnuEdit_FindNext", &EditCommands::findNext, false);
    mnuEdit_FindNext->setShortcut(QKeySequence(Qt::Key_F3));

    viewMenu_ = new QMenu(&window_);
    viewMenu_->setObjectName(QStringLiteral("mnuView"));
    mnuView = viewMenu_->menuAction();
    mnuView_AllColumns = viewMenu_->addAction(QString());
    mnuView_AllColumns->setObjectName(QStringLiteral("mnuView_AllColumns"));
    mnuView_AllColumns->setCheckable(true);
    connect(mnuView_AllColumns, &QAction::triggered, this, [this](bool on) {
        window_.TransferFocus();
        setShowAllColumns(on);
        writeShowAllColumns(preferences_, on);
    });

    contextMenu_ = new QMenu(&grid_);
    contextMenu_->setObjectName(QStringLiteral("ChannelGridMenu"));
    for (QAction* a : {mnuEdit_Cut, mnuEdit_Copy, mnuEdit_Paste})
        contextMenu_->addAction(a);
    contextMenu_->addSeparator();
    for (QAction* a : {mnuEdit_Insert, mnuEdit_Delete, mnuEdit_Clear})
        contextMenu_->addAction(a);
    contextMenu_->addSeparator();
    for (QAction* a : {mnuEdit_MoveUp, mnuEdit_MoveDown, mnuEdit_Sort})
        contextMenu_->addAction(a);
}

QAction* EditCommands::addAction(QMenu& menu, const char* name, void (EditCommands::*command)(),
                                 bool gridOnly) {
    QAction* a = menu.addAction(QString());
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, [this, command] { (this->*command)(); });
    if (gridOnly) {
        // The grid's keys: an open editor (or the find field) keeps its own.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        grid_.addAction(a);
    }
    return a;
}

void EditCommands::addMenus(QMenuBar& bar, QAction* before) {
    bar.insertMenu(before, editMenu_);
    bar.insertMenu(before, viewMenu_);
}

void EditCommands::applyLanguage() {
    const int lang = state_.LanguageIndex;
    auto fixed = [lang](FixedText t) { return qs(text(t, lang)); };
    editMenu_->setTitle(fixed(FixedText::MenuEdit));
    mnuEdit_Cut->setText(fixed(FixedText::MenuEditCut));
    mnuEdit_Copy->setText(fixed(FixedText::MenuEditCopy));
    mnuEdit_Paste->setText(fixed(FixedText::MenuEditPaste));
    mnuEdit_SelectAll->setText(fixed(FixedText::MenuEditSelectAll));
    mnuEdit_Insert->setText(fixed(FixedText::MenuEditInsert));
    mnuEdit_Delete->setText(fixed(FixedText::MenuEditDelete));
    mnuEdit_Clear->setText(fixed(FixedText::MenuEditClear));
    mnuEdit_MoveUp->setText(fixed(FixedText::MenuEditMoveUp));
    mnuEdit_MoveDown->setText(fixed(FixedText::MenuEditMoveDown));
    mnuEdit_Sort->setText(fixed(FixedText::MenuEditSort));
    mnuEdit_Find->setText(fixed(FixedText::MenuEditFind));
    mnuEdit_FindNext->setText(fixed(FixedText::MenuEditFindNext));
    viewMenu_->setTitle(fixed(FixedText::MenuView));
    mnuView_AllColumns->setText(fixed(FixedText::MenuViewAllColumns));
    findBar_->applyLanguage(lang);
    refreshActions();
}

void EditCommands::refreshActions() {
    const int lang = state_.LanguageIndex;
    const UndoStack& history = state_.History;
    mnuEdit_Undo->setText(qs(undoMenuText(history.undoLabel(), lang)));
    mnuEdit_Undo->setEnabled(history.canUndo());
    mnuEdit_Redo->setText(qs(redoMenuText(history.redoLabel(), lang)));
    mnuEdit_Redo->setEnabled(history.canRedo());
}

// ---- Undo and redo ------------------------------------------------------------

void EditCommands::undo() {
    if (editor_.editorOpen()) {
        editor_.cancelOpenEditor(); // the edit in progress goes first
        return;
    }
    window_.TransferFocus();
    if (undoStep(state_))
        window_.showState();
    window_.documentChanged();
}

void EditCommands::redo() {
    window_.TransferFocus();
    if (redoStep(state_))
        window_.showState();
    window_.documentChanged();
}

// ---- Rows -----------------------------------------------------------------------

int EditCommands::channelCount() const {
    return std::clamp(state_.GridRows - 1, 0, layout::kChannelRows);
}

std::vector<int> EditCommands::chosenChannels() const {
    std::vector<int> channels;
    for (int row : rows_->rows())
        if (row >= 1 && row <= channelCount())
            channels.push_back(row - 1);
    return channels;
}

void EditCommands::afterImageChange(const StepLabel& label, const std::vector<int>& chooseRows) {
    window_.showState();
    window_.recordImageChange(label);
    if (chooseRows.empty())
        rows_->clear();
    else
        rows_->choose(chooseRows);
}

void EditCommands::runRowOperation(StepKind kind, const Operation& operation) {
    window_.TransferFocus();
    const std::vector<int> channels = chosenChannels();
    if (channels.empty())
        return;
    encodeControls(state_); // the image as the grid shows it
    const std::vector<int> choose = operation(state_.Image, channels, channelCount());
    RefreshChData(state_);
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
                        rv47::deleteChannels(image, channels, count);
                        return std::vector<int>{};
                    });
}

void EditCommands::moveUp() {
    runRowOperation(StepKind::MoveUp,
                    [](RadioImage& image, const std::vector<int>& channels, int count) {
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
    window_.TransferFocus();
    // Several chosen rows sort among themselves; otherwise the whole list.
    const bool some = rows_->rowsChosen() && chosenChannels().size() > 1;
    if (!some)
        rows_->chooseRange(1, channelCount());
    runRowOperation(StepKind::Sort,
                    [some](RadioImage& image, const std::vector<int>& channels, int) {
                        sortChannelsByRx(image, channels);
                        return some ? gridRowsOf(channels) : std::vector<int>{};
                    });
}

void EditCommands::insertEmpty() {
    window_.TransferFocus();
    const std::vector<int> channels = chosenChannels();
    if (channels.empty())
        return;
    const int n = static_cast<int>(channels.size());
    int count = channelCount();
    const int lang = state_.LanguageIndex;
    encodeControls(state_);
    if (channelsPushedOut(state_.Image, n, count) > 0) {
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
        count += n;
        raiseChannelCount(state_, count);
    }
    const int at = channels.front();
    insertEmptyChannels(state_.Image, at, n, count);
    RefreshChData(state_);
    afterImageChange({StepKind::Insert, at + 1, n}, gridRowsOf(at, n));
}

// ---- Clipboard ------------------------------------------------------------------

void EditCommands::selectAll() {
    window_.TransferFocus();
    rows_->chooseRange(1, channelCount());
}

void EditCommands::copy() {
    if (editor_.editorOpen()) {
        QGuiApplication::clipboard()->setText(editor_.editorText());
        return;
    }
    window_.TransferFocus();
    const std::vector<int> channels = chosenChannels();
    if (channels.empty())
        return;
    const std::string block = encodeChannelBlock(copyChannels(state_.Image, channels));
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kChannelMimeType.data(), kChannelMimeType.size()),
                  QByteArray(block.data(), static_cast<qsizetype>(block.size())));
    mime->setText(qs(channelsAsText(state_.Channels, gridRowsOf(channels), state_.LanguageIndex)));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void EditCommands::cut() {
    if (editor_.cutFromEditor())
        return;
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
    window_.TransferFocus();
    if (!mime)
        return;
    const int lang = state_.LanguageIndex;
    const QString ownType = QString::fromLatin1(kChannelMimeType.data(), kChannelMimeType.size());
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
    const std::vector<int> chosen = chosenChannels();
    const int at = chosen.empty() ? 0 : chosen.front();
    const int count = channelCount();
    const int end = std::min(at + n, layout::kChannelRows);
    int limit = count;
    if (end > count) {
        PromptMessage question;
        question.text = qs(fillIn(text(FixedText::PasteRaiseCount, lang),
                                  {std::to_string(end), std::to_string(count)}));
        question.title = qs(text(FixedText::ModelName, lang));
        question.icon = PromptIcon::Question;
        question.buttons = PromptButtons::YesNoCancel;
        question.defaultButton = PromptAnswer::Yes;
        const PromptAnswer answer = window_.prompts().ask(&window_, question);
        if (answer != PromptAnswer::Yes && answer != PromptAnswer::No)
            return;
        if (answer == PromptAnswer::Yes) {
            limit = end;
            raiseChannelCount(state_, end);
        }
    }
    encodeControls(state_);
    const RadioImage before = state_.Image;

    // Rows past channel 99 are named with the refused ones; rows past a
    // count the user kept are left out on purpose.
    CheckedPaste report = checked;
    if (blockSlots) {
        report.rows.resize(blockSlots->size());
        for (std::size_t i = 0; i < report.rows.size(); ++i) {
            report.rows[i].line = static_cast<int>(i) + 1;
            report.rows[i].usable = true;
        }
        const int fits = std::max(limit - at, 0);
        pasteChannels(
            state_.Image, at,
            std::vector<ChannelSlot>(blockSlots->begin(),
                                     blockSlots->begin() +
                                         std::min<std::ptrdiff_t>(fits, std::ssize(*blockSlots))));
    } else {
        applyPastedRows(state_, checked, at, limit);
    }
    if (limit < layout::kChannelRows)
        report.rows.resize(static_cast<std::size_t>(std::clamp(limit - at, 0, n)));
    RefreshChData(state_);
    const int pasted = std::clamp(limit - at, 0, n);
    // Named by the channels it really changed.
    std::vector<int> changed;
    for (int k = 0; k < layout::kChannelRows; ++k)
        if (readSlot(before, k) != readSlot(state_.Image, k))
            changed.push_back(k);
    const StepLabel label = changed.empty() ? StepLabel{StepKind::Paste, at + 1, pasted}
                                            : StepLabel{StepKind::Paste, changed.front() + 1,
                                                        changed.back() - changed.front() + 1};
    afterImageChange(label, gridRowsOf(at, pasted));

    if (!blockSlots && checked.outOfRange)
        showOutOfRange(); // once for the whole paste
    const std::string problems = pasteProblemText(report, at, lang);
    if (!problems.empty())
        showProblem(problems);
}

void EditCommands::pasteOnCell(const std::string& text) {
    const PastedCells cells = splitPastedCells(text);
    const GridCell at{editor_.currentRow(), editor_.currentColumn()};
    const CellPastePlan plan = planCellPaste(state_, at, cells.rows, window_.shownColumns());
    if (!plan.changed.empty()) {
        applyCellPaste(state_, plan);
        model_.refresh();
        window_.recordEdit(cellPasteLabel(plan));
    }
    if (plan.outOfRange)
        showOutOfRange(); // once for the whole paste
    const std::string problems = cellPasteProblemText(plan, state_.LanguageIndex);
    if (!problems.empty())
        showProblem(problems);
}

void EditCommands::showProblem(const std::string& message) {
    PromptMessage box;
    box.text = qs(message);
    box.title = qs(text(FixedText::ModelName, state_.LanguageIndex));
    box.icon = PromptIcon::Warning;
    box.buttons = PromptButtons::Ok;
    window_.prompts().ask(&window_, box);
}

void EditCommands::showOutOfRange() {
    window_.showOutOfRangeWarning();
}

// ---- Find -----------------------------------------------------------------------

void EditCommands::find() {
    window_.TransferFocus();
    findBar_->open();
}

void EditCommands::findNext() {
    window_.TransferFocus();
    const std::string query = ss(findBar_->query().trimmed());
    if (query.empty()) {
        findBar_->open();
        return;
    }
    const int after = editor_.currentRow();
    const int row =
        findChannel(state_.Channels, query, after, state_.UserNumberFormat, state_.LanguageIndex);
    if (findBar_->isHidden())
        findBar_->show();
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
    mnuView_AllColumns->setChecked(on);
    for (const ShownColumn& c : kHiddenColumns) {
        grid_.setColumnHidden(c.column, !on);
        if (on)
            grid_.setColumnWidth(c.column, twips(c.width));
    }
    // Eleven columns are wider than the grid: they scroll sideways.
    grid_.setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// ---- Context menu and tool tips ---------------------------------------------------

void EditCommands::showContextMenu(const QPoint& globalPos) {
    window_.TransferFocus();
    contextMenu_->popup(globalPos);
}

bool EditCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && watched == grid_.viewport()) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = grid_.indexAt(help->pos());
        if (index.isValid() && index.column() == col::kTxFreq) {
            QToolTip::showText(help->globalPos(),
                               qs(text(FixedText::TxOffsetTip, state_.LanguageIndex)),
                               grid_.viewport(), grid_.visualRect(index));
            return true;
        }
        QToolTip::hideText();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace rv47
