// edit_bench: the core time of the editing commands on a full document of
// 99 channels, without a window: an undo and a redo (image restored and
// decoded into grid and panel), a paste of 99 rows of spreadsheet text
// (parsed, every value checked, encoded), a paste of 99 channels in the
// program's own form, a paste of 99 x 7 cells from a spreadsheet onto a
// cell, the step a committed cell records, and the check behind the title's
// "*" on a document with a long history.

#include "model/app_state.h"
#include "model/cell_paste.h"
#include "model/channel_clipboard.h"
#include "model/document.h"
#include "model/document_history.h"
#include "model/frequency.h"
#include "model/row_operations.h"
#include "model/settings.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace rv47;

// Started in English with 99 channels, each one used.
AppState fullDocument() {
    AppState s;
    AppSettings prefs;
    prefs.languageIndex = 0;
    prefs.gridRows = 100;
    startupState(s, prefs);
    loadSettings(s);
    loadChannels(s);
    for (int row = 1; row < 100; ++row) {
        setChannelRx(s, row, std::to_string(400 + row * 0.5));
        s.channels.setCell(row, col::kDecTone, row % 2 ? "67.0" : "D023N");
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
    const std::string text = channelsAsText(s.channels, allRows(), 0);
    for (auto _ : bench) {
        const CheckedPaste paste = checkPastedText(s, parseChannelText(text));
        applyPastedRows(s, paste, 0, 99);
        loadChannels(s);
        recordImageChange(s, {StepKind::Paste, 1, 99});
        benchmark::DoNotOptimize(s.image);
    }
    bench.SetLabel("99 rows of text: parse, check, encode, decode, step");
}
BENCHMARK(BM_PasteText99)->Unit(benchmark::kMicrosecond);

void BM_PasteBlock99(benchmark::State& bench) {
    AppState s = fullDocument();
    std::vector<int> all;
    for (int k = 0; k < 99; ++k)
        all.push_back(k);
    const std::string block = encodeChannelBlock(copyChannels(s.image, all));
    for (auto _ : bench) {
        const auto slots = decodeChannelBlock(block);
        pasteChannels(s.image, 0, *slots);
        loadChannels(s);
        recordImageChange(s, {StepKind::Paste, 1, 99});
        benchmark::DoNotOptimize(s.image);
    }
    bench.SetLabel("99 channels in the own form: decode, write, decode, step");
}
BENCHMARK(BM_PasteBlock99)->Unit(benchmark::kMicrosecond);

void BM_PasteCells99(benchmark::State& bench) {
    AppState s = fullDocument();
    // 99 lines of Rx, Tx, both tones, W/N, BCL, Scan Add, as a spreadsheet
    // copies them; two versions, so that every paste changes the document.
    std::array<std::string, 2> texts;
    for (int v = 0; v < 2; ++v)
        for (int row = 1; row < 100; ++row)
            texts[static_cast<std::size_t>(v)] += std::to_string(410 + row * 0.25 + v) + "\t+5\t" +
                                                  (v ? "D023N" : "67") +
                                                  "\t88.5\tNarrow\tCarrier\tYes\n";
    const std::vector<int> shown = {0, 1, 2, 3, 4, 6, 7, 8};
    int i = 0;
    for (auto _ : bench) {
        const PastedCells cells = splitPastedCells(texts[static_cast<std::size_t>(i++ % 2)]);
        const CellPastePlan plan = planCellPaste(s, {1, col::kRxFreq}, cells.rows, shown);
        applyCellPaste(s, plan);
        recordEdit(s, cellPasteLabel(plan));
        benchmark::DoNotOptimize(s.image);
    }
    bench.SetLabel("99 x 7 cells of text on a cell: split, plan, apply, encode, step");
}
BENCHMARK(BM_PasteCells99)->Unit(benchmark::kMicrosecond);

void BM_TitleMark(benchmark::State& bench) {
    AppState s = fullDocument();
    for (int i = 0; i < 1000; ++i) { // the longest history
        setChannelRx(s, 1 + i % 99, std::to_string(420 + i % 40));
        recordEdit(s, {StepKind::CellEdit, 1 + i % 99, 0, col::kRxFreq});
    }
    takeSnapshot(s); // saved: the whole check runs, not only the image's
    for (auto _ : bench)
        benchmark::DoNotOptimize(hasUnsavedChanges(s));
    bench.SetLabel("the \"*\" after a step: what a commit would store against the snapshot");
}
BENCHMARK(BM_TitleMark)->Unit(benchmark::kMicrosecond);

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
