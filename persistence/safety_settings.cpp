/*
 * Loads and stores the safe-writing settings as text values under one key path. Each value read
 * passes through the same range check, which swaps an unusable one for its default, so one bad
 * entry leaves the others intact. Writing stores flags as 1 or 0 and counts in decimal.
 */
#include "persistence/safety_settings.h"

#include "persistence/preferences.h"

#include <charconv>
#include <string>

namespace rv47 {

namespace {

constexpr std::string_view kVerify = "VerifyAfterWrite";
constexpr std::string_view kShowChanges = "ShowChangesBeforeWrite";
constexpr std::string_view kKeepCount = "BackupKeepCount";
constexpr std::string_view kKeepDays = "BackupKeepDays";

int readNumber(const KeyValueStore& store, std::string_view name, int low, int high, int fallback) {
    const std::string text = store.readValue(kSafetyKeyPath, name);
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be one number: "12x" parses as 12 but stops before the x, so the
    // fallback is returned. Empty or overflowing text sets ec.
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high)
        return fallback;
    return v;
}

} // namespace

SafetySettings readSafetySettings(const KeyValueStore& store) {
    const SafetySettings defaults;
    SafetySettings s;
    s.verifyAfterWrite = readNumber(store, kVerify, 0, 1, defaults.verifyAfterWrite) == 1;
    s.showChangesBeforeWrite =
        readNumber(store, kShowChanges, 0, 1, defaults.showChangesBeforeWrite) == 1;
    s.retention.keepCount = readNumber(store, kKeepCount, 1, 100000, defaults.retention.keepCount);
    s.retention.keepDays = readNumber(store, kKeepDays, 0, 36500, defaults.retention.keepDays);
    return s;
}

bool writeSafetySettings(KeyValueStore& store, const SafetySettings& s) {
    bool ok = store.writeValue(kSafetyKeyPath, kVerify, s.verifyAfterWrite ? "1" : "0");
    // The store call stands left of && so that it still runs after an earlier write failed.
    ok = store.writeValue(kSafetyKeyPath, kShowChanges, s.showChangesBeforeWrite ? "1" : "0") && ok;
    ok = store.writeValue(kSafetyKeyPath, kKeepCount, std::to_string(s.retention.keepCount)) && ok;
    ok = store.writeValue(kSafetyKeyPath, kKeepDays, std::to_string(s.retention.keepDays)) && ok;
    return ok;
}

} // namespace rv47
