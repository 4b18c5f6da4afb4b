// The lookup window over a catalogue of 10,000 rows (offscreen): opening it until the first
// paint is on screen, and the list following each key typed into the search box.
#include "suite/workcenter/F2Window.h"
#include "tests/workcenter_ui/Catalogue.h"

#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/qt/QtViews.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

using workcentertest::Catalogue;

// The modal run's user: waits for the first paint, then cancels.
class PaintThenCancel : public vcl::TScriptedResponder {
public:
    PaintThenCancel() {
        Modal = [](vcl::TCustomForm& form) {
            vcl::qt::WidgetOf(form)->repaint();
            QApplication::processEvents();
            form.SetModalResult(vcl::mrCancel);
        };
    }
};

void BM_LookupOpenAndFirstPaint(benchmark::State& state) {
    const auto request = Catalogue(size_t(state.range(0)));
    vcl::SetInteraction(std::make_unique<PaintThenCancel>());
    for (auto _ : state)
        benchmark::DoNotOptimize(workcenter::ShowLookupWindow(request));
    vcl::qt::InstallQtViews(); // the Qt dialogs again
}
BENCHMARK(BM_LookupOpenAndFirstPaint)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One key typed (an iteration): the filter over every row, the list and its count shown
// again, the list painted.
void BM_LookupFilterAsYouType(benchmark::State& state) {
    const auto request = Catalogue(size_t(state.range(0)));
    auto* form = vcl::Create<workcenter::TfrmF2Window>(nullptr);
    form->Setup(request);
    form->Show();
    QWidget* grid = vcl::qt::WidgetOf(*form->grdRows);
    const char* typed[] = {"c", "c1", "c12", "c123", "c12", "c1", "", "华", "华南", "华"};
    size_t key = 0;
    for (auto _ : state) {
        form->edSearch->UserInput(typed[key++ % std::size(typed)]);
        grid->repaint();
    }
    form->Free();
    QApplication::processEvents();
}
BENCHMARK(BM_LookupFilterAsYouType)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    vcl::qt::InstallQtViews();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
