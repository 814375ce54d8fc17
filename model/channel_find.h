#pragma once

// Finding a channel by what the user remembers of it: a frequency ("145.5",
// "145" for every channel in 145 MHz) or a tone ("67" for 67.0, "D023" for
// D023N and D023I, "None").

#include "model/numbers.h"

#include <string_view>

namespace rv47 {

class ChannelTable;

/// True when a receive or transmit frequency or a tone of grid row matches.
bool channelMatches(const ChannelTable& table, int row, std::string_view query,
                    const NumberFormat& format, int languageIndex);

/// The first grid row after row `after` (1..rows-1, wrapping round to row 1
/// and ending with `after` itself) that matches; 0 when none does.
int findChannel(const ChannelTable& table, std::string_view query, int after,
                const NumberFormat& format, int languageIndex);

} // namespace rv47
