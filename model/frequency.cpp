#include "model/frequency.h"
#include "model/app_state.h"
namespace rv47 {
std::string decodeFreqBytes(const std::array<std::uint8_t, 4>&, const NumberFormat&) {
    return {};
}
bool encodeFreqBytes(std::string_view, std::array<std::uint8_t, 4>&) {
    return false;
}
std::string DecodeFreq(const AppState&, Side, int) {
    return {};
}
void EncodeFreq(AppState&, Side, int, std::string_view) {}
double Snap(double v) {
    return v;
}
std::string CheckFreq(const AppState&, std::string_view) {
    return {};
}
void setChannelRx(AppState&, int, std::string_view) {}
void setChannelTx(AppState&, int, std::string_view) {}
} // namespace rv47
