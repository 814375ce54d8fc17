#pragma once

// The five remembered preferences and the key/value store behind them.
// Values live under the key path "SoftWare\ \RV47" as decimal texts; value
// names are matched without regard to case.

#include "model/app_settings.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace rv47 {

struct AppState;

/// Key path of the preferences: SoftWare, a single blank, RV47.
inline constexpr std::string_view kPreferencesKeyPath = "SoftWare\\ \\RV47";
/// At most this many bytes of a stored text are read.
inline constexpr std::size_t kMaxValueLength = 1024;

/// A persistent key/value store of texts; key paths use "\" between components.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    /// The stored text, cut at its first zero character and at kMaxValueLength
    /// bytes; "" when the key or value is missing or unreadable.
    virtual std::string readValue(std::string_view keyPath, std::string_view valueName) const = 0;
    /// Stores the text, creating the key; false when it cannot be stored.
    virtual bool writeValue(std::string_view keyPath, std::string_view valueName,
                            std::string_view value) = 0;
};

/// In-memory store for tests and tools; key paths and value names compare
/// without regard to (ASCII) case.
class MemoryKeyValueStore final : public KeyValueStore {
public:
    std::string readValue(std::string_view keyPath, std::string_view valueName) const override;
    bool writeValue(std::string_view keyPath, std::string_view valueName,
                    std::string_view value) override;

    /// The raw stored text under exactly this key path and value name spelling, if any.
    const std::string* raw(std::string_view keyPath, std::string_view valueName) const;
    /// Number of stored values.
    std::size_t size() const { return values_.size(); }
    /// When set, every writeValue fails (a store without write permission).
    bool readOnly = false;

private:
    // (key path, value name) as written -> text
    std::map<std::pair<std::string, std::string>, std::string> values_;
};

/// ASCII case-insensitive equality of two names.
bool sameName(std::string_view a, std::string_view b);
/// A stored text cut at its first zero character and at kMaxValueLength bytes.
std::string clipStoredText(std::string_view text);

/// Reads the five values in their order; empty -> default; out of range -> default
/// (a band that is inverted or leaves 130..490 MHz -> both default limits).
AppSettings readAppSettings(const KeyValueStore& store);
/// Writes the five values in order as decimal text; write failures are ignored.
void writeAppSettings(KeyValueStore& store, const AppSettings& settings);
/// The preferences as they stand in the state (what the program writes at exit).
AppSettings settingsFromState(const AppState& state);

} // namespace rv47
