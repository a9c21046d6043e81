// What pasting a timesheet's column of 1,000 rows costs: reading the text,
// adding every row with the calculator (each rounded, each a tape row in
// the window's list), and with テープを保存する on, writing the rows to the
// kept tape (one write for the paste). The per_row counter is the cost of
// one row; the whole paste should stay well under 100 ms.
#include "calc/stateview.h"
#include "store/tapekeeper.h"
#include "worktime/pastelist.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace movrelta;

// 1,000 rows of a spreadsheet: a header, then start, end and break.
std::u16string timesheet() {
    std::u16string text = u"開始\t終了\t休憩\r\n";
    for (int i = 0; i < 1000; ++i) {
        const std::string row = std::to_string(8 + i % 3) + (i % 2 == 0 ? ":00" : ":30") + "\t" +
                                std::to_string(17 + i % 3) + ":45\t0:45\r\n";
        text.append(row.begin(), row.end());
    }
    return text;
}

void perRow(benchmark::State& state) {
    state.counters["per_row"] = benchmark::Counter(
        1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_readPastedList(benchmark::State& state) {
    const std::u16string text = timesheet();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readPaste(text, 465));
    }
    perRow(state);
}
BENCHMARK(BM_readPastedList)->Unit(benchmark::kMillisecond);

// A folder of its own for the kept tape, removed at the end.
struct Folder {
    Folder() {
        std::string name = (std::filesystem::temp_directory_path() / "paste_bench.XXXXXX").string();
        path = mkdtemp(name.data()) != nullptr ? name : std::string();
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string path;
};

// Read and added, with the tape list (range 0) or the kept tape too (1).
void BM_pasteList(benchmark::State& state) {
    const std::u16string text = timesheet();
    const Folder folder;
    TapeKeeper keeper(folder.path);
    keeper.useSaving(state.range(0) != 0);
    keeper.ensureLoaded();
    StateView view;
    view.entryRead = false;
    TCalculator calc(view, false);
    calc.setTapeObserver(&keeper.list());
    keeper.setCalculator(&calc);
    for (auto _ : state) {
        calc.addAmounts(readPaste(text, calc.dayMinutes()).amounts);
        state.PauseTiming();
        calc.keyproc(u'a');
        keeper.clear();
        state.ResumeTiming();
    }
    if (!keeper.notice().empty()) {
        state.SkipWithError(keeper.notice().c_str());
    }
    perRow(state);
}
BENCHMARK(BM_pasteList)->Arg(0)->Arg(1)->ArgName("kept")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
