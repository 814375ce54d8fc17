/*
 * Answers two questions through Win32 calls: whether a COM port can be opened right now, and which
 * plugged-in USB serial chips lack a working driver. The first is a trial open whose error code
 * tells a busy port from a missing one. The second walks the present USB devices, matches their
 * hardware ids against a chip table and keeps those whose device status reports a driver problem.
 * The two share no state.
 */
#include "link/port_doctor_win.h"

#include <windows.h>
// after windows.h
#include <cfgmgr32.h>
#include <setupapi.h>

#include <array>
#include <cwctype>

namespace rv47::doctor {

namespace {

struct Chip {
    const wchar_t* hardwareId; // the start of the USB hardware id, upper case
    const char* name;
};
constexpr std::array kCableChips = {
    Chip{L"USB\\VID_1A86&PID_7523", "CH340"},  Chip{L"USB\\VID_1A86&PID_5523", "CH341"},
    Chip{L"USB\\VID_067B&PID_2303", "PL2303"}, Chip{L"USB\\VID_10C4&PID_EA60", "CP210x"},
    Chip{L"USB\\VID_0403&PID_6001", "FTDI"},   Chip{L"USB\\VID_0403&PID_6015", "FTDI"},
};

// Empty when the device lacks the property or the value does not fit. The size passed leaves out
// the last two characters of the zeroed buffer, so the text ends in a zero even if the stored
// value has none.
std::wstring property(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD which) {
    wchar_t buffer[1024] = {};
    if (!::SetupDiGetDeviceRegistryPropertyW(set, &device, which, nullptr,
                                             reinterpret_cast<BYTE*>(buffer),
                                             sizeof buffer - 2 * sizeof(wchar_t), nullptr))
        return {};
    return buffer; // of a list of ids, the first
}

std::string utf8(const std::wstring& w) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr,
                                        0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), s.data(), n, nullptr,
                          nullptr);
    return s;
}

} // namespace

DeviceProbe probeComPort(const std::filesystem::path& device) {
    DeviceProbe p;
    std::wstring name = device.wstring();
    if (name.rfind(L"\\\\", 0) != 0)
        name = L"\\\\.\\" + name;
    const HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    p.characterDevice = true;
    if (h != INVALID_HANDLE_VALUE) {
        ::CloseHandle(h);
        p.exists = true;
        p.accessible = true;
        return p;
    }
    const DWORD error = ::GetLastError();
    // A port another program has open refuses a second opener.
    p.exists = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    return p;
}

std::vector<std::string> adaptersWithoutDriver(int languageIndex) {
    std::vector<std::string> out;
    HDEVINFO set =
        ::SetupDiGetClassDevsW(nullptr, L"USB", nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return out;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; ::SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        std::wstring id = property(set, device, SPDRP_HARDWAREID);
        // The table is upper case and holds only the start of an id, so
        // USB\Vid_1a86&Pid_7523&Rev_0264 is raised here and then matches the CH340 entry.
        for (wchar_t& c : id)
            c = static_cast<wchar_t>(std::towupper(c));
        const Chip* chip = nullptr;
        for (const Chip& c : kCableChips)
            if (id.rfind(c.hardwareId, 0) == 0)
                chip = &c;
        if (!chip)
            continue;
        ULONG status = 0;
        ULONG problem = 0;
        const bool known =
            ::CM_Get_DevNode_Status(&status, &problem, device.DevInst, 0) == CR_SUCCESS;
        // Other problems, such as a device the user disabled, are not counted, and neither is a
        // device whose status cannot be read.
        const bool driverMissing =
            known && (status & DN_HAS_PROBLEM) &&
            (problem == CM_PROB_FAILED_INSTALL || problem == CM_PROB_NOT_CONFIGURED ||
             problem == CM_PROB_DRIVER_FAILED_LOAD);
        if (!driverMissing)
            continue;
        // A device without a driver often has no friendly name, so the description stands in.
        std::wstring name = property(set, device, SPDRP_FRIENDLYNAME);
        if (name.empty())
            name = property(set, device, SPDRP_DEVICEDESC);
        const std::string what = utf8(name) + " (" + chip->name + ")";
        out.push_back(languageIndex == 1
                          ? "USB 串口适配器 " + what + " 没有驱动程序，所以没有 COM 端口：请安装 " +
                                chip->name + " 驱动程序。"
                          : "The USB serial adapter " + what +
                                " has no driver, so it has no COM port: install the " + chip->name +
                                " driver.");
    }
    ::SetupDiDestroyDeviceInfoList(set);
    return out;
}

} // namespace rv47::doctor
