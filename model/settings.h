#pragma once

// The settings panel as data and its codec with the image's settings row,
// the band selector and its band bytes, and the two whole-image operations
// (ClearChannels, SetImageDefaults).

#include "model/strings.h"

#include <array>
#include <cstddef>
#include <cstdint>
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

/// One setting combo: its image byte, label and the number of its fixed entries.
struct SettingComboInfo {
    int index;           ///< Combo1(index)
    std::size_t address; ///< byte in the settings row
    FixedText label;
    int entryCount; ///< fixed entries; 0 for Combo1(4), filled by the channel count
};

/// One setting check box.
struct SettingCheckInfo {
    int index; ///< Check1(index): 0, 2 or 3
    std::size_t address;
    FixedText label; ///< the label when labelString is 0
    int labelString; ///< string table number of the label, or 0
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

/// Stored byte -> position of Combo1(index) for indexes 0,1,2,3,5,6 (3: 0 gives -1).
int decodeSettingByte(int index, std::uint8_t value);
/// Position -> stored byte for indexes 0,1,2,3,5,6 (position >= 0).
std::uint8_t encodeSettingPosition(int index, int position);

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
/// Band change for the position in Panel.CobFreq (asks Hooks.confirmBandChange;
/// Custom while SettingsLoaded calls Hooks.openCustomRange).
void CobFreq_Click(AppState& state);

/// True for a band the program can work in: low < high, both within 130..490 MHz.
bool usableBand(double low, double high);
/// Band bytes 0x666..0x669 -> BandLow, BandHigh. Bytes that give no usable
/// band leave the band in force as it is and return false.
bool LoadBandLimits(AppState& state);
/// BandLow, BandHigh -> band bytes (0.1 MHz, four BCD digits each, MSB first).
void StoreBandLimits(AppState& state);
/// Every channel row := 0xFF (maps and settings kept), then TakeSnapshot.
void ClearChannels(AppState& state);
/// New-image values, keeping the channel count and band bytes, then TakeSnapshot.
void SetImageDefaults(AppState& state);

/// Combo1(4) := the entry of the working channel the image holds (the first
/// entry when none matches).
void selectStoredWorkingChannel(AppState& state);

/// Working-channel repair: an empty working channel moves to the first used
/// channel within the count, or to channel 1 when all are empty.
void repairWorkingChannel(AppState& state);

} // namespace rv47
