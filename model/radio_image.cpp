/*
 * Checks at compile time that the row numbers and the absolute addresses of the layout agree, and
 * defines the throwing function behind checkIndex.
 */
#include "model/radio_image.h"

#include <string>

namespace rv47 {
static_assert(kImageSize == 1792);
static_assert(RadioImage::address(layout::kSettingsRow, 0) == layout::kVolume);
static_assert(RadioImage::address(layout::kEmptyMapRow, 0) == layout::kEmptyMap);
static_assert(RadioImage::address(layout::kScanSkipMapRow, 0) == layout::kScanSkipMap);
static_assert(RadioImage::address(layout::kTuningFirstRow, 0) == layout::kTuningBlock);
static_assert(RadioImage::address(layout::kIdentRow, 0) == layout::kModelText);
static_assert(layout::kSettingsRow * kRowSize + static_cast<int>(Setting::BatterySave) ==
              layout::kBatterySave);
// 0x670 + 80 is 0x6C0, the start of row 108, so the block fills its five rows exactly.
static_assert(layout::kTuningBlock + layout::kTuningBlockSize ==
              RadioImage::address(layout::kTuningLastRow + 1, 0));

namespace detail {
// Not constexpr, so a bad index in a constant expression stops compilation. At run time channel
// index 99 gives "radio image: channel 99 is outside 0..98".
void imageRangeError(const char* what, long long value, long long low, long long high) {
    throw ImageRangeError("radio image: " + std::string(what) + " " + std::to_string(value) +
                          " is outside " + std::to_string(low) + ".." + std::to_string(high));
}
} // namespace detail

} // namespace rv47
