#pragma once

// The custom band dialog: two whole-MHz limits within 130..490 and at most
// 100 MHz apart. A changed band becomes the band in force and empties the
// channel table, after the user has agreed.

#include <QDialog>

#include <array>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;

namespace rv47 {

struct AppState;
class Prompts;
class FilteredEdit;

class frmSetFreqRange : public QDialog {
    Q_OBJECT
public:
    /// refreshMainWindow redraws the main window after a confirmed range
    /// (its channel rows and its caption).
    frmSetFreqRange(AppState& state, Prompts& prompts, QWidget* parent,
                    std::function<void()> refreshMainWindow);

    /// Runs the box validation on both boxes, lower first.
    void ValidateBoxes();

    QGroupBox* Frame1;
    std::array<QLabel*, 2> LblFreq{};
    std::array<FilteredEdit*, 2> TxtFreq{};
    QWidget* Line1;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cmdOK_Click();

    AppState& state_;
    Prompts& prompts_;
    std::function<void()> refreshMainWindow_;
};

} // namespace rv47
