/*
 * Fills a system database and a company database with fixed code tables and a reproducible set of
 * receivable documents, and reports how many rows went into each table and which documents each
 * customer still owes. Values become SQL literals through S, N and I, and TBatch gathers them into
 * multi-row INSERT statements. A seeded Mersenne twister makes every random choice, so one seed
 * always yields the same rows. FillDemoData runs inside one transaction: it writes the system rows
 * through FillSystem, then the company code tables, then documents from MakeDoc into ACRTA or
 * ACRTI, and last two write-offs built from the open balances it collected on the way.
 * AddBulkDocuments appends bulk invoices numbered after the highest existing bulk number, in a
 * transaction of its own.
 */
#include "suite/demo/DemoData.h"

#include "platform/db/ADODB.h"
#include "platform/db/SqlDialect.h"
#include "platform/rtl/SysUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>

namespace demo {

using db::sql::QuotedStr;

namespace {

// ---------------------------------------------------------------------------------------------
// Values as SQL literals. The generator writes its own codes and numbers only; texts still go
// through QuotedStr.

std::string S(const std::string& s) {
    // Every text column goes through here, while numbers are written unquoted by N and I.
    return QuotedStr(s);
}
// Doubles in the shortest text that reads back as the very same number, so that what the
// database holds is what the generator summed (the tests compare balances exactly).
std::string N(double v) {
    char buf[32];
    // Without a precision, to_chars gives the shortest form that parses back to the same double,
    // e.g. 1234.57 stays "1234.57"; it writes no terminating null, so the string is built from the
    // range up to r.ptr.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
// Used for decimal counts and the FLAG column.
std::string I(int64_t v) {
    return std::to_string(v);
}

// Scales by ten to the power of decimals, rounds half away from zero and scales back:
// Round(1234.5678, 2) gives 123456.78, then 123457, then 1234.57; with decimals 0 it rounds to
// whole units, as JPY amounts need.
double Round(double v, int decimals) {
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

// Rows of one table written in multi-row INSERT statements.
class TBatch {
public:
    // Builds the "INSERT INTO table (columns) VALUES " head once; perStatement is how many tuples
    // go into one statement before it runs.
    TBatch(db::TADOConnection& conn, std::string table, std::string columns, int perStatement = 200)
        : FConn(conn),
          FHead("INSERT INTO " + std::move(table) + " (" + std::move(columns) + ") VALUES "),
          FPer(perStatement) {}
    ~TBatch() = default;
    TBatch(const TBatch&) = delete;
    TBatch& operator=(const TBatch&) = delete;

    // Each value must already be an SQL literal; they are joined with commas into one
    // parenthesised tuple appended to the pending statement.
    void Add(std::initializer_list<std::string> values) {
        // FPending, not FRows, decides the comma: after a flush FSql is empty, and the next tuple
        // must not start with a separator.
        FSql += FPending ? ",(" : "(";
        bool first = true;
        for (const std::string& v : values) {
            if (!first) FSql += ',';
            FSql += v;
            first = false;
        }
        FSql += ')';
        ++FRows;
        // With the default 200 the 200th pending row runs the statement and the 201st starts a
        // fresh one; the destructor does not flush, so rows after the last full statement reach
        // the database only through Finish.
        if (++FPending == FPer) Flush();
    }
    // Runs whatever is pending and returns every row added over the batch's life, including those
    // flushed earlier; the callers store this as the table's row count.
    int64_t Finish() {
        Flush();
        return FRows;
    }

private:
    void Flush() {
        // An empty batch executes nothing, since an INSERT with an empty VALUES list is not valid
        // SQL.
        if (!FPending) return;
        FConn.Execute(FHead + FSql);
        FSql.clear();
        FPending = 0;
    }
    // The connection is held by reference and must outlive the batch; FSql holds only the pending
    // tuples, FPending counts them and FRows counts all rows ever added.
    db::TADOConnection& FConn;
    std::string FHead, FSql;
    int FPer, FPending = 0;
    int64_t FRows = 0;
};

// ---------------------------------------------------------------------------------------------
// Days since 1970-01-01 and back (proleptic Gregorian calendar).

int64_t DaysFromCivil(int y, int m, int d) {
    // Counts years from March, so January and February belong to the year before and the leap day
    // falls last. For the epoch day (year 1970, month 1, day 1): y becomes 1969, era 4, yoe 369,
    // doy 306, doe 135080, and 4 × 146097 + 135080 − 719468 gives 0.
    y -= m <= 2;
    // An era is 400 years of 146097 days; subtracting 399 first makes the division round down for
    // negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year: months shift to 0..11, and (153 × month + 2) / 5 adds up month
    // lengths of 31, 30, 31, 30, 31 repeating.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // Days within the era, adding a leap day every fourth year and removing one every hundredth.
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::string Ymd(int64_t z) {
    // Inverse of DaysFromCivil: the same offset moves day 0 back to the start of the March-based
    // era before splitting off eras, years and months.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The three divisions take out the leap days so that yoe comes out in 0..399.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp is the March-based month 0..11; months 10 and 11 become January and February of the next
    // calendar year, hence the (m <= 2) added to y below.
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
    char buf[32];
    // Fixed width YYYYMMDD, e.g. the epoch day gives "19700101"; the fixed width also makes string
    // comparison order dates correctly, which the write-off selection relies on.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

// The generator's dice: the standard's Mersenne twister (its sequence is fixed by the
// standard) with our own reduction, so the rows do not depend on the library's distributions.
class TDice {
public:
    // Seeded explicitly, so equal seeds give equal rows.
    explicit TDice(uint32_t seed) : FGen(seed) {}
    // Returns 0..n-1 from one raw draw; n must be positive.
    int Below(int n) { return static_cast<int>(FGen() % static_cast<uint32_t>(n)); }
    // Always draws once, so Percent(0) is never true and Percent(100) always is, and either way
    // every later draw is shifted by one.
    bool Percent(int p) { return Below(100) < p; }

private:
    std::mt19937 FGen;
};

// ---------------------------------------------------------------------------------------------
// The company's code tables.

struct TCurrency {
    const char* Code;
    const char* Name;
    // AmountDecimals sets how collected amounts of the currency are rounded in MakeDoc; both
    // counts are also written to CMSMF.
    int PriceDecimals, AmountDecimals;
    double Rate; // to the local currency, a typical value
    const char* Symbol;
};
// The first entry doubles as the fallback of Currency().
const TCurrency kCurrencies[] = {
    {"RMB", "人民币", 4, 2, 1.0, "¥"},
    {"USD", "美元", 4, 2, 7.18, "$"},
    {"JPY", "日元", 2, 0, 0.0487, "J¥"},
};
// Written as the local currency setting in KTRMC and on the confirmed write-off header.
constexpr const char* kLocal = "RMB";

struct TDepartment {
    const char* Code;
    const char* Name;
};
const TDepartment kDepartments[] = {
    {"D10", "营业一部"},   {"D20", "营业二部"}, {"D30", "国际业务部"},
    {"D40", "华南办事处"}, {"D50", "财务部"},
};

struct TEmployee {
    const char* Code;
    const char* Name;
    const char* Department;
    const char* Function; // CMSMK kind: "3" salesperson, "1" accounting
};
// Department codes must be among kDepartments; DepartmentOf looks salespersons up here.
const TEmployee kEmployees[] = {
    {"S001", "张伟", "D10", "3"}, {"S002", "李娜", "D10", "3"}, {"S003", "王强", "D20", "3"},
    {"S004", "刘洋", "D20", "3"}, {"S005", "陈静", "D30", "3"}, {"S006", "杨帆", "D30", "3"},
    {"S007", "赵磊", "D40", "3"}, {"S008", "周敏", "D40", "3"}, {"F001", "孙丽", "D50", "1"},
    {"F002", "吴昊", "D50", "1"},
};
// Their lengths of six and two are the moduli in CustomerSalesperson.
const char* const kDomesticSales[] = {"S001", "S002", "S003", "S004", "S007", "S008"};
const char* const kForeignSales[] = {"S005", "S006"};

// Linear search; an unknown code yields an empty department.
const char* DepartmentOf(const std::string& salesperson) {
    for (const TEmployee& e : kEmployees)
        if (salesperson == e.Code) return e.Department;
    return "";
}

// City is the address prefix and Area the telephone prefix in the COPMA rows.
struct TCustomer {
    const char* Short;
    const char* Full;
    const char* City; // address prefix and telephone area
    const char* Area;
};
// C0001..C0030 trade in RMB, C0031..C0036 in USD, C0037..C0040 in JPY.
const TCustomer kCustomers[] = {
    {"华东电子", "上海华东电子有限公司", "上海市浦东新区张江路", "021"},
    {"振华机电", "苏州振华机电设备有限公司", "苏州市工业园区星湖街", "0512"},
    {"宏达贸易", "宁波宏达国际贸易有限公司", "宁波市鄞州区天童南路", "0574"},
    {"鑫源五金", "东莞鑫源五金制品有限公司", "东莞市长安镇振安路", "0769"},
    {"天成科技", "深圳天成科技股份有限公司", "深圳市南山区科技园", "0755"},
    {"恒通物流", "广州恒通物流有限公司", "广州市白云区机场路", "020"},
    {"金桥化工", "南京金桥化工有限公司", "南京市六合区化工园", "025"},
    {"新世纪百货", "杭州新世纪百货有限公司", "杭州市上城区解放路", "0571"},
    {"联合电器", "佛山联合电器有限公司", "佛山市顺德区容桂街道", "0757"},
    {"瑞丰纺织", "绍兴瑞丰纺织品有限公司", "绍兴市柯桥区轻纺城", "0575"},
    {"北方重工", "天津北方重工机械有限公司", "天津市滨海新区塘沽", "022"},
    {"长江船舶", "武汉长江船舶配件有限公司", "武汉市江岸区沿江大道", "027"},
    {"蓝海光电", "厦门蓝海光电科技有限公司", "厦门市湖里区火炬园", "0592"},
    {"东方塑胶", "昆山东方塑胶制品有限公司", "昆山市开发区前进东路", "0512"},
    {"安泰医疗", "成都安泰医疗器械有限公司", "成都市高新区天府大道", "028"},
    {"永盛食品", "青岛永盛食品有限公司", "青岛市城阳区正阳路", "0532"},
    {"华信通讯", "合肥华信通讯设备有限公司", "合肥市蜀山区长江西路", "0551"},
    {"精工模具", "无锡精工模具有限公司", "无锡市新吴区长江路", "0510"},
    {"美达家具", "中山美达家具有限公司", "中山市东升镇同茂路", "0760"},
    {"德润建材", "济南德润建材有限公司", "济南市历城区工业北路", "0531"},
    {"中联汽配", "长春中联汽车配件有限公司", "长春市绿园区东风大街", "0431"},
    {"百川环保", "重庆百川环保科技有限公司", "重庆市渝北区金开大道", "023"},
    {"星河照明", "江门星河照明电器有限公司", "江门市蓬江区建设路", "0750"},
    {"海川包装", "温州海川包装材料有限公司", "温州市龙湾区永强大道", "0577"},
    {"正阳电缆", "郑州正阳电缆有限公司", "郑州市金水区花园路", "0371"},
    {"汇丰印刷", "福州汇丰印刷有限公司", "福州市仓山区金山大道", "0591"},
    {"远航电子", "惠州远航电子有限公司", "惠州市仲恺高新区惠风路", "0752"},
    {"利达精密", "常州利达精密机械有限公司", "常州市武进区常武路", "0519"},
    {"荣昌药业", "西安荣昌药业有限公司", "西安市雁塔区高新路", "029"},
    {"盛世文具", "义乌盛世文具有限公司", "义乌市稠江街道", "0579"},
    {"太平洋贸易", "美国太平洋贸易公司", "洛杉矶市威尔希尔大道", "+1-213"},
    {"亚联电子", "亚联电子(新加坡)私人有限公司", "新加坡裕廊东", "+65"},
    {"恒基实业", "香港恒基实业有限公司", "香港九龙观塘道", "+852"},
    {"宏远电子", "宏远电子股份有限公司", "台北市内湖区瑞光路", "+886-2"},
    {"金狮控股", "金狮控股(马来西亚)有限公司", "吉隆坡安邦路", "+60-3"},
    {"施密特机械", "施密特机械(德国)有限公司", "斯图加特市工业街", "+49-711"},
    {"三和商事", "三和商事株式会社", "东京都港区芝公园", "+81-3"},
    {"大阪精机", "大阪精机株式会社", "大阪市北区梅田", "+81-6"},
    {"丸红电子", "东京丸红电子株式会社", "东京都千代田区大手町", "+81-3"},
    {"北海道物产", "北海道物产株式会社", "札幌市中央区北一条", "+81-11"},
};
// Customers are numbered 1..kCustomerCount, and customer n is kCustomers[n - 1].
constexpr int kCustomerCount = static_cast<int>(std::size(kCustomers));
// A customer that stopped trading: its documents are all settled, the lookup still finds it.
constexpr int kClosedCustomer = 30; // C0030
// A customer whose earlier write-off was confirmed.
constexpr int kWrittenOffCustomer = 23; // C0023

// E.g. 7 gives "C0007".
std::string CustomerCode(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "C%04d", n);
    return buf;
}
// Numbers 1–30 trade in RMB, 31–36 in USD and 37–40 in JPY, matching the table above.
const char* CustomerCurrency(int n) {
    return n <= 30 ? "RMB" : n <= 36 ? "USD" : "JPY";
}
// An unknown code falls back to the first currency.
const TCurrency& Currency(const std::string& code) {
    for (const TCurrency& c : kCurrencies)
        if (code == c.Code) return c;
    return kCurrencies[0];
}
// E.g. customer 13 gives 13 % 6 = 1, so S002; customer 33 gives 33 % 2 = 1, so S006.
std::string CustomerSalesperson(int n) {
    return n <= 30 ? kDomesticSales[n % 6] : kForeignSales[n % 2];
}
// E.g. customer 13 gives 13 % 4 = 1, so 45 days; MakeDoc adds this to the document day for the due
// date.
int CustomerTerms(int n) {
    static const int terms[] = {30, 45, 60, 90};
    return terms[n % 4];
}

struct TDocType {
    const char* Code;
    const char* Name;
    const char* Category;
};
// Category goes to CMSMQ and onto each open document; the write-off lines read "6A" and "6B" to
// mark documents kept in ACRTI.
const TDocType kDocTypes[] = {
    {"6101", "销售发票", "61"},       {"6102", "出口销售发票", "61"}, {"6A01", "预开发票", "6A"},
    {"6601", "多角贸易结账单", "66"}, {"6B01", "其他应收单", "6B"},   {"6901", "坏账损失单", "69"},
};
// An unknown type yields an empty category.
const char* CategoryOf(const std::string& type) {
    for (const TDocType& t : kDocTypes)
        if (type == t.Code) return t.Category;
    return "";
}
// Document type of both write-offs, and the type stored in ACRMA and in the saved GENES condition.
constexpr const char* kWriteOffType = "6901";

// ---------------------------------------------------------------------------------------------
// The system database's fixed rows.

const std::vector<TDemoUser> kUsers = {
    {"DEMO", "演示用户", "Demo@2026"},
    {"ACC01", "孙丽", "Acc01@2026"},
    {"MGR01", "陈经理", "Mgr01@2026"},
};

// The same number appears under several types (000003 under E, W and I), so a message is picked
// out by type and number together.
const std::vector<TDemoMessage> kMessages = {
    {"E", "000001", "资料检核错误: %s", "Check failed: %s"},
    {"E", "000003", "%s 不可空白!", "%s must not be blank!"},
    {"E", "000005", "日期或时间输入错误! %s", "Invalid date or time! %s"},
    {"E", "000006", "无法连接应用服务器, 作业将关闭!",
     "Cannot connect to the application server; the job closes."},
    {"E", "000013", "作业提交失败! 原因: %s", "The job was not submitted. Reason: %s"},
    {"E", "000015", "注册表中找不到 Orvane 的安装信息!",
     "The Orvane installation is missing from the registry!"},
    {"E", "000016", "客户端配置文件未设定服务器地址!",
     "The client profile names no server address!"},
    {"E", "000030", "作业日期无法保存! %s", "The print date could not be stored! %s"},
    {"E", "000036", "作业程序与画面名称不符!", "The program does not match its form!"},
    {"E", "000037", "必须输入的栏位尚未输入!", "A required field is empty!"},
    {"E", "000038", "主程序传入的参数不完整!", "The shell passed too few parameters!"},
    {"E", "100082", "%s 不可早于 %s!", "%s must not be earlier than %s!"},
    {"E", "200568", "此客户已停止交易, 不可进行坏账处理! %s",
     "This customer no longer trades; no bad-debt write-off. %s"},
    {"E", "200613", "应收系统参数设定不允许进行坏账处理! %s",
     "The receivables parameters do not allow bad-debt write-offs. %s"},
    {"W", "000002", "%s 个数不符: 应为 %s 个, 实为 %s 个!", "%s: %s entries expected, %s found!"},
    {"W", "000003", "%s 不完整: 共 %s 项, 第 %s 项为空!",
     "%s is incomplete: %s entries, entry %s is empty!"},
    {"W", "000004", "警告: %s", "Warning: %s"},
    {"W", "000014", "主程序传入的条件值无效, 不自动执行!",
     "The values passed by the shell are invalid; no automatic run."},
    {"W", "200287", "客户代号不存在! %s", "No such customer! %s"},
    {"I", "000003", "没有可以执行的条件! %s", "There are no conditions to run with! %s"},
    {"I", "000004", "作业已提交, 作业编号: %s", "The job was submitted as number %s"},
    {"I", "000008", "输入的资料不存在!", "The value entered does not exist!"},
    {"I", "000009", "请输入正确的运行日期", "Enter a valid run date"},
    {"I", "000010", "及时间(时:分:秒)!", " and time (hour:minute:second)!"},
    {"I", "000011", "请检查作业日期的格式。", "Check the format of the print date."},
    {"B", "200320", "此客户尚有未确认的坏账处理单, 请先确认! %s",
     "This customer has a write-off that is not confirmed yet; confirm it first. %s"},
    {"R", "200235", "条件方案无法载入!", "The condition scheme could not be loaded!"},
};

} // namespace

// Both accessors return references to the file's static vectors, which live as long as the
// program.
const std::vector<TDemoUser>& DemoUsers() {
    return kUsers;
}
const std::vector<TDemoMessage>& DemoMessages() {
    return kMessages;
}

namespace {

// Prefixes the table with the company database and two dots, e.g. T("ACRMA", "X") gives
// "X..ACRMA".
std::string T(const char* table, const std::string& companyDB) {
    return companyDB + ".." + table;
}

// Writes the system database's tables unqualified, so they go to the connection's current
// database; it runs inside FillDemoData's transaction, and an exception here reaches that
// function's rollback.
void FillSystem(db::TADOConnection& conn, const TDataOptions& o, TDataSummary& sum) {
    // Records a table's row count in sum.Rows; a later note for the same table replaces the
    // earlier count.
    auto note = [&](const char* table, int64_t rows) { sum.Rows[table] = rows; };
    {
        TBatch b(conn, "ADMMB", "MB001, MB002, MB003, MB004, MB005, MB006, MB007, MB008, MB009");
        b.Add({S("WODB57"), S("坏账处理作业"), S("ACR"), S("B"), S("N"), S("Y"), S("WODB57C"),
               S("WODB57S"), S("Bad-debt write-off")});
        note("ADMMB", b.Finish());
    }
    {
        TBatch b(conn, "ADMMG", "MG001, MG002, MG003, MG004");
        for (const TDemoMessage& m : kMessages)
            b.Add({S(m.Type), S(m.Number), S(m.Chinese), S(m.English)});
        note("ADMMG", b.Finish());
    }
    {
        TBatch b(conn, "KTRMA", "MA001, MA002, MA003, MA004, MA005, MA006, MA007, MA008, MA009");
        // Parallel to kUsers by index, so it needs as many entries as there are users.
        const char* departments[] = {"D50", "D50", "D10"};
        for (size_t i = 0; i < kUsers.size(); ++i) {
            const TDemoUser& u = kUsers[i];
            // Passwords are stored as HashPassword output with the configured iteration count, and
            // only the first user, DEMO, gets "Y" in the fifth column.
            b.Add({S(u.ID), S(u.Name), S(departments[i]),
                   S(HashPassword(u.Password, o.PasswordIterations)), S(i == 0 ? "Y" : "N"), S("N"),
                   S(kCompanyID), S("CHS"), S(rtl::LowerCase(u.ID) + "@demo.orvane.example")});
        }
        note("KTRMA", b.Finish());
    }
    {
        TBatch b(conn, "KTRMB", "MB001, MB002, MB003");
        b.Add({S(kCompanyID), S(kCompanyName), S(kCompanyDB)});
        note("KTRMB", b.Finish());
    }
    {
        TBatch b(conn, "KTRMC", "MC001, MC002, MC003, MC004");
        b.Add({S(kCompanyID), S("KTR002"), S(kCompanyName), S("公司名称")});
        b.Add({S(kCompanyID), S("Sys001"), S("1"), S("日期显示方式 (1: YYYY/MM/DD)")});
        b.Add({S(kCompanyID), S("Sys002"), S("/"), S("日期分隔符")});
        b.Add({S(kCompanyID), S("SYS003"), S(kLocal), S("本国币别")});
        note("KTRMC", b.Finish());
    }
    {
        // Rights of each user on the write-off job, as GetPower hands them on.
        TBatch b(conn, "KTRMD", "MD001, MD002, MD003, MD004, MD005, MD006, MD007, MD008");
        // The fourth column packs the rights as comma-separated text; only MGR01 carries a
        // department list, separated by semicolons, in the last column.
        b.Add({S("DEMO"), S("WODB57"), S(kCompanyID), S("ALL,Y,Y,YYYYYYYY,Y,Y"), S("Y"), S("Y"),
               S("N"), S("")});
        b.Add({S("ACC01"), S("WODB57"), S(kCompanyID), S("ACR,Y,Y,YYYYYYYY,Y,N"), S("Y"), S("N"),
               S("N"), S("")});
        b.Add({S("MGR01"), S("WODB57"), S(kCompanyID), S("SALES,Y,N,YNNNYNYN,N,N"), S("N"), S("N"),
               S("Y"), S("D10;D20")});
        note("KTRMD", b.Finish());
    }
    {
        TBatch b(conn, "KTRINTMA", "MA001, MA002, MA003");
        b.Add({S("StartupPortal"), S("启用入口网站 (Y/N)"), S("N")});
        b.Add({S("Portal WS"), S("入口网站 Web Service 地址"),
               S("http://127.0.0.1:8080/portal/services/PORTAL")});
        note("KTRINTMA", b.Finish());
    }
    {
        TBatch b(conn, "ADMPH", "PH001, PH002, PH003");
        // The second column goes in unquoted, as a number; three rows have an empty first column
        // and the fourth is for ACC01.
        b.Add({S(""), "1", S("客户已破产, 款项无法收回")});
        b.Add({S(""), "2", S("客户失联逾三年, 催收无果")});
        b.Add({S(""), "3", S("诉讼败诉, 确认无法收回")});
        b.Add({S("ACC01"), "1", S("账龄逾三年, 经总经理核准转销")});
        note("ADMPH", b.Finish());
    }
    {
        TBatch b(conn, "GENES",
                 "NCONDITION, CREATOR, PROGRAMME, SCONDITION, VCONDITION, CREATE_DATE");
        // SCONDITION names eight fields separated by semicolons, and VCONDITION holds eight values
        // separated by CRLF in the same order, the two empty ones included, so position pairs each
        // value with its field.
        b.Add({S("华信通讯坏账"), S("DEMO"), S("WODB57"),
               S("ed01.text;ed02.text;ed03.text;ed04.text;ed05.text;ed06.text;ed08.text;ed09."
                 "text;"),
               S(std::string(kPendingCustomer) + "\r\n\r\n\r\nRMB\r\n20261031\r\n" + kWriteOffType +
                 "\r\n" + kPendingCustomer + "\r\n2026/10/31\r\n"),
               S("20261120")});
        note("GENES", b.Finish());
    }
    {
        // Earlier notices: one unread, one read (moved to ADMTD), numbered by day.
        auto columns = [](const std::string& p) {
            std::string r;
            for (int i = 1; i <= 9; ++i)
                r += p + "00" + std::to_string(i) + ", ";
            return r + "COMPANY, CREATOR, CREATE_DATE, FLAG";
        };
        // The same receiver list is written on both notices.
        const std::string receivers = "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 "
                                      "ID=\"ACC01\" Name=\"孙丽\" Type=\"5\" Msg=\"YNN\"/></Root>";
        TBatch c(conn, "ADMTC", columns("TC"));
        c.Add({S("20261125000002"), S("DEMO"), S(receivers), S("20261125101502123"), S("N"),
               S("坏账处理完成"), S("WODB57"), S("客户华信通讯的坏账处理单已产生, 请确认。"),
               S("4"), S(kCompanyID), S("DEMO"), S("20261125101502123"), I(1)});
        note("ADMTC", c.Finish());
        TBatch d(conn, "ADMTD", columns("TD"));
        d.Add({S("20261125000001"), S("DEMO"), S(receivers), S("20261125093011456"), S("Y"),
               S("坏账处理完成"), S("WODB57"), S("客户星河照明的坏账处理单已确认。"), S("4"),
               S(kCompanyID), S("DEMO"), S("20261125093011456"), I(1)});
        note("ADMTD", d.Finish());
    }
}

// One generated receivable document and how much of it was collected.
struct TDoc {
    // Selects the table the document goes to: ACRTI when set, ACRTA otherwise.
    bool Other; // ACRTI
    std::string Type, Number, Date, Due, Customer, Salesperson, Department, Currency, Remark;
    // Rate is the document's rate, and Adjusted the revaluation rate, 0 when not revalued; Amount,
    // Tax and Collected are in the document currency, while the Local fields and Difference are in
    // local currency, rounded to cents.
    double Rate = 1, Adjusted = 0, Amount = 0, Tax = 0, Collected = 0;
    double Local = 0, LocalTax = 0, LocalCollected = 0, Difference = 0;
    // A new document starts confirmed, as kind 1 and with status 1 (open); MakeDoc sets status 2
    // for part and 3 for full collection.
    std::string Confirmed = "Y", Kind = "1", Status = "1";
};

// Draws in a fixed order: customer, day, type, remark, amount, rate, collection roll,
// confirmation, kind and revaluation. Changing that order or adding a draw changes every later
// document for the same seed. sequence numbers documents per type and day, and invoiceNo advances
// only for ACRTA documents.
TDoc MakeDoc(TDice& dice, bool other, int64_t firstDay, int64_t lastDay,
             std::map<std::string, int>& sequence, int64_t& invoiceNo) {
    TDoc d;
    d.Other = other;
    // c is in 1..kCustomerCount, matching CustomerCode's numbering.
    const int c = 1 + dice.Below(kCustomerCount);
    d.Customer = CustomerCode(c);
    d.Currency = CustomerCurrency(c);
    d.Salesperson = CustomerSalesperson(c);
    d.Department = DepartmentOf(d.Salesperson);
    // Any day from firstDay to lastDay inclusive, hence the + 1.
    const int64_t day = firstDay + dice.Below(static_cast<int>(lastDay - firstDay + 1));
    d.Date = Ymd(day);
    d.Due = Ymd(day + CustomerTerms(c));
    if (other) {
        // 60 per cent 6A01 with a fixed remark, the rest 6B01 with one of four remarks.
        d.Type = dice.Percent(60) ? "6A01" : "6B01";
        static const char* const remarks[] = {"代垫运费", "模具费", "样品费", "维修服务费"};
        d.Remark = d.Type == "6A01" ? "预开发票" : remarks[dice.Below(4)];
    } else {
        // 8 per cent 6601; otherwise the type follows the currency.
        d.Type = dice.Percent(8) ? "6601" : (d.Currency == std::string("RMB") ? "6101" : "6102");
        char buf[32];
        // Incremented before formatting, so a counter at 31000000 gives "31000001".
        std::snprintf(buf, sizeof buf, "%08lld", static_cast<long long>(++invoiceNo));
        d.Remark = buf; // the invoice number
    }
    char num[32];
    // Date plus a three-digit count per type and day: the second 6101 of a day ends in "002". The
    // count is kept per type, so documents of different types can share a number on one day.
    std::snprintf(num, sizeof num, "%s%03d", d.Date.c_str(), ++sequence[d.Type + d.Date]);
    d.Number = num;

    const TCurrency& cur = Currency(d.Currency);
    const int dec = cur.AmountDecimals;
    if (d.Currency == std::string("RMB")) {
        // 500.00 to 200499.99 in cents, with 13 per cent tax: 1000.00 gets 130.00.
        d.Amount = Round((50000 + dice.Below(20000000)) / 100.0, 2);
        d.Tax = Round(d.Amount * 0.13, 2);
        d.Rate = 1;
    } else if (d.Currency == std::string("USD")) {
        // 100.00 to 50099.99 with no tax, at a rate of 7.0500 to 7.3099.
        d.Amount = Round((10000 + dice.Below(5000000)) / 100.0, 2);
        d.Rate = Round(7.05 + dice.Below(2600) / 10000.0, 4);
    } else {
        // Whole yen from 10000 to 5009999, at a rate of 0.04700 to 0.04799.
        d.Amount = 10000 + dice.Below(5000000);
        d.Rate = Round(0.047 + dice.Below(500) / 100000.0, 5);
    }
    if (other) { // ACRTI keeps the amount with its tax in one column
        // Only RMB documents carry tax, so for foreign documents this just rounds the amount.
        d.Amount = Round(d.Amount + d.Tax, dec);
        d.Tax = 0;
    }
    const double total = d.Amount + d.Tax;

    // Older documents are more likely collected.
    const int64_t age = lastDay - day;
    // At 400 days old a roll below 70 settles fully, 70 to 84 settles partly and the rest stays
    // open; at 30 days the bounds are 10 and 30.
    const int full = age > 365 ? 70 : age > 90 ? 40 : 10;
    const int partly = age > 365 ? 15 : age > 90 ? 25 : 20;
    const int roll = dice.Below(100);
    // The closed customer is always fully collected; the roll is drawn beforehand anyway, keeping
    // the sequence aligned.
    if (c == kClosedCustomer || roll < full) {
        d.Collected = total;
        d.Status = "3";
    } else if (roll < full + partly) {
        // 10 to 90 per cent of the total, rounded to the currency's decimals: 1130.00 at 50 per
        // cent gives 565.00.
        d.Collected = Round(total * (10 + dice.Below(81)) / 100.0, dec);
        d.Status = "2";
    }
    // Both draws happen for every document, but only documents not fully collected can come out
    // unconfirmed.
    if (dice.Percent(3) && d.Status != "3") d.Confirmed = "N";
    if (dice.Percent(4)) d.Kind = "2"; // a credit note: not a receivable of this job

    // A fully collected document takes its collected local amount as the exact sum of Local and
    // LocalTax, so its local balance comes out as exactly zero.
    d.Local = Round(d.Amount * d.Rate, 2);
    d.LocalTax = Round(d.Tax * d.Rate, 2);
    d.LocalCollected = d.Status == "3" ? d.Local + d.LocalTax : Round(d.Collected * d.Rate, 2);
    // Foreign documents still open at a month end were revalued at that month's rate; the
    // difference keeps the local balance at open amount × adjusted rate.
    if (d.Currency != std::string("RMB") && d.Status != "3" && dice.Percent(40)) {
        // The revaluation rate is drawn from the same range as the document's rate.
        d.Adjusted = d.Currency == std::string("USD")
                         ? Round(7.05 + dice.Below(2600) / 10000.0, 4)
                         : Round(0.047 + dice.Below(500) / 100000.0, 5);
        // USD 1000.00 open at 7.10 has local 7100.00; revalued at 7.20 the open part is worth
        // 7200.00, so Difference is 100.00 and Local + LocalTax − LocalCollected + Difference
        // equals open amount × adjusted rate.
        d.Difference = Round(Round((total - d.Collected) * d.Adjusted, 2) -
                                 (d.Local + d.LocalTax - d.LocalCollected),
                             2);
    }
    return d;
}

} // namespace

// Opens the connection, writes every table inside one transaction and returns the row counts and
// per-customer open documents; on any exception it rolls back and rethrows, so nothing of a failed
// fill is committed.
TDataSummary FillDemoData(db::TADOConnection& conn, const TDataOptions& o,
                          const std::string& companyDB) {
    TDataSummary sum;
    auto note = [&](const char* table, int64_t rows) { sum.Rows[table] = rows; };
    conn.Open();
    // Name the company database once before the transaction: SQLite attaches its file then.
    conn.SelectRows("SELECT COUNT(*) AS N FROM " + T("ACRMA", companyDB));
    conn.BeginTrans();
    try {
        FillSystem(conn, o, sum);
        {
            // A single row holding the write-off document type and an account text.
            TBatch b(conn, T("ACRMA", companyDB), "MA001, MA008, MA017, MA018");
            b.Add({S("1"), S("Y"), S(kWriteOffType), S("6602 资产减值损失-坏账损失")});
            note("ACRMA", b.Finish());
        }
        {
            TBatch b(conn, T("CMSMQ", companyDB), "MQ001, MQ002, MQ003, MQ004, MQ005");
            for (const TDocType& t : kDocTypes)
                b.Add({S(t.Code), S(t.Name), S(t.Category), S("ACR"), S("1")});
            note("CMSMQ", b.Finish());
        }
        {
            TBatch b(conn, T("CMSMF", companyDB), "MF001, MF002, MF003, MF004, MF005, MF006");
            for (const TCurrency& c : kCurrencies)
                b.Add({S(c.Code), S(c.Name), I(c.PriceDecimals), I(c.AmountDecimals), N(c.Rate),
                       S(c.Symbol)});
            note("CMSMF", b.Finish());
        }
        {
            TBatch b(conn, T("CMSME", companyDB), "ME001, ME002, ME003");
            for (const TDepartment& d : kDepartments)
                b.Add({S(d.Code), S(d.Name), S("Y")});
            note("CMSME", b.Finish());
        }
        {
            TBatch v(conn, T("CMSMV", companyDB), "MV001, MV002, MV003, MV004");
            TBatch k(conn, T("CMSMK", companyDB), "MK001, MK002, MK003");
            // Each employee yields one CMSMV and one CMSMK row; both batches are open at once on
            // the same connection, which works because nothing runs before their limit or Finish.
            for (const TEmployee& e : kEmployees) {
                v.Add({S(e.Code), S(e.Name), S(e.Department), S("Y")});
                k.Add({S(e.Function), S(e.Code),
                       S(e.Function == std::string("3") ? "业务人员" : "会计人员")});
            }
            note("CMSMV", v.Finish());
            note("CMSMK", k.Finish());
        }
        {
            TBatch b(conn, T("COPMA", companyDB),
                     "MA001, MA002, MA003, MA004, MA005, MA006, MA007, MA008, MA009, MA010");
            for (int n = 1; n <= kCustomerCount; ++n) {
                const TCustomer& c = kCustomers[n - 1];
                const std::string sales = CustomerSalesperson(n);
                char phone[40];
                // Customer 1 gives 55500000 + 137, so "021-55500137", and an address ending in 17号
                // (10 + 1 × 7).
                std::snprintf(phone, sizeof phone, "%s-%08d", c.Area, 55500000 + n * 137);
                b.Add({S(CustomerCode(n)), S(c.Short), S(c.Full), S(CustomerCurrency(n)), S(sales),
                       S(DepartmentOf(sales)), S(phone),
                       S(std::string(c.City) + std::to_string(10 + n * 7) + "号"),
                       S(n == kClosedCustomer ? "3" : "1"), I(CustomerTerms(n))});
            }
            note("COPMA", b.Finish());
        }

        // Two years of documents, up to the end of November 2026.
        const int64_t first = DaysFromCivil(2024, 12, 1), last = DaysFromCivil(2026, 11, 30);
        TDice dice(o.Seed);
        std::map<std::string, int> sequence;
        int64_t invoiceNo = 31000000;
        std::vector<TDoc> docs;
        docs.reserve(o.Invoices + o.OtherDocuments);
        // Invoices are generated before other documents, and that order is part of the dice
        // sequence.
        for (int i = 0; i < o.Invoices; ++i)
            docs.push_back(MakeDoc(dice, false, first, last, sequence, invoiceNo));
        for (int i = 0; i < o.OtherDocuments; ++i)
            docs.push_back(MakeDoc(dice, true, first, last, sequence, invoiceNo));

        // The column lists of both batches must match the Add calls below value for value: 25 for
        // ACRTA and 22 for ACRTI.
        TBatch ta(conn, T("ACRTA", companyDB),
                  "TA001, TA002, TA003, TA004, TA005, TA009, TA010, TA011, TA012, TA020, TA025, "
                  "TA029, TA030, TA031, TA041, TA042, TA058, TA059, TA070, TA079, TA098, TA100, "
                  "CREATOR, CREATE_DATE, FLAG");
        TBatch ti(conn, T("ACRTI", companyDB),
                  "TI001, TI002, TI003, TI004, TI005, TI006, TI007, TI008, TI010, TI011, TI013, "
                  "TI015, TI016, TI017, TI018, TI026, TI029, TI031, TI032, CREATOR, CREATE_DATE, "
                  "FLAG");
        for (const TDoc& d : docs) {
            // The document date followed by nine time digits.
            const std::string stamp = d.Date + "090000000";
            if (!d.Other)
                ta.Add({S(d.Type),
                        S(d.Number),
                        S(d.Date),
                        S(d.Customer),
                        S(d.Salesperson),
                        S(d.Currency),
                        N(d.Rate),
                        S(d.Remark),
                        S(""),
                        S(d.Due),
                        S(d.Confirmed),
                        N(d.Amount),
                        N(d.Tax),
                        N(d.Collected),
                        N(d.Local),
                        N(d.LocalTax),
                        N(d.Adjusted),
                        N(d.Difference),
                        S(d.Department),
                        S(d.Kind),
                        N(d.LocalCollected),
                        S(d.Status),
                        S("DEMO"),
                        S(stamp),
                        I(1)});
            else
                ti.Add({S(d.Type),
                        S(d.Number),
                        S(d.Date),
                        S(d.Customer),
                        S(d.Salesperson),
                        S(d.Department),
                        S(d.Currency),
                        N(d.Rate),
                        S(d.Due),
                        S(d.Remark),
                        S(d.Confirmed),
                        N(d.Amount),
                        N(d.Local),
                        N(d.Collected),
                        N(d.LocalCollected),
                        N(d.Adjusted),
                        S(d.Status),
                        S(d.Kind),
                        N(d.Difference),
                        S("DEMO"),
                        S(stamp),
                        I(1)});
            // What the receivables statement lists: confirmed receivables, not settled, with
            // an open balance (computed as the statement computes it).
            const double balance =
                d.Other ? d.Amount - d.Collected : d.Amount + d.Tax - d.Collected;
            // Excludes unconfirmed documents, kind 2, fully collected documents and those without
            // a positive balance.
            if (d.Confirmed == "Y" && d.Kind == "1" && d.Status != "3" && balance > 0) {
                TOpenDocument od;
                od.Category = CategoryOf(d.Type);
                od.Type = d.Type;
                od.Number = d.Number;
                od.Date = d.Date;
                od.DueDate = d.Due;
                od.Currency = d.Currency;
                // Revalued documents are listed at their adjusted rate.
                od.Rate = d.Adjusted != 0 ? d.Adjusted : d.Rate;
                od.Balance = balance;
                // For a revalued document this gives open amount × adjusted rate, as MakeDoc's
                // Difference arranges.
                od.LocalBalance = d.Other ? d.Local + d.Difference - d.LocalCollected
                                          : d.Local + d.LocalTax + d.Difference - d.LocalCollected;
                // Documents are appended in generation order, invoices before other documents, not
                // sorted by date; the first open documents used by the write-off below are the
                // first in this order.
                sum.OpenByCustomer[d.Customer].push_back(od);
            }
        }
        note("ACRTA", ta.Finish());
        note("ACRTI", ti.Finish());

        // Write-offs: the pending customer's, not confirmed yet, over its first open
        // documents; and an earlier confirmed one of another customer (its documents are
        // settled since: the confirmation added the amounts to what was collected).
        TBatch tn(conn, T("ACRTN", companyDB),
                  "TN001, TN002, TN003, TN004, TN005, TN006, TN009, TN010, TN011, TN012, TN015, "
                  "TN016, TN019, TN020, TN021, CREATOR, CREATE_DATE, FLAG");
        TBatch to(conn, T("ACRTO", companyDB),
                  "TO001, TO002, TO003, TO004, TO005, TO006, TO007, TO008, TO009, TO010, TO011");
        static const char* const reasons[] = {"客户经营困难, 多次催收无果", "客户已申请破产清算",
                                              "超过诉讼时效", "客户失联"};
        {
            // operator[] creates an empty list when the customer has no open documents; then no
            // lines are written and the header carries zero amounts.
            const auto& open = sum.OpenByCustomer[kPendingCustomer];
            double amount = 0, local = 0;
            const std::string no = "20261125001";
            // At most three lines, taken from the first open documents.
            for (size_t i = 0; i < open.size() && i < 3; ++i) {
                char line[16];
                std::snprintf(line, sizeof line, "%04zu", i + 1);
                // ACRTI documents are marked "I", ACRTA documents "A"; the reasons cycle through
                // the four texts.
                const bool other =
                    open[i].Category == std::string("6A") || open[i].Category == std::string("6B");
                to.Add({S(kWriteOffType), S(no), S(line), S(other ? "I" : "A"), S(open[i].Type),
                        S(open[i].Number), S(open[i].Currency), N(open[i].Rate), N(open[i].Balance),
                        N(open[i].LocalBalance), S(reasons[i % 4])});
                amount += open[i].Balance;
                local += open[i].LocalBalance;
            }
            // Left unconfirmed ("N"), with no confirmation date or confirmer.
            tn.Add({S(kWriteOffType), S(no), S("20261125"), S("1"), S("20261031"),
                    S("20261125000003"), S(kPendingCustomer), S(""), S(""), S(""), N(amount),
                    N(local), S("N"), S(""), S(""), S("DEMO"), S("20261125101500000"), I(1)});
        }
        {
            double amount = 0;
            int lines = 0;
            const std::string no = "20260630001", customer = CustomerCode(kWrittenOffCustomer);
            // Picks up to two fully collected kind 1 documents of the written-off customer dated
            // up to the cut-off; the string comparison works because Ymd is fixed width.
            for (const TDoc& d : docs) {
                if (d.Customer != customer || d.Status != "3" || d.Kind != "1" ||
                    d.Date > "20260331" || lines == 2)
                    continue;
                char line[16];
                std::snprintf(line, sizeof line, "%04d", ++lines);
                // 20 per cent of the total: 1000.00 plus 130.00 tax gives 226.00. This customer
                // trades in RMB at rate 1, so the same figure serves as the local amount.
                const double part = Round((d.Amount + d.Tax) * 0.2, 2);
                to.Add({S(kWriteOffType), S(no), S(line), S(d.Other ? "I" : "A"), S(d.Type),
                        S(d.Number), S(d.Currency), N(d.Rate), N(part), N(part), S(reasons[3])});
                amount += part;
            }
            // Confirmed ("Y") by ACC01; when no document matched, the header is still written with
            // zero amounts and no lines.
            tn.Add({S(kWriteOffType), S(no), S("20260630"), S("1"), S("20260531"),
                    S("20260630000001"), S(customer), S(""), S(""), S(kLocal), N(amount), N(amount),
                    S("Y"), S("20260705"), S("ACC01"), S("DEMO"), S("20260630160000000"), I(1)});
        }
        note("ACRTN", tn.Finish());
        note("ACRTO", to.Finish());

        {
            // Notice settings: tell the accountant and the manager when WODB57 has run.
            TBatch c(conn, T("TMCMC", companyDB), "MC001, MC002, MC003, MC004, MC005");
            c.Add({S("NT001"), S("01"), S("坏账处理完成通知"), S("Y"), S("WODB57")});
            c.Add({S("NT002"), S("01"), S("收款单审核通知"), S("Y"), S("ACRI03")});
            note("TMCMC", c.Finish());
            TBatch d(conn, T("TMCMD", companyDB),
                     "MD001, MD002, MD003, MD004, MD005, MD006, MD007");
            // The text holds the receivers and title as XML, then the message and the job code,
            // each part separated by "||".
            d.Add({S("NT001"), S("01"), S("0001"), S("6"), S("直接处理完成"), S("Y"),
                   S("<MD007><Receiver><R1 ID=\"ACC01\" Name=\"孙丽\" Type=\"5\" Msg=\"YNN\"/>"
                     "<R2 ID=\"MGR01\" Name=\"陈经理\" Type=\"5\" Msg=\"YNN\"/></Receiver>"
                     "<Title Value=\"坏账处理作业已完成\"/></MD007>||坏账处理作业(WODB57)已直接处理"
                     "完毕, 请至坏账处理单确认作业确认。[**********]||WODB57")});
            d.Add({S("NT001"), S("01"), S("0002"), S("5"), S("后台处理完成"), S("N"),
                   S("<MD007><Receiver><R1 ID=\"ACC01\" Name=\"孙丽\" Type=\"5\" Msg=\"YNN\"/>"
                     "</Receiver><Title Value=\"坏账处理作业已完成\"/></MD007>||坏账处理作业"
                     "(WODB57)已于后台处理完毕。||WODB57")});
            d.Add(
                {S("NT002"), S("01"), S("0001"), S("6"), S("审核完成"), S("Y"),
                 S("<MD007><Receiver><R1 ID=\"MGR01\" Name=\"陈经理\" Type=\"5\" Msg=\"YNN\"/>"
                   "</Receiver><Title Value=\"收款单已审核\"/></MD007>||收款单已审核。||ACRI03")});
            note("TMCMD", d.Finish());
        }
        // Every batch above has been finished, so all rows are in before the commit.
        conn.CommitTrans();
    } catch (...) {
        // Rolls back only while a transaction is still open, then rethrows the original exception
        // to the caller.
        if (conn.InTransaction()) conn.RollbackTrans();
        throw;
    }
    return sum;
}

// Appends count invoices of type 6101 for one customer, creating a minimal customer row when none
// exists, and returns how many were added.
int64_t AddBulkDocuments(db::TADOConnection& conn, int64_t count, const std::string& customer,
                         const std::string& companyDB) {
    // A negative count fails before anything is opened; a count of zero still opens the
    // connection, may insert the customer, commits and returns 0.
    if (count < 0)
        throw rtl::Exception("AddBulkDocuments: the count must not be negative, not " +
                             std::to_string(count));
    conn.Open();
    // Bulk numbers are "B" + ten digits, after the highest there.
    const ole::Variant top =
        conn.SelectRows("SELECT MAX(TA002) AS N FROM " + T("ACRTA", companyDB) +
                        " WHERE TA001='6101' AND TA002 LIKE 'B%'")[0][0];
    int64_t next = 0;
    // Drops the leading "B": a highest "B0000000042" gives 42, so new numbers start at
    // B0000000043; with no bulk rows next stays 0 and the first number is B0000000001.
    if (!top.IsNull() && !top.IsEmpty()) next = std::stoll(ole::VarToStr(top).substr(1));
    // The customer code is bound as a parameter, not spliced into the SQL.
    const bool known = ole::VarToStr(conn.SelectRows("SELECT COUNT(*) AS N FROM " +
                                                         T("COPMA", companyDB) + " WHERE MA001=:C",
                                                     "N", {{"C", customer}})[0][0]) != "0";
    conn.BeginTrans();
    try {
        // Only customers not found in COPMA get the fixed test row.
        if (!known)
            conn.Execute("INSERT INTO " + T("COPMA", companyDB) +
                             " (MA001, MA002, MA003, MA004, MA005, MA006, MA009) VALUES (:C, "
                             "'批量测试', '批量测试客户有限公司', 'RMB', 'S001', 'D10', '1')",
                         {{"C", customer}});
        // 500 rows per statement instead of the default 200.
        TBatch b(conn, T("ACRTA", companyDB),
                 "TA001, TA002, TA003, TA004, TA005, TA009, TA010, TA020, TA025, TA029, TA030, "
                 "TA031, TA041, TA042, TA070, TA079, TA098, TA100, CREATOR, CREATE_DATE",
                 500);
        // Seeded from the starting number, so calls that start from the same highest number repeat
        // their draws and other starting numbers draw differently.
        TDice dice(static_cast<uint32_t>(next) ^ 0x5eed);
        const int64_t first = DaysFromCivil(2024, 12, 1);
        const std::string cust = S(customer);
        for (int64_t i = 0; i < count; ++i) {
            char no[32];
            std::snprintf(no, sizeof no, "B%010lld", static_cast<long long>(next + i + 1));
            // Any of the 730 days from the first day.
            const int64_t day = first + dice.Below(730);
            const std::string date = Ymd(day);
            // 500.00 to 20499.99 in RMB with 13 per cent tax.
            const double amount = Round((50000 + dice.Below(2000000)) / 100.0, 2);
            const double tax = Round(amount * 0.13, 2);
            const bool partly = dice.Percent(30);
            // 30 per cent are a quarter collected with status "2"; the rest have nothing collected
            // and status "1".
            const double collected = partly ? Round((amount + tax) * 0.25, 2) : 0;
            b.Add({"'6101'",     S(no),
                   S(date),      cust,
                   "'S001'",     "'RMB'",
                   "1",          S(Ymd(day + 30)),
                   "'Y'",        N(amount),
                   N(tax),       N(collected),
                   N(amount),    N(tax),
                   "'D10'",      "'1'",
                   N(collected), partly ? "'2'" : "'1'",
                   "'DEMO'",     S(date + "090000000")});
        }
        // Finish flushes the last partial statement, which must happen before the commit.
        const int64_t added = b.Finish();
        conn.CommitTrans();
        return added;
    } catch (...) {
        if (conn.InTransaction()) conn.RollbackTrans();
        throw;
    }
}

} // namespace demo
