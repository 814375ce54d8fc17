#pragma once

// The language dialog: English or Chinese. OK takes the chosen language,
// Cancel leaves it; only these two buttons close the dialog.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace rv47 {

struct AppState;

class LanguageForm : public QDialog {
    Q_OBJECT
public:
    /// Texts in the current language; the entry of LanguageIndex is selected.
    explicit LanguageForm(AppState& state, QWidget* parent = nullptr);

    QLabel* lblLang = nullptr;
    QComboBox* cboLang = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void cmdOK_Click();
    void cmdCancel_Click();

    AppState& state_;
    bool closing_ = false; // set by the two buttons, the only ways out
};

} // namespace rv47
