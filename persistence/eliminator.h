#pragma once

// The elimination codec of the ".tw" data files.
//
// Each pass removes every occurrence of the most frequent byte value E and
// records where the occurrences were. Passes repeat while they pay off; the
// pass count closes the encoded form.
//
//   encoded form:  | body (input after k passes) | k (1 byte) |
//
//   one pass:      | L (3, MSB first) | control block (L) | literals ... |
//   control block: | E | n (3, MSB first) | codes, one byte each ...     |
//
//   code 0x01..0x7F  position map of 7 input bytes, bit 6 = first byte;
//                    a set bit is an E, a clear bit the next literal
//   code 0x80..0xFE  (code - 0x80) + 7 literals, then one E
//   code 0xFF        134 literals, no E
//
// The last code may be a shortened map: decoding stops inside it at the n-th
// E, and every literal left over follows the codes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rv47 {

/// Largest input or output of one decoded pass. A data file holds 1808
/// bytes; anything near this bound is damage, not data. (The encoder takes
/// any size, but what it makes of larger data is refused here.)
inline constexpr std::size_t kEliminatorMaxPassSize = 64 * 1024;

/// One encoding pass in place. Returns false, leaving the data unchanged,
/// when the pass does not pay off (encoding stops there).
bool eliminatorEncodePass(std::vector<std::uint8_t>& data);

/// Runs passes until one is rejected (at most 255), then appends the pass count.
void eliminatorEncode(std::vector<std::uint8_t>& data);

/// Undoes one pass in place. Returns false, leaving the data unchanged, when
/// the data is not the result of a pass: a length or offset outside the
/// input, or an output above kEliminatorMaxPassSize.
bool eliminatorDecodePass(std::vector<std::uint8_t>& data);

/// Removes the pass count and undoes that many passes. Returns false, leaving
/// the data unchanged, when any pass is refused or the data is empty.
bool eliminatorDecode(std::vector<std::uint8_t>& data);

} // namespace rv47
