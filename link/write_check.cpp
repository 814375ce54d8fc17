/*
 * Predicts the radio's memory after a write and judges the rows read back from it; both sides ask
 * writesShort, so a row the prediction clears is also one that is compared by its first byte
 * alone.
 */
#include "link/write_check.h"

#include "link/clone_protocol.h"
#include "model/image_diff.h"
#include "model/strings.h"
#include "model/text_format.h"

#include <algorithm>

namespace rv47::clone {

// The bounds are tested before channel() is called, so it is reached only for rows from 0 up to
// kFixedBlockFirstRow - 1; rows outside that range count as full rows.
bool writesShort(int row, const RadioImage& image) {
    return row >= 0 && row < kFixedBlockFirstRow && image.channel(row).startsEmpty();
}

RadioImage radioAfterWrite(const RadioImage& radio, const RadioImage& image, int channels) {
    RadioImage after = radio;
    for (const int row : writeOrder(channels)) {
        if (writesShort(row, image)) {
            after.channel(row).clear();
        } else {
            const auto from = image.row(row);
            std::copy(from.begin(), from.end(), after.row(row).begin());
        }
    }
    return after;
}

bool readBackMatches(int row, const RadioImage& written,
                     std::span<const std::uint8_t, kRowSize> readBack) {
    if (writesShort(row, written))
        return readBack[0] == kEmptyChannelByte;
    const auto sent = written.row(row);
    return std::equal(sent.begin(), sent.end(), readBack.begin());
}

std::string rowsText(const std::vector<int>& rows, int lang) {
    return rowNames(rows, lang);
}

std::string verifyFailedText(const std::vector<int>& rows, int lang) {
    return fillIn(text(FixedText::VerifyFailedText, lang), {rowsText(rows, lang)});
}

} // namespace rv47::clone
