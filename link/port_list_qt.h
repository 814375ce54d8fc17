#pragma once

// Port numbers on a computer without COM ports.
//
// Every serial device gets a stable number, remembered in the preference
// file (group "Ports", COM<n>=/dev/serial/by-id/... where such a path
// exists): /dev/ttyS<k> is COM<k+1> by convention (COM1..COM32), any other
// device takes the next free number from COM33 on. Any number can be mapped
// to any path, a pseudo-terminal included, either in the preference file or
// for the running process only.

#include "link/port_list.h"

#include <QList>
#include <QString>

namespace rv47 {

struct SerialPortEntry {
    int number = 0;
    QString path;              ///< the device as the system names it, or the mapped path
    QString description;       ///< the device's own description, may be empty
    bool systemDevice = false; ///< listed by the system, not only through the port map

    /// "COM33  /dev/ttyUSB0 (CH340)"
    QString listText() const;
};

/// The numbers reserved for /dev/ttyS0.. /dev/ttyS31.
inline constexpr int kFirstFreePortNumber = 33;

/// The ports present: the system's serial devices with their numbers (a new
/// device gets its number here, and it is remembered) and every mapped path
/// that exists. Sorted by number.
QList<SerialPortEntry> presentSerialPorts();

/// The mapped ports whose device is not there (a cable unplugged), by number.
QList<SerialPortEntry> mappedPortsWithoutDevice();

/// The device path of COM<number>; empty when no device has that number.
QString devicePathForPort(int number);

/// Maps COM<number> to a path: remembered in the preference file, or for the
/// running process only (which then wins over the file).
void mapPort(int number, const QString& path, bool remember);

/// Forgets a mapping of COM<number> (file and process).
void unmapPort(int number);

/// The number of a device path: its mapping if it has one, else its
/// conventional number (/dev/ttyS<k>) or the next free one, mapped for the
/// running process only. Looks at the port map only, not at the system's
/// devices.
int portNumberForDevice(const QString& path);

/// listPorts over presentSerialPorts().
class QtPortList : public PortList {
public:
    std::vector<std::string> listPorts() override;
};

/// The ports the scan after a failed handshake may send the handshake to:
/// those that can be a programming cable (a USB serial adapter, or a path
/// the port map names), none that another program holds or locks. A
/// computer's own UART (/dev/ttyS0) is never one. The list is made once per
/// scan, so the scan walks one list whatever changes meanwhile.
class CablePortList : public PortList {
public:
    explicit CablePortList(int languageIndex = 0) : languageIndex_(languageIndex) {}

    std::vector<std::string> listPorts() override;

    /// Whether a scan asked for the list since the last startAgain().
    bool scanned() const { return made_; }
    /// The entries offered to the scan, and those left out with the reason.
    const std::vector<std::string>& offered() const { return offered_; }
    const std::vector<std::string>& passedOver() const { return passedOver_; }
    /// The next scan makes the list anew.
    void startAgain();

    /// "Ports tried: ..." (the port numbers the scan moved to) and "Not
    /// tried: ..." of the last scan, for the retry question. Empty when no
    /// scan ran, or when it had tried every port before and tried none now.
    std::vector<std::string> scanReport(const std::vector<int>& tried) const;

private:
    void make();

    int languageIndex_ = 0;
    bool made_ = false;
    std::vector<std::string> offered_;
    std::vector<std::string> passedOver_;
};

} // namespace rv47
