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

class BandLimitsDialog : public QDialog {
    Q_OBJECT
public:
    /// refreshMainWindow redraws the main window after a confirmed range
    /// (its channel rows and its caption).
    BandLimitsDialog(AppState& state, Prompts& prompts, QWidget* parent,
                     std::function<void()> refreshMainWindow);

    /// Runs the box validation on both boxes, lower first.
    void validateBoxes();

    QGroupBox* limitsFrame;
    std::array<QLabel*, 2> limitLabels{};
    std::array<FilteredEdit*, 2> limitEditors{};
    QWidget* dashLine;
    QPushButton* okButton;
    QPushButton* cancelButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onOkClicked();

    AppState& state_;
    Prompts& prompts_;
    std::function<void()> refreshMainWindow_;
};

} // namespace rv47
