// Language packages: any text either fails to parse with a reason, or is applied to a form with
// the usual kinds of controls (lines, list-view columns and items, status panels, fonts, colours)
// without crashing, leaking or growing without bound.
#include "services/LanguageController.h"

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

vcl::TForm* MakeForm() {
    auto* form = vcl::Create<vcl::TForm>(nullptr);
    form->SetName("frmTest");
    auto name = [](vcl::TComponent* c, const char* n) { c->SetName(n); };
    auto* ok = vcl::Create<vcl::TButton>(form);
    name(ok, "btnOk");
    auto* combo = vcl::Create<vcl::TComboBox>(form);
    name(combo, "cboType");
    combo->Items()->SetText("一\r\n二\r\n三");
    combo->SetItemIndex(1);
    auto* label = vcl::Create<vcl::TLabel>(form);
    name(label, "lblCustomer");
    auto* list = vcl::Create<vcl::TListView>(form);
    name(list, "lstScheme");
    list->Columns()->Add()->SetCaption("方案名称");
    list->Items()->Add()->SetCaption("方案一");
    auto* status = vcl::Create<vcl::TStatusBar>(form);
    name(status, "sbMain");
    status->Panels()->Add()->SetText("就绪");
    auto* memo = vcl::Create<vcl::TMemo>(form);
    name(memo, "mmNote");
    memo->Lines()->SetText("第一行");
    return form;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    xml::Document doc = xml::Document::Create();
    if (!doc.LoadXML(text)) {
        if (doc.ParseError().Reason.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    vcl::TForm* form = MakeForm();
    rtl::TStringList exclude;
    exclude.Add("lblCustomer");
    // Whatever a package says, applying it raises nothing: a bad attribute is skipped.
    TLangReader reader(doc, exclude, {}, {});
    reader.Apply(form);
    form->Free();
    return 0;
}
