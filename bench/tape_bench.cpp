// What keeping the tape costs at its full length of 10,000 rows: adding a
// row (to the window's list and to the file on disk) and reading the kept
// tape at start-up. Runs in a temporary data folder.
#include "calc/tapefile.h"
#include "store/tapelist.h"
#include "store/tapestore.h"
#include "window/tapemodel.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace movrelta;

namespace {

TapeRow row(std::int32_t i) {
    TapeRow r;
    r.key = u'+';
    r.entry = 157 + i;
    r.rounded = 150 + i;
    r.unit = 15;
    r.result = 1000 * i;
    return r;
}

std::vector<TapeRecord> fullTape() {
    std::vector<TapeRecord> records;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(tapeRowLimit); ++i) {
        records.emplace_back(row(i));
        if (i % 10 == 9) {
            records.emplace_back(TapeDivider{});
        }
    }
    return records;
}

// A row appended to a full tape file: the lock, one whole-line write and,
// once every compactMargin rows, the rewrite that brings the file back to
// 10,000 rows (included in the mean).
void BM_storeAppendAt10000(benchmark::State& state) {
    QTemporaryDir dir;
    TapeStore store(dir.path().toStdString());
    store.rewrite(fullTape());
    std::int32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.append(row(++i)));
    }
}
BENCHMARK(BM_storeAppendAt10000)->Unit(benchmark::kMicrosecond);

// The same write without the lock and the compaction: the floor.
void BM_plainLineAppend(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray line = QByteArray::fromStdString(tapeFileLine(row(1)));
    for (auto _ : state) {
        QFile file(dir.filePath(QStringLiteral("plain")));
        file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        benchmark::DoNotOptimize(file.write(line));
    }
}
BENCHMARK(BM_plainLineAppend)->Unit(benchmark::kMicrosecond);

// A row added to the window's list when it already holds 10,000 rows (the
// oldest one goes).
void BM_modelRowAt10000(benchmark::State& state) {
    TapeList list;
    TTapeModel model(list);
    for (const TapeRecord& record : fullTape()) {
        if (const auto* r = std::get_if<TapeRow>(&record)) {
            list.tapeRow(*r);
        }
    }
    std::int32_t i = 0;
    for (auto _ : state) {
        list.tapeRow(row(++i));
    }
}
BENCHMARK(BM_modelRowAt10000)->Unit(benchmark::kMicrosecond);

// Reading a kept tape of 10,000 rows: file, lock, decoding.
void BM_storeLoad10000(benchmark::State& state) {
    QTemporaryDir dir;
    TapeStore store(dir.path().toStdString());
    store.rewrite(fullTape());
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.load());
    }
}
BENCHMARK(BM_storeLoad10000)->Unit(benchmark::kMillisecond);

// The loaded records put into the window's list.
void BM_modelPrepend10000(benchmark::State& state) {
    const std::vector<TapeRecord> records = fullTape();
    for (auto _ : state) {
        TapeList list;
        TTapeModel model(list);
        list.prepend(records);
        benchmark::DoNotOptimize(model.rows());
    }
}
BENCHMARK(BM_modelPrepend10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
