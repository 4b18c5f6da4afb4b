// The data-aware edit in a real line edit: the first key the user types opens the record for
// editing and lands in the text; leaving writes the field.
#include "platform/db/DBCtrls.h"
#include "platform/db/wwClient.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/qt/QtViews.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace db;
using namespace vcl;

// Installing and enabling the Qt views before Show gives the form and its edit real Qt widgets.
// The test disables them again once the form is deleted.
TEST(DBEditView, TheFirstKeyOpensTheRecordAndLeavingWritesTheField) {
    vcl::qt::InstallQtViews();
    SetViewsEnabled(true);
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 300, 100);
    auto* ds = Create<TClientDataSet>(form);
    ds->FieldDefs().Add("MA017", TFieldType::ftString, 30);
    ds->CreateDataSet();
    ds->Append();
    ds->FieldByName("MA017")->SetAsString("账龄");
    // Posting leaves the record in browse, which is why the line edit starts out read-only.
    ds->Post();
    auto* source = Create<TDataSource>(form);
    source->SetDataSet(ds);
    auto* edit = Create<TDBEdit>(form);
    edit->SetParent(form);
    edit->SetDataSource(source);
    edit->SetDataField("MA017");
    auto* other = Create<TEdit>(form);
    other->SetParent(form);
    other->SetTop(40);
    form->Show();
    auto* line = qobject_cast<QLineEdit*>(vcl::qt::WidgetOf(*edit));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), "账龄");
    EXPECT_TRUE(line->isReadOnly());
    // Both the VCL focus and the Qt focus are set, so the key clicks go to the line edit as the
    // focused control.
    edit->SetFocus();
    line->setFocus();
    // end(false) puts the cursor after the text with nothing selected, so the keys add to it: 账龄
    // followed by 12 gives 账龄12.
    line->end(false);
    QTest::keyClicks(line, "12");
    EXPECT_EQ(ds->State(), TDataSetState::dsEdit);
    EXPECT_EQ(edit->Text(), "账龄12");
    // Moving the focus to the other edit is the exit that writes the edited text into the field.
    other->SetFocus();
    EXPECT_EQ(ds->FieldByName("MA017")->AsString(), "账龄12");
    delete form;
    SetViewsEnabled(false);
}
