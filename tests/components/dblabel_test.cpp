/*
 * Tests how a data-aware label places itself beside the control it is bound to, how it refuses a
 * second label on one control, and how it takes its caption from that control's data field. Each
 * test builds on the fixture's form, and the scripted responder collects the error dialogs. The
 * probe control below has only its published DataSource and DataField properties, registered with
 * the class builder, so the caption tests show the label works through those properties alone.
 */
#include "tests/components/Fixture.h"

#include "components/DBLabel.h"
#include "components/KtrEdit.h"

#include "platform/db/DBClient.h"

using namespace vcl;
using namespace components;

namespace {

// A control with the published DataSource and DataField a data-aware control has.
class TProbeDBControl : public TWinControl {
    RTL_DECLARE_CLASS(TProbeDBControl, TWinControl)
public:
    using TWinControl::TWinControl;
    db::TDataSource* DataSource() const { return FSource; }
    void SetDataSource(db::TDataSource* s) { FSource = s; }
    const std::string& DataField() const { return FField; }
    void SetDataField(const std::string& f) { FField = f; }
    db::TDataSource* FSource = nullptr;
    std::string FField;
};

} // namespace

#include "platform/rtl/ClassBuilder.h"

// Registers the two accessors as published properties under those exact names, so the label can
// find them by name at run time.
RTL_BEGIN_CLASS(TProbeDBControl, TWinControl)
c.Obj("DataSource", &TProbeDBControl::DataSource, &TProbeDBControl::SetDataSource);
c.Str("DataField", &TProbeDBControl::DataField, &TProbeDBControl::SetDataField);
RTL_END_CLASS

namespace {

TEST_F(ComponentsTest, DBLabelAlignsBesideItsControl) {
    auto* edit = new TEdit(Form);
    edit->SetParent(Form);
    auto* label = new TDBLabel(Form);
    label->SetParent(Form);
    label->SetAutoSize(false);
    label->SetBounds(0, 0, 60, 13);
    EXPECT_EQ(label->Caption(), "挂靠标签");

    struct Case {
        TPos Pos;
        int Gap, Left, Top, Width, Height;
        int WantLeft, WantTop;
    } cases[] = {
        {TPos::psLeft, 4, 121, 179, 86, 21, 121 - 60 - 4, 179 + 10 - 6},
        {TPos::psRight, 4, 121, 179, 86, 21, 121 + 86 + 4, 183},
        {TPos::psTop, 2, 121, 179, 86, 21, 121, 179 - 13 - 2},
        {TPos::psBottom, 2, 121, 179, 86, 21, 121, 179 + 21 + 2},
        {TPos::psLeft, 4, 10, 100, 86, 13, 0, 100}, // narrower than label + gap: left 0
        {TPos::psTop, 4, 10, 5, 86, 21, 10, 0},     // above the top: top 0
        {TPos::psLeft, 4, 200, 3, 86, 1, 136, 0},   // centred above the top: 0
    };
    for (const Case& c : cases) {
        // Unbinds first because binding the same control again does nothing, so it would not
        // realign. The fresh binding then applies this case's Pos and Gap.
        label->SetFocusControl(nullptr);
        edit->SetBounds(c.Left, c.Top, c.Width, c.Height);
        label->SetPos(c.Pos);
        label->SetGap(c.Gap);
        label->SetFocusControl(edit);
        // The expected values follow the control's bounds. In the first case, left is 121 − 60 − 4
        // = 57, and top centres the 13-pixel label on the 21-pixel edit: 179 + (21 − 13) / 2 =
        // 183. A negative result clamps to 0: 10 − 60 − 4 and 5 − 13 − 4 both give 0.
        EXPECT_EQ(label->Left(), c.WantLeft) << int(c.Pos) << " at " << c.Left;
        EXPECT_EQ(label->Top(), c.WantTop) << int(c.Pos) << " at " << c.Top;
    }
    // With AutoAlign off, moving the control or changing Pos leaves the label at 136, the left
    // from the last case.
    label->SetAutoAlign(false);
    edit->SetBounds(300, 200, 86, 21);
    label->SetPos(TPos::psRight);
    EXPECT_EQ(label->Left(), 136); // stays where it was
}

TEST_F(ComponentsTest, DBLabelRefusesASecondLabelForOneControl) {
    auto* edit = new TEdit(Form);
    edit->SetParent(Form);
    auto* first = new TDBLabel(Form);
    first->SetParent(Form);
    first->SetFocusControl(edit);
    auto* second = new TDBLabel(Form);
    second->SetParent(Form);
    // The second label stays unbound, and exactly one error dialog is recorded with the text
    // shown.
    second->SetFocusControl(edit);
    EXPECT_EQ(second->FocusControl(), nullptr);
    ASSERT_EQ(Responder->Dialogs.size(), 1u);
    EXPECT_EQ(Responder->Dialogs[0].Text, "不能同时有两个 DBLabel 指到同一个 Control.");
    EXPECT_EQ(Responder->Dialogs[0].Type, TMsgDlgType::mtError);
    first->SetFocusControl(edit); // the same binding again: nothing happens
    EXPECT_EQ(Responder->Dialogs.size(), 1u);
    // Deleting the bound control clears the label's FocusControl, so the label keeps no dangling
    // pointer.
    delete edit;
    EXPECT_EQ(first->FocusControl(), nullptr);
}

TEST_F(ComponentsTest, DBLabelTakesItsCaptionFromTheDataField) {
    db::TClientDataSet data(nullptr);
    data.FieldDefs().Add("MQ003", db::TFieldType::ftString, 10);
    data.CreateDataSet();
    data.FieldByName("MQ003")->SetDisplayLabel("客户编号");
    db::TDataSource source(nullptr);
    source.SetDataSet(&data);

    auto* control = new TProbeDBControl(Form);
    control->SetParent(Form);
    control->SetDataSource(&source);
    control->SetDataField("MQ003");
    auto* label = new TDBLabel(Form);
    label->SetParent(Form);
    label->SetFocusControl(control);
    EXPECT_EQ(label->Caption(), "客户编号");

    // With an unknown field, RefreshCaption keeps the caption that was set by hand.
    control->SetDataField("NOPE"); // no such field: the caption stays
    label->SetCaption("原样");
    label->RefreshCaption();
    EXPECT_EQ(label->Caption(), "原样");
    // With AutoCaption off, a valid field no longer overwrites the manual caption.
    label->SetAutoCaption(false);
    control->SetDataField("MQ003");
    label->RefreshCaption();
    EXPECT_EQ(label->Caption(), "原样");
    delete control;
}

} // namespace

namespace {

// The captioned data edits are data edits: they show their field and a label bound to them
// takes the field's display label.
TEST_F(ComponentsTest, CaptionedDataEditsShowTheirFieldAndLendTheirLabel) {
    db::TClientDataSet data(nullptr);
    data.FieldDefs().Add("MQ003", db::TFieldType::ftString, 10);
    data.CreateDataSet();
    data.FieldByName("MQ003")->SetDisplayLabel("客户编号");
    data.Append();
    data.FieldByName("MQ003")->SetAsString("C0001");
    data.Post();
    db::TDataSource source(nullptr);
    source.SetDataSet(&data);

    auto* edit = new TKtBtnDBEdit(Form);
    edit->SetParent(Form);
    edit->SetDataSource(&source);
    edit->SetDataField("MQ003");
    EXPECT_EQ(edit->Text(), "C0001");
    // MaxLength comes from the field's size of 10.
    EXPECT_EQ(edit->MaxLength(), 10);
    auto* label = new TDBLabel(Form);
    label->SetParent(Form);
    label->SetFocusControl(edit);
    EXPECT_EQ(label->Caption(), "客户编号");
    // After the dataset is put in edit mode, setting the field updates the edit's text with no
    // further call.
    data.Edit();
    data.FieldByName("MQ003")->SetAsString("C0002");
    EXPECT_EQ(edit->Text(), "C0002");
    delete edit;
    EXPECT_EQ(label->FocusControl(), nullptr);
}

} // namespace
