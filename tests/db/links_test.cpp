/*
 * Checks what data links hear from a client dataset holding two rows, reached through a data
 * source. A recording link logs each notification as a word, and each test clears that log before
 * comparing it with the expected sequence. The tests cover state changes, scrolling, field edits,
 * nested DisableControls, the source's own events and Enabled, and AutoEdit. They also cover a
 * field link that writes typed text back. Freeing a source, a dataset or a link must clear every
 * pointer the other side holds.
 */
#include "DbTest.h"

#include <gtest/gtest.h>

namespace {

using dbtest::AddRow;
using dbtest::JobDataSet;
using dbtest::TRecordingLink;

// Owner is declared first, so it exists before the dataset and source it owns. Link is declared
// last, so it is destroyed before Owner frees the source it is attached to.
struct LinkTest : ::testing::Test {
    dbtest::TOwner Owner;
    db::TwwClientDataSet* Ds = JobDataSet(Owner.C);
    db::TDataSource* Source = vcl::Create<db::TDataSource>(Owner.C);
    TRecordingLink Link;
    LinkTest() {
        AddRow(Ds, "Y", "61", "1", 10, 70);
        AddRow(Ds, "Y", "61", "2", 20, 140);
        Ds->First();
        Source->SetDataSet(Ds);
        // The source already has an open dataset here, so the link is active as soon as it
        // attaches.
        Link.SetDataSource(Source);
    }
};

TEST_F(LinkTest, LinksHearStateScrollAndFieldChanges) {
    EXPECT_TRUE(Link.Active());
    EXPECT_EQ(Link.Joined(), "active");
    Link.Log.clear();
    Ds->Next();
    Ds->Edit();
    Ds->FieldByName("MA017")->SetAsString("r");
    Ds->Post();
    // Next logs scrolled1 for one record of distance. Edit logs a state change and a record change
    // with no field. Setting MA017 logs a change naming that field. Post asks for an update before
    // writing, then logs the return to browse and a data change.
    EXPECT_EQ(Link.Joined(), "scrolled1 editing record:- record:MA017 update browsing changed");
    Link.Log.clear();
    Ds->Close();
    EXPECT_EQ(Link.Joined(), "inactive");
    EXPECT_FALSE(Link.Active());
}

TEST_F(LinkTest, DisabledControlsNestAndHearOneChangeAtTheEnd) {
    Link.Log.clear();
    // The calls nest: two DisableControls need two EnableControls before links hear anything
    // again.
    Ds->DisableControls();
    Ds->DisableControls();
    Ds->Next();
    Ds->EnableControls();
    EXPECT_TRUE(Ds->ControlsDisabled());
    Ds->Prior();
    EXPECT_TRUE(Link.Log.empty());
    Ds->EnableControls();
    EXPECT_FALSE(Ds->ControlsDisabled());
    // The two moves made while disabled reach the link as a single change, once the count returns
    // to zero.
    EXPECT_EQ(Link.Joined(), "changed");
    Ds->EnableControls(); // one too many: ignored
    EXPECT_FALSE(Ds->ControlsDisabled());
    Ds->DisableControls();
    EXPECT_TRUE(Ds->ControlsDisabled());
    Ds->EnableControls();
}

TEST_F(LinkTest, SourceEventsAndEnabled) {
    std::vector<std::string> log;
    dbtest::THook<rtl::TObject*, db::TField*> dataChange;
    dataChange.Fn = [&](rtl::TObject*, db::TField* f) {
        log.push_back("data:" + (f ? f->FieldName() : std::string("-")));
    };
    dbtest::THook<rtl::TObject*> stateChange;
    stateChange.Fn = [&](rtl::TObject*) { log.push_back("state"); };
    Source->SetOnDataChange(dataChange.Event());
    Source->SetOnStateChange(stateChange.Event());
    Ds->Edit();
    Ds->FieldByName("checked")->SetAsString("N");
    Ds->Cancel();
    // Edit and Cancel each give a state event and then a data change with no field. Setting the
    // field gives the one data change that names it.
    EXPECT_EQ(log,
              (std::vector<std::string>{"state", "data:-", "data:checked", "state", "data:-"}));

    Link.Log.clear();
    // A disabled source reports inactive to its links and passes on nothing further, so Next adds
    // nothing to the log.
    Source->SetEnabled(false);
    EXPECT_EQ(Source->State(), db::TDataSetState::dsInactive);
    EXPECT_FALSE(Link.Active());
    Ds->Next();
    EXPECT_EQ(Link.Joined(), "inactive");
    Source->SetEnabled(true);
    EXPECT_TRUE(Link.Active());
}

TEST_F(LinkTest, EditThroughTheLinkFollowsAutoEdit) {
    Source->SetAutoEdit(false);
    EXPECT_FALSE(Link.Edit());
    EXPECT_EQ(Ds->State(), db::TDataSetState::dsBrowse);
    Source->SetAutoEdit(true);
    EXPECT_TRUE(Link.Edit());
    EXPECT_EQ(Ds->State(), db::TDataSetState::dsEdit);
    Ds->Cancel();
    // A read-only link refuses to edit even though AutoEdit is on.
    Link.ReadOnly = true;
    EXPECT_FALSE(Link.Edit());
}

// A control that holds only a data source: its field link writes the typed text when the
// dataset posts or moves.
struct TEditControl : vcl::TComponent {
    db::TFieldDataLink Link;
    std::string Text;
    bool Shown = false;
    explicit TEditControl(vcl::TComponent* owner) : vcl::TComponent(owner) {
        Link.Control = this;
        Link.SetOnDataChange(rtl::MethodOf<&TEditControl::DataChange>(this));
        Link.SetOnUpdateData(rtl::MethodOf<&TEditControl::UpdateData>(this));
    }
    void DataChange(rtl::TObject*) {
        // With no field bound, the text is empty.
        Text = Link.Field() ? Link.Field()->Text() : "";
        Shown = true;
    }
    // Runs when the link asks for the pending text, before the dataset posts or moves.
    void UpdateData(rtl::TObject*) { Link.Field()->SetText(Text); }
    void Type(const std::string& text) {
        // If the link cannot put the dataset into edit (AutoEdit off, read-only), the typed text
        // is dropped.
        if (!Link.Edit()) return;
        Text = text;
        // Marks the link as modified so that UpdateData runs before the record is posted.
        Link.Modified();
    }
};

TEST_F(LinkTest, FieldLinkShowsAndWritesBack) {
    TEditControl edit(nullptr);
    edit.Link.SetFieldName("MA017");
    edit.Link.SetDataSource(Source);
    EXPECT_EQ(edit.Link.Field(), Ds->FieldByName("MA017"));
    EXPECT_EQ(edit.Text, " ");
    edit.Type("bad debt");
    EXPECT_EQ(Ds->State(), db::TDataSetState::dsEdit);
    Ds->Next(); // the pending text is written and posted
    Ds->First();
    EXPECT_EQ(Ds->FieldByName("MA017")->AsString(), "bad debt");
    EXPECT_EQ(edit.Text, "bad debt");
    EXPECT_TRUE(edit.Link.CanModify());
    // A read-only field makes CanModify false, even though the dataset can still be edited.
    Ds->FieldByName("MA017")->SetReadOnly(true);
    EXPECT_FALSE(edit.Link.CanModify());
}

TEST_F(LinkTest, FreeingEitherSideLeavesNoDanglingPointers) {
    auto* other = vcl::Create<db::TDataSource>(Owner.C);
    other->SetDataSet(Ds);
    TRecordingLink second;
    second.SetDataSource(other);
    // Freeing the source detaches every link on it, so the link no longer points at it.
    other->Free();
    EXPECT_EQ(second.DataSource(), nullptr);
    EXPECT_FALSE(second.Active());

    Link.Log.clear();
    Ds->Free();
    EXPECT_EQ(Source->DataSet(), nullptr);
    EXPECT_FALSE(Link.Active());
    EXPECT_EQ(Link.Joined(), "inactive");
    {
        TRecordingLink shortLived;
        shortLived.SetDataSource(Source);
    } // removes itself from the source
    Source->Free();
    EXPECT_EQ(Link.DataSource(), nullptr);
}

TEST_F(LinkTest, FieldsOwnedElsewhereOutliveOrPrecedeTheirDataSet) {
    auto* cds = vcl::Create<db::TClientDataSet>(Owner.C);
    auto* field = vcl::Create<db::TStringField>(Owner.C);
    field->SetFieldName("A");
    field->SetDataSet(cds);
    cds->CreateDataSet();
    // The field is owned by Owner, not by the dataset. Freeing the dataset leaves the field alive
    // and detached, and it reads as null.
    cds->Free();
    EXPECT_EQ(field->DataSet(), nullptr);
    EXPECT_TRUE(field->IsNull());
}

} // namespace

namespace {

TEST_F(LinkTest, SwitchingToAnotherOpenDataSetTellsTheLinks) {
    // otherForm frees the new dataset when the test body ends. Freeing a dataset clears the
    // source's pointer to it, as shown above.
    dbtest::TOwner otherForm;
    auto* other = dbtest::JobDataSet(otherForm.C);
    Link.Log.clear();
    Source->SetDataSet(other);
    // The new dataset is already open, so links hear a single layout change rather than inactive
    // followed by active.
    EXPECT_EQ(Link.Joined(), "layout");
    EXPECT_EQ(Link.DataSet(), other);
}

} // namespace
