#include "model/tones.h"
#include "model/app_state.h"
namespace rv47 {
Side sideFromText(std::string_view s) {
    return s == "Rx" ? Side::Rx : Side::Tx;
}
const std::vector<int>& ctcssTones() {
    static std::vector<int> v;
    return v;
}
const std::vector<int>& dcsCodes() {
    static std::vector<int> v;
    return v;
}
std::vector<std::string> MakeToneCodeList(int) {
    return {};
}
std::string toneText(std::uint16_t, int) {
    return {};
}
std::uint16_t toneWord(std::string_view, int) {
    return kNoToneWord;
}
std::string DecodeTone(const AppState&, Side, int) {
    return {};
}
void EncodeTone(AppState&, Side, int, std::string_view) {}
} // namespace rv47
