// edit_bench: the core time of the editing commands on a full document of
// 99 channels, without a window: an undo and a redo (image restored and
// decoded into grid and panel), a paste of 99 rows of spreadsheet text
// (parsed, every value checked, encoded), a paste of 99 channels in the
// program's own form, and the step a committed cell records.

#include "model/app_state.h"
#include "model/channel_clipboard.h"
#include "model/document.h"
#include "model/document_history.h"
#include "model/frequency.h"
#include "model/row_operations.h"
#include "model/settings.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace rv47;

// Started in English with 99 channels, each one used.
AppState fullDocument() {
    AppState s;
    AppSettings prefs;
    prefs.LanguageIndex = 0;
    prefs.GridRows = 100;
    startupState(s, prefs);
    RefreshData(s);
    RefreshChData(s);
    for (int row = 1; row < 100; ++row) {
        setChannelRx(s, row, std::to_string(400 + row * 0.5));
        s.Channels.setCell(row, col::kDecTone, row % 2 ? "67.0" : "D023N");
    }
    encodeControls(s);
    startHistory(s);
    return s;
}

std::vector<int> allRows() {
    std::vector<int> rows;
    for (int row = 1; row < 100; ++row)
        rows.push_back(row);
    return rows;
}

void BM_UndoRedo(benchmark::State& bench) {
    AppState s = fullDocument();
    for (int i = 0; i < 1000; ++i) { // a long history
        setChannelRx(s, 1 + i % 99, std::to_string(420 + i % 40));
        recordEdit(s, {StepKind::CellEdit, 1 + i % 99, 0, col::kRxFreq});
    }
    for (auto _ : bench) {
        undoStep(s);
        redoStep(s);
    }
    bench.SetLabel("one undo + one redo, decoded");
}
BENCHMARK(BM_UndoRedo)->Unit(benchmark::kMicrosecond);

void BM_PasteText99(benchmark::State& bench) {
    AppState s = fullDocument();
    const std::string text = channelsAsText(s.Channels, allRows(), 0);
    for (auto _ : bench) {
        const CheckedPaste paste = checkPastedText(s, parseChannelText(text));
        applyPastedRows(s, paste, 0, 99);
        RefreshChData(s);
        recordImageChange(s, {StepKind::Paste, 1, 99});
        benchmark::DoNotOptimize(s.Image);
    }
    bench.SetLabel("99 rows of text: parse, check, encode, decode, step");
}
BENCHMARK(BM_PasteText99)->Unit(benchmark::kMicrosecond);

void BM_PasteBlock99(benchmark::State& bench) {
    AppState s = fullDocument();
    std::vector<int> all;
    for (int k = 0; k < 99; ++k)
        all.push_back(k);
    const std::string block = encodeChannelBlock(copyChannels(s.Image, all));
    for (auto _ : bench) {
        const auto slots = decodeChannelBlock(block);
        pasteChannels(s.Image, 0, *slots);
        RefreshChData(s);
        recordImageChange(s, {StepKind::Paste, 1, 99});
        benchmark::DoNotOptimize(s.Image);
    }
    bench.SetLabel("99 channels in the own form: decode, write, decode, step");
}
BENCHMARK(BM_PasteBlock99)->Unit(benchmark::kMicrosecond);

void BM_CellStep(benchmark::State& bench) {
    AppState s = fullDocument();
    int i = 0;
    for (auto _ : bench) {
        setChannelRx(s, 50, i++ % 2 ? "433.5" : "434.5");
        recordEdit(s, {StepKind::CellEdit, 50, 0, col::kRxFreq});
    }
    bench.SetLabel("a committed cell: encode grid and panel, step");
}
BENCHMARK(BM_CellStep)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
