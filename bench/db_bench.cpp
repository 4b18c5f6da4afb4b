// The write-off grid's dataset at 100,000 records: appending, walking, locating; and
// FormatFloat with the job's amount format.
#include "bench/JobFields.h"
#include "platform/db/DBClient.h"
#include "platform/rtl/FloatFormat.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

// Fill writes record r with amounts r * 1.25, which is exact in binary floating point for every r
// below this count, so the exact float key in BM_Locate3Fields100k can match.
constexpr int Rows = 100000;

// Reads the VmRSS line of /proc/self/status, whose value is in kB; std::stol skips the spaces
// after the six-character prefix and stops at " kB". It returns 0 when no such line is found.
long ResidentKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// The caller owns the returned dataset and releases it with Free.
db::TClientDataSet* JobDataSet() {
    auto* ds = new db::TClientDataSet(nullptr);
    AddJobFieldDefs(ds->FieldDefs());
    ds->CreateDataSet();
    return ds;
}

void Fill(db::TClientDataSet* ds) {
    // Field pointers are looked up once, so the timed loop does only Append, the field writes and
    // Post.
    db::TField* f[13];
    for (int i = 0; i < 13; ++i)
        f[i] = ds->Fields(i);
    for (int r = 0; r < Rows; ++r) {
        ds->Append();
        f[0]->SetAsString("Y");
        f[1]->SetAsString(" ");
        f[2]->SetAsString("61");
        // The value depends on parity: odd r gets 6101 and even r gets 6102. The locate target,
        // 99990, is even, so its key uses 6102.
        f[3]->SetAsString(r % 2 ? "6101" : "6102");
        f[4]->SetAsString(std::to_string(20260000000 + r));
        f[5]->SetAsString("2026/12/11");
        f[6]->SetAsString("2027/01/10");
        f[7]->SetAsString("RMB");
        f[8]->SetAsFloat(1);
        f[9]->SetAsFloat(r * 1.25);
        f[10]->SetAsFloat(r * 1.25);
        f[11]->SetAsFloat(r * 1.25);
        f[12]->SetAsFloat(r * 1.25);
        ds->Post();
    }
}

void BM_Append100k(benchmark::State& state) {
    long grown = 0;
    for (auto _ : state) {
        const long before = ResidentKiB();
        db::TClientDataSet* ds = JobDataSet();
        Fill(ds);
        // Only the last iteration's growth survives to the counter. Free runs after the second
        // sample, with timing paused.
        grown = ResidentKiB() - before;
        state.PauseTiming();
        ds->Free();
        state.ResumeTiming();
    }
    // Converts KiB to MiB, so 51200 KiB is reported as 50.
    state.counters["RSS_MiB"] = double(grown) / 1024;
}
BENCHMARK(BM_Append100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// Built on the first Data() call, so the 100,000-row fill runs once, before the first timed loop
// that needs it. It is freed at program exit.
struct Loaded {
    db::TClientDataSet* Ds = JobDataSet();
    Loaded() { Fill(Ds); }
    ~Loaded() { Ds->Free(); }
};
Loaded& Data() {
    static Loaded data;
    return data;
}

void BM_WalkSum100k(benchmark::State& state) {
    db::TClientDataSet* ds = Data().Ds;
    db::TField* amount = ds->FieldByName("TA0293031");
    db::TField* checked = ds->FieldByName("checked");
    for (auto _ : state) {
        double sum = 0;
        ds->DisableControls();
        for (ds->First(); !ds->Eof(); ds->Next())
            if (checked->AsString() == "Y") sum += amount->AsFloat();
        ds->EnableControls();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_WalkSum100k)->Unit(benchmark::kMillisecond);

void BM_Locate3Fields100k(benchmark::State& state) {
    db::TClientDataSet* ds = Data().Ds;
    // 99990, whose amount is 99990 * 1.25 = 124987.5.
    const int target = Rows - 10;
    const ole::Variant key =
        ole::VarArrayOf({"6102", std::to_string(20260000000 + target), target * 1.25});
    for (auto _ : state)
        benchmark::DoNotOptimize(ds->Locate("TA001;TA002;TA0293031", key));
}
BENCHMARK(BM_Locate3Fields100k)->Unit(benchmark::kMillisecond);

void BM_FormatFloat(benchmark::State& state) {
    double v = 1234567.891;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rtl::FormatFloat("#,##0.00", v));
        // Each call formats a different value.
        v += 0.37;
    }
}
BENCHMARK(BM_FormatFloat);

} // namespace
