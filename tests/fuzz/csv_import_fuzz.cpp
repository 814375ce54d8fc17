// The CSV import on arbitrary text: reading and checking end on every input,
// and what an import accepts survives a round trip: the channels it wrote,
// exported as CSV and imported into another document, are the same channels
// to the bit.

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
    prefs.LanguageIndex = static_cast<std::uint8_t>(languageIndex);
    prefs.GridRows = static_cast<std::uint8_t>(layout::kChannelRows + 1);
    startupState(s, prefs);
    RefreshChData(s);
    RefreshData(s);
    StoreBandLimits(s);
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
    applyCsvImport(first, import, 1);
    (void)csvImportSummary(import, 1, 20);
    (void)csvOutOfBandWarning(import, first.BandLow, first.BandHigh, 0);
    CommitEdits(first);
    const int n = import.written;
    check(n >= 0 && n <= layout::kChannelRows);

    const CsvExport exported = writeChirpCsv(first.Image, layout::kChannelRows);
    check(exported.channels == n);

    AppState second = chinese;
    CsvImport again = readChirpCsv(exported.text, second);
    check(again.isChannelList && again.refused.empty());
    check(static_cast<int>(again.channels.size()) == n);
    applyCsvImport(second, again, 1);
    CommitEdits(second);
    check(again.written == n);

    std::vector<int> rows;
    for (int k = 0; k < n; ++k)
        rows.push_back(k);
    check(copyChannels(first.Image, rows) == copyChannels(second.Image, rows));
    return 0;
}
