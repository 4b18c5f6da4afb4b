// Form classes declared from their form files: five levels of visual inheritance, each level's
// components, handlers and resource coming from its own form file alone.
#include "tests/forms/JobForms.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <map>
#include <type_traits>

using namespace vcl;
using job::TfrmTestJob;

void TfrmTestBase::FormCreate(TObject*) {
    Log += "create;";
}

void TfrmTestBase::btnOkClick(TObject*) {
    Log += "ok base;";
}

void TfrmTestBase::btnCancelClick(TObject*) {
    Log += "cancel base;";
}

void TfrmTestCondition::edCustomerChange(TObject*) {
    Log += "change " + edCustomer->Text() + ";";
}

void TfrmTestOption::chkAllClick(TObject*) {
    Log += "all;";
}

void TfrmTestOption::RunByCode(TObject*) {
    Log += "by code;";
}

void TfrmTestOption::DeclarePublished(rtl::TClassBuilder<TfrmTestOption>& c) {
    c.Str("Mode", &TfrmTestOption::Mode, &TfrmTestOption::SetMode);
    c.Method<&TfrmTestOption::RunByCode>("RunByCode");
}

void TfrmTestBatch::btnOkClick(TObject* Sender) {
    Log += "ok batch;";
    inherited::btnOkClick(Sender);
}

void TfrmTestBatch::edRunAtExit(TObject*) {
    Log += "exit;";
}

void TfrmTestJob::btnCloseClick(TObject*) {
    Log += "close job;";
}

void TfrmTestJob::btnPrintClick(TObject*) {
    Log += "print;";
}

// Each component is declared once, by the level whose file creates it, typed by its class.
static_assert(std::is_same_v<decltype(&TfrmTestJob::btnOk), TButton * TfrmTestBase::*>);
static_assert(std::is_same_v<decltype(&TfrmTestJob::edCustomer), TEdit * TfrmTestCondition::*>);
static_assert(std::is_same_v<decltype(&TfrmTestJob::tsOption), TTabSheet * TfrmTestOption::*>);
static_assert(std::is_same_v<decltype(&TfrmTestJob::edRunAt), TMaskEdit * TfrmTestBatch::*>);
static_assert(std::is_same_v<decltype(&TfrmTestJob::grdRows), TStringGrid * TfrmTestJob::*>);

TEST(FormClasses, FiveLevelsEachDeclaredFromItsOwnFormFile) {
    TfrmTestJob* f = Create<TfrmTestJob>(nullptr);

    // Every level publishes what its own file creates, and every field holds that component.
    const std::map<std::string, std::vector<std::string>> own = {
        {"TfrmTestBase", {"pnlTop", "pnlBottom", "btnOk", "btnCancel"}},
        {"TfrmTestCondition", {"lblCustomer", "edCustomer"}},
        {"TfrmTestOption", {"pgOption", "tsOption", "chkAll"}},
        {"TfrmTestBatch", {"tsSchedule", "edRunAt"}},
        {"TfrmTestJob", {"btnPrint", "grdRows"}},
    };
    size_t fields = 0;
    for (const rtl::TClassInfo* c = f->ClassInfo(); c != &TForm::StaticClassInfo(); c = c->Parent) {
        ASSERT_TRUE(own.count(c->Name)) << c->Name;
        std::vector<std::string> names;
        for (const rtl::TFieldInfo& field : c->Fields) {
            names.push_back(field.Name);
            EXPECT_EQ(field.Get(f), f->FindComponent(field.Name)) << field.Name;
            EXPECT_NE(field.Get(f), nullptr) << field.Name;
        }
        EXPECT_EQ(names, own.at(c->Name)) << c->Name;
        fields += names.size();
    }
    EXPECT_EQ(fields, 13u);
    EXPECT_EQ(f->ComponentCount(), 13);

    // Each level's changes to its ancestors' components hold; the lowest level's win.
    EXPECT_EQ(f->Name(), "frmTestJob");
    EXPECT_EQ(f->Caption(), "坏账冲销");
    EXPECT_EQ(f->ClientWidth(), 480);
    EXPECT_EQ(f->pnlTop->Caption(), "查询条件");
    EXPECT_EQ(f->btnOk->Caption(), "查询(&Q)");
    EXPECT_EQ(f->edCustomer->Text(), "C001");
    EXPECT_EQ(f->lblCustomer->FocusControl(), f->edCustomer);
    EXPECT_EQ(f->edCustomer->Parent(), f->pnlTop);
    EXPECT_EQ(f->btnPrint->Parent(), f->pnlBottom);
    EXPECT_EQ(f->tsSchedule->Parent(), f->pgOption);
    EXPECT_EQ(f->grdRows->Parent(), f->tsOption);
    EXPECT_EQ(f->grdRows->ColCount(), 3);
    EXPECT_EQ(f->edRunAt->EditMask(), "!99:99;1;_");
    // A property the option level publishes by its hook, set by the job's file.
    EXPECT_EQ(f->Mode(), "batch");
    EXPECT_NE(f->ClassInfo()->FindMethod("RunByCode"), nullptr);

    // Handlers of every level are bound; the batch level's override of the base's virtual
    // handler runs, and the job's file rebinds the base's cancel button to its own handler.
    EXPECT_EQ(f->Log, "create;");
    f->Log.clear();
    f->btnOk->Click();
    f->btnCancel->Click();
    f->btnPrint->Click();
    f->chkAll->Click();
    f->edCustomer->SetText("C002");
    f->edRunAt->OnExit()(f->edRunAt);
    EXPECT_EQ(f->Log, "ok batch;ok base;close job;print;all;change C002;exit;");
    f->Free();
}

TEST(FormClasses, EachLevelAloneLoadsItsOwnChain) {
    // A middle level is a form of its own: its descendants' components and handlers are not there.
    TfrmTestOption* f = Create<TfrmTestOption>(nullptr);
    EXPECT_EQ(f->Caption(), "选项窗体");
    EXPECT_EQ(f->ComponentCount(), 9);
    EXPECT_EQ(f->FindComponent("btnPrint"), nullptr);
    EXPECT_EQ(f->Mode(), "");
    f->btnOk->Click();
    f->btnCancel->Click();
    EXPECT_EQ(f->Log, "create;ok base;cancel base;");
    f->Free();
}
