// Figures for the base form: a language package applied to a form of 200 components, and the
// same form converted for a traditional-Chinese interface through the language library.
#include "framework/KTForm.h"
#include "services/TranslatorU.h"
#include "suite/demo/DemoInstall.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/vcl/StdCtrls.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// 50 each of labels, edits, buttons and three-line combo boxes, with Chinese texts.
class TfrmLangBench : public TKTForm {
    RTL_DECLARE_CLASS(TfrmLangBench, TKTForm)
public:
    explicit TfrmLangBench(vcl::TComponent* owner) : TKTForm(owner) {
        SetName("frmLangBench");
        SetCaption("坏账冲销");
        for (int i = 0; i < 50; ++i) {
            const std::string n = std::to_string(i);
            auto* l = Add<vcl::TLabel>("lbl" + n);
            l->SetCaption("客户编号" + n);
            l->SetHint("业务员");
            auto* e = Add<vcl::TEdit>("ed" + n);
            e->SetHint("部门说明");
            auto* b = Add<vcl::TButton>("btn" + n);
            b->SetCaption("确定");
            b->SetHint("处理完毕");
            auto* c = Add<vcl::TComboBox>("cbo" + n);
            c->Items()->SetText("币别\r\n金额\r\n说明");
            c->SetItemIndex(1);
        }
    }

private:
    template <class C> C* Add(const std::string& name) {
        C* c = vcl::Create<C>(this);
        c->SetName(name);
        return c;
    }
};

} // namespace

RTL_BEGIN_CLASS(TfrmLangBench, TKTForm)
RTL_END_CLASS

namespace {

// A throw-away installation with the interface code page given, the registry and the ANSI code
// page pointed at it, and the language library on the library path.
struct Installation {
    std::filesystem::path Root;
    explicit Installation(const std::string& ui) {
        Root = std::filesystem::temp_directory_path() / ("ktform-bench-" + ui);
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root);
        demo::TDemoOptions o;
        o.UICodePage = ui;
        o.DBCodePage = ui;
        demo::TDemoLayout l = demo::CreateDemoInstallation(Root.string() + "/", o);
        setenv("ORVANE_REGISTRY", l.RegistryFile.c_str(), 1);
        setenv("ORVANE_ACP", "936", 1);
        setenv("ORVANE_LIBRARY_PATH", KTLANGUAGE_DIR, 1);
    }
    ~Installation() { std::filesystem::remove_all(Root); }
};

// 500 attributes over the 200 components: the form's caption and hint on the root; every
// label's caption, hint and colour, every edit's hint and colour, every button's caption, hint
// and font, every combo box's first line and 48 second lines.
std::string Package(int& attributes) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<frmLangBench Caption=\"Bad-debt write-off\" Hint=\"Write-off\">\n";
    attributes = 2;
    for (int i = 0; i < 50; ++i) {
        const std::string n = std::to_string(i);
        x += "  <lbl" + n + " Caption=\"Customer " + n +
             "\" Hint=\"Salesperson\" Font.Color=\"clRed\"/>\n";
        x += "  <ed" + n + " Hint=\"Department\" Font.Color=\"clBlue\"/>\n";
        x += "  <btn" + n + " Caption=\"OK\" Hint=\"Done\" Font.Name=\"Tahoma\"/>\n";
        x +=
            "  <cbo" + n + " Items_0=\"Currency\"" + (i < 48 ? " Items_1=\"Amount\"" : "") + "/>\n";
        attributes += i < 48 ? 10 : 9;
    }
    return x + "</frmLangBench>\n";
}

// The packages of the class chain read and applied, as every show of the form does.
void BM_ApplyLanguagePackage(benchmark::State& state) {
    Installation inst("936");
    int attributes = 0;
    std::ofstream(inst.Root / "MultiLanguage/CHS/TfrmLangBench.Lng") << Package(attributes);
    auto* f = vcl::Create<TfrmLangBench>(nullptr);
    if (f->ComponentCount() != 202) state.SkipWithError("wrong component count");
    for (auto _ : state)
        f->ApplyLanguage(true);
    if (f->Caption() != "Bad-debt write-off") state.SkipWithError("package not applied");
    state.counters["attributes"] = attributes;
    f->Free();
}
BENCHMARK(BM_ApplyLanguagePackage)->Unit(benchmark::kMillisecond);

// Only the application of the loaded package (no file, no parsing).
void BM_ApplyLoadedPackage(benchmark::State& state) {
    Installation inst("936");
    int attributes = 0;
    std::ofstream(inst.Root / "MultiLanguage/CHS/TfrmLangBench.Lng") << Package(attributes);
    auto* f = vcl::Create<TfrmLangBench>(nullptr);
    f->ApplyLanguage(false);
    for (auto _ : state)
        f->LangController->ApplyTo(f);
    f->Free();
}
BENCHMARK(BM_ApplyLoadedPackage)->Unit(benchmark::kMillisecond);

// The whole form converted for a traditional interface (captions, hints, lines, fonts): 300
// texts through the language library per run.
void BM_ConvertFormTraditional(benchmark::State& state) {
    Installation inst("950");
    auto* f = vcl::Create<TfrmLangBench>(nullptr);
    if (f->UIConvertMode() != 2) state.SkipWithError("not a traditional interface");
    for (auto _ : state)
        f->KtConverter->ConvertForm(f, true);
    if (f->Caption() != "坏账冲销" || f->FindComponent("btn0") == nullptr ||
        static_cast<vcl::TButton*>(f->FindComponent("btn0"))->Caption() != "確定")
        state.SkipWithError("not converted");
    f->Free();
}
BENCHMARK(BM_ConvertFormTraditional)->Unit(benchmark::kMillisecond);

// What each further converter pays: the library load and its first text. The converters of the
// language library are opened on the first text of the process and stay, so this is small; if
// they were opened per text, the form conversion above would take seconds.
void BM_ConverterFirstText(benchmark::State& state) {
    Installation inst("950");
    vcl::TComponent owner(nullptr);
    for (auto _ : state) {
        auto* cv = vcl::Create<TCodeConverter>(&owner);
        benchmark::DoNotOptimize(cv->GbToBig5("确定"));
        cv->Free();
    }
}
BENCHMARK(BM_ConverterFirstText)->Unit(benchmark::kMillisecond);

} // namespace
