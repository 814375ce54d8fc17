// ports: the serial ports, their adapters and what stands in their way.

#include "command.h"
#include "text_table.h"

#include "link/port_doctor.h"
#include "link/port_list.h"
#include "link/port_list_qt.h"
#include "model/strings.h"
#include "model/text_format.h"

#include <QString>

#include <string>

namespace rv47::ctl {

const std::string_view kPortsHelp =
    "Usage: rv47ctl ports [--port PORT] [--lang en|zh]\n"
    "\n"
    "Lists the serial ports as the programming software numbers them (a mapped\n"
    "port whose device is not there too), each with its device, the adapter's chip and driver "
    "(CH340, CP210x, PL2303,\n"
    "FTDI, ...), its USB id and its state. Below the table, what stands in the\n"
    "way of a port, found on this computer: the device gone, the user outside\n"
    "the group that may use it, another program holding it, and programs known\n"
    "to grab USB serial adapters (ModemManager, brltty), each with the command\n"
    "that mends it.\n"
    "\n"
    "Options:\n"
    "  --port PORT    check this port only: COM<n> or a device path, also when\n"
    "                 its device is not there\n"
    "  --lang en|zh   language of the texts (default en)\n";

namespace {

// One line of the table; it is kept with the findings too, as their heading.
struct Row {
    std::string port;
    std::string device;
};

std::string orDash(const std::string& s) {
    return s.empty() ? "-" : s;
}

} // namespace

// Collects the ports, checks each one, then prints the table, the findings per port and those
// about the computer as a whole. Findings do not change the exit status: a port in trouble is a
// result of this command, not a failure of it.
int runPorts(const Invocation& call) {
    const ParsedArgs args = parseArgs(call.args, {"--port", "--lang"}, 0);
    const int lang = parseLanguage(args.option("--lang", "en"));

    std::vector<Row> rows;
    const std::string only = args.option("--port", "");
    if (!only.empty()) {
        const auto number = portNumberFromText(only);
        // A slash marks a device path and is tested first. The path is taken as typed, whether or
        // not the device is there, so that its absence can be explained below.
        if (only.find('/') != std::string::npos) {
            // Needs the prefix and a number above 0, so "COM0" falls through to the UsageError.
            rows.push_back({portName(portNumberForDevice(QString::fromStdString(only))), only});
        } else if (number && *number > 0 &&
                   (only.rfind("COM", 0) == 0 || only.rfind("com", 0) == 0)) {
            const QString path = devicePathForPort(*number);
            // Without a device path there is nothing to check, so this ends with an error instead
            // of an empty row.
            if (path.isEmpty())
                return fail(call,
                            fillIn(text(FixedText::ToolNoSerialDevice, lang), {portName(*number)}));
            rows.push_back({portName(*number), path.toStdString()});
        } else {
            throw UsageError("--port takes COM<n> or a device path, not '" + only + "'");
        }
    } else {
        for (const SerialPortEntry& e : presentSerialPorts())
            rows.push_back({portName(e.number), e.path.toStdString()});
        // As the window lists them: a mapped port whose device is gone is the
        // one to explain.
        for (const SerialPortEntry& e : mappedPortsWithoutDevice())
            rows.push_back({portName(e.number), e.path.toStdString()});
    }

    // The view of the system and the user are made once and shared by all rows and by
    // systemFindings at the end.
    const doctor::SystemView system = doctor::SystemView::live();
    const doctor::UserIdentity user = doctor::UserIdentity::current();
    std::string usbId;
    TextTable table;
    table.addRow({text(FixedText::PortsColumnPort, lang), text(FixedText::PortsColumnDevice, lang),
                  text(FixedText::PortsColumnChip, lang), text(FixedText::PortsColumnDriver, lang),
                  text(FixedText::PortsColumnUsbId, lang),
                  text(FixedText::PortsColumnState, lang)});
    // Gathered while the table is filled and printed after it, so that the findings do not break
    // up its lines.
    std::vector<std::pair<Row, std::vector<doctor::Finding>>> troubles;
    for (const Row& row : rows) {
        const doctor::PortCheck check =
            doctor::checkPort(row.device, doctor::DeviceProbe::of(row.device), system, user);
        const doctor::AdapterInfo& a = check.adapter;
        // A pseudo terminal has no adapter chip to show, so the column says what it is instead.
        const std::string chip =
            a.pseudoTerminal ? text(FixedText::DoctorPseudoTerminal, lang) : a.chip;
        table.addRow({row.port, row.device, orDash(chip), orDash(a.driver), orDash(a.usbId),
                      doctor::stateText(check, lang)});
        // Keeps the first USB id found among the rows. It stays empty when no row has one, and
        // systemFindings gets it either way.
        if (usbId.empty())
            usbId = a.usbId;
        if (!check.findings.empty())
            troubles.emplace_back(row, check.findings);
    }
    // Can be empty just when no --port was given, as that option adds a row or ends the command.
    if (rows.empty())
        call.out << text(FixedText::PortsNone, lang) << '\n';
    else
        call.out << table.render();

    for (const auto& [row, findings] : troubles) {
        call.out << '\n' << row.port << "  " << row.device << '\n';
        for (const std::string& line : doctor::reportLines(findings, lang))
            call.out << "  " << line << '\n';
    }
    // Asked for even when no port is listed, since the cause may lie with the system and not with
    // a port.
    const std::vector<doctor::Finding> general = doctor::systemFindings(system, usbId);
    // The blank line that sets these findings apart is printed just when there are some.
    if (!general.empty()) {
        call.out << '\n';
        for (const std::string& line : doctor::reportLines(general, lang))
            call.out << line << '\n';
    }
    return kExitOk;
}

} // namespace rv47::ctl
