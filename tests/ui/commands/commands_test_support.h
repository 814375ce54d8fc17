#pragma once

// Shared pieces of the command tests: a main-window state as it stands after
// start, and a port list with a fixed answer.

#include "link/port_list.h"
#include "model/app_state.h"
#include "model/document.h"
#include "started_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rv47::test {

/// The ports "present", as the system would list them.
class FixedPortList : public PortList {
public:
    explicit FixedPortList(std::vector<std::string> names = {""}) : names(std::move(names)) {}
    std::vector<std::string> listPorts() override {
        ++calls;
        return names;
    }
    std::vector<std::string> names;
    int calls = 0;
};

} // namespace rv47::test
