/*
 * Checks the image layout against its row arithmetic at compile time and gives access to
 * RadioSettings by Setting. Two tables pair each setting with the member that holds it. Both code
 * and setCode search them, so reading and writing a setting use the same member. The settings row
 * view converts its bytes to values and back through these two methods. The range error raised by
 * the checked accessors is also built here.
 */
#include "model/radio_image.h"

#include <iterator>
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

namespace {

// Which member holds each setting: a stored code, or a switch.
struct CodeField {
    Setting setting;
    std::uint8_t RadioSettings::*member;
};
struct SwitchField {
    Setting setting;
    bool RadioSettings::*member;
};
constexpr CodeField kCodeFields[] = {
    {Setting::Volume, &RadioSettings::volume},
    {Setting::WorkingChannel, &RadioSettings::workingChannel},
    {Setting::ChannelCount, &RadioSettings::channelCount},
    {Setting::Voice, &RadioSettings::voice},
    {Setting::TimeOut, &RadioSettings::timeOut},
    {Setting::Squelch, &RadioSettings::squelch},
    {Setting::BatterySave, &RadioSettings::batterySave},
};
constexpr SwitchField kSwitchFields[] = {
    {Setting::ScramblerSwitch, &RadioSettings::scrambler},
    {Setting::CompanderSwitch, &RadioSettings::compander},
    {Setting::Beep, &RadioSettings::beep},
};
// Compares totals only: 7 codes and 3 switches make 10, so a new setting needs exactly one entry
// in one table.
static_assert(std::size(kCodeFields) + std::size(kSwitchFields) == kSettingCount);

} // namespace

std::uint8_t RadioSettings::code(Setting s) const {
    for (const CodeField& f : kCodeFields)
        if (f.setting == s)
            return this->*f.member;
    for (const SwitchField& f : kSwitchFields)
        if (f.setting == s)
            return this->*f.member ? 1 : 0;
    // Reached only when neither table lists s, such as a Setting cast from 12; the call throws, so
    // nothing is returned.
    detail::imageRangeError("setting", static_cast<int>(s), 0, kSettingCount - 1);
}

void RadioSettings::setCode(Setting s, std::uint8_t value) {
    for (const CodeField& f : kCodeFields)
        if (f.setting == s)
            this->*f.member = value;
    // Any nonzero code becomes on: 7 set for Beep comes back from code() as 1.
    for (const SwitchField& f : kSwitchFields)
        if (f.setting == s)
            this->*f.member = value != 0;
}

namespace detail {
void imageRangeError(const char* what, long long value, long long low, long long high) {
    throw ImageRangeError("radio image: " + std::string(what) + " " + std::to_string(value) +
                          " is outside " + std::to_string(low) + ".." + std::to_string(high));
}
} // namespace detail

} // namespace rv47
