#include "model/settings.h"

#include "model/app_state.h"
#include "model/document.h"
#include "model/frequency.h"
#include "model/numbers.h"

#include <algorithm>
#include <array>

namespace rv47 {

namespace {

constexpr std::array<SettingComboInfo, 7> kCombos = {{
    {0, layout::kTimeOut, FixedText::LabelTimeOut, 41},
    {1, layout::kSquelch, FixedText::LabelSquelch, 10},
    {2, layout::kVoice, FixedText::LabelVoice, 3},
    {3, layout::kChannelCount, FixedText::LabelChannelCount, 99},
    {4, layout::kWorkingChannel, FixedText::LabelWorkingChannel, 0},
    {5, layout::kVolume, FixedText::LabelVolume, 16},
    {6, layout::kBatterySave, FixedText::LabelBatterySave, 12},
}};

constexpr std::array<SettingCheckInfo, 3> kChecks = {{
    {0, layout::kBeep, FixedText::CheckBeep, 0},
    {2, layout::kScramblerSwitch, FixedText::CheckBeep, str::kScrambler},
    {3, layout::kCompanderSwitch, FixedText::CheckBeep, str::kCompander},
}};

constexpr std::array<BandPreset, 4> kBands = {{
    {136.0, 174.0, FixedText::Band136},
    {200.0, 260.0, FixedText::Band200},
    {350.0, 390.0, FixedText::Band350},
    {400.0, 480.0, FixedText::Band400},
}};

constexpr std::uint8_t kEmptyByte = 0xFF;
constexpr int kMaxChannels = layout::kChannelRows; // 99

// The platform's reading of "&H" + up to two characters of s from pos:
// hexadecimal digits up to the first other character, 0 for none.
std::uint8_t hexPair(const std::string& s, std::size_t pos) {
    int v = 0;
    for (std::size_t i = pos; i < pos + 2 && i < s.size(); ++i) {
        const char c = s[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            break;
        v = v * 16 + d;
    }
    return static_cast<std::uint8_t>(v);
}

// A byte's two hexadecimal digits read as a decimal number (0x13 -> 13);
// a digit above 9 ends the number there (0x1A -> 1, 0xA1 -> 0).
int decimalOfHex(std::uint8_t b) {
    const int hi = b >> 4;
    const int lo = b & 0x0F;
    if (hi > 9)
        return 0;
    if (lo > 9)
        return hi;
    return hi * 10 + lo;
}

void storeLimit(AppState& s, std::size_t address, double mhz) {
    const std::string text = shortestDecimal(mhz * 10.0);
    s.Image.at(address) = hexPair(text, 0);
    s.Image.at(address + 1) = hexPair(text, 2);
}

double loadLimit(const AppState& s, std::size_t address) {
    return (decimalOfHex(s.Image.at(address)) * 100 + decimalOfHex(s.Image.at(address + 1))) / 10.0;
}

} // namespace

std::span<const SettingComboInfo> settingCombos() {
    return kCombos;
}
std::span<const SettingCheckInfo> settingChecks() {
    return kChecks;
}
std::span<const BandPreset> bandPresets() {
    return kBands;
}

std::string Combo1Label(int index, int languageIndex) {
    if (index < 0 || index >= static_cast<int>(kCombos.size()))
        return {};
    return text(kCombos[static_cast<std::size_t>(index)].label, languageIndex);
}

std::string Check1Label(int index, int languageIndex) {
    for (const auto& c : kChecks)
        if (c.index == index)
            return c.labelString ? resString(c.labelString, languageIndex)
                                 : text(c.label, languageIndex);
    return {};
}

std::vector<std::string> Combo1Entries(int index, int languageIndex) {
    const int lang = languageIndex;
    std::vector<std::string> e;
    switch (index) {
    case 0:
        e.push_back(resString(str::kOff, lang));
        for (int p = 1; p <= 40; ++p)
            e.push_back(std::to_string(15 * p));
        break;
    case 1:
        for (int p = 0; p <= 9; ++p)
            e.push_back(std::to_string(p));
        break;
    case 2:
        e = {resString(str::kOff, lang), resString(str::kEnglish, lang),
             resString(str::kChinese, lang)};
        break;
    case 3:
        for (int p = 0; p <= 98; ++p)
            e.push_back(std::to_string(p + 1));
        break;
    case 5:
        for (int p = 0; p <= 15; ++p)
            e.push_back(std::to_string(p + 1));
        break;
    case 6:
        e.push_back(resString(str::kOff, lang));
        for (int p = 1; p <= 10; ++p)
            e.push_back(text(FixedText::BatteryRatioPrefix, lang) + std::to_string(p));
        e.push_back(text(FixedText::BatteryAuto, lang));
        break;
    default:
        break;
    }
    return e;
}

std::string Combo1Text(const AppState& state, int index) {
    if (index < 0 || index >= static_cast<int>(state.Panel.Combo1.size()))
        return {};
    const int p = state.Panel.Combo1[static_cast<std::size_t>(index)];
    const std::vector<std::string> entries =
        index == 4 ? state.Panel.WorkingChannels : Combo1Entries(index, state.LanguageIndex);
    if (p < 0 || p >= static_cast<int>(entries.size()))
        return {};
    return entries[static_cast<std::size_t>(p)];
}

int decodeSettingByte(int index, std::uint8_t v) {
    switch (index) {
    case 0:
        return v <= 40 ? v : 0;
    case 1:
        return v <= 9 ? v : 0;
    case 2:
        return v == 1 ? 2 : v == 2 ? 1 : 0;
    case 3:
        return v > 99 ? 15 : v - 1; // 0 gives no selection
    case 5:
        return v <= 15 ? v : 0;
    case 6:
        if (v == 1)
            return 11;
        if (v >= 2 && v <= 11)
            return v - 1;
        return 0;
    default:
        return -1;
    }
}

std::uint8_t encodeSettingPosition(int index, int position) {
    const int p = position;
    switch (index) {
    case 2:
        return static_cast<std::uint8_t>(p == 1 ? 2 : p == 2 ? 1 : 0);
    case 3:
        return static_cast<std::uint8_t>(std::clamp(p, 0, kMaxChannels - 1) + 1);
    case 6:
        if (p >= 1 && p <= 10)
            return static_cast<std::uint8_t>(p + 1);
        return static_cast<std::uint8_t>(p == 11 ? 1 : 0);
    default:
        return static_cast<std::uint8_t>(std::clamp(p, 0, 255));
    }
}

std::vector<std::string> CobFreqEntries(int languageIndex) {
    std::vector<std::string> e;
    for (const auto& b : kBands)
        e.push_back(text(b.entry, languageIndex));
    e.push_back(text(FixedText::BandCustom, languageIndex));
    return e;
}

int bandPosition(double low, double high) {
    for (std::size_t i = 0; i < kBands.size(); ++i)
        if (kBands[i].low == low && kBands[i].high == high)
            return static_cast<int>(i);
    return kCustomBand;
}

void RefreshData(AppState& state) {
    SettingsPanel& panel = state.Panel;
    const RadioImage& img = state.Image;

    state.SettingsLoaded = false;
    const int band = bandPosition(state.BandLow, state.BandHigh);
    state.PrevBandChoice = band;
    panel.CobFreq = band;
    CobFreq_Click(state); // changes nothing: the choice is the band in force
    state.SettingsLoaded = true;

    panel.Combo1[0] = decodeSettingByte(0, img.at(layout::kTimeOut));
    panel.Combo1[1] = decodeSettingByte(1, img.at(layout::kSquelch));
    panel.Combo1[2] = decodeSettingByte(2, img.at(layout::kVoice));

    // A count byte of 0 names no entry; show the grid's own count instead,
    // so the panel, the grid and the next commit agree.
    int count = decodeSettingByte(3, img.at(layout::kChannelCount));
    if (count < 0)
        count = state.GridRows - 2;
    panel.Combo1[3] = count;
    Combo1_Click(state, 3);

    selectStoredWorkingChannel(state);

    panel.Combo1[5] = decodeSettingByte(5, img.at(layout::kVolume));
    panel.Combo1[6] = decodeSettingByte(6, img.at(layout::kBatterySave));

    for (const auto& c : kChecks)
        panel.Check1[static_cast<std::size_t>(c.index)] = img.at(c.address) != 0;
}

void StoreData(AppState& state) {
    const SettingsPanel& panel = state.Panel;
    RadioImage& img = state.Image;
    // A combo without a selection leaves its byte as it was.
    auto store = [&](int index) {
        const int p = panel.Combo1[static_cast<std::size_t>(index)];
        if (p >= 0)
            img.at(kCombos[static_cast<std::size_t>(index)].address) =
                encodeSettingPosition(index, p);
    };
    store(0);
    store(1);
    store(2);

    // No count chosen (an image whose count byte was 0): store the grid's count.
    const int count = panel.Combo1[3];
    img.at(layout::kChannelCount) = count >= 0 ? encodeSettingPosition(3, count)
                                               : static_cast<std::uint8_t>(state.GridRows - 1);
    state.GridRows = img.at(layout::kChannelCount) + 1;

    const std::string working = Combo1Text(state, 4);
    if (working.empty()) {
        img.at(layout::kWorkingChannel) = 0;
    } else {
        const double w = roundHalfEven(leadingNumber(working)) - 1;
        if (w >= 0 && w <= 255)
            img.at(layout::kWorkingChannel) = static_cast<std::uint8_t>(w);
    }

    store(5);
    store(6);
    for (const auto& c : kChecks)
        img.at(c.address) = panel.Check1[static_cast<std::size_t>(c.index)] ? 1 : 0;
}

void CobFreq_Click(AppState& state) {
    const int a = state.Panel.CobFreq;
    if (a < 0 || a > kCustomBand)
        return;
    state.BandChoice = a;
    if (a == kCustomBand) {
        if (state.SettingsLoaded && state.Hooks.openCustomRange)
            state.Hooks.openCustomRange();
        return;
    }
    if (a == state.PrevBandChoice)
        return;
    const bool confirmed = state.Hooks.confirmBandChange && state.Hooks.confirmBandChange();
    if (!confirmed) {
        // Back to the band in force. Selecting it again would change nothing,
        // so the click is not repeated (it would reopen the custom dialog
        // when the band in force is a custom one).
        state.BandChoice = state.PrevBandChoice;
        state.Panel.CobFreq = state.PrevBandChoice;
        return;
    }
    const BandPreset& band = kBands[static_cast<std::size_t>(a)];
    state.BandLow = band.low;
    state.BandHigh = band.high;
    state.PrevBandChoice = a;
    StoreBandLimits(state);
    ClearChannels(state);
    RefreshChData(state);
    BuildCaption(state);
}

bool usableBand(double low, double high) {
    return low >= kHardLowMHz && high <= kHardHighMHz && low < high;
}

bool LoadBandLimits(AppState& state) {
    const double low = loadLimit(state, layout::kBandLow);
    const double high = loadLimit(state, layout::kBandHigh);
    if (!usableBand(low, high))
        return false;
    state.BandLow = low;
    state.BandHigh = high;
    return true;
}

void StoreBandLimits(AppState& state) {
    storeLimit(state, layout::kBandLow, state.BandLow);
    storeLimit(state, layout::kBandHigh, state.BandHigh);
}

void ClearChannels(AppState& state) {
    for (int r = 0; r < layout::kChannelRows; ++r)
        for (auto& b : state.Image.row(r))
            b = kEmptyByte;
    TakeSnapshot(state);
}

void SetImageDefaults(AppState& state) {
    RadioImage& img = state.Image;
    const std::uint8_t count = img.at(layout::kChannelCount);
    std::array<std::uint8_t, 4> band{};
    for (std::size_t i = 0; i < band.size(); ++i)
        band[i] = img.at(layout::kBandLow + i);

    img.fill(kEmptyByte);
    img.at(layout::kChannelCount) = count;
    for (std::size_t i = 0; i < band.size(); ++i)
        img.at(layout::kBandLow + i) = band[i];

    img.at(layout::kVolume) = 15;
    img.at(layout::kWorkingChannel) = 0;
    img.at(layout::kScramblerSwitch) = 0;
    img.at(layout::kCompanderSwitch) = 0;
    img.at(layout::kVoice) = 1;
    img.at(layout::kTimeOut) = 4;
    img.at(layout::kSquelch) = 5;
    img.at(layout::kBeep) = 1;
    img.at(layout::kBatterySave) = 5;
    constexpr char kModel[] = "QP-V47";
    for (std::size_t i = 0; i < 6; ++i)
        img.at(layout::kModelText + i) = static_cast<std::uint8_t>(kModel[i]);
    // Tuning block: 40 from the marker byte through the squelch values, 80 in
    // the noise values.
    for (std::size_t a = layout::kTuningBlock; a < layout::kNoiseTuning; ++a)
        img.at(a) = 0x28;
    for (std::size_t a = layout::kNoiseTuning; a < layout::kNoiseTuning + layout::kTuningSegments;
         ++a)
        img.at(a) = 0x50;
    TakeSnapshot(state);
}

void selectStoredWorkingChannel(AppState& state) {
    SettingsPanel& panel = state.Panel;
    if (panel.WorkingChannels.empty())
        return;
    const int w = state.Image.at(layout::kWorkingChannel) + 1;
    panel.Combo1[4] = 0;
    for (std::size_t i = 0; i < panel.WorkingChannels.size(); ++i) {
        if (leadingNumber(panel.WorkingChannels[i]) == w) {
            panel.Combo1[4] = static_cast<int>(i);
            break;
        }
    }
}

void repairWorkingChannel(AppState& state) {
    RadioImage& img = state.Image;
    const int w = img.at(layout::kWorkingChannel);
    if (w < kMaxChannels && !channelMapBit(state, layout::kEmptyMap, w))
        return;
    const int count = std::min<int>(img.at(layout::kChannelCount), kMaxChannels);
    for (int k = 0; k < count; ++k) {
        if (!channelMapBit(state, layout::kEmptyMap, k)) {
            img.at(layout::kWorkingChannel) = static_cast<std::uint8_t>(k);
            return;
        }
    }
    img.at(layout::kWorkingChannel) = 0;
}

} // namespace rv47
