#pragma once

// The memory map: every byte of the image as two hex digits in a 113 x 17
// grid (headers included), edited in place and written back whole by OK.

#include <QDialog>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;

namespace rv47 {

struct AppState;
class Prompts;
class ServiceGrid;
class FilteredEdit;

class MemoryMapWindow : public QDialog {
    Q_OBJECT
public:
    MemoryMapWindow(AppState& state, Prompts& prompts, QWidget* parent = nullptr);

    /// Makes (row, column) the current cell and opens the editor on it.
    void editMemoryCell(int row, int column);

    ServiceGrid* memoryGrid;
    FilteredEdit* memoryEditor;
    QLabel* addressLabel;
    QLabel* equalsLabel;
    QLabel* valueLabel;
    QPushButton* okButton;
    QPushButton* cancelButton;

private:
    /// The byte grid in its 8-point font, which the editor takes too.
    QFont makeByteGrid();
    void makeByteEditor(const QFont& gridFont);
    void makeAddressLabels(int language);
    void makeButtons(int language);
    void connectEditing();
    void showBytes();
    bool memoryGridKey(QKeyEvent* event);
    void msgMemory_RowColChange();
    void commitMemoryEdit();
    void cancelEdit();
    void commitEdit();
    void onOkClicked();

    AppState& state_;
    bool editorOpen_ = false;
    int editRow_ = 1;
    int editColumn_ = 1;
    QString savedCellText;
};

} // namespace rv47
