#pragma once

// The channel grid's in-place editing: which cell takes which editor, where
// the editor sits, the keys each editor lets through, how a typed text is
// committed into the table, and where Enter goes next.
//
//   columns 1, 2   frequencyEditor      frequency text, 9 characters at most
//   columns 3, 4   cellChoosers[0]   tone: free text (filtered) or one of 261 entries
//   columns 5..10  cellChoosers[1]   choice list of the column's option texts
//
// At most one editor is open. It commits on Enter, when it loses the focus,
// when the grid scrolls and on commitOpenEditor; commits are idempotent, so the
// focus-loss commit that follows an explicit one changes nothing. Nothing
// reaches the image here: the editors write the core ChannelTable through the
// grid model, whose commit the window encodes at once as an undo step. Where
// the current cell goes
// is decided by the rules in model/channel_grid_rules.h.
//
// Tab moves between the cells; Ctrl+Tab and Ctrl+Shift+Tab take the focus
// out of the grid to the next or previous control of the window. In an open
// editor Ctrl+C and Ctrl+X copy and cut its text, Ctrl+V types the
// clipboard's first value through its keys and Ctrl+Z cancels the edit.

#include <QObject>
#include <QString>

#include <array>
#include <string>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QMouseEvent;
class QRect;
class QTableView;
class QWidget;

namespace rv47 {

struct AppState;
class ChannelGridModel;

class ChannelGridEditor final : public QObject {
    Q_OBJECT
public:
    /// The editors are children of the grid's frame, hidden while not in use.
    ChannelGridEditor(AppState& state, QTableView& grid, ChannelGridModel& model,
                      QLineEdit& frequencyEditor, QComboBox& toneEditor, QComboBox& optionEditor,
                      QObject* parent = nullptr);

    /// Fills the tone editor's list with the toneTexts, once at start.
    void fillToneList();

    /// editRow, editColumn := the grid's current cell.
    void enterCell();
    /// Opens the editor of the current cell (none for column 0 or an empty tone cell).
    void openCellEditor();
    /// Commits whichever editor is open and gives the focus back to the grid.
    void commitOpenEditor();
    /// Commits the frequency editor through setChannelRx / setChannelTx.
    void commitFrequencyEditor();
    /// A typed frequency into column 1 or 2 of a grid row, as the frequency
    /// editor commits it: frequencyOutOfRange first when it lies outside the band.
    void storeTypedFrequency(int gridRow, int column, const std::string& text);
    /// Commits combo editor index (0 tone, 1 option) into the edited cell.
    void commitCellChooser(int index);
    /// Commits every open editor without moving the focus (first step of storeChannels).
    void commitOpenEditors();

    /// Moves the grid's current cell (grid row 1.., column 0..10).
    void setCurrentCell(int gridRow, int column);
    int currentRow() const;
    int currentColumn() const;
    /// True while any of the three editors is shown.
    bool editorOpen() const;
    /// Closes the open editor and leaves its cell as it was (Escape, Ctrl+Z).
    void cancelOpenEditor();
    /// Text into the open editor as its keys would take it, one character
    /// after the other (a choice list picks the entry of that text). False
    /// when no editor is open.
    bool pasteIntoEditor(const QString& text);
    /// The open editor's chosen text, or all of it when nothing is chosen.
    QString editorText() const;
    /// The open editor's chosen text to the clipboard, and out of the editor
    /// (a choice list keeps its entry). False when no editor is open.
    bool cutFromEditor();

signals:
    /// Right button released over the grid with exactly Shift+Ctrl+Alt held.
    void memoryMapRequested();
    /// A typed frequency lies outside the band; it is stored corrected once
    /// the connected handler (the warning box) returns.
    void frequencyOutOfRange();
    /// An offset ("+5", "-0.6") was typed for a channel without a receive
    /// frequency; the cell stays as it was.
    void offsetNeedsRxFrequency();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool gridKeyPress(char key);
    bool gridMouseUp(QMouseEvent* event);
    bool frequencyEditorKey(QKeyEvent* event);
    bool cellChooserKey(int index, QKeyEvent* event);
    void gridScrolled();
    /// Commits an open editor and gives the focus to the next (or previous)
    /// control of the window outside the grid.
    void leaveGrid(bool forward);
    void moveAfterComboEnter();
    QRect cellRectInFrame(int gridRow, int column) const;
    void closeEditor(QWidget& editor);
    bool isShown(const QWidget& editor) const;
    bool isToneEditorObject(QObject* object) const;
    /// Ctrl+C, Ctrl+V, Ctrl+Z in an editor: true when the key was one of them.
    bool editorClipboardKey(QKeyEvent* event);
    /// True when an offset key now would be one for a channel without an Rx Freq.
    bool offsetWithoutRx(char key) const;

    AppState& state_;
    QTableView& grid_;
    ChannelGridModel& model_;
    QLineEdit& frequencyEditor_;
    std::array<QComboBox*, 2> cellChoosers_;
    QString restoreText_;  // the cell's text when the frequency or tone editor opened
    int aimedColumn_ = 0;  // the column a key or a click was on, before editedInstead
    bool closing_ = false; // an editor is being committed or hidden
};

} // namespace rv47
