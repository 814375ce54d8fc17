#pragma once

// The Edit and View menus of the main window and the grid's context menu:
// undo and redo, the row operations on the chosen channel rows, the
// clipboard, find, and showing the hidden columns. Every command runs
// TransferFocus first, as the window's other commands do; the rules are the
// core's (document_history, row_operations, channel_clipboard, channel_find).
//
//   Undo Ctrl+Z   Redo Ctrl+Y, Ctrl+Shift+Z       anywhere in the window
//   Cut Ctrl+X  Copy Ctrl+C  Paste Ctrl+V  Select All Ctrl+A
//                                     with an editor open, Cut, Copy and
//                                     Paste work on its text and Undo
//                                     cancels the edit
//   Insert Ins  Delete Del  Move Alt+Up / Alt+Down   only while the grid has
//                                                    the focus: an open
//                                                    editor keeps its keys
//   Find Ctrl+F  Find next F3                     anywhere in the window

#include "model/undo_stack.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QPoint;
class QTableView;

namespace rv47 {

struct AppState;
class ChannelGridEditor;
class ChannelGridModel;
class FindBar;
class KeyValueStore;
class RadioImage;
class RowSelection;
class frmMain;

class EditCommands final : public QObject {
    Q_OBJECT
public:
    EditCommands(frmMain& window, QTableView& grid, ChannelGridModel& model,
                 ChannelGridEditor& editor, KeyValueStore& preferences);

    /// Puts the Edit and View menus into the bar before the menu `before`.
    void addMenus(QMenuBar& bar, QAction* before);
    /// Texts of the current language.
    void applyLanguage();
    /// Undo and Redo name their steps, greyed when there is none.
    void refreshActions();

    // ---- Commands ---------------------------------------------------------
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    void insertEmpty();
    void deleteChannels();
    void clearChannels();
    void moveUp();
    void moveDown();
    void sortByRx();
    void find();
    void findNext();
    void setShowAllColumns(bool on);
    bool showAllColumns() const { return showAll_; }

    RowSelection& rowSelection() { return *rows_; }
    FindBar& findBar() { return *findBar_; }
    QMenu& contextMenu() { return *contextMenu_; }

    QAction* mnuEdit = nullptr;
    QAction* mnuEdit_Undo = nullptr;
    QAction* mnuEdit_Redo = nullptr;
    QAction* mnuEdit_Cut = nullptr;
    QAction* mnuEdit_Copy = nullptr;
    QAction* mnuEdit_Paste = nullptr;
    QAction* mnuEdit_SelectAll = nullptr;
    QAction* mnuEdit_Insert = nullptr;
    QAction* mnuEdit_Delete = nullptr;
    QAction* mnuEdit_Clear = nullptr;
    QAction* mnuEdit_MoveUp = nullptr;
    QAction* mnuEdit_MoveDown = nullptr;
    QAction* mnuEdit_Sort = nullptr;
    QAction* mnuEdit_Find = nullptr;
    QAction* mnuEdit_FindNext = nullptr;
    QAction* mnuView = nullptr;
    QAction* mnuView_AllColumns = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Operation = std::function<std::vector<int>(RadioImage& image,
                                                     const std::vector<int>& channels, int count)>;

    QAction* addAction(QMenu& menu, const char* name, void (EditCommands::*command)(),
                       bool gridOnly);
    void showContextMenu(const QPoint& globalPos);
    /// The chosen channels as indexes 0..count-1.
    std::vector<int> chosenChannels() const;
    int channelCount() const;
    /// A row operation as one step: encode, run, decode, record, choose the
    /// rows the operation returns (grid rows).
    void runRowOperation(StepKind kind, const Operation& operation);
    void afterImageChange(const StepLabel& label, const std::vector<int>& chooseRows);
    /// Text without a header on the current cell: from there to the right and down.
    void pasteOnCell(const std::string& text);
    void showProblem(const std::string& text);
    void showOutOfRange();

    frmMain& window_;
    AppState& state_;
    QTableView& grid_;
    ChannelGridModel& model_;
    ChannelGridEditor& editor_;
    KeyValueStore& preferences_;
    RowSelection* rows_ = nullptr;
    FindBar* findBar_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    bool showAll_ = false;
};

} // namespace rv47
