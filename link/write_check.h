#pragma once

// What a write leaves in the radio, and how a row read back after it is
// judged. A channel row whose first byte is 0xFF travels as that one byte;
// the radio clears the rest of that channel's record itself, so only the
// first byte of such a row is what was sent and can be checked.

#include "model/radio_image.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rv47::clone {

/// True when row r of the image travels in the short form (an empty channel row).
bool writesShort(int row, const RadioImage& image);

/// The radio's memory after a completed write of `image` with `channels`
/// channel rows onto a radio that held `radio`: the rows of the write order
/// replaced (an empty channel row cleared to 0xFF), every other row kept.
RadioImage radioAfterWrite(const RadioImage& radio, const RadioImage& image, int channels);

/// A row read back after the write matches what was sent: the whole row, or
/// for a short-form row its first byte.
bool readBackMatches(int row, const RadioImage& written,
                     std::span<const std::uint8_t, kRowSize> readBack);

/// The rows a verify found different, named by what they hold: "CH. 3, the tuning values".
std::string rowsText(const std::vector<int>& rows, int languageIndex);

/// The failure of a verified write, naming the rows.
std::string verifyFailedText(const std::vector<int>& rows, int languageIndex);

} // namespace rv47::clone
