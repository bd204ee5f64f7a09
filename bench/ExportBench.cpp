// The points out of the program: saved to a file and copied, against the
// floor of the same numbers in their shortest form by std::to_chars into
// memory on all the pool's workers. The file goes to a tmpfs, so that the disk's speed
// is not what is measured; the peak memory beyond the series is the
// process's peak resident set during the save (reset before it, after the
// heap's free memory has gone back) less its resident set before it. The CPU column is the whole process's: on a
// loaded machine its ratios say more than the wall times'.
#include <benchmark/benchmark.h>

#include <QFile>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <vector>

#include <malloc.h>
#include <sys/statfs.h>

#include "ProcessStatus.h"
#include "platform/Application.h"
#include "platform/Chart.h"
#include "ui/ChartCommands.h"
#include "platform/MessageBoxes.h"
#include "numerics/Parallel.h"
#include "Ratios.h"
#include "WindowApp.h"
#include "function/SourceFunc.h"
#include "platform/TextConvert.h"
#include "platform/NumberText.h"

namespace {

constexpr size_t kBig = 10'000'000, kSmall = 1'000'000;

// Two series as the command leaves them: f and a polynomial near it at
// `count` points of [4, 7].
std::unique_ptr<Chart> Filled(size_t count) {
    auto chart = std::make_unique<Chart>();
    LineSeries* f = chart->AddSeries("Исходная функция", Qt::red, "f(x)", "f");
    LineSeries* p = chart->AddSeries("Аппроксимация", Qt::green, "P(x)", "P");
    std::vector<Point> fs(count), ps(count);
    for (size_t i = 0; i < count; ++i) {
        const double x = double(4 + 3.0L * Extended(i) / Extended(count - 1));
        const double y = double(SourceFunc(x));
        fs[i] = {x, y};
        ps[i] = {x, y * (1 + 1e-7 * std::sin(double(i)))};
    }
    f->Reserve(count);
    p->Reserve(count);
    f->AddPoints(fs.data(), count);
    p->AddPoints(ps.data(), count);
    return chart;
}

Chart* g_big = nullptr;
Chart* g_small = nullptr;
QString g_dir;

// The numbers of the table: x, f and P of every point, in their shortest
// form, on all the workers, each into memory of its own touched beforehand.
void Floor(benchmark::State& state) {
    const double* x = g_big->Series(0)->XData();
    const double* f = g_big->Series(0)->YData();
    const double* p = g_big->Series(1)->YData();
    const size_t parts = size_t(WorkerCount()), share = (kBig + parts - 1) / parts;
    std::vector<std::vector<char>> out(parts);
    for (auto& o : out) o.assign(share * 3 * kMaxNumberChars + 64, 1);
    for (auto _ : state) {
        std::vector<size_t> chars(parts);
        RunOnWorkers([&](int part) {
            char* o = out[size_t(part)].data();
            char* const start = o;
            const size_t from = size_t(part) * share, to = std::min(kBig, from + share);
            for (size_t i = from; i < to; ++i) {
                o = std::to_chars(o, o + kMaxNumberChars, x[i]).ptr;
                o = std::to_chars(o, o + kMaxNumberChars, f[i]).ptr;
                o = std::to_chars(o, o + kMaxNumberChars, p[i]).ptr;
            }
            chars[size_t(part)] = size_t(o - start);
        });
        benchmark::DoNotOptimize(chars.data());
        size_t total = 0;
        for (const size_t c : chars) total += c;
        state.counters["MB"] = double(total) / 1e6;
    }
}
BENCHMARK(Floor)->Name("Export/floor/to_chars on all workers/3e7 numbers")->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

// The peak resident set starts again from the current one, with the free
// memory of the heap given back first, so that what the save allocates
// counts even where the heap had room for it.
bool ResetPeak() {
    malloc_trim(0);
    QFile clear("/proc/self/clear_refs");
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Each time a new file: the old one is removed outside the time, since
// freeing half a gigabyte of a tmpfs's pages takes the system about 50 ms,
// which is no part of saving.
void Save(benchmark::State& state, const char* name, char separator) {
    SetDecimalSeparator(separator);
    const QString path = g_dir + u'/' + QString::fromLatin1(name);
    double beyond = 0;
    for (auto _ : state) {
        const bool peak = ResetPeak();
        const long long before = StatusKB("VmRSS:");
        RunGuarded([&] { SaveChartPoints(g_big, path); });
        if (peak) beyond = std::max(beyond, double(StatusKB("VmHWM:") - before) / 1024);
        state.PauseTiming();
        state.counters["MB_file"] = double(QFile(path).size()) / 1e6;
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.counters["MB_peak_beyond_series"] = beyond;
    SetDecimalSeparator('.');
}
BENCHMARK_CAPTURE(Save, csv, "points.csv", ',')
    ->Name("Export/save/CSV/1e7 points")->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(Save, txt, "points.txt", ',')
    ->Name("Export/save/text, decimal comma/1e7 points")->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

void Copy(benchmark::State& state) {
    double beyond = 0;
    for (auto _ : state) {
        const bool peak = ResetPeak();
        const long long before = StatusKB("VmRSS:");
        RunGuarded([] { CopyChartPoints(g_small); });
        if (peak) beyond = std::max(beyond, double(StatusKB("VmHWM:") - before) / 1024);
    }
    state.counters["MB_peak_beyond_series"] = beyond;
}
BENCHMARK(Copy)->Name("Export/copy/1e6 points")->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime()->UseRealTime();

// The name of the file system under `dir`.
const char* FileSystem(const QString& dir) {
    struct statfs s {};
    if (statfs(dir.toLocal8Bit().constData(), &s) != 0) return "unknown";
    switch (s.f_type) {
        case 0x01021994: return "tmpfs";
        case 0xEF53: return "ext2/3/4";
        case 0x58465342: return "xfs";
        case 0x9123683E: return "btrfs";
        case 0x794c7630: return "overlayfs";
        default: return "other (not a tmpfs)";
    }
}

}  // namespace

int main(int argc, char** argv) {
    BenchApplication app(argc, argv);
    g_dir = qEnvironmentVariable("EXPORT_BENCH_DIR", QStringLiteral("/dev/shm"));
    std::printf("Files written to %s: %s\n", qPrintable(g_dir), FileSystem(g_dir));
    const auto big = Filled(kBig), small = Filled(kSmall);
    g_big = big.get();
    g_small = small.get();
    std::printf("Workers: %d\n", WorkerCount());
    return RunWithRatios(argc, argv,
                         {
                             {"Save CSV 1e7 points / floor", "Export/save/CSV/1e7 points",
                              "Export/floor/to_chars on all workers/3e7 numbers"},
                             {"Save text 1e7 points / floor", "Export/save/text, decimal comma/1e7 points",
                              "Export/floor/to_chars on all workers/3e7 numbers"},
                             {"Copy 1e6 points / (floor scaled to 1e6)", "Export/copy/1e6 points",
                              "Export/floor/to_chars on all workers/3e7 numbers", double(kSmall) / kBig},
                         });
}
