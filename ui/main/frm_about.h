#pragma once

// The about box: the program icon, the product and its version, and a notice.

#include <QDialog>

class QLabel;
class QPushButton;

namespace rv47 {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    /// Texts in the given language (0 English, 1 Chinese).
    explicit frmAbout(int languageIndex, QWidget* parent = nullptr);

    /// The product, version and purpose lines of Label1, lines joined by "\n".
    static QString productText(int languageIndex);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QWidget* Image2 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Command1 = nullptr;
};

} // namespace rv47
