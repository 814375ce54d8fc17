#pragma once

// Shared pieces of the command tests: a main-window state as it stands after
// start, and a port list with a fixed answer.

#include "link/port_list.h"
#include "model/app_state.h"
#include "persistence/document.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rv47::test {

inline AppState startedState(int languageIndex, int gridRows = 17) {
    AppState s;
    AppSettings prefs;
    prefs.LanguageIndex = static_cast<std::uint8_t>(languageIndex);
    prefs.GridRows = static_cast<std::uint8_t>(gridRows);
    startupState(s, prefs);
    BuildCaption(s);
    return s;
}

/// The ports "present", as the system would list them.
class FixedPortList : public PortList {
public:
    explicit FixedPortList(std::vector<std::string> names = {""}) : names(std::move(names)) {}
    std::vector<std::string> ListComPorts() override {
        ++calls;
        return names;
    }
    std::vector<std::string> names;
    int calls = 0;
};

} // namespace rv47::test
