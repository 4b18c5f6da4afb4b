/*
 * Exercises the client dataset on its own: navigation, insert, append, delete, state errors, event
 * order, field validation and text conversion, formats, code-page cutting, bookmarks, Locate and
 * Lookup, indexes, loading and persistent fields. Most tests share the DataSetTest fixture, which
 * makes the job dataset from JobDataSet on a test owner and fills it with rows through AddRow. F
 * reaches a field by name and Column reads one column of every row without moving the cursor.
 * ErrorOf turns a call into the message it raised, so each expected error is compared as plain
 * text, together with the dataset name that prefixes it.
 */
#include "DbTest.h"

#include "platform/rtl/TypInfo.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using db::TDataSetState;
using db::TFieldType;
using dbtest::AddRow;
using dbtest::JobDataSet;
using dbtest::TDataSetHook;
using dbtest::TFieldHook;
using dbtest::TRecordingLink;

// Returns the EDatabaseError message, or any other std::exception's text behind "other error: ",
// or "no error" when f returns normally, so a wrong exception type never matches an expected
// message even when its text does.
template <class F> std::string ErrorOf(F f) {
    try {
        f();
    } catch (const db::EDatabaseError& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return std::string("other error: ") + e.what();
    }
    return "no error";
}

struct DataSetTest : ::testing::Test {
    dbtest::TOwner Owner;
    // Members are initialized in declaration order, so Owner exists before JobDataSet places the
    // dataset on Owner.C; the tests rely on it being active and empty from the start.
    db::TwwClientDataSet* Ds = JobDataSet(Owner.C);
    db::TField* F(const char* name) { return Ds->FieldByName(name); }
    // Row i gets "i" in TA002 and 10*i in TA0293031, with TA001 "61" and checked "Y"; Fill(4)
    // gives amounts 10, 20, 30 and 40, which add up to the 100 checked further down.
    void Fill(int n) {
        for (int i = 1; i <= n; ++i)
            AddRow(Ds, "Y", "61", std::to_string(i).c_str(), i * 10.0, i * 70.0);
    }
    // TextOf reads row i by its index, so the current record stays where it was; the result joins
    // the texts with commas, for example "1,2,3".
    std::string Column(const char* name) {
        std::string s;
        for (int i = 0; i < Ds->RecordCount(); ++i)
            s += (i ? "," : "") + F(name)->TextOf(i);
        return s;
    }
};

// An active but empty dataset is at Bof and Eof at once with RecNo 0, and Next there does nothing.
TEST_F(DataSetTest, NavigationKeepsBofEofAndRecNo) {
    EXPECT_TRUE(Ds->Active());
    EXPECT_TRUE(Ds->IsEmpty());
    EXPECT_TRUE(Ds->Bof() && Ds->Eof());
    EXPECT_EQ(Ds->RecNo(), 0);
    Ds->Next(); // nothing to move to
    Fill(5);
    Ds->First();
    EXPECT_TRUE(Ds->Bof());
    EXPECT_FALSE(Ds->Eof());
    EXPECT_EQ(F("TA002")->AsString(), "1");
    // MoveBy returns how many records it really moved: from 1 by 3 gives 3 and lands on 4, and
    // from 4 by 10 only one move is left, after which Eof is set.
    EXPECT_EQ(Ds->MoveBy(3), 3);
    EXPECT_EQ(Ds->RecNo(), 4);
    EXPECT_EQ(Ds->MoveBy(10), 1); // stops at the last record
    EXPECT_TRUE(Ds->Eof());
    // Next at Eof keeps the last record current; Prior then clears Eof and moves to 4.
    Ds->Next();
    EXPECT_EQ(Ds->RecNo(), 5);
    Ds->Prior();
    EXPECT_FALSE(Ds->Eof());
    EXPECT_EQ(Ds->RecNo(), 4);
    // From 4 back by 10 only 3 moves are possible, ending on the first record with Bof set.
    EXPECT_EQ(Ds->MoveBy(-10), -3);
    EXPECT_TRUE(Ds->Bof());
    Ds->SetRecNo(3);
    EXPECT_EQ(F("TA002")->AsString(), "3");
    Ds->Last();
    EXPECT_TRUE(Ds->Eof());
    EXPECT_EQ(Ds->RecordCount(), 5);

    int walked = 0;
    // Next on the last record sets Eof without moving, so the body runs once per record.
    for (Ds->First(); !Ds->Eof(); Ds->Next())
        ++walked;
    EXPECT_EQ(walked, 5);
}

// Insert puts the new record at the current position, so after posting it is record 2 and the old
// 2 and 3 move down; Append still goes to the end even when the cursor sits on the first record.
TEST_F(DataSetTest, InsertGoesBeforeTheCurrentRecordAppendAtTheEnd) {
    Fill(3);
    Ds->SetRecNo(2);
    Ds->Insert();
    EXPECT_EQ(Ds->State(), TDataSetState::dsInsert);
    F("TA002")->SetAsString("new");
    Ds->Post();
    EXPECT_EQ(Ds->RecNo(), 2);
    EXPECT_EQ(Column("TA002"), "1,new,2,3");
    Ds->First();
    Ds->Append();
    F("TA002")->SetAsString("end");
    Ds->Post();
    EXPECT_EQ(Column("TA002"), "1,new,2,3,end");
    EXPECT_EQ(Ds->RecNo(), 5);
}

// A modified record is posted by Next before the move, so the state is back to browse; an appended
// record nobody typed into is cancelled by moving away, so the count stays 2.
TEST_F(DataSetTest, MovingPostsAModifiedRecordAndDropsAnUntouchedInsert) {
    Fill(2);
    Ds->First();
    Ds->Edit();
    F("MA017")->SetAsString("reason");
    EXPECT_TRUE(Ds->Modified());
    Ds->Next(); // posts
    EXPECT_EQ(Ds->State(), TDataSetState::dsBrowse);
    Ds->First();
    EXPECT_EQ(F("MA017")->AsString(), "reason");

    Ds->Append();
    Ds->First(); // nothing typed: cancelled, not posted
    EXPECT_EQ(Ds->RecordCount(), 2);

    Ds->Edit();
    F("MA017")->SetAsString("dropped");
    // Cancel puts back the values from before Edit, here the text posted earlier.
    Ds->Cancel();
    EXPECT_EQ(F("MA017")->AsString(), "reason");
}

// With no record to edit, Edit starts an insert instead.
TEST_F(DataSetTest, EditOnAnEmptyDataSetInserts) {
    Ds->Edit();
    EXPECT_EQ(Ds->State(), TDataSetState::dsInsert);
}

// Deleting record 2 of 3 makes the old third record current; deleting that last record makes the
// new last one current.
TEST_F(DataSetTest, DeleteMovesToTheNextRecord) {
    Fill(3);
    Ds->SetRecNo(2);
    Ds->Delete();
    EXPECT_EQ(Column("TA002"), "1,3");
    EXPECT_EQ(F("TA002")->AsString(), "3");
    Ds->Delete(); // the last one: the new last becomes current
    EXPECT_EQ(F("TA002")->AsString(), "1");
    Ds->Delete();
    EXPECT_TRUE(Ds->IsEmpty());
    // A fourth Delete on the empty dataset is refused, with the dataset name cds01 in front of the
    // message.
    EXPECT_EQ(ErrorOf([&] { Ds->Delete(); }),
              "cds01: Cannot perform this operation on an empty dataset");
}

TEST_F(DataSetTest, MisuseGetsTheVclErrors) {
    Fill(1);
    // Post and field assignments both need edit or insert state, and a single browsing record is
    // not enough.
    EXPECT_EQ(ErrorOf([&] { Ds->Post(); }), "cds01: Dataset not in edit or insert mode");
    EXPECT_EQ(ErrorOf([&] { F("MA017")->SetAsString("x"); }),
              "cds01: Dataset not in edit or insert mode");
    EXPECT_EQ(ErrorOf([&] { Ds->FieldByName("NOPE"); }), "cds01: Field 'NOPE' not found");
    // FindField matches the name whatever its case: ta002 finds TA002.
    EXPECT_EQ(Ds->FindField("ta002"), F("TA002"));
    EXPECT_EQ(ErrorOf([&] { Ds->CreateDataSet(); }),
              "cds01: Cannot perform this operation on an open dataset");
    // A read-only field refuses assignment even while the dataset edits; Cancel leaves edit state
    // before the dataset itself is made read-only.
    F("TA001")->SetReadOnly(true);
    Ds->Edit();
    EXPECT_EQ(ErrorOf([&] { F("TA001")->SetAsString("x"); }),
              "cds01: Field 'TA001' cannot be modified");
    Ds->Cancel();
    Ds->SetReadOnly(true);
    EXPECT_EQ(ErrorOf([&] { Ds->Edit(); }), "cds01: Cannot modify a read-only dataset");
    Ds->Close();
    // Once closed, even navigation is refused.
    EXPECT_EQ(ErrorOf([&] { Ds->First(); }),
              "cds01: Cannot perform this operation on a closed dataset");
}

// Every dataset event is bound by its published name and writes that name into the log, so the log
// shows the order of the events. Append gives BeforeInsert, then the scroll onto the new record
// around OnNewRecord and AfterInsert; First while editing posts before it scrolls; Delete scrolls
// to the next record between BeforeDelete and AfterDelete; Edit and Cancel do not scroll.
TEST_F(DataSetTest, EventsRunInVclOrder) {
    std::vector<std::string> log;
    std::vector<std::unique_ptr<TDataSetHook>> hooks;
    // Bound through the published properties, as a form resource binds them.
    auto bind = [&](const char* name) {
        // Each hook is kept in its own heap object, so its address stays fixed when the vector
        // grows and the bound event still points at it.
        hooks.push_back(std::make_unique<TDataSetHook>());
        hooks.back()->Fn = [&log, name](db::TDataSet*) { log.push_back(name); };
        rtl::SetMethodProp(Ds, name, hooks.back()->Event().M);
    };
    bind("BeforeInsert");
    bind("AfterInsert");
    bind("OnNewRecord");
    bind("BeforeEdit");
    bind("AfterEdit");
    bind("BeforePost");
    bind("AfterPost");
    bind("BeforeCancel");
    bind("AfterCancel");
    bind("BeforeDelete");
    bind("AfterDelete");
    bind("BeforeScroll");
    bind("AfterScroll");
    TFieldHook change;
    // OnChange logs the value just set, which shows it runs at each assignment, before any
    // BeforePost.
    change.Fn = [&](db::TField* f) { log.push_back("OnChange:" + f->AsString()); };
    F("checked")->SetOnChange(change.Event());

    Ds->Append();
    F("checked")->SetAsString("Y");
    Ds->Post();
    Ds->Edit();
    F("checked")->SetAsString("N");
    Ds->First(); // posts on the way
    Ds->Edit();
    Ds->Cancel();
    Ds->Delete();
    const std::vector<std::string> expected = {
        "BeforeInsert", "BeforeScroll", "OnNewRecord",  "AfterInsert",  "AfterScroll",
        "OnChange:Y",   "BeforePost",   "AfterPost",    "BeforeEdit",   "AfterEdit",
        "OnChange:N",   "BeforePost",   "AfterPost",    "BeforeScroll", "AfterScroll",
        "BeforeEdit",   "AfterEdit",    "BeforeCancel", "AfterCancel",  "BeforeDelete",
        "BeforeScroll", "AfterDelete",  "AfterScroll"};
    EXPECT_EQ(log, expected);
}

// A value set in OnNewRecord leaves Modified false, so moving away cancels the appended record
// like an untouched insert and the dataset stays empty.
TEST_F(DataSetTest, ValuesSetInOnNewRecordDoNotCountAsATypedRecord) {
    TDataSetHook newRecord;
    newRecord.Fn = [&](db::TDataSet*) { F("checked")->SetAsString("Y"); };
    Ds->SetOnNewRecord(newRecord.Event());
    Ds->Append();
    EXPECT_EQ(F("checked")->AsString(), "Y");
    EXPECT_FALSE(Ds->Modified());
    Ds->First();
    EXPECT_TRUE(Ds->IsEmpty());
}

// An EAbort from BeforePost leaves Post, and the dataset stays in dsEdit with the typed value, so
// the user can mend it and post again.
TEST_F(DataSetTest, ARefusedPostKeepsTheEdit) {
    Fill(1);
    TDataSetHook refuse;
    refuse.Fn = [](db::TDataSet*) { throw rtl::EAbort("Operation aborted"); };
    Ds->SetBeforePost(refuse.Event());
    Ds->Edit();
    F("MA017")->SetAsString("typed");
    EXPECT_THROW(Ds->Post(), rtl::EAbort);
    EXPECT_EQ(Ds->State(), TDataSetState::dsEdit);
    EXPECT_EQ(F("MA017")->AsString(), "typed");
}

TEST_F(DataSetTest, RequiredAndValidatedFields) {
    auto* cds = vcl::Create<db::TClientDataSet>(Owner.C);
    cds->SetName("cdsReq");
    // The fourth argument true makes CODE required, so Post refuses an appended record with CODE
    // empty.
    cds->FieldDefs().Add("CODE", TFieldType::ftString, 4, true);
    cds->FieldDefs().Add("QTY", TFieldType::ftInteger);
    cds->CreateDataSet();
    cds->Append();
    EXPECT_EQ(ErrorOf([&] { cds->Post(); }), "cdsReq: Field 'CODE' must have a value");

    TFieldHook validate;
    validate.Fn = [](db::TField* f) {
        // DatabaseError is raised with the bare text, so the expected message below carries no
        // dataset name.
        if (f->AsInteger() < 0) db::DatabaseError("negative quantity");
    };
    db::TField* qty = cds->FieldByName("QTY");
    qty->SetOnValidate(validate.Event());
    qty->SetAsInteger(5);
    // A value refused by OnValidate is not stored: the field keeps the 5 set before.
    EXPECT_EQ(ErrorOf([&] { qty->SetAsInteger(-1); }), "negative quantity");
    EXPECT_EQ(qty->AsInteger(), 5); // the refused value is not kept
}

TEST_F(DataSetTest, NumericFieldsReadTypedTextOrRefuseIt) {
    auto* cds = vcl::Create<db::TClientDataSet>(Owner.C);
    cds->SetName("cdsNum");
    cds->FieldDefs().Add("AMT", TFieldType::ftFloat);
    cds->FieldDefs().Add("CNT", TFieldType::ftInteger);
    cds->FieldDefs().Add("SML", TFieldType::ftSmallint);
    cds->FieldDefs().Add("OK", TFieldType::ftBoolean);
    cds->CreateDataSet();
    cds->Append();
    db::TField* amt = cds->FieldByName("AMT");
    db::TField* cnt = cds->FieldByName("CNT");
    db::TField* sml = cds->FieldByName("SML");
    // Edit text may carry a thousands separator: "1,234.5" is read as 1234.5; empty text makes the
    // field null and its display text empty.
    amt->SetEditText("1,234.5");
    EXPECT_DOUBLE_EQ(amt->AsFloat(), 1234.5);
    amt->SetEditText("");
    EXPECT_TRUE(amt->IsNull());
    EXPECT_EQ(amt->DisplayText(), "");
    // Each row is a field, a text it must refuse and the exact message: a misplaced separator, a
    // fraction in an integer, 40000 above the smallint range, and a word that is no boolean.
    struct {
        db::TField* Field;
        const char* Text;
        const char* Error;
    } bad[] = {
        {amt, "abc", "cdsNum: 'abc' is not a valid floating point value for field 'AMT'"},
        {amt, "1,2,3", "cdsNum: '1,2,3' is not a valid floating point value for field 'AMT'"},
        {cnt, "1.5", "cdsNum: '1.5' is not a valid integer value for field 'CNT'"},
        {cnt, "x1", "cdsNum: 'x1' is not a valid integer value for field 'CNT'"},
        {sml, "40000",
         "cdsNum: 40000 is not a valid value for field 'SML'. The allowed range is -32768 to "
         "32767"},
        {cds->FieldByName("OK"), "maybe",
         "cdsNum: 'maybe' is not a valid boolean value for field 'OK'"},
    };
    for (const auto& b : bad)
        EXPECT_EQ(ErrorOf([&] { b.Field->SetText(b.Text); }), b.Error);
    EXPECT_TRUE(amt->IsNull()); // refused texts change nothing
    // A thousands separator is accepted in integer text too: "1,000" becomes 1000, and "t" reads
    // as true, given back as "True".
    cnt->SetText("1,000");
    EXPECT_EQ(cnt->AsInteger(), 1000);
    cds->FieldByName("OK")->SetText("t");
    EXPECT_TRUE(cds->FieldByName("OK")->AsBoolean());
    EXPECT_EQ(cds->FieldByName("OK")->AsString(), "True");
}

TEST_F(DataSetTest, DisplayAndEditFormats) {
    AddRow(Ds, "Y", "61", "1", 1234.5, 0.05);
    auto* amount = static_cast<db::TFloatField*>(F("TA0293031"));
    // Without a display format the float shows its plain value; with "#,##0.00" it gets grouping
    // and two decimals.
    EXPECT_EQ(amount->DisplayText(), "1234.5");
    amount->SetDisplayFormat("#,##0.00");
    EXPECT_EQ(amount->DisplayText(), "1,234.50");
    EXPECT_EQ(amount->EditText(), "1,234.50"); // no edit format: the display format
    amount->SetEditFormat("0.000");
    EXPECT_EQ(amount->EditText(), "1234.500");
    // AsString ignores both formats.
    EXPECT_EQ(amount->AsString(), "1234.5");
    // What the field shows for editing reads back unchanged.
    amount->SetEditFormat("");
    // With the edit format cleared, the edit text is the display text "1,234.50", and reading it
    // back still gives 1234.5 stored as a double.
    Ds->Edit();
    amount->SetEditText(amount->EditText());
    Ds->Post();
    EXPECT_DOUBLE_EQ(amount->AsFloat(), 1234.5);
    EXPECT_EQ(amount->AsVariant().BaseType(), ole::varDouble);
}

// OnGetText gets display true when a row is shown through TextOf and false for Text, so only the
// shown rows get "No." in front.
TEST_F(DataSetTest, OnGetTextSeesTheRecordItIsAskedFor) {
    Fill(3);
    dbtest::THook<db::TField*, std::string&, bool> getText;
    getText.Fn = [](db::TField* f, std::string& text, bool display) {
        text = (display ? "No." : "") + f->AsString();
    };
    F("TA002")->SetOnGetText(getText.Event());
    Ds->First();
    // While TextOf runs the handler for row i, AsString inside it gives row i's value, yet
    // afterwards the cursor is still on the first record.
    EXPECT_EQ(Column("TA002"), "No.1,No.2,No.3");
    EXPECT_EQ(F("TA002")->AsString(), "1"); // the cursor did not move
    EXPECT_EQ(F("TA002")->Text(), "1");
}

// Each code page gets one string that would be cut inside a two-byte character at 10 bytes and one
// string that fills the 10 bytes exactly.
TEST_F(DataSetTest, StringFieldsCutToWholeCharactersOfTheCodePage) {
    struct {
        const char* Acp;
        const char* Straddling; // nine letters and a two-byte character: 11 bytes
        const char* Exact;      // four two-byte characters and two letters: 10 bytes
    } cases[] = {{"936", "abcdefghi坏", "坏账原因ab"}, {"950", "abcdefghi壞", "壞賬原因ab"}};
    for (const auto& c : cases) {
        // The field cuts text by the code page named in ORVANE_ACP for this iteration.
        testing_support::EnvGuard env("ORVANE_ACP", c.Acp);
        Ds->Append();
        F("TA001")->SetAsString(c.Straddling); // TA001 holds 10 bytes
        // The whole two-byte character is dropped, not half of it, leaving the nine letters.
        EXPECT_EQ(F("TA001")->AsString(), "abcdefghi") << c.Acp;
        F("TA001")->SetAsString(c.Exact);
        EXPECT_EQ(F("TA001")->AsString(), c.Exact) << c.Acp;
        // The checked field keeps only its first byte.
        F("checked")->SetAsString("YES");
        EXPECT_EQ(F("checked")->AsString(), "Y");
        // Cancel throws away each appended record, so the next code page starts from the same
        // empty dataset.
        Ds->Cancel();
    }
}

TEST_F(DataSetTest, BookmarksSurviveChangesButNotDeletion) {
    Fill(4);
    Ds->SetRecNo(3);
    // The bookmark names a record, not a position: after a row is inserted in front of it, it
    // still leads to the row with TA002 "3", now record 4.
    const db::TBookmark mark = Ds->GetBookmark();
    Ds->First();
    Ds->Insert();
    F("TA002")->SetAsString("0");
    Ds->Post();
    Ds->GotoBookmark(mark);
    EXPECT_EQ(F("TA002")->AsString(), "3");
    EXPECT_EQ(Ds->RecNo(), 4);
    Ds->Delete();
    EXPECT_FALSE(Ds->BookmarkValid(mark));
    // Adding a row after the delete does not make the old bookmark valid again.
    AddRow(Ds, "Y", "61", "reuses", 0, 0); // may reuse the freed place, not the bookmark
    EXPECT_FALSE(Ds->BookmarkValid(mark));
    EXPECT_EQ(ErrorOf([&] { Ds->GotoBookmark(mark); }), "cds01: Record not found");
    // A default bookmark is not valid.
    EXPECT_FALSE(Ds->BookmarkValid(db::TBookmark{}));
}

// The rows are "61" with TA002 "1", "2", "3" and amounts 10, 20, 30, then "6A" with TA002 "2" and
// amount 99.
TEST_F(DataSetTest, LocateAndLookupOnSeveralFields) {
    Fill(3);
    AddRow(Ds, "N", "6A", "2", 99, 1);
    Ds->First();
    EXPECT_TRUE(Ds->Locate("TA001;TA002", ole::VarArrayOf({"6A", "2"})));
    EXPECT_EQ(Ds->RecNo(), 4);
    // Locate searches from the first record: TA002 "2" finds record 2 even though record 4 also
    // has "2" and is current.
    EXPECT_TRUE(Ds->Locate("TA002", "2"));
    EXPECT_EQ(Ds->RecNo(), 2);
    // Matching is case-sensitive unless loCaseInsensitive is given; a failed Locate leaves the
    // cursor where it was.
    EXPECT_FALSE(Ds->Locate("TA001;TA002", ole::VarArrayOf({"6a", "2"})));
    EXPECT_EQ(Ds->RecNo(), 2); // not found: stays
    EXPECT_TRUE(Ds->Locate("TA001;TA002", ole::VarArrayOf({"6a", "2"}),
                           {db::TLocateOption::loCaseInsensitive}));
    // With loPartialKey "6" matches as a prefix, so the first record, "61", is found.
    EXPECT_TRUE(Ds->Locate("TA001", "6", {db::TLocateOption::loPartialKey}));
    EXPECT_EQ(Ds->RecNo(), 1);
    EXPECT_TRUE(Ds->Locate("TA0293031", 30.0));
    EXPECT_EQ(Ds->RecNo(), 3);
    // Lookup returns the result field of the matching record, here record 4's 99, and Null when
    // nothing matches.
    EXPECT_EQ(Ds->Lookup("TA001;TA002", ole::VarArrayOf({"6A", "2"}), "TA0293031"),
              ole::Variant(99.0));
    EXPECT_TRUE(Ds->Lookup("TA002", "none", "TA001").IsNull());
    // The number of values must equal the number of key fields, or the call is refused.
    EXPECT_EQ(ErrorOf([&] { Ds->Locate("TA001;TA002", "6A"); }),
              "cds01: 2 key fields but 1 values");
}

TEST_F(DataSetTest, IndexKeepsRecordsSorted) {
    AddRow(Ds, "Y", "6B", "2", 1, 1);
    AddRow(Ds, "Y", "61", "9", 1, 1);
    AddRow(Ds, "Y", "6B", "1", 1, 1);
    // Rows sort as strings by TA001, then TA002: ("61","9"), ("6B","1"), ("6B","2") gives "9,1,2".
    Ds->SetIndexFieldNames("TA001;TA002");
    EXPECT_EQ(Column("TA002"), "9,1,2");
    // "3" sorts before "9" under "61", so the new row goes first and stays the current record.
    AddRow(Ds, "Y", "61", "3", 1, 1); // goes to its place and stays current
    EXPECT_EQ(Column("TA002"), "3,9,1,2");
    EXPECT_EQ(F("TA002")->AsString(), "3");
    // Record 4 is ("6B","2"); changing TA001 to "60" sorts it before every "61" row, and the
    // cursor follows it to record 1.
    Ds->SetRecNo(4);
    Ds->Edit();
    F("TA001")->SetAsString("60");
    Ds->Post();
    EXPECT_EQ(Column("TA002"), "2,3,9,1");
    EXPECT_EQ(Ds->RecNo(), 1);

    // A named index on TA002 alone sorts the strings "1","2","3","9".
    Ds->IndexDefs().push_back({"Index1", "TA002"});
    Ds->SetIndexName("Index1");
    EXPECT_EQ(Column("TA002"), "1,2,3,9");
    // A failed switch keeps the index that was set before.
    EXPECT_EQ(ErrorOf([&] { Ds->SetIndexName("Index9"); }), "cds01: Index 'Index9' not found");
    EXPECT_EQ(Ds->IndexName(), "Index1");
    EXPECT_EQ(ErrorOf([&] { Ds->SetIndexFieldNames("NOPE"); }), "cds01: Field 'NOPE' not found");
}

TEST_F(DataSetTest, EmptyDataSetAndReopenAfterCreate) {
    Fill(3);
    // EmptyDataSet removes the rows but leaves the dataset open, so rows can be added right away.
    Ds->EmptyDataSet();
    EXPECT_TRUE(Ds->IsEmpty());
    Fill(2);
    EXPECT_EQ(Ds->RecordCount(), 2);
    Ds->Close();
    EXPECT_EQ(Ds->FieldCount(), 0); // fields made from the definitions go with the data
    // Without a provider or a data packet Open has nothing to read; CreateDataSet builds the 7
    // fields from the definitions again.
    EXPECT_EQ(ErrorOf([&] { Ds->Open(); }), "cds01: Missing data provider or data packet");
    Ds->CreateDataSet();
    EXPECT_EQ(Ds->FieldCount(), 7);
    EXPECT_TRUE(Ds->IsEmpty());
}

TEST_F(DataSetTest, PersistentFieldsComeFromTheOwnerAndSetPropertiesByName) {
    auto* cds = vcl::Create<db::TClientDataSet>(Owner.C);
    cds->SetName("ClientDataSet1");
    // The field is made from its class name, the way the form reader makes it.
    const rtl::TClassInfo* cls = rtl::GetClass("TStringField");
    ASSERT_NE(cls, nullptr);
    auto* name = static_cast<db::TField*>(vcl::CreateComponent(*cls, Owner.C));
    name->SetParentComponent(cds); // as a form resource nests it
    // Properties are set by name through the type information, as a form resource sets them;
    // Visible 0 reads back as false.
    rtl::SetStrProp(name, "FieldName", "NCONDITION");
    rtl::SetOrdProp(name, "Size", 40);
    rtl::SetStrProp(name, "DisplayLabel", "Scheme");
    rtl::SetOrdProp(name, "DisplayWidth", 14);
    rtl::SetOrdProp(name, "Visible", 0);
    // A field can also join the dataset through SetDataSet; both fields are persistent, so
    // CreateDataSet makes exactly their 2 definitions.
    auto* amount = vcl::Create<db::TFloatField>(Owner.C);
    amount->SetFieldName("AMT");
    amount->SetDataSet(cds);
    rtl::SetStrProp(amount, "DisplayFormat", "#,##0.00");
    rtl::SetStrProp(amount, "EditFormat", "0.00");
    cds->CreateDataSet();
    EXPECT_EQ(cds->FieldDefs().Count(), 2);
    EXPECT_EQ(name->DisplayLabel(), "Scheme");
    EXPECT_EQ(name->DisplayWidth(), 14);
    EXPECT_FALSE(name->Visible());
    cds->Append();
    name->SetAsString(std::string(50, 'x'));
    amount->SetAsFloat(1234.5);
    cds->Post();
    // Size 40 cuts the 50 characters to 40.
    EXPECT_EQ(name->AsString().size(), 40u);
    EXPECT_EQ(amount->DisplayText(), "1,234.50");
    // The edit format "0.00" drops the grouping that the display format shows.
    EXPECT_EQ(amount->EditText(), "1234.50");
    cds->Close();
    EXPECT_EQ(cds->FieldCount(), 2); // persistent fields stay
    // Freeing a persistent field takes it out of its dataset.
    name->Free();
    EXPECT_EQ(cds->FieldCount(), 1);
}

TEST_F(DataSetTest, ControlTypesOfTheGridPackage) {
    std::string type, params;
    // The field is found though named in another case; "CheckBox" comes with the parameters "Y;N".
    ASSERT_TRUE(Ds->FieldControlType("CHECKED", type, params));
    EXPECT_EQ(type, "CheckBox");
    EXPECT_EQ(params, "Y;N");
    // A field without a control type gives false.
    EXPECT_FALSE(Ds->FieldControlType("MA017", type, params));
    EXPECT_NE(rtl::GetPropInfo(Ds, "ControlType"), nullptr);
}

// The write-off job's totals: a recount after every post with controls disabled, walking
// the rows and returning to where it was; ticking all rows posts each one by moving on.
TEST_F(DataSetTest, RecountAfterEveryPostWhileTickingAllRows) {
    double total = 0;
    int recounts = 0;
    TDataSetHook afterPost;
    // The handler moves the cursor across every row; DisableControls keeps that walk from the
    // linked controls, and the bookmark brings the cursor back to the posted row.
    afterPost.Fn = [&](db::TDataSet* ds) {
        ++recounts;
        total = 0;
        ds->DisableControls();
        const db::TBookmark here = ds->GetBookmark();
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName("checked")->AsString() == "Y")
                total += ds->FieldByName("TA0293031")->AsFloat();
        ds->GotoBookmark(here);
        ds->EnableControls();
    };
    Ds->SetAfterPost(afterPost.Event());
    Fill(4); // 10 + 20 + 30 + 40
    // Each AddRow posts once, so there are four recounts; all rows are ticked "Y", so 10+20+30+40
    // = 100, and the cursor stays on the last row added.
    EXPECT_EQ(recounts, 4);
    EXPECT_DOUBLE_EQ(total, 100);
    EXPECT_EQ(Ds->RecNo(), 4);

    db::TDataSource source(nullptr);
    source.SetDataSet(Ds);
    TRecordingLink link;
    link.SetDataSource(&source);
    // The notices sent when the link was attached are cleared, so only those sent during the
    // unticking remain.
    link.Log.clear();
    int changes = 0;
    TFieldHook onChange;
    onChange.Fn = [&](db::TField*) { ++changes; };
    F("checked")->SetOnChange(onChange.Event());
    recounts = 0;
    Ds->DisableControls();
    // Each Next posts the row edited before it, firing AfterPost and a recount; at the last row
    // Next posts and sets Eof.
    for (Ds->First(); !Ds->Eof(); Ds->Next()) {
        Ds->Edit();
        F("checked")->SetAsString("N");
    }
    Ds->EnableControls();
    EXPECT_EQ(Ds->State(), TDataSetState::dsBrowse); // the last row was posted at Eof too
    EXPECT_EQ(recounts, 4);
    EXPECT_EQ(changes, 4); // field events still run with controls disabled
    // Every row is now "N", so the last recount adds nothing.
    EXPECT_DOUBLE_EQ(total, 0);
    EXPECT_EQ(link.Joined(), "changed"); // one notice when the controls come back
}

} // namespace

namespace {

TEST_F(DataSetTest, DatesMemosAndTypedTextHandlers) {
    auto* cds = vcl::Create<db::TClientDataSet>(Owner.C);
    cds->SetName("cdsMisc");
    cds->FieldDefs().Add("DAY", TFieldType::ftDate);
    cds->FieldDefs().Add("AT", TFieldType::ftDateTime);
    cds->FieldDefs().Add("NOTE", TFieldType::ftMemo);
    cds->CreateDataSet();
    cds->Append();
    db::TField* day = cds->FieldByName("DAY");
    // Date text in year/month/day order with slashes is read and given back by AsString in the
    // same form; the display format changes only DisplayText.
    day->SetText("2026/12/11");
    EXPECT_DOUBLE_EQ(day->AsDateTime(), rtl::EncodeDate(2026, 12, 11));
    EXPECT_EQ(day->AsString(), "2026/12/11");
    static_cast<db::TDateTimeField*>(day)->SetDisplayFormat("yyyymmdd");
    EXPECT_EQ(day->DisplayText(), "20261211");
    EXPECT_EQ(day->AsVariant().BaseType(), ole::varDate);
    cds->FieldByName("AT")->SetText("2026-02-03 14:05");
    // The time part is a fraction of a day: 14*60+5 = 845 minutes gives 845/1440.
    EXPECT_NEAR(cds->FieldByName("AT")->AsDateTime(),
                rtl::EncodeDate(2026, 2, 3) + (14 * 60 + 5) / 1440.0, 1e-9);
    // A day that does not exist in its month is refused with the date and time message.
    EXPECT_EQ(ErrorOf([&] { day->SetText("2026/02/30"); }),
              "cdsMisc: '2026/02/30' is not a valid date and time value for field 'DAY'");

    db::TField* note = cds->FieldByName("NOTE");
    // An empty memo shows "(memo)" and one holding text "(MEMO)", while Text gives the content
    // itself.
    EXPECT_EQ(note->DisplayText(), "(memo)");
    note->SetAsString("long text");
    EXPECT_EQ(note->DisplayText(), "(MEMO)");
    EXPECT_EQ(note->Text(), "long text");

    dbtest::THook<db::TField*, const std::string&> setText;
    setText.Fn = [](db::TField* f, const std::string& text) { f->SetAsString("[" + text + "]"); };
    // OnSetText takes over the assignment: the handler gets the typed text and stores it in
    // brackets.
    note->SetOnSetText(setText.Event());
    note->SetText("typed");
    EXPECT_EQ(note->AsString(), "[typed]");
}

TEST_F(DataSetTest, ActiveFromAResourceOpensWhenLoadingEnds) {
    auto* cds = vcl::Create<db::TClientDataSet>(Owner.C);
    cds->FieldDefs().Add("A", TFieldType::ftString, 5);
    // While loading, setting Active through its property only notes it; the dataset opens, empty,
    // once EndLoading runs.
    cds->BeginLoading();
    rtl::SetOrdProp(cds, "Active", 1);
    EXPECT_FALSE(cds->Active());
    cds->EndLoading();
    EXPECT_TRUE(cds->Active());
    EXPECT_TRUE(cds->IsEmpty());
}

} // namespace

namespace {

TEST_F(DataSetTest, GridRowsShowTheRecordBeingInsertedInItsPlace) {
    Fill(3);
    Ds->SetRecNo(2);
    Ds->Insert();
    F("TA002")->SetAsString("new");
    // During the insert RecordCount counts only posted records, while DisplayRecordCount adds the
    // pending one.
    EXPECT_EQ(Ds->RecordCount(), 3);
    ASSERT_EQ(Ds->DisplayRecordCount(), 4);
    EXPECT_EQ(Ds->RecNo(), 2);
    std::string rows;
    // The pending record shows at its place, second, between the rows it was inserted among.
    for (int i = 0; i < Ds->DisplayRecordCount(); ++i)
        rows += F("TA002")->TextOf(i) + " ";
    EXPECT_EQ(rows, "1 new 2 3 ");
    Ds->Cancel();
    EXPECT_EQ(Ds->DisplayRecordCount(), 3);
    // After Cancel the second shown row is the old record 2 again.
    EXPECT_EQ(F("TA002")->TextOf(1), "2");
    Ds->Edit();
    F("TA002")->SetAsString("edited");
    // While editing, TextOf for the current row gives the unposted value and the other rows are
    // unchanged.
    EXPECT_EQ(F("TA002")->TextOf(1), "edited");
    EXPECT_EQ(F("TA002")->TextOf(2), "3");
    Ds->Cancel();
}

} // namespace
