// The CSV import on arbitrary text: reading and checking end on every input,
// and what an import accepts survives a round trip: the channels it wrote,
// exported as CSV and imported into another document, are the same channels
// to the bit, each in its place.

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/document.h"
#include "model/row_operations.h"
#include "model/settings.h"
#include "persistence/chirp_csv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

using namespace rv47;

void check(bool condition) {
    if (!condition)
        std::abort();
}

// A document with every channel shown, as after start.
AppState document(int languageIndex) {
    AppState s;
    AppSettings prefs;
    prefs.languageIndex = static_cast<std::uint8_t>(languageIndex);
    prefs.gridRows = static_cast<std::uint8_t>(layout::kChannelRows + 1);
    startupState(s, prefs);
    loadChannels(s);
    loadSettings(s);
    storeBandLimits(s);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const AppState english = document(0);
    static const AppState chinese = document(1);

    AppState first = english;
    CsvImport import = readChirpCsv(text, first);
    if (!import.isChannelList) {
        check(import.channels.empty());
        return 0;
    }
    placeCsvChannels(import, 0);
    (void)csvOutOfBandQuestion(import, 1);
    if (size % 2 == 1) // the user's answer to that question
        leaveOutOutsideBand(import);
    applyCsvImport(first, import);
    (void)csvImportSummary(import, 1, 20);
    commitEdits(first);
    check(import.written >= 0 && import.written <= layout::kChannelRows);

    std::vector<int> all;
    int used = 0;
    for (int k = 0; k < layout::kChannelRows; ++k) {
        all.push_back(k);
        used += first.image.emptyMap().test(k) ? 0 : 1;
    }
    const CsvExport exported = writeChirpCsv(first.image, layout::kChannelRows);
    check(exported.channels == used);

    // Each channel goes back to its Location, so the whole table must agree.
    AppState second = chinese;
    CsvImport again = readChirpCsv(exported.text, second);
    check(again.isChannelList && again.refused.empty());
    check(static_cast<int>(again.channels.size()) == used);
    placeCsvChannels(again, 0);
    applyCsvImport(second, again);
    commitEdits(second);
    check(again.written == used && again.refused.empty());
    check(copyChannels(first.image, all) == copyChannels(second.image, all));
    return 0;
}
