#pragma once

// The service window: the receiver tuning values of the band's 10-MHz
// segments (tuningGrid), edited in a private copy of the tuning block and
// written back by OK; below the initial client area, the band-limit grid
// (bandLimitGrid) and Apply.

#include "model/tuning.h"

#include <QDialog>
#include <QString>

class QPushButton;

namespace rv47 {

struct AppState;
class Prompts;
class ServiceGrid;
class FilteredEdit;

class TuningWindow : public QDialog {
    Q_OBJECT
public:
    /// Reads the band and the tuning block of state; shown modally by the main window.
    TuningWindow(AppState& state, Prompts& prompts, QWidget* parent = nullptr);

    void buildTuningGrid();
    void showTexts();
    void loadBandLimitGrid();
    void loadTuning();
    void storeTuning();
    void editTuningCell();
    void editBandLimitCell();
    void validateEditors();

    const TuningBuffer& tuningBuffer() const { return buffer_; }
    const TuningLayout& tuningLayout() const { return layout_; }

    ServiceGrid* tuningGrid;
    FilteredEdit* tuningEditor;
    QPushButton* okButton;
    QPushButton* cancelButton;
    ServiceGrid* bandLimitGrid;
    FilteredEdit* bandLimitEditor;
    QPushButton* applyButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void onOkClicked();
    void applyTuning();
    bool tuningGridKey(QKeyEvent* event);
    bool bandLimitGridKey(QKeyEvent* event);
    void commitTuningEdit();
    void cancelTuningEdit();
    void commitTunEditor();
    void commitBandLimitEdit();
    void cancelBandLimitEdit();
    void commitFreqSetEditor();

    AppState& state_;
    Prompts& prompts_;
    TuningBuffer buffer_{}; // the window's copy of the tuning block
    TuningLayout layout_;

    // The open tuning editor: its cell and the text the cell had.
    bool tunEditorOpen_ = false;
    GridCell tunCell_;
    QString tunSavedText_;

    bool freqSetEditorOpen_ = false;
    GridCell freqSetCell_;
    QString freqSetSavedText_;
};

} // namespace rv47
