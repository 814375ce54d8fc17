#pragma once

// The Edit and View menus of the main window and the grid's context menu:
// undo and redo, the row operations on the chosen channel rows, the
// clipboard, find, and showing the hidden columns. Every command runs
// commitOpenEditor first, as the window's other commands do; the rules are the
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
#include <memory>
#include <optional>
#include <string_view>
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
class MainWindow;
template <class Owner> class ActionTable;

class EditCommands final : public QObject {
    Q_OBJECT
public:
    EditCommands(MainWindow& window, QTableView& grid, ChannelGridModel& model,
                 ChannelGridEditor& editor, KeyValueStore& preferences);
    ~EditCommands() override;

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

    /// The menu entry (or menu) of this object name, or nullptr.
    QAction* action(std::string_view name) const;

    // What the table's Undo and Redo rows show and when they are enabled.
    QString undoText() const;
    QString redoText() const;
    bool canUndo() const;
    bool canRedo() const;
    /// View > Show All Columns: shown and remembered.
    void showAllColumnsChosen(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Operation = std::function<std::vector<int>(RadioImage& image,
                                                     const std::vector<int>& channels, int count)>;

    void showContextMenu(const QPoint& globalPos);
    /// The chosen channels as indexes 0..count-1.
    std::vector<int> chosenChannels() const;
    int channelCount() const;
    /// A row operation as one step: encode, run, decode, record, choose the
    /// rows the operation returns (grid rows).
    void runRowOperation(StepKind kind, const Operation& operation);
    void afterImageChange(const StepLabel& label, const std::vector<int>& chooseRows);
    /// Text without a header on the current cell: from there to the right and down.
    std::optional<int> pasteLimit(int end, int count);
    StepLabel pasteLabel(const RadioImage& before, int at, int pasted) const;
    void pasteOnCell(const std::string& text);
    void showProblem(const std::string& text);
    void showOutOfRange();

    MainWindow& window_;
    AppState& state_;
    QTableView& grid_;
    ChannelGridModel& model_;
    ChannelGridEditor& editor_;
    KeyValueStore& preferences_;
    RowSelection* rows_ = nullptr;
    FindBar* findBar_ = nullptr;
    std::unique_ptr<ActionTable<EditCommands>> actions_;
    QMenu* contextMenu_ = nullptr;
    bool showAll_ = false;
};

} // namespace rv47
