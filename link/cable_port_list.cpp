// What the port scan is offered and what it says it tried: the same on
// every system; only the making of the list (port_list_qt.cpp,
// port_list_win.cpp) asks the system.

#include "link/port_list_qt.h"

#include "model/strings.h"
#include "model/text_format.h"

#include <algorithm>

namespace rv47 {

// The list is kept until startAgain, because the transfer's scan calls this again for each port
// and continues by index. The single empty string tells that scan there is nothing to try.
std::vector<std::string> CablePortList::listPorts() {
    if (!made_)
        make();
    if (offered_.empty())
        return {std::string()};
    return offered_;
}

void CablePortList::startAgain() {
    made_ = false;
    offered_.clear();
    passedOver_.clear();
}

// Says nothing when no list was made, or when ports were offered but none was tried. An empty
// offer still reports that there were no ports.
std::vector<std::string> CablePortList::scanReport(const std::vector<int>& tried) const {
    if (!made_ || (tried.empty() && !offered_.empty()))
        return {};
    auto joined = [](const std::vector<std::string>& entries) {
        std::string out;
        for (const std::string& e : entries)
            out += (out.empty() ? "" : ", ") + e;
        return out;
    };
    std::vector<std::string> triedEntries;
    for (int number : tried) {
        // Finds the entry as it was offered, which may say more than the number; a number that was
        // not offered gets its plain port name.
        const auto entry =
            std::find_if(offered_.begin(), offered_.end(),
                         [&](const std::string& e) { return portNumberFromText(e) == number; });
        triedEntries.push_back(entry != offered_.end() ? *entry : portName(number));
    }
    std::vector<std::string> lines;
    lines.push_back(triedEntries.empty() ? text(FixedText::ScanPortsNone, languageIndex_)
                                         : fillIn(text(FixedText::ScanPortsTried, languageIndex_),
                                                  {joined(triedEntries)}));
    if (!passedOver_.empty())
        lines.push_back(
            fillIn(text(FixedText::ScanPortsSkipped, languageIndex_), {joined(passedOver_)}));
    return lines;
}

} // namespace rv47
