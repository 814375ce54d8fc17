// chirp_csv_bench: a 99-row channel list shaped like a published repeater
// list (2 m and 70 cm repeaters with their shifts, CTCSS access and tone
// squelch, DCS, simplex and receive-only channels, names and comments) read
// into a 99-channel document and written out again.
//
//   chirp_csv_bench [--benchmark_filter=...]

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/document.h"
#include "persistence/chirp_csv.h"
#include "persistence/preferences.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using namespace rv47;

// Every field comes from the row number i, so each run gets the same text and timings can be
// compared.
std::string repeaterList() {
    static const char* const kTones[] = {"67.0",  "88.5",  "94.8",  "100.0", "103.5",
                                         "110.9", "123.0", "131.8", "162.2", "186.2"};
    static const char* const kCodes[] = {"023", "047", "125", "244", "411", "754"};
    std::string csv = "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,"
                      "DtcsPolarity,RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,"
                      "RPT1CALL,RPT2CALL,DVCODE\r\n";
    char row[512];
    for (int i = 0; i < 99; ++i) {
        // Two rows in three are UHF. Row 1 gives 439012500 Hz, printed as "439.012500"; the %06
        // keeps the leading zero. Row 33 is VHF: 412500 wraps at 400000 to 12500, giving
        // 145.612500.
        const bool uhf = i % 3 != 0;
        // 70 cm repeaters 7.6 MHz down on a 12.5 kHz raster, 2 m ones 600 kHz.
        const long long hz =
            uhf ? 439000000LL + (i * 12500LL) % 6000000LL : 145600000LL + (i * 12500LL) % 400000LL;
        // The first match wins: row 0 is simplex although 17 divides it too, and row 17 is "off".
        // Only "-" rows get a shift.
        const char* duplex = i % 11 == 0 ? "" : i % 17 == 0 ? "off" : "-";
        const char* offset = duplex[0] == '-' ? (uhf ? "7.600000" : "0.600000") : "0.000000";
        // Here too the order decides: row 35 is TSQL, not DTCS, and Cross is left with rows 13,
        // 26, 39, 52 and 78.
        const char* mode = i % 5 == 0    ? "TSQL"
                           : i % 7 == 0  ? "DTCS"
                           : i % 13 == 0 ? "Cross"
                                         : "Tone";
        const char* tone = kTones[i % 10];
        // Seventeen filled columns and four empty ones match the header's 21. The receive code is
        // the next one in kCodes, so it differs from the transmit code, and the quoted comment
        // holds a comma that must not split the field.
        std::snprintf(row, sizeof row,
                      "%d,RPT%02d,%lld.%06lld,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,,,,\r\n",
                      i + 1, i, hz / 1000000, hz % 1000000, duplex, offset, mode, tone, tone,
                      kCodes[i % 6], i % 2 ? "NR" : "NN", kCodes[(i + 1) % 6], "Tone->DTCS",
                      i % 4 == 0 ? "NFM" : "FM", "12.50", i % 9 == 0 ? "S" : "",
                      i % 6 == 0 ? "Low" : "High", i % 3 == 0 ? "\"Town, hall\"" : "");
        csv += row;
    }
    return csv;
}

AppState ninetyNineChannels() {
    AppState state;
    AppSettings settings;
    settings.languageIndex = 0;
    // One more than the channels, since grid row 0 is not a channel.
    settings.gridRows = 100;
    startupState(state, settings);
    return state;
}

void BM_ImportRepeaterList(benchmark::State& bench) {
    const std::string csv = repeaterList();
    const AppState start = ninetyNineChannels();
    int written = 0;
    for (auto _ : bench) {
        // A fresh copy each pass, so that every import meets the same empty document; the copying
        // is timed as well.
        AppState state = start;
        CsvImport import = readChirpCsv(csv, state);
        placeCsvChannels(import, 0);
        applyCsvImport(state, import);
        commitEdits(state);
        written = import.written;
        benchmark::DoNotOptimize(state.image);
    }
    bench.counters["channels"] = written;
    // Lets the report show CSV text read per second.
    bench.SetBytesProcessed(static_cast<long long>(bench.iterations() * csv.size()));
}
BENCHMARK(BM_ImportRepeaterList)->Unit(benchmark::kMicrosecond);

// The import that fills the document runs once, before the loop, and is not timed.
void BM_ExportRepeaterList(benchmark::State& bench) {
    AppState state = ninetyNineChannels();
    CsvImport import = readChirpCsv(repeaterList(), state);
    placeCsvChannels(import, 0);
    applyCsvImport(state, import);
    commitEdits(state);
    int channels = 0;
    for (auto _ : bench) {
        // As the window does it: the grid encoded into a copy, then written.
        AppState committed = state;
        // Works on the copy, so state stays the same for every pass.
        storeChannels(committed);
        const CsvExport out = writeChirpCsv(committed.image, committed.channelCount());
        channels = out.channels;
        benchmark::DoNotOptimize(out.text.data());
    }
    bench.counters["channels"] = channels;
}
BENCHMARK(BM_ExportRepeaterList)->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies main(), which reads the --benchmark_ options and runs the benchmarks registered above.
BENCHMARK_MAIN();
