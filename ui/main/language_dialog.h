#pragma once

// The language dialog: English or Chinese. OK takes the chosen language,
// Cancel leaves it; only these two buttons close the dialog.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace rv47 {

struct AppState;

class LanguageDialog : public QDialog {
    Q_OBJECT
public:
    /// Texts in the current language; the entry of languageIndex is selected.
    explicit LanguageDialog(AppState& state, QWidget* parent = nullptr);

    QLabel* languageLabel = nullptr;
    QComboBox* languageChooser = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void onOkClicked();
    void onCancelClicked();

    AppState& state_;
    bool closing_ = false; // set by the two buttons, the only ways out
};

} // namespace rv47
