/*
 * Translates between the bytes of a radio image and the selections of the settings panel, and
 * carries out band changes. Constant tables drive the work: one walk over a combo's runs turns a
 * byte into a list position, the reverse walk turns a position into a byte, and a third builds the
 * texts in the same order. Loading goes from image to panel, storing from panel to image, with
 * AppState holding both. A band change takes two calls: selectBand notes the choice and says what
 * to ask, then finishBandChange applies or undoes it. The rest fills an image with defaults and
 * repairs its working channel.
 */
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

// Byte 0 is position 0, and bytes 1..40 show 15, 30, ... 600: byte 4 shows 15 + 3 x 15 = 60.
constexpr SettingEntryRun kTimeOutEntries[] = {{1, 0, str::kOff}, {40, 1, std::nullopt, 15, 15}};
constexpr SettingEntryRun kSquelchEntries[] = {{10, 0, std::nullopt, 0, 1}};
// List order differs from byte order: English is position 1 but byte 2, Chinese is position 2 but
// byte 1. Reordering the runs moves the entries on screen without changing the byte stored for
// each.
constexpr SettingEntryRun kVoiceEntries[] = {
    {1, 0, str::kOff}, {1, 2, str::kEnglish}, {1, 1, str::kChinese}};
constexpr SettingEntryRun kChannelCountEntries[] = {{99, 1, std::nullopt, 1, 1}};
constexpr SettingEntryRun kVolumeEntries[] = {{16, 0, std::nullopt, 1, 1}};
// Bytes 2..11 take positions 1..10 and show the prefix with 1..10; byte 1 comes last, at position
// 11.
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

// The index is the slot in SettingsPanel::checks. Index 1 is absent, so a row's place in this
// table is not its index and a lookup has to compare the field.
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

// Uses the index as the place in kCombos, so that table must stay in index order without gaps. An
// index outside 0..6 gives null.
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

// Reverse of limitBytes: 0x13 and 0x60 give 13 x 100 + 60 = 1360, then 136.0. Dividing the whole
// number by 10 yields the same double as the literal in kBands, which the exact comparison in
// bandPosition relies on.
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

std::string settingComboLabel(int index, int languageIndex) {
    const SettingComboInfo* combo = comboInfo(index);
    return combo ? text(combo->label, languageIndex) : std::string();
}

std::string settingCheckLabel(int index, int languageIndex) {
    for (const auto& c : kChecks)
        if (c.index == index)
            return textOf(c.label, languageIndex);
    return {};
}

std::vector<std::string> settingComboEntries(int index, int languageIndex) {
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

// The working channel's entries vary with the channel count, so they come from the panel instead
// of the tables. A position past the end of the list gives the empty text, just as -1 does.
std::string settingComboText(const AppState& state, int index) {
    if (index < 0 || index >= static_cast<int>(state.panel.combos.size()))
        return {};
    const int p = state.panel.combos[static_cast<std::size_t>(index)];
    const std::vector<std::string> entries =
        index == 4 ? state.panel.workingChannels : settingComboEntries(index, state.languageIndex);
    if (p < 0 || p >= static_cast<int>(entries.size()))
        return {};
    return entries[static_cast<std::size_t>(p)];
}

// Here position counts the entries of the runs already passed. For battery save, byte 5 is not in
// the first run, so position becomes 1; it lies in 2..11, giving 1 + (5 - 2) = 4. The unselected
// value is tested first, because a count byte of 0 would otherwise fall through to otherPosition
// and show 16 channels.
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

// For battery save, position 11 passes runs of 1 and 10 entries, so first is 11 and the byte is 1
// + 0 = 1. The working channel has no runs and gives no value here; storeSettings derives its byte
// from the entry's text.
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

std::vector<std::string> bandSelectorEntries(int languageIndex) {
    std::vector<std::string> e;
    for (const auto& b : kBands)
        e.push_back(text(b.entry, languageIndex));
    // Custom follows the presets, so its position equals the number of bands; kCustomBand has to
    // change along with the size of kBands.
    e.push_back(text(FixedText::BandCustom, languageIndex));
    return e;
}

int bandPosition(double low, double high) {
    for (std::size_t i = 0; i < kBands.size(); ++i)
        if (kBands[i].low == low && kBands[i].high == high)
            return static_cast<int>(i);
    return kCustomBand;
}

void loadSettings(AppState& state) {
    SettingsPanel& panel = state.panel;
    const RadioSettings values = std::as_const(state.image).settings().values();
    auto decode = [&](int index) {
        panel.combos[static_cast<std::size_t>(index)] =
            decodeSettingByte(index, values.code(kCombos[static_cast<std::size_t>(index)].byte));
    };

    // While this flag is false, selectBand does not ask for the custom range. bandInForce must be
    // set before that call too, or a preset band would ask for confirmation during loading.
    state.settingsLoaded = false;
    const int band = bandPosition(state.bandLow, state.bandHigh);
    state.bandInForce = band;
    panel.bandSelector = band;
    selectBand(state); // Done: the choice is the band in force, the dialog not loaded
    state.settingsLoaded = true;

    decode(0);
    decode(1);
    decode(2);

    // A count byte of 0 names no entry; show the grid's own count instead,
    // so the panel, the grid and the next commit agree.
    int count = decodeSettingByte(3, values.channelCount);
    // gridRows is the channel count plus one and positions start at 0, so 16 channels mean 17 rows
    // and position 15.
    if (count < 0)
        count = state.gridRows - 2;
    panel.combos[kChannelCountCombo] = count;
    chooseSetting(state, kChannelCountCombo);

    // This searches the working-channel entries, which run from "1" to the count, so the count
    // must be chosen first.
    selectStoredWorkingChannel(state);

    decode(5);
    decode(6);

    for (const auto& c : kChecks)
        panel.checks[static_cast<std::size_t>(c.index)] = values.code(c.byte) != 0;
}

void storeSettings(AppState& state) {
    const SettingsPanel& panel = state.panel;
    // Starts from the image's present values and writes them back together at the end, so a
    // setting that gets no new value keeps its old one.
    RadioSettings values = std::as_const(state.image).settings().values();
    // A combo without a selection leaves its byte as it was.
    auto store = [&](int index) {
        const auto value =
            encodeSettingPosition(index, panel.combos[static_cast<std::size_t>(index)]);
        if (value)
            values.setCode(kCombos[static_cast<std::size_t>(index)].byte, *value);
    };
    store(0);
    store(1);
    store(2);

    // No count chosen (an image whose count byte was 0): store the grid's count.
    const auto count = encodeSettingPosition(3, panel.combos[kChannelCountCombo]);
    values.channelCount = count ? *count : static_cast<std::uint8_t>(state.channelCount());
    state.gridRows = values.channelCount + 1;

    const std::string working = settingComboText(state, kWorkingChannelCombo);
    // Without a selected entry the byte becomes 0, channel 1, unlike the table-driven combos,
    // which then keep their byte.
    if (working.empty()) {
        values.workingChannel = 0;
    } else {
        // Entries count from 1 and the byte from 0, so "16" stores 15. A result that does not fit
        // a byte leaves the stored channel unchanged.
        const double w = roundHalfEven(leadingNumber(working)) - 1;
        if (w >= 0 && w <= 255)
            values.workingChannel = static_cast<std::uint8_t>(w);
    }

    store(5);
    store(6);
    for (const auto& c : kChecks)
        values.setCode(c.byte, panel.checks[static_cast<std::size_t>(c.index)] ? 1 : 0);
    state.image.settings().setValues(values);
}

// Changes neither the limits nor the image. Custom asks for its range even when a custom band is
// already in force, while a preset already in force needs nothing.
BandStep selectBand(AppState& state) {
    const int a = state.panel.bandSelector;
    if (a < 0 || a > kCustomBand)
        return BandStep::Done;
    state.bandChoice = a;
    if (a == kCustomBand)
        return state.settingsLoaded ? BandStep::NeedsCustomRange : BandStep::Done;
    if (a == state.bandInForce)
        return BandStep::Done;
    return BandStep::NeedsConfirmation;
}

// Reads the choice from panel.bandSelector again, so the selector must not change between
// selectBand and this call. Custom and the band in force are turned away here, which keeps a stray
// call from clearing the channels.
void finishBandChange(AppState& state, bool confirmed) {
    const int a = state.panel.bandSelector;
    if (a < 0 || a >= kCustomBand || a == state.bandInForce)
        return; // no preset band change is waiting
    if (!confirmed) {
        // Back to the band in force. Selecting it again would change nothing,
        // so the click is not repeated (it would reopen the custom dialog
        // when the band in force is a custom one).
        state.bandChoice = state.bandInForce;
        state.panel.bandSelector = state.bandInForce;
        return;
    }
    const BandPreset& band = kBands[static_cast<std::size_t>(a)];
    state.bandLow = band.low;
    state.bandHigh = band.high;
    state.bandInForce = a;
    // The order matters: storeBandLimits reads the limits just set, and loadChannels decodes the
    // image, so it has to follow the clearing.
    storeBandLimits(state);
    clearChannels(state);
    loadChannels(state);
    buildCaption(state);
}

bool usableBand(double low, double high) {
    return low >= kHardLowMHz && high <= kHardHighMHz && low < high;
}

bool loadBandLimits(AppState& state) {
    const ConstIdentRow row = std::as_const(state.image).identRow();
    const double low = limitValue(row.lowerLimit());
    const double high = limitValue(row.upperLimit());
    // Both limits are checked before either is assigned, so the state never holds half a band.
    // Bytes of 0xFF read as 0.0 MHz for both limits and fail here.
    if (!usableBand(low, high))
        return false;
    state.bandLow = low;
    state.bandHigh = high;
    return true;
}

void storeBandLimits(AppState& state) {
    IdentRow row = state.image.identRow();
    row.setLowerLimit(limitBytes(state.bandLow));
    row.setUpperLimit(limitBytes(state.bandHigh));
}

void clearChannels(AppState& state) {
    // No snapshot: the channels are gone from the document, not from the
    // file it was saved to, so the document counts as modified.
    for (int k = 0; k < layout::kChannelRows; ++k)
        state.image.channel(k).clear();
}

void setImageDefaults(AppState& state) {
    RadioImage& img = state.image;
    // These are read out first because the fill overwrites them.
    const std::uint8_t count = img.settings().channelCount();
    const BandLimitBytes low = img.identRow().lowerLimit();
    const BandLimitBytes high = img.identRow().upperLimit();

    img.fill(0xFF);
    img.identRow().setLowerLimit(low);
    img.identRow().setUpperLimit(high);

    // Read after the fill, so fields not assigned below carry what 0xFF bytes decode to.
    RadioSettings settings = std::as_const(img).settings().values();
    settings.channelCount = count;
    // Through the entry tables these values show as volume 16, channel 1, Chinese voice, time-out
    // 60, squelch 5 and battery save with its prefix and 4.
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
    // Comes last so that the snapshot holds the finished defaults.
    takeSnapshot(state);
}

void selectStoredWorkingChannel(AppState& state) {
    SettingsPanel& panel = state.panel;
    if (panel.workingChannels.empty())
        return;
    // The byte counts from 0 and the entries from 1, so byte 15 looks for "16". Position 0 is set
    // before the search and stays when nothing matches.
    const int w = std::as_const(state.image).settings().workingChannel() + 1;
    panel.combos[kWorkingChannelCombo] = 0;
    for (std::size_t i = 0; i < panel.workingChannels.size(); ++i) {
        if (leadingNumber(panel.workingChannels[i]) == w) {
            panel.combos[kWorkingChannelCombo] = static_cast<int>(i);
            break;
        }
    }
}

void repairWorkingChannel(AppState& state) {
    SettingsRow settings = state.image.settings();
    const ConstChannelMap empty = std::as_const(state.image).emptyMap();
    const int w = settings.workingChannel();
    // The range test comes first so that the map is asked only about channels it has; a byte of
    // 0xFF is 255 and goes on to the search. A used channel is kept even when it lies above the
    // channel count.
    if (w < kMaxChannels && !empty.test(w))
        return;
    // A count byte of 0xFF is cut to 99; a count of 0 skips the loop and ends at channel 1.
    const int count = std::min<int>(settings.channelCount(), kMaxChannels);
    for (int k = 0; k < count; ++k) {
        if (!empty.test(k)) {
            settings.set(Setting::WorkingChannel, static_cast<std::uint8_t>(k));
            return;
        }
    }
    settings.set(Setting::WorkingChannel, 0);
}

// setImageDefaults carries the count over from the image, so the count has to be put there first.
// A scratch state takes all the changes, snapshot included, and the caller gets a copy of its
// image.
RadioImage imageBeforeRead() {
    auto scratch = std::make_unique<AppState>();
    scratch->image.settings().set(Setting::ChannelCount,
                                  static_cast<std::uint8_t>(scratch->channelCount()));
    setImageDefaults(*scratch);
    return scratch->image;
}

} // namespace rv47
