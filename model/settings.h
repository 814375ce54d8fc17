#pragma once

// The settings panel as data and its codec with the image's settings row,
// the band selector and its band bytes, and the two whole-image operations
// (clearChannels, setImageDefaults).

#include "model/radio_image.h"
#include "model/strings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rv47 {

struct AppState;

/// Indexes of the settings panel's combos, in SettingsPanel::combos and in the window.
enum SettingCombo : int {
    kTimeOutCombo,
    kSquelchCombo,
    kVoiceCombo,
    kChannelCountCombo,
    kWorkingChannelCombo,
    kVolumeCombo,
    kBatterySaveCombo,
};

/// Indexes of the settings panel's check boxes; index 1 has none.
enum SettingCheck : int { kBeepCheck = 0, kScramblerCheck = 2, kCompanderCheck = 3 };

/// Selections of the settings panel; positions, -1 = no selection.
struct SettingsPanel {
    std::array<int, 7> combos = {-1, -1, -1, -1, -1, -1, -1};
    std::vector<std::string> workingChannels; ///< entries of combos(4): "1".."count"
    std::array<bool, 4> checks = {};          ///< by SettingCheck
    int bandSelector = -1;                    ///< band selector position, 4 = Custom

    bool operator==(const SettingsPanel&) const = default;
};

/// A run of a setting combo's entries: `count` entries whose stored values go
/// up by one from firstValue. With a step the entries are numbered: the
/// prefix (if any), then firstShown, firstShown + step, ...; without one the
/// single entry shows its text alone.
struct SettingEntryRun {
    int count;
    int firstValue;
    std::optional<TextId> text; ///< the entry's text, or the numbers' prefix
    int firstShown = 0;
    int step = 0;
};

/// One setting combo: its byte of the settings row, its label and its entries.
/// This table alone decides decoding, encoding and the entry list.
struct SettingComboInfo {
    int index; ///< combos(index)
    Setting byte;
    FixedText label;
    std::span<const SettingEntryRun> entries; ///< in list order; none for combos(4)
    int otherPosition;                        ///< the position a stored value of no entry selects
    std::optional<std::uint8_t> unselectedValue; ///< a stored value that selects nothing
};

/// One setting check box: ticked for a byte other than 0, stored as 1 or 0.
struct SettingCheckInfo {
    int index; ///< checks(index): 0, 2 or 3
    Setting byte;
    TextId label;
};

/// The seven combos, by index 0..6.
std::span<const SettingComboInfo> settingCombos();
/// The three check boxes, in the order 0, 2, 3.
std::span<const SettingCheckInfo> settingChecks();

/// Label text of combos(index) ("CHT" without its colon).
std::string settingComboLabel(int index, int languageIndex);
/// Label text of checks(index).
std::string settingCheckLabel(int index, int languageIndex);
/// Fixed entries of combos(index) in list order; empty for index 4.
std::vector<std::string> settingComboEntries(int index, int languageIndex);
/// Text of the selected entry of combos(index), "" for none.
std::string settingComboText(const AppState& state, int index);

/// Stored byte -> position of combos(index) for indexes 0,1,2,3,5,6 (3: 0 gives
/// -1, no selection); -1 for the other indexes.
int decodeSettingByte(int index, std::uint8_t value);
/// Position -> stored byte for indexes 0,1,2,3,5,6; none for a position
/// outside the entries (the byte is then left as it is).
std::optional<std::uint8_t> encodeSettingPosition(int index, int position);

/// A preset band.
struct BandPreset {
    double low;
    double high;
    FixedText entry;
};
inline constexpr int kCustomBand = 4; ///< bandSelector position of "Custom"
/// The four preset bands, positions 0..3.
std::span<const BandPreset> bandPresets();
/// The five bandSelector entries in a language.
std::vector<std::string> bandSelectorEntries(int languageIndex);
/// First preset position whose limits equal (low, high) exactly, else kCustomBand.
int bandPosition(double low, double high);

/// Image -> band selector and settings panel (runs selectBand and chooseSetting(3)).
void loadSettings(AppState& state);
/// Settings panel -> settings row; gridRows := channel count + 1.
void storeSettings(AppState& state);
/// What a band choice still needs from the window.
enum class BandStep {
    Done,              ///< nothing more: the choice is the band in force, or no choice
    NeedsConfirmation, ///< a preset band: ask, then finishBandChange with the answer
    NeedsCustomRange,  ///< "Custom" while settingsLoaded: run the custom range dialog
};

/// Band change for the position in panel.bandSelector: bandChoice := it, then says
/// what the window must do before anything changes.
BandStep selectBand(AppState& state);
/// Second half of a preset band change after the question: OK sets the band,
/// stores its bytes, clears the channels and redecodes them; Cancel goes back
/// to the band in force.
void finishBandChange(AppState& state, bool confirmed);

/// True for a band the program can work in: low < high, both within 130..490 MHz.
bool usableBand(double low, double high);
/// Band bytes 0x666..0x669 -> bandLow, bandHigh. Bytes that give no usable
/// band leave the band in force as it is and return false.
bool loadBandLimits(AppState& state);
/// bandLow, bandHigh -> band bytes (0.1 MHz, four BCD digits each, MSB first).
void storeBandLimits(AppState& state);
/// Every channel row := 0xFF (maps and settings kept); no snapshot.
void clearChannels(AppState& state);
/// New-image values, keeping the channel count and band bytes, then takeSnapshot.
void setImageDefaults(AppState& state);
/// What a read of a radio starts from: a new document's image, its channel
/// count included; rows the radio does not send keep these values.
RadioImage imageBeforeRead();

/// combos(4) := the entry of the working channel the image holds (the first
/// entry when none matches).
void selectStoredWorkingChannel(AppState& state);

/// Working-channel repair: an empty working channel moves to the first used
/// channel within the count, or to channel 1 when all are empty.
void repairWorkingChannel(AppState& state);

} // namespace rv47
