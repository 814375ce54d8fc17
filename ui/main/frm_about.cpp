/*
 * Lays out a dialog by hand: the controls get fixed rectangles in twips, and their texts come from
 * the string table in the language passed to the constructor. The main label's text is put
 * together by a static method, so it can be had without opening a dialog. The language is read
 * once, while the dialog is built; a dialog that is already open keeps its texts.
 */
#include "ui/main/frm_about.h"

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

QString frmAbout::productText(int lang) {
    // The name is used three times: it opens the first line and stands on both sides of the "used
    // for" words in the last one.
    const QString model = fixed(FixedText::ModelName, lang);
    return model + fixed(FixedText::AboutProgramWord, lang) + QStringLiteral("\n\n\n") +
           fixed(FixedText::AboutVersionLabel, lang) + QLatin1String(kVersion) +
           QStringLiteral("\n\n") + model + fixed(FixedText::AboutUsedFor, lang) + model +
           fixed(FixedText::AboutModelSuffix, lang);
}

frmAbout::frmAbout(int lang, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    // With CustomizeWindowHint only the hints listed above are asked for, so the title bar
    // requests no system menu and no close button; OK or Esc ends the dialog.
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(fixed(FixedText::AboutTitle, lang) + fixed(FixedText::ModelName, lang));
    setFixedSize(twips(5565), twips(2760));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twipsRect(240, 240, 480, 480));
    // The pixmap is requested in the label's own size, so the geometry has to be set first. Scaled
    // contents then stretch whatever size the icon delivers to fill the label.
    Image1->setPixmap(programIcon().pixmap(Image1->size()));
    Image1->setScaledContents(true);

    Label1 = new QLabel(productText(lang), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twipsRect(1080, 240, 3855, 1455));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setWordWrap(true);

    auto* rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Image2"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(twipsRect(0, 2160, 5535, 45));
    Image2 = rule;

    Label2 = new QLabel(fixed(FixedText::AboutNotice, lang), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(twipsRect(240, 2280, 3735, 375));
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    Command1 = new QPushButton(fixed(FixedText::ButtonOK, lang), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(4320, 2280, 1095, 375));
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    // Half of the dialog's own size is subtracted, which is known here because setFixedSize ran at
    // the top. Without a parent the placing is left to the platform.
    if (parent) // centred on the main window
        move(parent->geometry().center() - QPoint(width() / 2, height() / 2));
}

} // namespace rv47
