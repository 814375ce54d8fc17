/*
 * Ties COM numbers to device paths in both directions and sorts the ports for a cable scan. Two
 * maps hold the ties, one in the preference file and one in memory, and lookups merge them afresh
 * with the one in memory on top. Listing the ports also writes: a device with no mapping and no
 * usable conventional number gets one stored, so even a lookup by number can change the file. The
 * scan list starts from the same port list, puts each port through the doctor's check and either
 * offers it or sets it aside with a reason.
 */
#include "link/port_list_qt.h"

#include "link/port_doctor.h"
#include "model/strings.h"
#include "model/text_format.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSettings>

#include <algorithm>
#include <memory>

namespace rv47 {

namespace {

constexpr int kMaxPortNumber = 255;
const QString kGroup = QStringLiteral("Ports");

std::unique_ptr<QSettings> preferenceFile() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("rv47"), QStringLiteral("rv47"));
}

// Mappings for this process only (rv47ctl --port DEVICE, tests).
QMap<int, QString>& processMap() {
    static QMap<int, QString> map;
    return map;
}

// The remembered map. Keys are matched without regard to case ("com5").
QMap<int, QString> storedMap() {
    QMap<int, QString> map;
    auto s = preferenceFile();
    s->beginGroup(kGroup);
    for (const QString& key : s->childKeys()) {
        if (!key.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive))
            continue;
        const auto number = portNumberFromText(key.toStdString());
        // Only the exact spelling counts: COM07 and COM7x both read as 7 but differ from COM7, so
        // they are skipped, as is COM0.
        if (number && *number > 0 &&
            QStringLiteral("COM%1").arg(*number).compare(key, Qt::CaseInsensitive) == 0)
            map.insert(*number, s->value(key).toString());
    }
    return map;
}

void removeStored(int number) {
    auto s = preferenceFile();
    s->beginGroup(kGroup);
    const QString name = QStringLiteral("COM%1").arg(number);
    for (const QString& key : s->childKeys())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            s->remove(key);
}

void store(int number, const QString& path) {
    // Clears a key in another case first, or com5 could stay beside COM5 and storedMap would read
    // both for one number.
    removeStored(number);
    auto s = preferenceFile();
    s->beginGroup(kGroup);
    s->setValue(QStringLiteral("COM%1").arg(number), path);
}

// Every mapping, the process's own over the remembered ones.
QMap<int, QString> allMappings() {
    QMap<int, QString> map = storedMap();
    const QMap<int, QString>& own = processMap();
    for (auto it = own.begin(); it != own.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// Follows links to the end; empty when nothing exists at the path, which callers use as the test
// for a missing device.
QString canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// /dev/ttyS<k> -> k + 1 for k in 0..31, else 0.
int conventionalNumber(const QString& portName) {
    static const QRegularExpression ttyS(QStringLiteral("^ttyS(\\d+)$"));
    const auto m = ttyS.match(portName);
    if (!m.hasMatch())
        return 0;
    const int k = m.captured(1).toInt();
    // ttyS32 would become 33, inside the range handed out freely, so it gets no conventional
    // number.
    return k + 1 < kFirstFreePortNumber ? k + 1 : 0;
}

// The stable name of a device: its /dev/serial/by-id link when there is one.
QString stablePath(const QString& systemLocation) {
    const QString target = canonical(systemLocation);
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    // Device nodes are neither regular files nor folders to Qt, so QDir::System is needed for
    // links to them to be listed.
    for (const QFileInfo& link : byId.entryInfoList(QDir::System | QDir::Files)) {
        if (canonical(link.absoluteFilePath()) == target)
            return link.absoluteFilePath();
    }
    return systemLocation;
}

// Two names of one device: the same file once links are followed, or, for a
// path that is not there now, the same path.
bool samePath(const QString& a, const QString& b) {
    const QString ca = canonical(a);
    const QString cb = canonical(b);
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

int mappedNumberOf(const QMap<int, QString>& map, const QString& path) {
    // The map is sorted by number, so a device mapped twice answers to its lowest number; 0 means
    // no mapping.
    for (auto it = map.begin(); it != map.end(); ++it)
        if (samePath(it.value(), path))
            return it.key();
    return 0;
}

// Starts at 33, so it never takes a conventional number; 0 when 33 to 255 are all mapped.
int nextFreeNumber(const QMap<int, QString>& map) {
    for (int n = kFirstFreePortNumber; n <= kMaxPortNumber; ++n)
        if (!map.contains(n))
            return n;
    return 0;
}

} // namespace

QString SerialPortEntry::listText() const {
    QString s = QStringLiteral("COM%1  %2").arg(number).arg(path);
    if (!description.isEmpty())
        s += QStringLiteral(" (%1)").arg(description);
    return s;
}

QList<SerialPortEntry> presentSerialPorts() {
    QMap<int, QString> map = allMappings();
    QMap<int, SerialPortEntry> found;
    QList<QString> listedPaths;

    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString location = info.systemLocation();
        int number = mappedNumberOf(map, location);
        if (number == 0) {
            // With COM1 mapped to /dev/pts/4, for example, ttyS0 finds 1 taken and goes on to the
            // free numbers from 33.
            number = conventionalNumber(info.portName());
            if (map.contains(number))
                number = 0; // its usual number is mapped to something else
        }
        if (number == 0 || found.contains(number)) {
            number = nextFreeNumber(map);
            if (number == 0)
                continue;
            const QString path = stablePath(location);
            store(number, path);
            // The local copy must grow too, or the next new device in this loop would be given the
            // same number.
            map.insert(number, path);
        }
        found.insert(number, {number, location, info.description(), true});
        listedPaths.append(canonical(location));
    }
    // Adds mapped paths the system does not list, such as pseudo-terminals. A path that is gone,
    // or whose device is already listed under another number, is left out.
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString target = canonical(it.value());
        if (found.contains(it.key()) || target.isEmpty() || listedPaths.contains(target))
            continue;
        found.insert(it.key(), {it.key(), it.value(), QString(), false});
        listedPaths.append(target);
    }
    return found.values();
}

QList<SerialPortEntry> mappedPortsWithoutDevice() {
    QList<SerialPortEntry> gone;
    const QMap<int, QString> map = allMappings();
    for (auto it = map.begin(); it != map.end(); ++it)
        if (canonical(it.value()).isEmpty())
            gone.append({it.key(), it.value(), QString()});
    return gone;
}

QString devicePathForPort(int number) {
    if (number <= 0 || number > kMaxPortNumber)
        return {};
    // A mapping wins over the convention and is returned even when its device is gone.
    const QMap<int, QString> map = allMappings();
    if (map.contains(number))
        return map.value(number);
    if (number < kFirstFreePortNumber) {
        const QString conventional = QStringLiteral("/dev/ttyS%1").arg(number - 1);
        if (QFileInfo::exists(conventional))
            return conventional;
    }
    // A device plugged in since the list was last made gets its number now.
    for (const SerialPortEntry& e : presentSerialPorts())
        if (e.number == number)
            return e.path;
    return {};
}

void mapPort(int number, const QString& path, bool remember) {
    if (number <= 0 || number > kMaxPortNumber)
        return;
    if (remember) {
        // A process mapping would hide the stored one, so it is dropped first.
        processMap().remove(number);
        store(number, path);
    } else {
        processMap().insert(number, path);
    }
}

void unmapPort(int number) {
    // Both places are cleared; with the stored entry left, the number would still lead to the old
    // path.
    processMap().remove(number);
    removeStored(number);
}

int portNumberForDevice(const QString& path) {
    // Only the port map is looked at, never the system's device list: a
    // device given by its path is opened at once, without a walk over every
    // serial device of the computer first.
    const QMap<int, QString> map = allMappings();
    if (int n = mappedNumberOf(map, path))
        return n;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The five characters cut off are /dev/: /dev/ttyS2 gives ttyS2 and so 3, while /dev/ttyUSB0
    // gives 0 and takes the next free number.
    int n = absolute.startsWith(QStringLiteral("/dev/")) ? conventionalNumber(absolute.mid(5)) : 0;
    if (n == 0 || map.contains(n))
        n = nextFreeNumber(map);
    // Mapped so that devicePathForPort(n) finds this path; 0 is returned when no number is free.
    if (n != 0)
        mapPort(n, path, false);
    return n;
}

std::vector<std::string> QtPortList::listPorts() {
    std::vector<std::string> names;
    for (const SerialPortEntry& e : presentSerialPorts())
        names.push_back(e.listText().toStdString());
    if (names.empty())
        names.emplace_back();
    return names;
}

} // namespace rv47

namespace rv47 {

void CablePortList::make() {
    startAgain();
    made_ = true;
    const doctor::SystemView system = doctor::SystemView::live();
    const doctor::UserIdentity user = doctor::UserIdentity::current();
    for (const SerialPortEntry& e : presentSerialPorts()) {
        const std::string path = e.path.toLocal8Bit().toStdString();
        const doctor::PortCheck check =
            doctor::checkPort(path, doctor::DeviceProbe::of(path), system, user);
        // Stays empty for a port worth trying. A system device without a USB id gets its reason at
        // once, whether or not a program holds it.
        std::string why;
        // A path only the port map names was put there by the user (or the demo).
        if (e.systemDevice && check.adapter.usbId.empty()) {
            why = text(FixedText::ScanNotACable, languageIndex_);
        } else {
            // Only a holder or a lock rules a port out here; one with another obstacle, such as
            // missing permission, is still offered.
            for (const doctor::Finding& f : doctor::obstacles(check))
                if (f.problem == doctor::Problem::HeldBy || f.problem == doctor::Problem::LockedBy)
                    why = doctor::stateText(check, languageIndex_);
        }
        const std::string entry = e.listText().toStdString();
        if (why.empty())
            offered_.push_back(entry);
        else
            passedOver_.push_back(
                fillIn(text(FixedText::ScanPortAndReason, languageIndex_), {entry, why}));
    }
}

} // namespace rv47
