/*
 * Examines the computer's serial ports and shows what may keep them from working.
 * checkComputerPorts() gathers one row per port, showPortCheck() adds the findings about the
 * system as a whole, and PortCheckDialog only displays what it is given: a table of all ports and
 * below it the findings as text. The dialog probes nothing itself, so it shows the situation at
 * the moment the rows were gathered.
 */
#include "ui/transfer/port_check_dialog.h"

#include "link/port_list.h"
#include "link/port_list_qt.h"
#include "model/strings.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rv47 {

namespace {

QString fixed(FixedText t, int lang) {
    return qs(text(t, lang));
}

QString orDash(const std::string& s) {
    return s.empty() ? QStringLiteral("-") : qs(s);
}

} // namespace

// The system view and the user are taken once and serve for all ports; only the device probe is
// made for each path.
std::vector<PortCheckRow> checkComputerPorts(int currentPort) {
    const doctor::SystemView system = doctor::SystemView::live();
    const doctor::UserIdentity user = doctor::UserIdentity::current();
    std::vector<PortCheckRow> rows;
    auto add = [&](int number, const QString& device) {
        const std::string path = device.toLocal8Bit().toStdString();
        rows.push_back(
            {number, device, doctor::checkPort(path, doctor::DeviceProbe::of(path), system, user)});
    };
    // Example: with ports 1 and 3 present and port 5 in use, the loop adds two rows and leaves
    // this false, so port 5 is added as a third.
    bool currentListed = false;
    for (const SerialPortEntry& e : presentSerialPorts()) {
        add(e.number, e.path);
        currentListed = currentListed || e.number == currentPort;
    }
    // The port in use, when its device is not there, is the one to explain.
    if (!currentListed) {
        const QString device = devicePathForPort(currentPort);
        // A port number that has no device path gives no row, as there would be nothing to check.
        if (!device.isEmpty())
            add(currentPort, device);
    }
    return rows;
}

PortCheckDialog::PortCheckDialog(const std::vector<PortCheckRow>& rows,
                                 const std::vector<doctor::Finding>& general, int lang,
                                 QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("PortCheckDialog"));
    setModal(true);
    setWindowTitle(fixed(FixedText::PortCheckTitle, lang));
    auto* layout = new QVBoxLayout(this);

    // The column count of 6 has to agree with the header labels, the cells array and the loop over
    // it below.
    portTable = new QTableWidget(static_cast<int>(rows.size()), 6, this);
    portTable->setObjectName(QStringLiteral("tblPorts"));
    portTable->setHorizontalHeaderLabels(
        {fixed(FixedText::PortsColumnPort, lang), fixed(FixedText::PortsColumnDevice, lang),
         fixed(FixedText::PortsColumnChip, lang), fixed(FixedText::PortsColumnDriver, lang),
         fixed(FixedText::PortsColumnUsbId, lang), fixed(FixedText::PortsColumnState, lang)});
    portTable->verticalHeader()->hide();
    portTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    portTable->setSelectionBehavior(QAbstractItemView::SelectRows);

    QStringList findings;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const PortCheckRow& row = rows[static_cast<std::size_t>(r)];
        const doctor::AdapterInfo& a = row.check.adapter;
        const QString chip =
            a.pseudoTerminal ? fixed(FixedText::DoctorPseudoTerminal, lang) : orDash(a.chip);
        const QString cells[] = {
            qs(portName(row.number)), row.device,      chip,
            orDash(a.driver),         orDash(a.usbId), qs(doctor::stateText(row.check, lang))};
        for (int c = 0; c < 6; ++c)
            portTable->setItem(r, c, new QTableWidgetItem(cells[c]));
        const std::vector<doctor::Finding> found = doctor::obstacles(row.check);
        // A port without obstacles appears in the table only; the text below is kept for ports
        // that have something to explain.
        if (found.empty())
            continue;
        // Each port's block is a heading with port and device, its findings indented by two
        // spaces, and an empty line as separator.
        findings << qs(portName(row.number)) + QStringLiteral("  ") + row.device;
        for (const std::string& line : doctor::reportLines(found, lang))
            findings << QStringLiteral("  ") + qs(line);
        findings << QString();
    }
    // Findings that belong to no single port follow after the ports, without indentation.
    for (const std::string& line : doctor::reportLines(general, lang))
        findings << qs(line);
    // The text is never left blank: with no finding of either kind it says so in words.
    if (findings.isEmpty())
        findings << fixed(FixedText::PortCheckNothing, lang);
    // With no general findings the text would end in the separator of the last port's block. At
    // least that port's heading remains, so this cannot empty the list.
    while (!findings.isEmpty() && findings.back().isEmpty())
        findings.removeLast();
    portTable->resizeColumnsToContents();
    portTable->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(portTable, 1);

    findingsText = new QPlainTextEdit(this);
    findingsText->setObjectName(QStringLiteral("txtFindings"));
    findingsText->setReadOnly(true);
    findingsText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    findingsText->setPlainText(findings.join(QLatin1Char('\n')));
    layout->addWidget(findingsText, 1);

    auto* buttons = new QDialogButtonBox(this);
    // The reject role makes the box emit rejected, which is connected to the dialog's reject()
    // below.
    closeButton =
        buttons->addButton(fixed(FixedText::ButtonClose, lang), QDialogButtonBox::RejectRole);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    closeButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(720, 400);
}

// Gathers everything first and then opens the dialog, so the checks are finished before anything
// is on the screen.
void showPortCheck(Prompts& prompts, QWidget* owner, int currentPort, int lang) {
    const std::vector<PortCheckRow> rows = checkComputerPorts(currentPort);
    std::string usbId;
    // Takes the first USB id that is not empty, in row order: ids "", "A" and "B" give "A". If no
    // port has one, the system findings are asked for with an empty id.
    for (const PortCheckRow& r : rows)
        if (usbId.empty())
            usbId = r.check.adapter.usbId;
    PortCheckDialog dialog(rows, doctor::systemFindings(doctor::SystemView::live(), usbId), lang,
                           owner);
    prompts.runDialog(dialog);
}

} // namespace rv47
