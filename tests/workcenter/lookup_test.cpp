// The validator's checks and the lookup service's windows over the catalogues, late-bound as
// the forms call them, on both engines.
#include "tests/workcenter/WorkCenterFixture.h"

#include "platform/db/ADODB.h"
#include "platform/rtl/SysUtils.h"

namespace wctest {
namespace {

using ole::VarArrayOf;

// Runs once per engine (see the instantiation at the end). Check and F2Request call the validator
// and the lookup service by name, the way the forms do, so each test only supplies the catalogue,
// the kind and the parameters.
class Lookups : public WorkCenterTest {
protected:
    // QueryData (all rows) or CheckValue (the first row) with one by-reference result.
    bool Check(bool all, const char* table, const char* kind, const Variant& params,
               Variant& result) {
        // Cleared first so that a value left by an earlier call cannot pass for this call's
        // answer. The not-found case in the program-row test relies on the row reading empty after
        // a miss.
        result = Variant();
        // The arguments are, in order: table, kind, the fixed company "COMP01", the parameter
        // array and the result by reference. The boolean that comes back says whether anything
        // matched.
        return Validator
            .Invoke(
                all ? "QueryData" : "CheckValue",
                {Variant(table), Variant(kind), Variant("COMP01"), params, Variant::ByRef(&result)})
            .AsBoolean();
    }
    // The 19 values of a lookup request as the form sends them.
    Variant F2Request(const char* table, const char* kind, const Variant& params, bool multi,
                      const std::string& text = "") {
        // Only the first five values vary: table, kind, parameters, multi-select and the initial
        // filter text. The literal is split into two strings because a \x escape takes every hex
        // digit that follows it. Written as one string, the '0' would be read into the escape. The
        // value matches what the program-row test sets as BaseLimited.
        return VarArrayOf({Variant(table), Variant(kind), params, Variant(multi), Variant(text),
                           Variant("KT01"), Variant("COMP01"), Variant(0), Variant(1),
                           Variant(false), Variant(3), Variant(""), Variant(""), Variant(""),
                           Variant("N\x03"
                                   "0\x03"),
                           Variant(true), Variant(true), Manager, Variant("ACC01")});
    }
};

// Eight cells, because the high bound is 7. The test also shows that the check leaves the
// validator's ProductID as it was set.
TEST_P(Lookups, ProgramRowHasNameLogFlagAndEnglishNameWhereTheFormReadsThem) {
    Variant row;
    Validator.Set("ProductID", Variant(3));
    Validator.Set("BaseLimited", Variant("N\x03"
                                         "0\x03"));
    ASSERT_TRUE(Check(false, "ADMMB", "01", VarArrayOf({Variant("wodb57")}), row));
    // The high bound is inclusive, so 7 means indexes 0..7, which is eight cells.
    ASSERT_EQ(ole::VarArrayHighBound(row, 1), 7);
    EXPECT_EQ(S(row[0]), "坏账处理作业");
    EXPECT_EQ(S(row[4]), "Y");
    EXPECT_EQ(S(row[7]), "Bad-debt write-off");
    EXPECT_EQ(Validator.Get("ProductID").AsInteger(), 3);
    // A miss returns false and, because of the reset in Check, leaves the row empty.
    EXPECT_FALSE(Check(false, "ADMMB", "01", VarArrayOf({Variant("NOSUCH")}), row));
    EXPECT_TRUE(row.IsEmpty());
}

// Each case states whether CheckValue finds the code and, if it does, which value heads the row.
// Every case has at least one parameter, so Params[0] in the failure message is always valid.
TEST_P(Lookups, EachKindAnswersWhatItMeans) {
    struct Case {
        const char* Table;
        const char* Kind;
        std::vector<const char*> Params;
        bool Found;
        const char* First; // element 0 of the answered row
    };
    Variant rows;
    // The lower-case "copma" case only returns false instead of throwing as an unknown kind does,
    // so a lower-case table name is still taken as a known catalogue. An empty code under kind 02
    // is a miss.
    const Case cases[] = {
        {"COPMA", "01", {"C0001"}, true, "C0001"},
        {"COPMA", "02", {"C0001"}, true, "C0001"},
        {"COPMA", "13", {"C0001"}, true, "C0001"},
        {"copma", "13", {"NOSUCH"}, false, ""},
        {"COPMA", "02", {""}, false, ""},
        {"CMSMF", "01", {"USD"}, true, "USD"},
        {"CMSMF", "01", {"XXX"}, false, ""},
        {"CMSME", "01", {"D10"}, true, "D10"},
        {"KTRMA", "04", {"ACC01"}, true, "ACC01"},
        {"GENES", "01", {"NOSUCH", "DEMO", "WODB57"}, false, ""},
    };
    for (const Case& c : cases) {
        std::vector<Variant> p;
        for (const char* v : c.Params)
            p.emplace_back(v);
        Variant row;
        EXPECT_EQ(Check(false, c.Table, c.Kind, VarArrayOf(p), row), c.Found)
            << c.Table << "/" << c.Kind << " " << c.Params[0];
        if (c.Found) {
            EXPECT_EQ(S(row[0]), c.First) << c.Table << "/" << c.Kind;
        }
    }
    // An unknown kind raises EOleError instead of answering false.
    EXPECT_THROW(Check(false, "COPMA", "99", VarArrayOf({Variant("C0001")}), rows), rtl::EOleError);
}

// For a customer whose MA009 is not '1', kinds 01 and 02 say no while 13 finds it. So 13 accepts
// any existing customer, and the other two do not.
TEST_P(Lookups, ActiveAndExistingCustomersDiffer) {
    // The connection lives only inside the lambda, so it closes before the service is called. The
    // customer is chosen straight from the table, independent of the service under test.
    const Variant rows = [&] {
        db::TADOConnection conn(nullptr);
        conn.SetConnectionString(L->ConnectionString);
        return conn.SelectRows("SELECT MA001 FROM COMP01..COPMA WHERE MA009 <> '1'", "MA001");
    }();
    ASSERT_GT(ole::VarArrayLength(rows), 0) << "the demo data has customers that do not trade";
    const Variant code = VarArrayOf({rows[0][0]});
    Variant row;
    EXPECT_FALSE(Check(false, "COPMA", "02", code, row));
    EXPECT_TRUE(Check(false, "COPMA", "13", code, row));
    EXPECT_FALSE(Check(false, "COPMA", "01", code, row));
}

// QueryData answers an array of rows, one here for RMB. CheckValue answers the first row itself,
// whose six cells are read directly as row[i].
TEST_P(Lookups, QueryDataAnswersEveryRowCheckValueTheFirst) {
    Variant rows, row;
    ASSERT_TRUE(Check(true, "CMSMF", "01", VarArrayOf({Variant("RMB")}), rows));
    ASSERT_EQ(ole::VarArrayLength(rows), 1);
    EXPECT_EQ(S(rows[0][0]), "RMB");
    ASSERT_TRUE(Check(false, "CMSMF", "01", VarArrayOf({Variant("RMB")}), row));
    EXPECT_EQ(S(row[0]), "RMB");
    EXPECT_EQ(ole::VarArrayLength(row), 6);
}

// LookupAnswer is the scripted user's choice of row indexes. With single selection only the first
// index, 2, comes back: the answer holds one row, equal to Rows[2].
TEST_P(Lookups, SingleSelectionAnswersOneRowOfTheColumnsShown) {
    Script().LookupAnswer = {2, 0};
    const Variant answer =
        F2.Invoke("F2GetData", {F2Request("COPMA", "01", VarArrayOf({Variant("")}), false, "C00")});
    // Script().Lookup holds the request the window was given, so its caption, columns and rows can
    // be checked.
    ASSERT_TRUE(Script().Lookup);
    const workcenter::TLookupRequest& w = *Script().Lookup;
    EXPECT_EQ(w.Caption, "客户");
    EXPECT_FALSE(w.MultiSelect);
    EXPECT_EQ(w.InitialFilter, "C00");
    ASSERT_EQ(w.Columns.size(), 4u);
    EXPECT_EQ(w.Columns[0].Name, "MA001");
    EXPECT_EQ(w.Columns[0].Caption, "客户代号");
    // At least three rows are required so that Rows[2], the scripted choice, exists.
    ASSERT_GE(w.Rows.size(), 3u);
    // Trading customers only, in code order.
    for (size_t i = 1; i < w.Rows.size(); ++i)
        EXPECT_LT(w.Rows[i - 1][0], w.Rows[i][0]);
    ASSERT_EQ(ole::VarArrayLength(answer), 1);
    ASSERT_TRUE(ole::VarIsArray(answer[0]));
    EXPECT_EQ(S(answer[0][0]), w.Rows[2][0]);
    EXPECT_EQ(S(answer[0][1]), w.Rows[2][1]);
}

// The scripted picks 1, 0 and 99 come back as rows 1 and 0, in the order picked. The index past
// the list is dropped. The parameters ("3", "3") leave only rows whose fourth cell is "3".
TEST_P(Lookups, MultipleSelectionAnswersEveryChosenRowInOrder) {
    Script().LookupAnswer = {1, 0, 99};
    const Variant answer = F2.Invoke(
        "F2GetData", {F2Request("CMSMK", "01", VarArrayOf({Variant("3"), Variant("3")}), true)});
    const workcenter::TLookupRequest& w = *Script().Lookup;
    EXPECT_TRUE(w.MultiSelect);
    ASSERT_GE(w.Rows.size(), 2u);
    for (const auto& r : w.Rows)
        EXPECT_EQ(r[3], "3") << r[0];          // salespeople only
    ASSERT_EQ(ole::VarArrayLength(answer), 2); // 99 is no row of the list
    EXPECT_EQ(S(answer[0][0]), w.Rows[1][0]);
    EXPECT_EQ(S(answer[1][0]), w.Rows[0][0]);
}

// No LookupAnswer is scripted for the first call, so the window is cancelled and the service
// answers empty. The user row has four cells, with the code first and the mail address last.
TEST_P(Lookups, CancelledLookupAnswersEmptyAndUsersCarryMobileAndMail) {
    EXPECT_TRUE(F2.Invoke("F2GetData", {F2Request("CMSMF", "01", Variant(), false)}).IsEmpty());
    Script().LookupAnswer = {0};
    const Variant user = F2.Invoke("F2GetData", {F2Request("KTRMA", "04", Variant(), false)});
    ASSERT_EQ(ole::VarArrayLength(user[0]), 4);
    EXPECT_EQ(S(user[0][0]), "ACC01");
    EXPECT_EQ(S(user[0][3]), "acc01@demo.orvane.example");
    // A catalogue that only checks has no window.
    EXPECT_THROW(F2.Invoke("F2GetData", {F2Request("COPMA", "02", Variant(), false)}),
                 rtl::EOleError);
    // Two windows opened, for the cancelled call and the user call. The check-only catalogue threw
    // before showing any window.
    EXPECT_EQ(Script().Calls, 2);
}

// ShowInputDay passes an eight-digit answer straight through, and DayInitial records the day the
// picker opened on. For "20261332" (month 13) the picker opens with "" instead. An answer that is
// not eight digits, such as "2026-12-31", or an empty one, yields "".
TEST_F(WorkCenterManager, DatePickerAnswersADayOrNothing) {
    Script().DayAnswer = "20261231";
    EXPECT_EQ(S(F2.Invoke("ShowInputDay",
                          {VarArrayOf({Variant(false), Variant("20261213"), Variant("COMP01")})})),
              "20261231");
    EXPECT_EQ(Script().DayInitial, "20261213");
    // Not a day: the picker opens on today and a bad answer is no answer.
    Script().DayAnswer = "2026-12-31";
    EXPECT_EQ(S(F2.Invoke("ShowInputDay",
                          {VarArrayOf({Variant(true), Variant("20261332"), Variant("COMP01")})})),
              "");
    EXPECT_EQ(Script().DayInitial, "");
    Script().DayAnswer = "";
    EXPECT_EQ(S(F2.Invoke("ShowInputDay",
                          {VarArrayOf({Variant(false), Variant(""), Variant("COMP01")})})),
              "");
}

// For ACC01, four phrases are offered, and the chosen one is second. DEMO is offered one fewer, so
// the list depends on the user passed.
TEST_P(Lookups, PhrasePickerOffersTheUsersOwnPhrasesFirst) {
    Script().PhraseAnswer = "客户已破产, 款项无法收回";
    EXPECT_EQ(S(F2.Invoke("GetPhrase", {Variant("ACC01"), Variant("COMP01"), Variant(0)})),
              "客户已破产, 款项无法收回");
    ASSERT_EQ(Script().Phrases.size(), 4u);
    EXPECT_EQ(Script().Phrases[0], "账龄逾三年, 经总经理核准转销");
    EXPECT_EQ(Script().Phrases[1], "客户已破产, 款项无法收回");
    F2.Invoke("GetPhrase", {Variant("DEMO"), Variant("COMP01"), Variant(0)});
    EXPECT_EQ(Script().Phrases.size(), 3u);
}

// EngineName gives each instance a readable suffix, so failures show which engine ran.
INSTANTIATE_TEST_SUITE_P(WorkCenter, Lookups, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         EngineName);

} // namespace
} // namespace wctest
