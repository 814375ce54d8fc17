#include "persistence/preferences.h"
#include "model/app_state.h"
namespace rv47 {
std::string MemoryKeyValueStore::GetKeyValue(std::string_view, std::string_view) const {
    return {};
}
bool MemoryKeyValueStore::SetKeyValue(std::string_view, std::string_view, std::string_view) {
    return false;
}
const std::string* MemoryKeyValueStore::raw(std::string_view, std::string_view) const {
    return nullptr;
}
bool sameName(std::string_view, std::string_view) {
    return false;
}
std::string clipStoredText(std::string_view t) {
    return std::string(t);
}
AppSettings readAppSettings(const KeyValueStore&) {
    return {};
}
void writeAppSettings(KeyValueStore&, const AppSettings&) {}
AppSettings settingsFromState(const AppState&) {
    return {};
}
} // namespace rv47
