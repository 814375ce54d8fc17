/*
 * Checks how settings travel between AppSettings and a key-value store that holds them as text.
 * Most tests put raw text into a MemoryKeyValueStore and look at what readAppSettings makes of it:
 * a number, or a default where the text is empty or out of range. The others follow
 * writeAppSettings, through a recording store where the order of writes matters, and the copy from
 * AppState into settings. Each test builds its own store, so no value carries over.
 */
#include "persistence/preferences.h"

#include "model/app_state.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace rv47 {
namespace {

// Remembers the order of writes.
class RecordingStore final : public KeyValueStore {
public:
    // Reads go to the inner store and are not recorded, so settings can be read back without
    // disturbing the list of writes.
    std::string readValue(std::string_view path, std::string_view name) const override {
        return inner.readValue(path, name);
    }
    bool writeValue(std::string_view path, std::string_view name, std::string_view v) override {
        // Recorded before the inner store answers, so a write it refuses is listed too. The views
        // are copied into strings because the list outlives the call.
        writes.emplace_back(std::string(path) + "|" + std::string(name), std::string(v));
        return inner.writeValue(path, name, v);
    }
    MemoryKeyValueStore inner;
    std::vector<std::pair<std::string, std::string>> writes;
};

AppSettings readWith(const char* name, const char* text) {
    // The store holds just this one value, so the other settings come back as their defaults.
    MemoryKeyValueStore store;
    store.writeValue(kPreferencesKeyPath, name, text);
    return readAppSettings(store);
}

TEST(Preferences, FirstStartUsesTheDefaults) {
    MemoryKeyValueStore store;
    const AppSettings s = readAppSettings(store);
    EXPECT_EQ(s.bandLow, 400.0);
    EXPECT_EQ(s.bandHigh, 480.0);
    EXPECT_EQ(s.languageIndex, 1);
    EXPECT_EQ(s.portNumber, 1);
    EXPECT_EQ(s.gridRows, 17);
}

TEST(Preferences, ReadsNumbersAndFallsBackOutOfRange) {
    // Text that starts with a number counts up to where the number ends, and text without one
    // reads as 0. That is why "xyz" gives language 0, a valid index, while "abc" gives 17 rows: 0
    // is below the minimum of 2. The range is checked on the full number: language 256 falls back
    // to 1 and is not cut to a byte, which would give 0.
    const struct {
        const char* name;
        const char* text;
        double value;
    } cases[] = {
        {"Model-FreqL", "136.5MHz", 136.5},
        {"Model-FreqL", "", 400},
        {"Model-FreqH", "474.5", 474.5},
        {"gbRows", "150", 17},
        {"gbRows", "100", 100},
        {"gbRows", "2", 2},
        {"gbRows", "1", 17},
        {"gbRows", "abc", 17},
        {"gbRows", "-5", 17},
        {"gbRows", "33.5", 34}, // a half goes to the even neighbour
        {"gbRows", "32.5", 32},
        {"Language", "0", 0},
        {"Language", "0.5", 0},
        {"Language", "2", 1},
        {"Language", "256", 1},
        {"Language", "-1", 1},
        {"Language", "xyz", 0},
        {"gbPort", "3", 3},
        {"gbPort", "0", 1},
        {"gbPort", "255", 255},
        {"gbPort", "300", 1},
    };
    for (const auto& c : cases) {
        const AppSettings s = readWith(c.name, c.text);
        const std::string n = c.name;
        // All results are compared as double. Names not listed here end at portNumber, so a new
        // setting in the table needs its own branch.
        const double got = n == "Model-FreqL"   ? s.bandLow
                           : n == "Model-FreqH" ? s.bandHigh
                           : n == "gbRows"      ? s.gridRows
                           : n == "Language"    ? s.languageIndex
                                                : s.portNumber;
        EXPECT_EQ(got, c.value) << c.name << "=" << c.text;
    }
}

TEST(Preferences, ABandTheProgramCannotUseFallsBackToTheDefaultBand) {
    // The two edges are judged as a pair after empty texts have taken their defaults. One bad edge
    // replaces both: 129.9 - 174 becomes 400 - 480, not 400 - 174. An empty low edge with 174
    // gives 400 - 174, which is inverted and is replaced as well.
    const struct {
        const char* low;
        const char* high;
        double expectedLow, expectedHigh;
    } cases[] = {
        {"136", "174", 136, 174},
        {"130", "490", 130, 490}, // the hard limits themselves
        {"136.5MHz", "", 136.5, 480},
        {"0", "0", 400, 480},     // what a run that stored band 0 - 0 left behind
        {"abc", "174", 400, 480}, // not a number reads as 0
        {"174", "136", 400, 480}, // inverted
        {"400", "400", 400, 480}, // empty
        {"129.9", "174", 400, 480},
        {"400", "490.1", 400, 480},
        {"", "174", 400, 480}, // 400 - 174
        {"-136", "174", 400, 480},
    };
    for (const auto& c : cases) {
        MemoryKeyValueStore store;
        store.writeValue(kPreferencesKeyPath, "Model-FreqL", c.low);
        store.writeValue(kPreferencesKeyPath, "Model-FreqH", c.high);
        const AppSettings s = readAppSettings(store);
        EXPECT_EQ(s.bandLow, c.expectedLow) << c.low << " - " << c.high;
        EXPECT_EQ(s.bandHigh, c.expectedHigh) << c.low << " - " << c.high;
    }
}

TEST(Preferences, NamesMatchWithoutRegardToCase) {
    EXPECT_EQ(readWith("LANGUAGE", "0").languageIndex, 0);
    EXPECT_EQ(readWith("language", "0").languageIndex, 0);
    EXPECT_EQ(readWith("GBROWS", "40").gridRows, 40);

    MemoryKeyValueStore store;
    store.writeValue(kPreferencesKeyPath, "Language", "1");
    store.writeValue(kPreferencesKeyPath, "language", "0");
    EXPECT_EQ(store.size(), 1u); // one value, written under the new spelling
    EXPECT_NE(store.raw(kPreferencesKeyPath, "language"), nullptr);
    EXPECT_EQ(store.readValue(kPreferencesKeyPath, "LANGUAGE"), "0");
}

TEST(Preferences, WritesFiveDecimalTextsInOrder) {
    // The list is compared as a whole, so a changed order, a missing write or an extra one fails
    // the test. Whole numbers are written without a decimal point, as in "174".
    RecordingStore store;
    AppSettings s;
    s.bandLow = 136.5;
    s.bandHigh = 174;
    s.languageIndex = 0;
    s.portNumber = 3;
    s.gridRows = 33;
    writeAppSettings(store, s);
    const std::string p(kPreferencesKeyPath);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {p + "|Model-FreqL", "136.5"},
        {p + "|Model-FreqH", "174"},
        {p + "|language", "0"},
        {p + "|gbPort", "3"},
        {p + "|gbRows", "33"}};
    EXPECT_EQ(store.writes, expected);
    // The written texts must read back to equal settings, which needs values inside the accepted
    // ranges.
    EXPECT_EQ(readAppSettings(store), s);
}

TEST(Preferences, AFailedWriteIsIgnored) {
    MemoryKeyValueStore store;
    store.writeValue(kPreferencesKeyPath, "gbRows", "40");
    // Set only after 40 is stored; earlier, that write would be refused too and the read would
    // give the default 17.
    store.readOnly = true;
    AppSettings s;
    s.gridRows = 60;
    writeAppSettings(store, s);
    EXPECT_EQ(readAppSettings(store).gridRows, 40);
}

TEST(Preferences, StoredTextIsCutAtZeroAndAtItsLimit) {
    // The length is given because a string built from the bare literal would already end at the
    // zero: 2 + 1 + 4 = 7 characters.
    EXPECT_EQ(clipStoredText(std::string("42\0junk", 7)), "42");
    // Shows the cut only while the limit is below 2000 characters.
    EXPECT_EQ(clipStoredText(std::string(2000, '7')).size(), kMaxValueLength);
    MemoryKeyValueStore store;
    // Five characters: "40", a zero and "99". The split literal keeps the digits visibly apart
    // from the escape before them.
    store.writeValue(kPreferencesKeyPath, "gbRows",
                     std::string("40\0"
                                 "99",
                                 5));
    EXPECT_EQ(readAppSettings(store).gridRows, 40);
}

TEST(Preferences, TakenFromTheState) {
    AppState state;
    state.bandLow = 136;
    state.bandHigh = 174;
    state.languageIndex = 0;
    state.portNumber = 3;
    state.gridRows = 33;
    const AppSettings s = settingsFromState(state);
    // The braces fill the fields by position: low edge, high edge, language, port, rows. All five
    // values differ, so two swapped fields would show.
    EXPECT_EQ(s, (AppSettings{136, 174, 0, 3, 33}));
}

} // namespace
} // namespace rv47
