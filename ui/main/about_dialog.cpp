/*
 * Builds a small box of fixed size whose children sit at absolute positions given in twips, with
 * no layout to move them. Texts are looked up by a language index, and the product text is put
 * together in a static function, so it can be had without a dialog. The OK button ends the dialog
 * through accept.
 */
#include "ui/main/about_dialog.h"

#include "model/strings.h"
#include "resources/icons.h"
#include "rv47/version.h"
#include "ui/twips.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace rv47 {

namespace {

QString fixed(FixedText t, int lang) {
    return QString::fromStdString(text(t, lang));
}

} // namespace

// The model name goes in three times: in the heading and twice in the purpose line. Three line
// breaks leave two empty lines under the heading, two leave one under the version.
QString AboutDialog::productText(int lang) {
    const QString model = fixed(FixedText::ModelName, lang);
    return model + fixed(FixedText::AboutProgramWord, lang) + QStringLiteral("\n\n\n") +
           fixed(FixedText::AboutVersionLabel, lang) + QLatin1String(kVersion) +
           QStringLiteral("\n\n") + model + fixed(FixedText::AboutUsedFor, lang) + model +
           fixed(FixedText::AboutModelSuffix, lang);
}

AboutDialog::AboutDialog(int lang, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(fixed(FixedText::AboutTitle, lang) + fixed(FixedText::ModelName, lang));
    setFixedSize(twips(5565), twips(2760));

    iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("Image1"));
    iconLabel->setGeometry(twipsRect(240, 240, 480, 480));
    // Read after setGeometry, since the label's size decides which icon size is asked for.
    iconLabel->setPixmap(programIcon().pixmap(iconLabel->size()));
    iconLabel->setScaledContents(true);

    productLabel = new QLabel(productText(lang), this);
    productLabel->setObjectName(QStringLiteral("Label1"));
    productLabel->setGeometry(twipsRect(1080, 240, 3855, 1455));
    productLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    productLabel->setWordWrap(true);

    auto* rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Image2"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(twipsRect(0, 2160, 5535, 45));
    ruleLine = rule;

    noticeLabel = new QLabel(fixed(FixedText::AboutNotice, lang), this);
    noticeLabel->setObjectName(QStringLiteral("Label2"));
    noticeLabel->setGeometry(twipsRect(240, 2280, 3735, 375));
    noticeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    okButton = new QPushButton(fixed(FixedText::ButtonOK, lang), this);
    okButton->setObjectName(QStringLiteral("Command1"));
    okButton->setGeometry(twipsRect(4320, 2280, 1095, 375));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    // The fixed size is set above, so the halves are final: a 300 by 200 box on a centre of (500,
    // 400) lands at (350, 300). Without a parent the position is not set here.
    if (parent) // centred on the main window
        move(parent->geometry().center() - QPoint(width() / 2, height() / 2));
}

} // namespace rv47
