#include "model/settings.h"

#include "model/app_state.h"
#include "model/document.h"
#include "model/frequency.h"
#include "model/numbers.h"
#include "model/text_format.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace rv47 {

namespace {

constexpr SettingEntryRun kTimeOutEntries[] = {{1, 0, str::kOff}, {40, 1, std::nullopt, 15, 15}};
constexpr SettingEntryRun kSquelchEntries[] = {{10, 0, std::nullopt, 0, 1}};
constexpr SettingEntryRun kVoiceEntries[] = {
    {1, 0, str::kOff}, {1, 2, str::kEnglish}, {1, 1, str::kChinese}};
constexpr SettingEntryRun kChannelCountEntries[] = {{99, 1, std::nullopt, 1, 1}};
constexpr SettingEntryRun kVolumeEntries[] = {{16, 0, std::nullopt, 1, 1}};
constexpr SettingEntryRun kBatterySaveEntries[] = {{1, 0, str::kOff},
                                                   {10, 2, FixedText::BatteryRatioPrefix, 1, 1},
                                                   {1, 1, FixedText::BatteryAuto}};

// A channel count of 0 selects nothing, one above 99 shows 16 channels.
constexpr std::array<SettingComboInfo, 7> kCombos = {{
    {0, Setting::TimeOut, FixedText::LabelTimeOut, kTimeOutEntries, 0, std::nullopt},
    {1, Setting::Squelch, FixedText::LabelSquelch, kSquelchEntries, 0, std::nullopt},
    {2, Setting::Voice, FixedText::LabelVoice, kVoiceEntries, 0, std::nullopt},
    {3, Setting::ChannelCount, FixedText::LabelChannelCount, kChannelCountEntries, 15, 0},
    {4, Setting::WorkingChannel, FixedText::LabelWorkingChannel, {}, 0, std::nullopt},
    {5, Setting::Volume, FixedText::LabelVolume, kVolumeEntries, 0, std::nullopt},
    {6, Setting::BatterySave, FixedText::LabelBatterySave, kBatterySaveEntries, 0, std::nullopt},
}};

constexpr std::array<SettingCheckInfo, 3> kChecks = {{
    {0, Setting::Beep, FixedText::CheckBeep},
    {2, Setting::ScramblerSwitch, str::kScrambler},
    {3, Setting::CompanderSwitch, str::kCompander},
}};

constexpr std::array<BandPreset, 4> kBands = {{
    {136.0, 174.0, FixedText::Band136},
    {200.0, 260.0, FixedText::Band200},
    {350.0, 390.0, FixedText::Band350},
    {400.0, 480.0, FixedText::Band400},
}};

constexpr int kMaxChannels = layout::kChannelRows; // 99

const SettingComboInfo* comboInfo(int index) {
    if (index < 0 || index >= static_cast<int>(kCombos.size()))
        return nullptr;
    return &kCombos[static_cast<std::size_t>(index)];
}

// The platform's reading of "&H" + up to two characters of s from pos:
// hexadecimal digits up to the first other character, 0 for none.
std::uint8_t hexPair(const std::string& s, std::size_t pos) {
    int v = 0;
    for (std::size_t i = pos; i < pos + 2 && i < s.size(); ++i) {
        const char c = s[i];
        int d;
        if (isDigit(c))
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

BandLimitBytes limitBytes(double mhz) {
    const std::string text = shortestDecimal(mhz * 10.0);
    return {hexPair(text, 0), hexPair(text, 2)};
}

double limitValue(const BandLimitBytes& b) {
    return (decimalOfHex(b[0]) * 100 + decimalOfHex(b[1])) / 10.0;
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
    const SettingComboInfo* combo = comboInfo(index);
    return combo ? text(combo->label, languageIndex) : std::string();
}

std::string Check1Label(int index, int languageIndex) {
    for (const auto& c : kChecks)
        if (c.index == index)
            return textOf(c.label, languageIndex);
    return {};
}

std::vector<std::string> Combo1Entries(int index, int languageIndex) {
    std::vector<std::string> entries;
    const SettingComboInfo* combo = comboInfo(index);
    if (!combo)
        return entries;
    for (const SettingEntryRun& run : combo->entries) {
        const std::string text = run.text ? textOf(*run.text, languageIndex) : std::string();
        for (int i = 0; i < run.count; ++i)
            entries.push_back(run.step ? text + std::to_string(run.firstShown + i * run.step)
                                       : text);
    }
    return entries;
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
    const SettingComboInfo* combo = comboInfo(index);
    if (!combo || combo->entries.empty() || combo->unselectedValue == v)
        return -1;
    int position = 0;
    for (const SettingEntryRun& run : combo->entries) {
        if (v >= run.firstValue && v < run.firstValue + run.count)
            return position + (v - run.firstValue);
        position += run.count;
    }
    return combo->otherPosition;
}

std::optional<std::uint8_t> encodeSettingPosition(int index, int position) {
    const SettingComboInfo* combo = comboInfo(index);
    if (!combo || position < 0)
        return std::nullopt;
    int first = 0;
    for (const SettingEntryRun& run : combo->entries) {
        if (position < first + run.count)
            return static_cast<std::uint8_t>(run.firstValue + (position - first));
        first += run.count;
    }
    return std::nullopt;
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
    const RadioSettings values = std::as_const(state.Image).settings().values();
    auto decode = [&](int index) {
        panel.Combo1[static_cast<std::size_t>(index)] =
            decodeSettingByte(index, values.code(kCombos[static_cast<std::size_t>(index)].byte));
    };

    state.SettingsLoaded = false;
    const int band = bandPosition(state.BandLow, state.BandHigh);
    state.PrevBandChoice = band;
    panel.CobFreq = band;
    CobFreq_Click(state); // Done: the choice is the band in force, the dialog not loaded
    state.SettingsLoaded = true;

    decode(0);
    decode(1);
    decode(2);

    // A count byte of 0 names no entry; show the grid's own count instead,
    // so the panel, the grid and the next commit agree.
    int count = decodeSettingByte(3, values.channelCount);
    if (count < 0)
        count = state.GridRows - 2;
    panel.Combo1[3] = count;
    Combo1_Click(state, 3);

    selectStoredWorkingChannel(state);

    decode(5);
    decode(6);

    for (const auto& c : kChecks)
        panel.Check1[static_cast<std::size_t>(c.index)] = values.code(c.byte) != 0;
}

void StoreData(AppState& state) {
    const SettingsPanel& panel = state.Panel;
    RadioSettings values = std::as_const(state.Image).settings().values();
    // A combo without a selection leaves its byte as it was.
    auto store = [&](int index) {
        const auto value =
            encodeSettingPosition(index, panel.Combo1[static_cast<std::size_t>(index)]);
        if (value)
            values.setCode(kCombos[static_cast<std::size_t>(index)].byte, *value);
    };
    store(0);
    store(1);
    store(2);

    // No count chosen (an image whose count byte was 0): store the grid's count.
    const auto count = encodeSettingPosition(3, panel.Combo1[3]);
    values.channelCount = count ? *count : static_cast<std::uint8_t>(state.GridRows - 1);
    state.GridRows = values.channelCount + 1;

    const std::string working = Combo1Text(state, 4);
    if (working.empty()) {
        values.workingChannel = 0;
    } else {
        const double w = roundHalfEven(leadingNumber(working)) - 1;
        if (w >= 0 && w <= 255)
            values.workingChannel = static_cast<std::uint8_t>(w);
    }

    store(5);
    store(6);
    for (const auto& c : kChecks)
        values.setCode(c.byte, panel.Check1[static_cast<std::size_t>(c.index)] ? 1 : 0);
    state.Image.settings().setValues(values);
}

BandStep CobFreq_Click(AppState& state) {
    const int a = state.Panel.CobFreq;
    if (a < 0 || a > kCustomBand)
        return BandStep::Done;
    state.BandChoice = a;
    if (a == kCustomBand)
        return state.SettingsLoaded ? BandStep::NeedsCustomRange : BandStep::Done;
    if (a == state.PrevBandChoice)
        return BandStep::Done;
    return BandStep::NeedsConfirmation;
}

void finishBandChange(AppState& state, bool confirmed) {
    const int a = state.Panel.CobFreq;
    if (a < 0 || a >= kCustomBand || a == state.PrevBandChoice)
        return; // no preset band change is waiting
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
    const ConstIdentRow row = std::as_const(state.Image).identRow();
    const double low = limitValue(row.lowerLimit());
    const double high = limitValue(row.upperLimit());
    if (!usableBand(low, high))
        return false;
    state.BandLow = low;
    state.BandHigh = high;
    return true;
}

void StoreBandLimits(AppState& state) {
    IdentRow row = state.Image.identRow();
    row.setLowerLimit(limitBytes(state.BandLow));
    row.setUpperLimit(limitBytes(state.BandHigh));
}

void ClearChannels(AppState& state) {
    // No snapshot: the channels are gone from the document, not from the
    // file it was saved to, so the document counts as modified.
    for (int k = 0; k < layout::kChannelRows; ++k)
        state.Image.channel(k).clear();
}

void SetImageDefaults(AppState& state) {
    RadioImage& img = state.Image;
    const std::uint8_t count = img.settings().channelCount();
    const BandLimitBytes low = img.identRow().lowerLimit();
    const BandLimitBytes high = img.identRow().upperLimit();

    img.fill(0xFF);
    img.identRow().setLowerLimit(low);
    img.identRow().setUpperLimit(high);

    RadioSettings settings = std::as_const(img).settings().values();
    settings.channelCount = count;
    settings.volume = 15;
    settings.workingChannel = 0;
    settings.scrambler = false;
    settings.compander = false;
    settings.voice = 1;
    settings.timeOut = 4;
    settings.squelch = 5;
    settings.beep = true;
    settings.batterySave = 5;
    img.settings().setValues(settings);
    img.identRow().setModelText("QP-V47");
    // Tuning block: 40 in the marker byte and the squelch values, 80 in the
    // noise values.
    TuningBlock tuning = img.tuning();
    tuning.setMarker(0x28);
    for (int segment = 0; segment < layout::kTuningSegments; ++segment) {
        tuning.setSquelch(segment, 0x28);
        tuning.setNoise(segment, 0x50);
    }
    TakeSnapshot(state);
}

void selectStoredWorkingChannel(AppState& state) {
    SettingsPanel& panel = state.Panel;
    if (panel.WorkingChannels.empty())
        return;
    const int w = std::as_const(state.Image).settings().workingChannel() + 1;
    panel.Combo1[4] = 0;
    for (std::size_t i = 0; i < panel.WorkingChannels.size(); ++i) {
        if (leadingNumber(panel.WorkingChannels[i]) == w) {
            panel.Combo1[4] = static_cast<int>(i);
            break;
        }
    }
}

void repairWorkingChannel(AppState& state) {
    SettingsRow settings = state.Image.settings();
    const ConstChannelMap empty = std::as_const(state.Image).emptyMap();
    const int w = settings.workingChannel();
    if (w < kMaxChannels && !empty.test(w))
        return;
    const int count = std::min<int>(settings.channelCount(), kMaxChannels);
    for (int k = 0; k < count; ++k) {
        if (!empty.test(k)) {
            settings.set(Setting::WorkingChannel, static_cast<std::uint8_t>(k));
            return;
        }
    }
    settings.set(Setting::WorkingChannel, 0);
}

RadioImage imageBeforeRead() {
    auto scratch = std::make_unique<AppState>();
    scratch->Image.settings().set(Setting::ChannelCount,
                                  static_cast<std::uint8_t>(scratch->GridRows - 1));
    SetImageDefaults(*scratch);
    return scratch->Image;
}

} // namespace rv47
