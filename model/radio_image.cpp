#include "model/radio_image.h"

#include <string>

namespace rv47 {
static_assert(kImageSize == 1792);
static_assert(RadioImage::address(layout::kEmptyMapRow, 0) == layout::kEmptyMap);
static_assert(RadioImage::address(layout::kScanSkipMapRow, 0) == layout::kScanSkipMap);
static_assert(RadioImage::address(layout::kTuningFirstRow, 0) == layout::kTuningBlock);
static_assert(RadioImage::address(layout::kIdentRow, 0) == layout::kModelText);
static_assert(layout::kBatterySave == 0x639);
static_assert(layout::kTuningBlock + layout::kTuningBlockSize ==
              RadioImage::address(layout::kTuningLastRow + 1, 0));

std::uint8_t RadioSettings::code(Setting s) const {
    switch (s) {
    case Setting::Volume:
        return volume;
    case Setting::WorkingChannel:
        return workingChannel;
    case Setting::ChannelCount:
        return channelCount;
    case Setting::ScramblerSwitch:
        return scrambler ? 1 : 0;
    case Setting::CompanderSwitch:
        return compander ? 1 : 0;
    case Setting::Voice:
        return voice;
    case Setting::TimeOut:
        return timeOut;
    case Setting::Squelch:
        return squelch;
    case Setting::Beep:
        return beep ? 1 : 0;
    case Setting::BatterySave:
        return batterySave;
    }
    detail::imageRangeError("setting", static_cast<int>(s), 0, kSettingCount - 1);
}

void RadioSettings::setCode(Setting s, std::uint8_t value) {
    switch (s) {
    case Setting::Volume:
        volume = value;
        return;
    case Setting::WorkingChannel:
        workingChannel = value;
        return;
    case Setting::ChannelCount:
        channelCount = value;
        return;
    case Setting::ScramblerSwitch:
        scrambler = value != 0;
        return;
    case Setting::CompanderSwitch:
        compander = value != 0;
        return;
    case Setting::Voice:
        voice = value;
        return;
    case Setting::TimeOut:
        timeOut = value;
        return;
    case Setting::Squelch:
        squelch = value;
        return;
    case Setting::Beep:
        beep = value != 0;
        return;
    case Setting::BatterySave:
        batterySave = value;
        return;
    }
    detail::imageRangeError("setting", static_cast<int>(s), 0, kSettingCount - 1);
}

namespace detail {
void imageRangeError(const char* what, long long value, long long low, long long high) {
    throw ImageRangeError("radio image: " + std::string(what) + " " + std::to_string(value) +
                          " is outside " + std::to_string(low) + ".." + std::to_string(high));
}
} // namespace detail

} // namespace rv47
