#pragma once

// The service window: the receiver tuning values of the band's 10-MHz
// segments (TunGrid), edited in a private copy of the tuning block and
// written back by OK; below the initial client area, the band-limit grid
// (GridFreqSet) and Apply.

#include "model/tuning.h"

#include <QDialog>
#include <QString>

class QPushButton;

namespace rv47 {

struct AppState;
class Prompts;
class ServiceGrid;
class FilteredEdit;

class frmAdv : public QDialog {
    Q_OBJECT
public:
    /// Reads the band and the tuning block of state; shown modally by the main window.
    frmAdv(AppState& state, Prompts& prompts, QWidget* parent = nullptr);

    void RefreshTun();
    void RefreshFace();
    void RefreshFreqSet();
    void RefreshTunDatas();
    void StoreTunDatas();
    void ShowTunEditor();
    void ShowFreqSetEditor();
    void ValidateEditors();

    const TuningBuffer& tuningBuffer() const { return buffer_; }
    const TuningLayout& tuningLayout() const { return layout_; }

    ServiceGrid* TunGrid;
    FilteredEdit* TxtTun;
    QPushButton* cmdOK;
    QPushButton* Command2;
    ServiceGrid* GridFreqSet;
    FilteredEdit* TxtFreqSet;
    QPushButton* Command1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void cmdOK_Click();
    void Command1_Click();
    bool TunGrid_KeyDown(QKeyEvent* event);
    bool GridFreqSet_KeyDown(QKeyEvent* event);
    void TxtTun_Enter();
    void TxtTun_Escape();
    void commitTunEditor();
    void TxtFreqSet_Enter();
    void TxtFreqSet_Escape();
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
