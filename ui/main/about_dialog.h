#pragma once

// The about box: the program icon, the product and its version, and a notice.

#include <QDialog>

class QLabel;
class QPushButton;

namespace rv47 {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    /// Texts in the given language (0 English, 1 Chinese).
    explicit AboutDialog(int languageIndex, QWidget* parent = nullptr);

    /// The product, version and purpose lines of productLabel, lines joined by "\n".
    static QString productText(int languageIndex);

    QLabel* iconLabel = nullptr;
    QLabel* productLabel = nullptr;
    QWidget* ruleLine = nullptr;
    QLabel* noticeLabel = nullptr;
    QPushButton* okButton = nullptr;
};

} // namespace rv47
