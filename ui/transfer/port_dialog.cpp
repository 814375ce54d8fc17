/*
 * Lets the user pick or type a serial port and stores the number in the shared application state.
 * The constructor builds the controls once, then startUp fills in the texts in the state's
 * language, the listed ports and the current port. Until OK the choice lives in the box alone;
 * onOkClicked is the one place here that changes the state, after which the main window's panel
 * text is rebuilt from it.
 */
#include "ui/transfer/port_dialog.h"

#include "link/port_list.h"
#include "model/app_state.h"
#include "model/strings.h"
#include "ui/qt_text.h"
#include "ui/twips.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace rv47 {

namespace {

// The dialog's inside, in twips.
constexpr int kClientWidth = 3255;
constexpr int kClientHeight = 1740;

} // namespace

std::string portPanelText(int portNumber, int languageIndex) {
    return text(FixedText::StatusPortPrefix, languageIndex) + std::to_string(portNumber);
}

// state and ports are kept as references, so both must outlive the dialog.
PortDialog::PortDialog(AppState& state, PortList& ports,
                       std::function<void(const std::string&)> setPortPanel, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      state_(state), ports_(ports), setPortPanel_(std::move(setPortPanel)) {
    setObjectName(QStringLiteral("frmComPort"));
    setModal(true);
    setFixedSize(twips(kClientWidth), twips(kClientHeight));

    portLabel = new QLabel(this);
    portLabel->setObjectName(QStringLiteral("Label1"));
    portLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    portLabel->setGeometry(twipsRect(360, 352, 1095, 255));

    portChooser = new QComboBox(this);
    portChooser->setObjectName(QStringLiteral("Combo1"));
    portChooser->setEditable(true);
    // Typing a port and pressing Enter means OK, not "add it to the list".
    portChooser->setInsertPolicy(QComboBox::NoInsert);
    portChooser->setGeometry(twipsRect(1575, 300, 1335, 360));
    // A chosen entry is longer than the box; show its start, the port.
    connect(portChooser, &QComboBox::currentIndexChanged, this,
            [this] { portChooser->lineEdit()->setCursorPosition(0); });

    checkButton = new QToolButton(this);
    checkButton->setObjectName(QStringLiteral("cmdCheck"));
    checkButton->setText(QStringLiteral("?"));
    // The box ends at 1575 + 1335 = 2910 twips and this button at 2955 + 255 = 3210, just inside
    // the 3255 of kClientWidth; widening either means widening the dialog.
    checkButton->setGeometry(twipsRect(2955, 300, 255, 360));
    checkButton->hide();
    connect(checkButton, &QToolButton::clicked, this, [this] {
        if (portCheck_)
            portCheck_();
    });

    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setGeometry(twipsRect(480, 1080, 1095, 375));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, [this] { onOkClicked(); });

    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    cancelButton->setGeometry(twipsRect(1680, 1080, 1095, 375));
    connect(cancelButton, &QPushButton::clicked, this, [this] { onCancelClicked(); });

    // Must follow the creation of the controls, since startUp uses them without a null check.
    startUp();

    // Centres on the parent's screen, not on the parent itself. With no screen at all the position
    // is left to the window system.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void PortDialog::startUp() {
    const int lang = state_.languageIndex;
    setWindowTitle(qs(text(FixedText::PortDialogTitle, lang)));
    portLabel->setText(qs(text(FixedText::PortDialogLabel, lang)));
    okButton->setText(qs(text(FixedText::ButtonOK, lang)));
    cancelButton->setText(qs(text(FixedText::ButtonCancel, lang)));
    checkButton->setToolTip(qs(text(FixedText::PortCheckButtonTip, lang)));

    const std::vector<std::string> names = ports_.listPorts();
    // Emptied first, so a repeated startUp does not list the ports twice.
    portChooser->clear();
    // A list whose first name is empty counts as no ports.
    if (!names.empty() && !names.front().empty()) {
        for (const std::string& name : names)
            portChooser->addItem(qs(name));
    }
    // The box is narrow; its list is as wide as its longest entry, so a
    // port's device and description are read whole.
    QAbstractItemView* list = portChooser->view();
    // Measured after the entries are in; the frame is added for both sides.
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth());
    // With no port listed the box still shows the current port, so OK keeps it.
    portChooser->setEditText(qs(portName(state_.portNumber)));
}

// An empty function hides the button again.
void PortDialog::setPortCheck(std::function<void()> check) {
    portCheck_ = std::move(check);
    checkButton->setVisible(static_cast<bool>(portCheck_));
}

void PortDialog::onOkClicked() {
    // A text without a port number leaves the state alone, yet the dialog still closes as
    // accepted. The narrowing cast relies on the number being within 0..255.
    if (const auto number = portNumberFromText(portChooser->currentText().toStdString()))
        state_.portNumber = static_cast<std::uint8_t>(*number);
    // Built from the state, not from the typed text, so after an unusable entry the panel shows
    // the port still in force.
    if (setPortPanel_)
        setPortPanel_(portPanelText(state_.portNumber, state_.languageIndex));
    accept();
}

// Nothing to undo, as the state is not touched before OK.
void PortDialog::onCancelClicked() {
    reject();
}

} // namespace rv47
