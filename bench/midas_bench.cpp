// The wire's figures: a small call over loopback (goal: median round trip under 100 us), a
// 100,000-row result over loopback against the same call in process (goal: at most 3x), and
// calls per second with 32 clients at once.
#include "platform/midas/SConnect.h"
#include "platform/midas/Server.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

using ole::Variant;

namespace {

constexpr const char* ProgID = "Orvane.WireBench";

class TBenchObject : public ole::TAutoObject {
public:
    TBenchObject() {
        Method("Echo", 1, [](Args& a) { return ole::ArgValue(a, 0); });
        // Rows shaped as a query answer: code, name, quantity, amount, date.
        Method("Rows", 1, [](Args& a) {
            const int n = ole::ArgValue(a, 0).AsInteger();
            Variant rows = ole::VarArrayCreate({0, n - 1});
            for (int i = 0; i < n; ++i)
                rows[i] =
                    ole::VarArrayOf({Variant(i), Variant("item " + std::to_string(i)),
                                     Variant(i * 1.5), Variant(ole::Currency{int64_t(i) * 12345}),
                                     Variant::FromDate(46000 + i % 365)});
            return rows;
        });
    }
};

// One server for the whole run, on a free loopback port.
midas::TSocketServer& Server() {
    static midas::TSocketServer* server = [] {
        ole::RegisterComFactory(ProgID, [] { return std::make_shared<TBenchObject>(); });
        midas::TServerConfig config;
        config.Port = 0;
        config.Classes.push_back({ProgID, ""});
        config.Threads = 4;
        auto* s = new midas::TSocketServer(config);
        s->Start();
        return s;
    }();
    return *server;
}

struct FreeComponent {
    void operator()(vcl::TComponent* c) const { c->Free(); }
};

std::unique_ptr<midas::TSocketConnection, FreeComponent> Connect() {
    std::unique_ptr<midas::TSocketConnection, FreeComponent> c(
        vcl::Create<midas::TSocketConnection>(nullptr));
    c->SetAddress("127.0.0.1");
    c->SetPort(Server().Port());
    c->SetServerName(ProgID);
    c->Open();
    return c;
}

void BM_SmallCallLoopback(benchmark::State& state) {
    auto c = Connect();
    Variant server = c->AppServer();
    for (auto _ : state)
        benchmark::DoNotOptimize(server.Invoke("Echo", {Variant(42)}));
}
// Process CPU time counts the server's threads too: on a shared machine it is the steadier
// figure beside the wall-clock time.
BENCHMARK(BM_SmallCallLoopback)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_RowsLoopback(benchmark::State& state) {
    auto c = Connect();
    Variant server = c->AppServer();
    for (auto _ : state)
        benchmark::DoNotOptimize(server.Invoke("Rows", {Variant(int(state.range(0)))}));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RowsLoopback)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_RowsInProcess(benchmark::State& state) {
    Server();
    Variant server = ole::CreateOleObject(ProgID);
    for (auto _ : state)
        benchmark::DoNotOptimize(server.Invoke("Rows", {Variant(int(state.range(0)))}));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RowsInProcess)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Each of the 32 threads is a client with its own connection; items per second is calls per
// second of all together.
void BM_Clients32(benchmark::State& state) {
    auto c = Connect();
    Variant server = c->AppServer();
    for (auto _ : state)
        benchmark::DoNotOptimize(server.Invoke("Echo", {Variant(state.thread_index())}));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Clients32)->Threads(32)->UseRealTime();

} // namespace
