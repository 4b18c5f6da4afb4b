// Painting one screen of the data grid over the write-off grid's 13 fields at 100,000
// records, with the check-box column and the mapped combo column as the job form has them.
// The figure to hold: under 16 ms a screen.
#include "bench/JobFields.h"
#include "platform/db/wwClient.h"
#include "platform/db/wwDBComboBox.h"
#include "platform/db/wwDBGrid.h"
#include "platform/vcl/Forms.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Record count the fixture fills, and the modulus that the paint benchmark's record number wraps
// at.
constexpr int Rows = 100000;

// Built once through Fixture(), so the 100,000 appends stay outside the timed loop. The form owns
// the combo, data set, source and grid, so deleting it frees them all.
struct TGridFixture {
    TGridFixture() {
        // An application object is made only when none exists yet, and the offscreen platform is
        // set only if the environment names none. argc and argv are static because Qt keeps
        // references to them while the application lives.
        if (!QCoreApplication::instance()) {
            if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "bench_db";
            static char* argv[] = {name, nullptr};
            App = std::make_unique<QGuiApplication>(argc, argv);
        }
        Form = new vcl::TForm(nullptr);
        Combo = new db::TwwDBComboBox(Form);
        // The control-type entry for MQ003 names the combo by this name, so the combo column finds
        // it.
        Combo->SetName("cboMQ003G");
        for (const char* line :
             {"销售发票\t61", "预开发票\t6A", "多角贸易结账单\t66", "其他应收单\t6B"})
            Combo->Items()->Add(line);
        Ds = new db::TwwClientDataSet(Form);
        AddJobFieldDefs(Ds->FieldDefs());
        // The check-box column for field "checked" and the custom-edit column for MQ003, which
        // uses the combo named above.
        Ds->ControlType()->Add("checked;CheckBox;Y;N");
        Ds->ControlType()->Add("MQ003;CustomEdit;cboMQ003G;F");
        Ds->CreateDataSet();
        const char* codes[] = {"61", "6A", "66", "6B"};
        Ds->DisableControls();
        for (int r = 0; r < Rows; ++r) {
            Ds->Append();
            // r % 3 is zero for r = 0, 3, 6, …, so every third record gets "N" and the rest get
            // "Y".
            Ds->Fields(0)->SetAsString(r % 3 ? "Y" : "N");
            Ds->Fields(1)->SetAsString("坏账原因 " + std::to_string(r));
            Ds->Fields(2)->SetAsString(codes[r % 4]);
            Ds->Fields(3)->SetAsString("6110");
            // 20260000000 is beyond the range of int, so the literal has a wider integer type, and
            // each record gets a distinct number.
            Ds->Fields(4)->SetAsString(std::to_string(20260000000 + r));
            Ds->Fields(5)->SetAsString("2026/03/15");
            Ds->Fields(6)->SetAsString("2026/04/15");
            Ds->Fields(7)->SetAsString("NTD");
            Ds->Fields(8)->SetAsFloat(1);
            for (int k = 9; k < 13; ++k)
                Ds->Fields(k)->SetAsFloat(1234.5 + r);
            Ds->Post();
        }
        Ds->EnableControls();
        Source = new db::TDataSource(Form);
        Source->SetDataSet(Ds);
        Grid = new db::TwwDBGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 703, 420); // the job form's grid at its step-2 size
        Grid->SetDataSource(Source);
        Ds->SetRecNo(Rows / 2);
    }
    // The destructor body runs before the members are destroyed, so the form goes while App still
    // exists.
    ~TGridFixture() { delete Form; }
    std::unique_ptr<QGuiApplication> App;
    vcl::TForm* Form = nullptr;
    db::TwwDBComboBox* Combo = nullptr;
    db::TwwClientDataSet* Ds = nullptr;
    db::TDataSource* Source = nullptr;
    db::TwwDBGrid* Grid = nullptr;
};

// The function-local static is built on the first call and shared by every benchmark run.
TGridFixture& Fixture() {
    static TGridFixture f;
    return f;
}

void BM_GridPaintScreen(benchmark::State& state) {
    TGridFixture& f = Fixture();
    int step = 0;
    for (auto _ : state) {
        // A different screen each time: the window moves a page.
        f.Ds->SetRecNo(1 + (step++ * f.Grid->DataRowCount()) % Rows);
        // Using the pixel buffer keeps the paint from being optimised away.
        benchmark::DoNotOptimize(f.Grid->PaintImage().constBits());
    }
    // Set after the loop: the rows one screen shows and the records in the set.
    state.counters["rows"] = f.Grid->DataRowCount();
    state.counters["records"] = f.Ds->RecordCount();
}
BENCHMARK(BM_GridPaintScreen)->Unit(benchmark::kMillisecond);

} // namespace
