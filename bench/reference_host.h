#pragma once

// The least a host can do: the clone protocol with plain blocking read() and
// write() on the descriptor, no event loop, no timers, no retries. The bench
// runs it against the same simulator as the program, to tell the program's
// own delays from the line's.

#include "model/radio_image.h"

#include <cstdint>
#include <string>

namespace rv47::bench {

struct ReferenceRun {
    bool ok = false;
    double elapsed = 0;      ///< s, from opening the port to the end mark out and 5 ms more
    std::uint64_t bytes = 0; ///< both directions
    std::string error;
};

/// Reads the radio on the device at path (direction 0), or writes image to it
/// with `channels` channel rows (direction 1).
ReferenceRun referenceTransfer(const std::string& path, int direction, RadioImage& image,
                               int channels);

} // namespace rv47::bench
