#include "model/radio_image.h"

namespace rv47 {
static_assert(kImageSize == 1792);
static_assert(RadioImage::address(layout::kSettingsRow, 0) == layout::kVolume);
static_assert(RadioImage::address(layout::kEmptyMapRow, 0) == layout::kEmptyMap);
static_assert(RadioImage::address(layout::kScanSkipMapRow, 0) == layout::kScanSkipMap);
static_assert(RadioImage::address(layout::kTuningFirstRow, 0) == layout::kTuningBlock);
} // namespace rv47
