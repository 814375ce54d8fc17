/*
 * Shows a small dialog with a language list and two buttons, and stores the chosen list position
 * in the shared state_.languageIndex. The constructor places the controls by hand in twips and
 * fills in the texts of the current language. Each button handler raises closing_ before it ends
 * the dialog, because closeEvent turns away a close while that flag is down. A new choice does not
 * change the texts already on screen; showing them in the new language is left to the caller.
 */
#include "ui/main/language_dialog.h"

#include "model/app_state.h"
#include "model/strings.h"
#include "ui/twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace rv47 {

namespace {

QString fixed(FixedText t, int lang) {
    return QString::fromStdString(text(t, lang));
}

} // namespace

LanguageDialog::LanguageDialog(AppState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state) {
    const int lang = state_.languageIndex;
    setObjectName(QStringLiteral("LanguageForm"));
    setWindowTitle(fixed(FixedText::LanguageFormTitle, lang));
    setFixedSize(twips(3675), twips(1485));

    languageLabel = new QLabel(fixed(FixedText::LanguageFormLabel, lang), this);
    languageLabel->setObjectName(QStringLiteral("lblLang"));
    languageChooser = new QComboBox(this);
    languageChooser->setObjectName(QStringLiteral("cboLang"));
    languageChooser->addItem(fixed(FixedText::LanguageEnglish, lang));
    languageChooser->addItem(fixed(FixedText::LanguageChinese, lang));
    // The list position is the language number, 0 for English and 1 for Chinese, so the two
    // addItem calls must keep their order. Another value leaves the first entry selected, and OK
    // then stores 0.
    if (lang == 0 || lang == 1)
        languageChooser->setCurrentIndex(lang);
    const int comboHeight = languageChooser->sizeHint().height();
    languageChooser->setGeometry(twips(1800), twips(360), twips(1600), comboHeight);
    // One line of text, centred on the combo; it may reach to the combo, as
    // "Language Mode" needs more than its 1200 twips in some fonts.
    languageLabel->setGeometry(twips(360), twips(360), twips(1380), comboHeight);
    languageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    okButton = new QPushButton(fixed(FixedText::ButtonOK, lang), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setGeometry(twipsRect(570, 960, 1095, 375));
    okButton->setDefault(true);
    cancelButton = new QPushButton(fixed(FixedText::ButtonCancel, lang), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    cancelButton->setGeometry(twipsRect(2010, 960, 1095, 375));
    connect(okButton, &QPushButton::clicked, this, [this] { onOkClicked(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { onCancelClicked(); });

    // A dialog is moved in screen coordinates, so parent has to be a top-level window for this
    // centre to be right.
    if (parent) // centred on the main window
        move(parent->geometry().center() - QPoint(width() / 2, height() / 2));
}

void LanguageDialog::onOkClicked() {
    const int chosen = languageChooser->currentIndex();
    if (chosen >= 0 && chosen != state_.languageIndex)
        state_.languageIndex = chosen;
    // Set before accept(), so that a close event sent while the dialog ends is let through.
    closing_ = true;
    accept();
}

void LanguageDialog::onCancelClicked() {
    closing_ = true;
    reject();
}

void LanguageDialog::keyPressEvent(QKeyEvent* event) {
    // QDialog itself would answer Escape with reject().
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // no way out but the buttons
        return;
    }
    QDialog::keyPressEvent(event);
}

void LanguageDialog::closeEvent(QCloseEvent* event) {
    if (closing_)
        event->accept();
    else
        event->ignore();
}

} // namespace rv47
