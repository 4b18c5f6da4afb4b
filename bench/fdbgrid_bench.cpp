// One screen of the system's data grid over the write-off job's 13 fields at 100,000 records:
// row colours, check-box pictures, the current row; at the end of the data with the empty rows
// below; and with two amount columns drawn ledger-style.
#include "bench/JobFields.h"
#include "components/FDBGrid.h"

#include "platform/db/wwClient.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <string>

namespace {

constexpr int Rows = 100000;

struct Screen {
    Screen() {
        Data = vcl::Create<db::TwwClientDataSet>(nullptr);
        AddJobFieldDefs(Data->FieldDefs());
        Data->ControlType()->Add("checked;CheckBox;Y;N");
        Data->CreateDataSet();
        for (int i = 9; i < 13; ++i)
            static_cast<db::TFloatField*>(Data->Fields(i))->SetDisplayFormat("#,##0.00");
        db::TField* f[13];
        for (int i = 0; i < 13; ++i)
            f[i] = Data->Fields(i);
        for (int r = 0; r < Rows; ++r) {
            const double amount = r * 1.25;
            Data->Append();
            f[0]->SetAsString(r % 3 ? "Y" : "N");
            f[1]->SetAsString("客户破产清算，无法收回");
            f[2]->SetAsString("61");
            f[3]->SetAsString("6101");
            f[4]->SetAsString(std::to_string(20260000000 + r));
            f[5]->SetAsString("2026/12/11");
            f[6]->SetAsString("2027/01/10");
            f[7]->SetAsString("RMB");
            f[8]->SetAsFloat(1);
            for (int i = 9; i < 13; ++i)
                f[i]->SetAsFloat(amount);
            Data->Post();
        }
        Source = vcl::Create<db::TDataSource>(nullptr);
        Source->SetDataSet(Data);
        Grid = vcl::Create<components::TFDBGrid>(nullptr);
        Grid->SetBounds(0, 0, 1400, 452); // the job's step-2 page, wide enough for all columns
        Grid->SetDataSource(Source);
    }
    ~Screen() {
        Grid->Free();
        Source->Free();
        Data->Free();
    }
    db::TwwClientDataSet* Data;
    db::TDataSource* Source;
    components::TFDBGrid* Grid;
};

Screen& TheScreen() {
    static Screen* s = new Screen; // built once for all runs
    return *s;
}

void Paint(benchmark::State& state, int recNo, bool ledger) {
    Screen& s = TheScreen();
    s.Data->SetRecNo(recNo);
    components::TCurrencyStyle* style = s.Grid->CHNCurrencyFields();
    style->SetCurrencyNames("TA0293031C2;TA0293031C3");
    style->SetEnabled(ledger);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.Grid->PaintImage().constBits());
    state.counters["rows"] = s.Grid->DataRowCount();
}

void BM_PaintScreenMiddle(benchmark::State& state) {
    Paint(state, Rows / 2, false);
}
BENCHMARK(BM_PaintScreenMiddle)->Unit(benchmark::kMillisecond);

void BM_PaintScreenAtTheEnd(benchmark::State& state) {
    Screen& s = TheScreen();
    s.Data->SetRecNo(Rows);
    s.Data->Append(); // the last records and the empty rows below them
    Paint(state, Rows + 1, false);
    s.Data->Cancel();
}
BENCHMARK(BM_PaintScreenAtTheEnd)->Unit(benchmark::kMillisecond);

void BM_PaintScreenLedger(benchmark::State& state) {
    Paint(state, Rows / 2, true);
}
BENCHMARK(BM_PaintScreenLedger)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
