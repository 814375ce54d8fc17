#pragma once

// read and write with several radios at once (more than one --port, or
// --ports-from): the fleet runner on one event loop. The single transfer
// commands hand over to these when the arguments name several ports.

#include "command.h"

#include <string>
#include <string_view>
#include <vector>

namespace rv47::ctl {

/// The port as a number of the port map, and as the user named it.
struct PortChoice {
    int number = 0;
    std::string label;
};

/// COM<n> (any case) or a device path; UsageError when it is neither.
PortChoice portOf(const std::string& text);

/// The value of --retries; UsageError when it is no number.
int retriesOf(const std::string& text);

/// Takes a flag without a value out of args (before "--"); true when it was there.
bool takeFlag(std::vector<std::string>& args, std::string_view flag);

/// More than one --port, or --ports-from.
bool namesSeveralPorts(const std::vector<std::string>& args);

int runFleetWrite(const Invocation& call);
int runFleetRead(const Invocation& call);

} // namespace rv47::ctl
