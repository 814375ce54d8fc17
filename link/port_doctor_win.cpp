#include "link/port_doctor_win.h"

#include <windows.h>

namespace rv47::doctor {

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

} // namespace rv47::doctor
