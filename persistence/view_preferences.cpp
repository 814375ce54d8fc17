/*
 * Maps one on/off choice to the text "1" or "0" in the key-value store and back.
 */
#include "persistence/view_preferences.h"

namespace rv47 {

namespace {
constexpr const char* kShowAllColumns = "ShowAllColumns";
} // namespace

bool readShowAllColumns(const KeyValueStore& store) {
    return store.GetKeyValue(kPreferencesKeyPath, kShowAllColumns) == "1";
}

void writeShowAllColumns(KeyValueStore& store, bool on) {
    store.SetKeyValue(kPreferencesKeyPath, kShowAllColumns, on ? "1" : "0");
}

} // namespace rv47
