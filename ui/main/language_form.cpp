/*
 * Asks for the program's language and writes the answer into the AppState it was given.
 * frmMain::showLanguage runs it and then refreshes the whole window, so OK only has to change
 * state_.LanguageIndex. closing_ links the button handlers to closeEvent: it starts false, and a
 * close request is ignored until one of them has set it.
 */
#include "ui/main/language_form.h"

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

// fromStdString reads the bytes as UTF-8, so the Chinese texts have to be stored that way.
QString fixed(FixedText t, int lang) {
    return QString::fromStdString(text(t, lang));
}

} // namespace

LanguageForm::LanguageForm(AppState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state) {
    const int lang = state_.LanguageIndex;
    setObjectName(QStringLiteral("LanguageForm"));
    setWindowTitle(fixed(FixedText::LanguageFormTitle, lang));
    setFixedSize(twips(3675), twips(1485));

    lblLang = new QLabel(fixed(FixedText::LanguageFormLabel, lang), this);
    lblLang->setObjectName(QStringLiteral("lblLang"));
    cboLang = new QComboBox(this);
    cboLang->setObjectName(QStringLiteral("cboLang"));
    cboLang->addItem(fixed(FixedText::LanguageEnglish, lang));
    cboLang->addItem(fixed(FixedText::LanguageChinese, lang));
    if (lang == 0 || lang == 1)
        cboLang->setCurrentIndex(lang);
    // The height follows the font, and the label takes the same value so that its text lines up
    // with the combo's. The label's right edge, 360 + 1380 = 1740, stops 60 twips short of the
    // combo at 1800.
    const int comboHeight = cboLang->sizeHint().height();
    cboLang->setGeometry(twips(1800), twips(360), twips(1600), comboHeight);
    // One line of text, centred on the combo; it may reach to the combo, as
    // "Language Mode" needs more than its 1200 twips in some fonts.
    lblLang->setGeometry(twips(360), twips(360), twips(1380), comboHeight);
    lblLang->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    cmdOK = new QPushButton(fixed(FixedText::ButtonOK, lang), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twipsRect(570, 960, 1095, 375));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(fixed(FixedText::ButtonCancel, lang), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(twipsRect(2010, 960, 1095, 375));
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    if (parent) // centred on the main window
        move(parent->geometry().center() - QPoint(width() / 2, height() / 2));
}

void LanguageForm::cmdOK_Click() {
    const int chosen = cboLang->currentIndex();
    // An index of -1 would mean no selection and must not reach the state as a language.
    if (chosen >= 0 && chosen != state_.LanguageIndex)
        state_.LanguageIndex = chosen;
    closing_ = true;
    accept();
}

void LanguageForm::cmdCancel_Click() {
    closing_ = true;
    reject();
}

// Keys other than Escape still reach QDialog, which lets Enter press the default OK button.
void LanguageForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // no way out but the buttons
        return;
    }
    QDialog::keyPressEvent(event);
}

void LanguageForm::closeEvent(QCloseEvent* event) {
    if (closing_)
        event->accept();
    else
        event->ignore();
}

} // namespace rv47
