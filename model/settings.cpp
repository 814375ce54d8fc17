#include "model/settings.h"
#include "model/app_state.h"
namespace rv47 {
std::span<const SettingComboInfo> settingCombos() {
    return {};
}
std::span<const SettingCheckInfo> settingChecks() {
    return {};
}
std::string Combo1Label(int, int) {
    return {};
}
std::string Check1Label(int, int) {
    return {};
}
std::vector<std::string> Combo1Entries(int, int) {
    return {};
}
std::string Combo1Text(const AppState&, int) {
    return {};
}
int decodeSettingByte(int, std::uint8_t) {
    return 0;
}
std::uint8_t encodeSettingPosition(int, int) {
    return 0;
}
std::span<const BandPreset> bandPresets() {
    return {};
}
std::vector<std::string> CobFreqEntries(int) {
    return {};
}
int bandPosition(double, double) {
    return kCustomBand;
}
void RefreshData(AppState&) {}
void StoreData(AppState&) {}
void CobFreq_Click(AppState&) {}
void LoadBandLimits(AppState&) {}
void StoreBandLimits(AppState&) {}
void ClearChannels(AppState&) {}
void SetImageDefaults(AppState&) {}
void repairWorkingChannel(AppState&) {}
} // namespace rv47
