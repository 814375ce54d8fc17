/*
 * Carries five settings between AppSettings and decimal texts in a KeyValueStore. Reading goes
 * through storedNumber and storedByte, and readAppSettings then applies the narrower range of each
 * setting, so one bad value costs only its own default, except that the two band limits fall
 * together. Writing checks no ranges and leaves that to the next read. MemoryKeyValueStore keeps
 * its texts in a map whose order is case-sensitive, which is why its lookups walk the entries with
 * sameName.
 */
#include "persistence/preferences.h"

#include "model/app_state.h"
#include "model/numbers.h"
#include "model/settings.h"
#include "model/text_format.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace rv47 {

namespace {

constexpr const char* kFreqLow = "Model-FreqL";
constexpr const char* kFreqHigh = "Model-FreqH";
constexpr const char* kLanguageRead = "Language";
// Differs from the name read only in case, so the stored value is found again only because stores
// match names without regard to case.
constexpr const char* kLanguageWritten = "language";
constexpr const char* kPort = "gbPort";
constexpr const char* kRows = "gbRows";

// The stored number, or nullopt for an empty value (which takes the default).
std::optional<double> storedNumber(const KeyValueStore& store, const char* name) {
    const std::string t = store.readValue(kPreferencesKeyPath, name);
    if (t.empty())
        return std::nullopt;
    return leadingNumber(t);
}

// A number that must fit a byte; anything else takes the default.
std::uint8_t storedByte(const KeyValueStore& store, const char* name, std::uint8_t fallback) {
    const auto v = storedNumber(store, name);
    if (!v)
        return fallback;
    // Rounding comes before the range test, so 255.4 is kept as 255. The negated test also turns
    // away NaN, which would fail any comparison and must not reach the cast.
    const double r = roundHalfEven(*v);
    if (!(r >= 0 && r <= 255))
        return fallback;
    return static_cast<std::uint8_t>(r);
}

} // namespace

bool sameName(std::string_view a, std::string_view b) {
    return sameIgnoringCase(a, b);
}

std::string clipStoredText(std::string_view text) {
    const std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos)
        text = text.substr(0, zero);
    return std::string(text.substr(0, std::min(text.size(), kMaxValueLength)));
}

std::string MemoryKeyValueStore::readValue(std::string_view keyPath,
                                           std::string_view valueName) const {
    for (const auto& [key, value] : values_)
        if (sameName(key.first, keyPath) && sameName(key.second, valueName))
            return clipStoredText(value);
    return {};
}

bool MemoryKeyValueStore::writeValue(std::string_view keyPath, std::string_view valueName,
                                     std::string_view value) {
    if (readOnly)
        return false;
    // One value per name, whatever case it was written in before.
    std::erase_if(values_, [&](const auto& entry) {
        // Writing "language" drops an entry stored as "Language", so readValue never has two
        // spellings to choose from.
        return sameName(entry.first.first, keyPath) && sameName(entry.first.second, valueName);
    });
    // Stored at full length; clipping happens in readValue, and raw shows the uncut text.
    values_[{std::string(keyPath), std::string(valueName)}] = std::string(value);
    return true;
}

const std::string* MemoryKeyValueStore::raw(std::string_view keyPath,
                                            std::string_view valueName) const {
    auto it = values_.find({std::string(keyPath), std::string(valueName)});
    // The pointer leads into the map and dangles once writeValue replaces this name, even under
    // the same spelling.
    return it == values_.end() ? nullptr : &it->second;
}

AppSettings readAppSettings(const KeyValueStore& store) {
    const AppSettings defaults;
    AppSettings s;
    // A limit missing from the store is filled in first, so the band test may pair a stored limit
    // with a default one.
    s.bandLow = storedNumber(store, kFreqLow).value_or(defaults.bandLow);
    s.bandHigh = storedNumber(store, kFreqHigh).value_or(defaults.bandHigh);
    // A band the program cannot work in (inverted, or outside 130..490 MHz)
    // would title the window and bound every frequency: both limits fall back.
    if (!usableBand(s.bandLow, s.bandHigh)) {
        s.bandLow = defaults.bandLow;
        s.bandHigh = defaults.bandHigh;
    }

    s.languageIndex = storedByte(store, kLanguageRead, defaults.languageIndex);
    if (s.languageIndex > 1)
        s.languageIndex = defaults.languageIndex;

    s.portNumber = storedByte(store, kPort, defaults.portNumber);
    if (s.portNumber == 0)
        s.portNumber = defaults.portNumber;

    s.gridRows = storedByte(store, kRows, defaults.gridRows);
    // Out-of-range counts are replaced, not clamped: 101 gives the default, not 100.
    if (s.gridRows > 100 || s.gridRows < 2)
        s.gridRows = defaults.gridRows;
    return s;
}

void writeAppSettings(KeyValueStore& store, const AppSettings& settings) {
    // A failed write goes unnoticed; the next start uses the old values.
    store.writeValue(kPreferencesKeyPath, kFreqLow, shortestDecimal(settings.bandLow));
    store.writeValue(kPreferencesKeyPath, kFreqHigh, shortestDecimal(settings.bandHigh));
    store.writeValue(kPreferencesKeyPath, kLanguageWritten, std::to_string(settings.languageIndex));
    store.writeValue(kPreferencesKeyPath, kPort, std::to_string(settings.portNumber));
    store.writeValue(kPreferencesKeyPath, kRows, std::to_string(settings.gridRows));
}

AppSettings settingsFromState(const AppState& state) {
    AppSettings s;
    s.bandLow = state.bandLow;
    s.bandHigh = state.bandHigh;
    // Clamping keeps the narrowing from wrapping: 256 would otherwise become 0, a valid language
    // index, while 255 is refused at the next read.
    s.languageIndex = static_cast<std::uint8_t>(std::clamp(state.languageIndex, 0, 255));
    s.portNumber = state.portNumber;
    s.gridRows = static_cast<std::uint8_t>(std::clamp(state.gridRows, 0, 255));
    return s;
}

} // namespace rv47
