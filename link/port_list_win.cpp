// The port list on Windows: the system's own COM ports, from the registry
// (HARDWARE\DEVICEMAP\SERIALCOMM, where every serial driver enters its
// ports), with the description and manufacturer SetupAPI has for them. A
// number may still be mapped to another device name for the running process
// or in the preference file, as on the other systems.

#include "link/port_list_qt.h"

#include "link/port_doctor_win.h"
#include "model/strings.h"
#include "model/text_format.h"

#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSettings>

#include <windows.h>
// after windows.h
#include <devguid.h>
#include <setupapi.h>

#include <algorithm>
#include <memory>

namespace rv47 {

namespace {

// Highest port number taken anywhere here: COM255 is a port name, COM256 is not, and the search
// for a free number ends at it.
constexpr int kMaxPortNumber = 255;
const QString kGroup = QStringLiteral("Ports");

// Each call makes a fresh QSettings, whose destructor writes pending changes back. A caller's
// change is therefore saved when its local pointer goes out of scope.
std::unique_ptr<QSettings> preferenceFile() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("rv47"), QStringLiteral("rv47"));
}

// Mappings that last until the process ends. The map is shared by all callers without a lock.
QMap<int, QString>& processMap() {
    static QMap<int, QString> map;
    return map;
}

// Gives 0 for whatever is not a usable COM name, so callers can test the result as a condition.
// "COM12", "com12" and "\\.\COM12" give 12; "COM0", "COM256" and "LPT1" give 0.
int comNumber(const QString& name) {
    static const QRegularExpression com(QStringLiteral("^(?:\\\\\\\\\\.\\\\)?COM(\\d+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(name.trimmed());
    // A run of digits too long for an int also converts to 0 and is refused below.
    const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
    return n > 0 && n <= kMaxPortNumber ? n : 0;
}

QMap<int, QString> storedMap() {
    QMap<int, QString> map;
    auto s = preferenceFile();
    s->beginGroup(kGroup);
    // Keys that are not COM names are skipped. If two spellings give one number, such as "COM5"
    // and "COM05", the one read last wins.
    for (const QString& key : s->childKeys())
        if (const int n = comNumber(key))
            map.insert(n, s->value(key).toString());
    return map;
}

// Compares numbers instead of removing one fixed key, so an entry spelt "COM05" goes together with
// "COM5".
void removeStored(int number) {
    auto s = preferenceFile();
    s->beginGroup(kGroup);
    for (const QString& key : s->childKeys())
        if (comNumber(key) == number)
            s->remove(key);
}

QMap<int, QString> allMappings() {
    QMap<int, QString> map = storedMap();
    // Inserted after the stored ones, so a mapping of this process replaces a stored one with the
    // same number.
    for (auto it = processMap().begin(); it != processMap().end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// Reads a device property when a device set is given, otherwise the named value of the key. A
// failed read, a type other than text, or a text too long for the buffer all give an empty string.
QString registryText(HKEY key, const wchar_t* name, DWORD property = 0, HDEVINFO set = nullptr,
                     SP_DEVINFO_DATA* device = nullptr) {
    // Registry text may lack its terminating zero. The buffer starts zeroed and the call is
    // offered one character less than it holds, so the text always ends inside it.
    wchar_t buffer[512] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    DWORD type = 0;
    const bool ok =
        set ? ::SetupDiGetDeviceRegistryPropertyW(set, device, property, &type,
                                                  reinterpret_cast<BYTE*>(buffer), size, nullptr)
            : ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                                 &size) == ERROR_SUCCESS;
    if (!ok || (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    return QString::fromWCharArray(buffer);
}

// COM number -> "description, manufacturer" of the ports SetupAPI knows.
QMap<int, QString> portDescriptions() {
    QMap<int, QString> out;
    HDEVINFO set = ::SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return out;
    SP_DEVINFO_DATA device{};
    // SetupAPI refuses the structure unless its size is filled in before the first call.
    device.cbSize = sizeof device;
    for (DWORD i = 0; ::SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        HKEY key = ::SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        const int n = comNumber(registryText(key, L"PortName"));
        ::RegCloseKey(key);
        // The device class also holds printer ports; a PortName such as "LPT1" gives 0 and is left
        // out.
        if (n == 0)
            continue;
        QString description = registryText(nullptr, nullptr, SPDRP_FRIENDLYNAME, set, &device);
        if (description.isEmpty())
            description = registryText(nullptr, nullptr, SPDRP_DEVICEDESC, set, &device);
        const QString maker = registryText(nullptr, nullptr, SPDRP_MFG, set, &device);
        // The maker is added only if the description does not already contain it: "USB Serial" and
        // "Maker" become "USB Serial, Maker". With no description the maker stands alone, without
        // a comma.
        if (!maker.isEmpty() && !description.contains(maker))
            description += (description.isEmpty() ? QString() : QStringLiteral(", ")) + maker;
        out.insert(n, description);
    }
    ::SetupDiDestroyDeviceInfoList(set);
    return out;
}

QMap<int, QString> systemComPorts() {
    // Number -> the driver's device name ("\Device\Serial0") of every COM port.
    QMap<int, QString> out;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ,
                        &key) != ERROR_SUCCESS)
        return out;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        // The call overwrites both lengths with what it returned, so they are set anew each turn.
        // This one counts characters, the one for the value counts bytes.
        DWORD nameLength = 256;
        wchar_t value[256] = {};
        DWORD size = sizeof value - sizeof(wchar_t);
        DWORD type = 0;
        const LONG r = ::RegEnumValueW(key, i, name, &nameLength, nullptr, &type,
                                       reinterpret_cast<BYTE*>(value), &size);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r != ERROR_SUCCESS || type != REG_SZ)
            continue;
        if (const int n = comNumber(QString::fromWCharArray(value)))
            out.insert(n, QString::fromWCharArray(name, static_cast<int>(nameLength)));
    }
    ::RegCloseKey(key);
    return out;
}

} // namespace

// The path is shown only when it leads somewhere other than the number says. Port 5 at "COM5" with
// description "USB Serial" reads "COM5  (USB Serial)"; port 7 mapped to "\\.\COM12" reads "COM7
// \\.\COM12".
QString SerialPortEntry::listText() const {
    QString s = QStringLiteral("COM%1").arg(number);
    if (!path.isEmpty() && comNumber(path) != number)
        s += QStringLiteral("  ") + path;
    if (!description.isEmpty())
        s += QStringLiteral("  (%1)").arg(description);
    return s;
}

QList<SerialPortEntry> presentSerialPorts() {
    QMap<int, SerialPortEntry> found;
    const QMap<int, QString> descriptions = portDescriptions();
    const QMap<int, QString> system = systemComPorts();
    for (auto it = system.begin(); it != system.end(); ++it)
        found.insert(it.key(), {it.key(), QStringLiteral("COM%1").arg(it.key()),
                                descriptions.value(it.key()), true});
    const QMap<int, QString> map = allMappings();
    // A mapping replaces the whole system entry of its number, description included, because that
    // text belongs to another device. Mapped entries are listed whether or not their device
    // exists.
    for (auto it = map.begin(); it != map.end(); ++it)
        found.insert(it.key(), {it.key(), it.value(), QString()});
    // QMap keeps its keys sorted, so the list comes out in ascending port number.
    return found.values();
}

QList<SerialPortEntry> mappedPortsWithoutDevice() {
    QList<SerialPortEntry> gone;
    const QMap<int, QString> system = systemComPorts();
    const QMap<int, QString> map = allMappings();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const int com = comNumber(it.value());
        // The registry list is asked first, and the probe runs only for a COM port missing from
        // it. A target that is no COM name is looked up as a file path.
        const bool there =
            com ? system.contains(com) || doctor::probeComPort(it.value().toStdWString()).exists
                : QFileInfo::exists(it.value());
        if (!there)
            gone.append({it.key(), it.value(), QString()});
    }
    return gone;
}

// An empty result means the number is out of range or mapped to an empty path; QtSerialLine::open
// reports that as a missing port. A name returned here is not checked for existence.
QString devicePathForPort(int number) {
    if (number <= 0 || number > kMaxPortNumber)
        return {};
    const QMap<int, QString> map = allMappings();
    if (map.contains(number))
        return map.value(number);
    // Any COM port the system has opens by its name, listed or not (Wine
    // lists only the ports declared in its registry).
    return QStringLiteral("COM%1").arg(number);
}

void mapPort(int number, const QString& path, bool remember) {
    if (number <= 0 || number > kMaxPortNumber)
        return;
    if (remember) {
        // A mapping left in the process map would hide the stored one, since allMappings() prefers
        // it.
        processMap().remove(number);
        removeStored(number);
        auto s = preferenceFile();
        s->beginGroup(kGroup);
        s->setValue(QStringLiteral("COM%1").arg(number), path);
    } else {
        // The preference file is untouched: a stored mapping of this number is hidden until the
        // process ends or the number is mapped with remember set.
        processMap().insert(number, path);
    }
}

// Afterwards devicePathForPort() answers with the plain COM name again, in later runs too.
void unmapPort(int number) {
    processMap().remove(number);
    removeStored(number);
}

// Not a pure lookup: an unknown path is given a number and mapped for this process, so asking
// again returns the same number. The result is 0 when no number is left.
int portNumberForDevice(const QString& path) {
    if (const int n = comNumber(path))
        return n;
    const QMap<int, QString> map = allMappings();
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it.value().compare(path, Qt::CaseInsensitive) == 0)
            return it.key();
    for (int n = kFirstFreePortNumber; n <= kMaxPortNumber; ++n) {
        if (!map.contains(n)) {
            mapPort(n, path, false);
            return n;
        }
    }
    return 0;
}

std::vector<std::string> QtPortList::listPorts() {
    std::vector<std::string> names;
    for (const SerialPortEntry& e : presentSerialPorts())
        names.push_back(e.listText().toStdString());
    // The caller gets at least one entry, an empty one when there are no ports.
    if (names.empty())
        names.emplace_back();
    return names;
}

// The scan after a failed handshake tries every COM port but those another
// program has open (Windows cannot tell a cable from a computer's own port
// without the adapter's driver, which SetupAPI names in the description).
void CablePortList::make() {
    startAgain();
    made_ = true;
    for (const SerialPortEntry& e : presentSerialPorts()) {
        // The probe goes to the entry's path, so a mapped number is tested at its target.
        const doctor::DeviceProbe probe = doctor::probeComPort(e.path.toStdWString());
        const std::string entry = e.listText().toStdString();
        // Only a port that exists but cannot be opened is passed over, with the reason beside its
        // name. One the probe does not find is still offered.
        if (probe.exists && !probe.accessible)
            passedOver_.push_back(
                fillIn(text(FixedText::ScanPortAndReason, languageIndex_),
                       {entry, text(FixedText::DoctorStateNoPermission, languageIndex_)}));
        else
            offered_.push_back(entry);
    }
}

} // namespace rv47
