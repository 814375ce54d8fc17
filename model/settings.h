#pragma once

// The settings panel as data and its codec with the image's settings row,
// the band selector and its band bytes, and the two whole-image operations
// (ClearChannels, SetImageDefaults).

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

/// Selections of the settings panel; positions, -1 = no selection.
struct SettingsPanel {
    std::array<int, 7> Combo1 = {-1, -1, -1, -1, -1, -1, -1};
    std::vector<std::string> WorkingChannels; ///< entries of Combo1(4): "1".."count"
    std::array<bool, 4> Check1 = {};          ///< indexes 0 beep, 2 scrambler, 3 compander
    int CobFreq = -1;                         ///< band selector position, 4 = Custom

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
    int index; ///< Combo1(index)
    Setting byte;
    FixedText label;
    std::span<const SettingEntryRun> entries; ///< in list order; none for Combo1(4)
    int otherPosition;                        ///< the position a stored value of no entry selects
    std::optional<std::uint8_t> unselectedValue; ///< a stored value that selects nothing
};

/// One setting check box: ticked for a byte other than 0, stored as 1 or 0.
struct SettingCheckInfo {
    int index; ///< Check1(index): 0, 2 or 3
    Setting byte;
    TextId label;
};

/// The seven combos, by index 0..6.
std::span<const SettingComboInfo> settingCombos();
/// The three check boxes, in the order 0, 2, 3.
std::span<const SettingCheckInfo> settingChecks();

/// Label text of Combo1(index) ("CHT" without its colon).
std::string Combo1Label(int index, int languageIndex);
/// Label text of Check1(index).
std::string Check1Label(int index, int languageIndex);
/// Fixed entries of Combo1(index) in list order; empty for index 4.
std::vector<std::string> Combo1Entries(int index, int languageIndex);
/// Text of the selected entry of Combo1(index), "" for none.
std::string Combo1Text(const AppState& state, int index);

/// Stored byte -> position of Combo1(index) for indexes 0,1,2,3,5,6 (3: 0 gives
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
inline constexpr int kCustomBand = 4; ///< CobFreq position of "Custom"
/// The four preset bands, positions 0..3.
std::span<const BandPreset> bandPresets();
/// The five CobFreq entries in a language.
std::vector<std::string> CobFreqEntries(int languageIndex);
/// First preset position whose limits equal (low, high) exactly, else kCustomBand.
int bandPosition(double low, double high);

/// Image -> band selector and settings panel (runs CobFreq_Click and Combo1_Click(3)).
void RefreshData(AppState& state);
/// Settings panel -> settings row; GridRows := channel count + 1.
void StoreData(AppState& state);
/// What a band choice still needs from the window.
enum class BandStep {
    Done,              ///< nothing more: the choice is the band in force, or no choice
    NeedsConfirmation, ///< a preset band: ask, then finishBandChange with the answer
    NeedsCustomRange,  ///< "Custom" while SettingsLoaded: run the custom range dialog
};

/// Band change for the position in Panel.CobFreq: BandChoice := it, then says
/// what the window must do before anything changes.
BandStep CobFreq_Click(AppState& state);
/// Second half of a preset band change after the question: OK sets the band,
/// stores its bytes, clears the channels and redecodes them; Cancel goes back
/// to the band in force.
void finishBandChange(AppState& state, bool confirmed);

/// True for a band the program can work in: low < high, both within 130..490 MHz.
bool usableBand(double low, double high);
/// Band bytes 0x666..0x669 -> BandLow, BandHigh. Bytes that give no usable
/// band leave the band in force as it is and return false.
bool LoadBandLimits(AppState& state);
/// BandLow, BandHigh -> band bytes (0.1 MHz, four BCD digits each, MSB first).
void StoreBandLimits(AppState& state);
/// Every channel row := 0xFF (maps and settings kept); no snapshot.
void ClearChannels(AppState& state);
/// New-image values, keeping the channel count and band bytes, then TakeSnapshot.
void SetImageDefaults(AppState& state);
/// What a read of a radio starts from: a new document's image, its channel
/// count included; rows the radio does not send keep these values.
RadioImage imageBeforeRead();

/// Combo1(4) := the entry of the working channel the image holds (the first
/// entry when none matches).
void selectStoredWorkingChannel(AppState& state);

/// Working-channel repair: an empty working channel moves to the first used
/// channel within the count, or to channel 1 when all are empty.
void repairWorkingChannel(AppState& state);

} // namespace rv47
