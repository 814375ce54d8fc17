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

frmComPort::frmComPort(AppState& state, PortList& ports,
                       std::function<void(const std::string&)> setPortPanel, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      state_(state), ports_(ports), setPortPanel_(std::move(setPortPanel)) {
    setObjectName(QStringLiteral("frmComPort"));
    setModal(true);
    setFixedSize(twips(kClientWidth), twips(kClientHeight));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setGeometry(twipsRect(360, 352, 1095, 255));

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // Typing a port and pressing Enter means OK, not "add it to the list".
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setGeometry(twipsRect(1575, 300, 1335, 360));
    // A chosen entry is longer than the box; show its start, the port.
    connect(Combo1, &QComboBox::currentIndexChanged, this,
            [this] { Combo1->lineEdit()->setCursorPosition(0); });

    cmdCheck = new QToolButton(this);
    cmdCheck->setObjectName(QStringLiteral("cmdCheck"));
    cmdCheck->setText(QStringLiteral("?"));
    cmdCheck->setGeometry(twipsRect(2955, 300, 255, 360));
    cmdCheck->hide();
    connect(cmdCheck, &QToolButton::clicked, this, [this] {
        if (portCheck_)
            portCheck_();
    });

    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twipsRect(480, 1080, 1095, 375));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(twipsRect(1680, 1080, 1095, 375));
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    Form_Load();

    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void frmComPort::Form_Load() {
    const int lang = state_.LanguageIndex;
    setWindowTitle(qs(text(FixedText::PortDialogTitle, lang)));
    Label1->setText(qs(text(FixedText::PortDialogLabel, lang)));
    cmdOK->setText(qs(text(FixedText::ButtonOK, lang)));
    cmdCancel->setText(qs(text(FixedText::ButtonCancel, lang)));
    cmdCheck->setToolTip(qs(text(FixedText::PortCheckButtonTip, lang)));

    const std::vector<std::string> names = ports_.listPorts();
    Combo1->clear();
    if (!names.empty() && !names.front().empty()) {
        for (const std::string& name : names)
            Combo1->addItem(qs(name));
    }
    // The box is narrow; its list is as wide as its longest entry, so a
    // port's device and description are read whole.
    QAbstractItemView* list = Combo1->view();
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth());
    // With no port listed the box still shows the current port, so OK keeps it.
    Combo1->setEditText(qs(portName(state_.PortNumber)));
}

void frmComPort::setPortCheck(std::function<void()> check) {
    portCheck_ = std::move(check);
    cmdCheck->setVisible(static_cast<bool>(portCheck_));
}

void frmComPort::cmdOK_Click() {
    if (const auto number = portNumberFromText(Combo1->currentText().toStdString()))
        state_.PortNumber = static_cast<std::uint8_t>(*number);
    if (setPortPanel_)
        setPortPanel_(portPanelText(state_.PortNumber, state_.LanguageIndex));
    accept();
}

void frmComPort::cmdCancel_Click() {
    reject();
}

} // namespace rv47
