/*
 * Provides the string, date, code-page and field helpers the rest of the program calls. Dates go
 * between "YYYYMMDD" texts and day numbers through DecodeDay, which rejects out-of-range values
 * before decoding. AddMonths, WeekEdge and ShiftDate do the shifting that ApplyDynamicFields uses
 * to move ticked option dates to a job's run date. Code-page text goes through CodePageToWide and
 * WideToCodePage; Recode chains the two, and the variant wrappers apply Recode to every string in
 * a scalar or array.
 */
#include "services/LibStrs.h"

#include "services/AlertLog.h"
#include "services/Schedule.h"

#include "platform/db/DB.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/CodePage.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cmath>

using ole::Variant;

// ---------------------------------------------------------------------------------------------
// Strings

std::string PadText(std::string_view s, int width, char fill) {
    std::string r(s);
    // Width is measured in bytes of the system code page, not in characters, so a double-byte
    // character counts twice toward Width.
    int len = win::ByteLengthInCodePage(win::GetACP(), s);
    if (len < width) r.append(size_t(width - len), fill);
    return r;
}

// Counts the non-overlapping separators plus one, so "a;;b" gives 3. An empty text has no pieces,
// and an empty separator leaves the whole text as one piece.
int PieceCount(std::string_view s, std::string_view sep) {
    if (s.empty()) return 0;
    if (sep.empty()) return 1;
    int n = 1;
    for (size_t p = s.find(sep); p != std::string_view::npos; p = s.find(sep, p + sep.size()))
        ++n;
    return n;
}

// Pieces are numbered from 1: GetPiece("a;b;c", ";", 2) is "b", while piece 4 or piece 0 gives the
// empty text. The loop skips n-1 separators, and the last piece runs to the end of the text.
std::string GetPiece(std::string_view s, std::string_view sep, int n) {
    if (n < 1) return {};
    if (sep.empty()) return n == 1 ? std::string(s) : std::string();
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        size_t p = s.find(sep, start);
        if (p == std::string_view::npos) return {};
        start = p + sep.size();
    }
    size_t end = s.find(sep, start);
    return std::string(s.substr(start, end == std::string_view::npos ? s.npos : end - start));
}

// Splits at the first separator: S "12/3/4" with "/" leaves head "12" and S "3/4". With no
// separator, or an empty one, the whole text moves into head and S becomes empty.
void CutPiece(std::string& s, std::string_view sep, std::string& head) {
    size_t p = sep.empty() ? std::string::npos : s.find(sep);
    if (p == std::string::npos) {
        head = std::move(s);
        s.clear();
        return;
    }
    head = s.substr(0, p);
    s.erase(0, p + sep.size());
}

std::string ReplaceAll(std::string_view s, std::string_view oldText, std::string_view newText,
                       bool doTrim) {
    std::string r(s);
    // When Old and New match ignoring case, nothing is replaced.
    if (!oldText.empty() && !rtl::SameText(oldText, newText)) {
        // The search goes on after the inserted text, so a New that holds Old still ends.
        for (size_t p = r.find(oldText); p != std::string::npos;
             p = r.find(oldText, p + newText.size()))
            r.replace(p, oldText.size(), newText);
    }
    return doTrim ? rtl::Trim(r) : r;
}

Variant JoinETX(std::string_view prefix, const Variant& items) {
    const char etx = '\x03';
    std::string r(prefix);
    r += etx;
    r += ole::VarToStr(items[0]);
    r += etx;
    // Items[0] is both the first text written and the count of the items that follow. An Items[0]
    // of 2 appends Items[1] and Items[2], each followed by the separator.
    int count = items[0].AsInteger();
    for (int i = 1; i <= count; ++i) {
        r += ole::VarToStr(items[i]);
        r += etx;
    }
    return Variant::OleStr(std::move(r));
}

std::string ButtonCaption(std::string_view name) {
    static const struct {
        const char* name;
        const char* caption;
    } captions[] = {{"Yes", "是(&Y)"},        {"No", "否(&N)"},      {"OK", "确定"},
                    {"Cancel", "取消"},       {"Abort", "中断(&A)"}, {"Retry", "重试(&R)"},
                    {"Ignore", "忽略(&I)"},   {"All", "全部(&A)"},   {"NoToAll", "全否(&o)"},
                    {"YesToAll", "全是(&A)"}, {"Help", "帮助(&H)"}};
    // The comparison is case-sensitive; a name not in the table is returned unchanged as its own
    // caption.
    for (const auto& c : captions)
        if (name == c.name) return c.caption;
    return std::string(name);
}

double StrToFloatDefault(std::string_view s, double def) {
    double v;
    // The decimal separator is always '.', whatever the locale says, and a text that does not
    // parse gives def.
    return rtl::TryStrToFloat(s, v, '.') ? v : def;
}

bool IsLocalHost(std::string_view address) {
    // Only this exact text counts; "localhost" or an address with blanks gives false.
    return address == "127.0.0.1";
}

std::string TempFolder() {
    std::string t = win::GetTempPath();
    // The platform text may carry a terminating NUL; everything from it on is dropped before the
    // 260-character cap.
    size_t nul = t.find('\0');
    if (nul != std::string::npos) t.resize(nul);
    if (t.size() > 260) t.resize(260);
    return t;
}

// ---------------------------------------------------------------------------------------------
// Dates

namespace {

// All characters must be decimal digits; an empty text or any other character fails, and out is
// left untouched.
bool ReadDigits(std::string_view s, int& out) {
    if (s.empty()) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

// The date separator is the first character of the separator text (a whole UTF-8 character).
std::string_view FirstChar(std::string_view sep) {
    if (sep.empty()) return sep;
    unsigned char c = static_cast<unsigned char>(sep[0]);
    // The length comes from the UTF-8 lead byte: 1 for ASCII, 2, 3 or 4 for multibyte leads, and 1
    // for a stray continuation byte. It is clipped when the text ends early.
    size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return sep.substr(0, std::min(n, sep.size()));
}

bool DecodeDay(double d, int& y, int& m, int& day) {
    // The upper bound is exclusive at MaxDateTimeDay + 1, so a time of day on the last day is
    // still accepted. NaN and infinities fail before DecodeDate sees them.
    if (!std::isfinite(d) || d < rtl::MinDateTimeDay || d >= rtl::MaxDateTimeDay + 1.0)
        return false;
    rtl::DecodeDate(d, y, m, day);
    return true;
}

std::string Yyyymmdd(double d) {
    int y, m, day;
    if (!DecodeDay(d, y, m, day)) return {};
    return rtl::Format("%.4d%.2d%.2d", y, m, day);
}

double AddMonths(double d, int months, bool& ok) {
    int y, m, day;
    ok = DecodeDay(d, y, m, day);
    if (!ok) return 0;
    // The month is counted from year*12, and a remainder of 0 is month 12 of the previous year.
    // Month 12 plus 0 gives total y*12+12, so ny is y+1 and nm is 0, which becomes month 12 of
    // year y.
    int64_t total = int64_t(y) * 12 + m + months;
    int64_t ny = total / 12;
    int nm = static_cast<int>(total % 12);
    if (nm == 0) {
        nm = 12;
        --ny;
    }
    if (ny < 1 || ny > 9999 || nm < 1) {
        ok = false;
        return 0;
    }
    // The day is clamped to the target month, so day 31 moved into a 30-day month becomes day 30.
    day = std::min(day, rtl::DaysInAMonth(int(ny), nm));
    return rtl::EncodeDate(int(ny), nm, day);
}

int DecimalText(std::string_view s) {
    // Blanks around the number are ignored, and a text that is not an integer counts as 0.
    return rtl::StrToIntDef(rtl::Trim(s), 0);
}

} // namespace

double Date8ToDate(std::string_view s) {
    if (s.size() != 8) return 0;
    int y = 0, m = 0, d = 0;
    // A part that is not all digits becomes 0, and the check below then gives 0 for the whole
    // text.
    if (!ReadDigits(s.substr(0, 4), y)) y = 0;
    if (!ReadDigits(s.substr(4, 2), m)) m = 0;
    if (!ReadDigits(s.substr(6, 2), d)) d = 0;
    rtl::TDateTime r;
    if (y == 0 || m == 0 || d == 0 || !rtl::TryEncodeDate(y, m, d, r)) return 0;
    return r;
}

bool IsValidDate8(std::string_view s) {
    if (s.empty()) return true;
    int y, m, d;
    if (s.size() != 8 || !ReadDigits(s.substr(0, 4), y) || !ReadDigits(s.substr(4, 2), m) ||
        !ReadDigits(s.substr(6, 2), d))
        return false;
    // The text comparison works as a range check only because all three parts were just checked to
    // be digits in a fixed 8-character text.
    return rtl::IsValidDate(y, m, d) && s >= "17530101" && s <= "99991231";
}

std::string FormatDateByType(int type, std::string_view sep, double d) {
    if (d == 0) return {};
    int y, m, day;
    if (!DecodeDay(d, y, m, day)) return {};
    // Only the first character of the separator is used, so ", " inserts ",". An empty separator
    // joins the parts with nothing.
    std::string s(FirstChar(sep));
    const char* sp = s.c_str();
    switch (type) {
    case 2:
        return rtl::Format("%.2d%s%.2d%s%.4d", m, sp, day, sp, y);
    case 3:
        return rtl::Format("%.2d%s%.2d%s%.4d", day, sp, m, sp, y);
    case 4:
        // Types 4 and 5 write the year less 1911, as 2 and 3 digits; the month and day follow as
        // in the default order.
        return rtl::Format("%.2d%s%.2d%s%.2d", y - 1911, sp, m, sp, day);
    case 5:
        return rtl::Format("%.3d%s%.2d%s%.2d", y - 1911, sp, m, sp, day);
    default:
        return rtl::Format("%.4d%s%.2d%s%.2d", y, sp, m, sp, day);
    }
}

std::string FormatYMByType(int type, std::string_view sep, double d) {
    if (d == 0) return {};
    int y, m, day;
    if (!DecodeDay(d, y, m, day)) return {};
    std::string s(FirstChar(sep));
    const char* sp = s.c_str();
    switch (type) {
    case 2:
    case 3:
        // Types 2 and 3 both put the month first here, unlike FormatDateByType.
        return rtl::Format("%.2d%s%.4d", m, sp, y);
    case 4:
        return rtl::Format("%.2d%s%.2d", y - 1911, sp, m);
    case 5:
        return rtl::Format("%.3d%s%.2d", y - 1911, sp, m);
    default:
        return rtl::Format("%.4d%s%.2d", y, sp, m);
    }
}

double ParseDateByType(std::string_view text, int type, std::string_view sep) {
    std::string rest = rtl::Trim(text);
    if (rest.empty()) return 0;
    std::string_view sp = FirstChar(sep);
    int piece[3];
    for (int& p : piece) {
        std::string head;
        CutPiece(rest, sp, head);
        // A missing or non-integer piece becomes -1, so the check below rejects it together with
        // zero.
        if (!rtl::TryStrToInt(rtl::Trim(head), p)) p = -1;
    }
    if (piece[0] <= 0 || piece[1] <= 0 || piece[2] <= 0 || type < 1 || type > 5) return 0;
    int year, month, day;
    switch (type) {
    case 1:
        year = piece[0], month = piece[1], day = piece[2];
        break;
    case 2:
        year = piece[2], month = piece[0], day = piece[1];
        break;
    case 3:
        year = piece[2], month = piece[1], day = piece[0];
        break;
    default:
        // The check keeps the year at most 9999 once 1911 is added; types 4 and 5 read the same
        // way.
        if (piece[0] > 9999 - 1911) return 0;
        year = piece[0] + 1911, month = piece[1], day = piece[2];
        break;
    }
    rtl::TDateTime first;
    if (!rtl::TryEncodeDate(year, month, 1, first)) return 0;
    // Only the month is validated; the day is added as an offset from its first day. Day 30 in a
    // 28-day month lands on the 2nd of the next month instead of failing.
    double r = first + (double(day) - 1);
    // A day far past the month may run off the calendar; that is no date at all.
    if (r > rtl::MaxDateTimeDay) return 0;
    return r;
}

std::string AddToDate8(const Variant& v, std::string_view unit, int n) {
    const Variant& val = v.Deref();
    double d;
    if (val.IsString())
        d = Date8ToDate(val.AsString());
    else if (val.BaseType() == ole::varDate)
        d = val.AsDate();
    else
        return {};
    if (d == 0) return {};
    // The time of day is dropped, so the result is a whole day number.
    d = std::trunc(d);
    std::string u = rtl::UpperCase(unit);
    if (u == "Y") {
        int y, m, day;
        if (!DecodeDay(d, y, m, day)) return {};
        rtl::TDateTime shifted;
        if (rtl::TryEncodeDate(y + n, m, day, shifted)) d = shifted;
    } else if (u == "M") {
        bool ok;
        d = AddMonths(d, n, ok);
        if (!ok) return {};
    } else if (u == "D") {
        d += n;
    } else {
        return {};
    }
    return Yyyymmdd(d);
}

int DaysOfMonth(int year, int month) {
    return rtl::DaysInAMonth(year, month);
}

std::string WeekEdge(std::string_view base, std::string_view weeks, std::string_view mode) {
    double b = Date8ToDate(base);
    if (b == 0) return {};
    // Weeks is read as a decimal count, and a negative count moves back.
    double t = b + 7.0 * DecimalText(weeks);
    int wd = rtl::DayOfWeek(t);
    // wd is rtl::DayOfWeek of the target day. t+1-wd is the day of that week where DayOfWeek is 1,
    // and t+7-wd is the day where it is 7.
    if (rtl::Trim(mode) == "1") return Yyyymmdd(t + 1 - wd);
    return Yyyymmdd(t + 7 - wd);
}

std::string ShiftDate(std::string_view base, std::string_view offset, std::string_view period,
                      std::string_view days, std::string_view mode) {
    double b = Date8ToDate(base);
    if (b == 0) return {};
    int off = DecimalText(offset), md = DecimalText(mode);
    // Any period other than "0" shifts by months. Mode 1 then takes the first day of that month,
    // mode 2 the last day, and any other mode adds Days.
    if (rtl::Trim(period) != "0") {
        bool ok;
        double m = AddMonths(b, off, ok);
        if (!ok) return {};
        int y, mo, d;
        rtl::DecodeDate(m, y, mo, d);
        if (md == 1) return Yyyymmdd(rtl::EncodeDate(y, mo, 1));
        if (md == 2) return Yyyymmdd(rtl::EncodeDate(y, mo, rtl::DaysInAMonth(y, mo)));
        return Yyyymmdd(m + DecimalText(days));
    }
    // With period "0", a mode other than "0" treats Offset as weeks and goes to WeekEdge, which
    // ignores Days. Mode "0" adds Offset weeks and Days to the base.
    if (rtl::Trim(mode) != "0") return WeekEdge(base, offset, mode);
    return Yyyymmdd(b + 7.0 * off + DecimalText(days));
}

// ---------------------------------------------------------------------------------------------
// Variants and code pages

namespace {

// Bytes a code page cannot decode are kept as the private characters U+10FF80..U+10FFFF.
constexpr char32_t EscapeBase = 0x10FF00;

// An escaped byte at wide[i] (its 4-byte UTF-8 form F4 8F BE|BF xx), else -1.
int EscapedByteAt(std::string_view wide, size_t i) {
    // Needs four bytes from i. The code points U+10FF80..U+10FFFF encode as F4 8F BE 80 through F4
    // 8F BF BF, so only these byte patterns are escapes.
    if (i + 3 >= wide.size() || static_cast<unsigned char>(wide[i]) != 0xF4 ||
        static_cast<unsigned char>(wide[i + 1]) != 0x8F)
        return -1;
    unsigned char b2 = static_cast<unsigned char>(wide[i + 2]);
    unsigned char b3 = static_cast<unsigned char>(wide[i + 3]);
    if ((b2 != 0xBE && b2 != 0xBF) || (b3 & 0xC0) != 0x80) return -1;
    // F4 8F BE 85 gives 0x10F000 | (0x3E << 6) | 0x05 = 0x10FF85, which is byte 0x85. BE covers
    // bytes 0x80..0xBF and BF covers 0xC0..0xFF.
    char32_t cp = 0x100000 | (char32_t(0x0F) << 12) | (char32_t(b2 & 0x3F) << 6) | (b3 & 0x3F);
    return static_cast<int>(cp - EscapeBase);
}

int EffectiveCodePage(int codePage) {
    // A code page this platform does not know falls back to the default conversion.
    return win::IsValidCodePage(codePage) ? codePage : win::GetACP();
}

bool DecodesExactly(int cp, std::string_view bytes, std::string& wide) {
    std::string back;
    // Exact means the bytes encode back to themselves; a conversion that succeeds but changes the
    // bytes counts as failure.
    return win::CodePageToWide(cp, bytes, wide) && win::WideToCodePage(cp, wide, back) &&
           back == bytes;
}

} // namespace

std::string CodePageToWide(std::string_view bytes, int codePage) {
    int cp = EffectiveCodePage(codePage);
    std::string wide;
    if (DecodesExactly(cp, bytes, wide)) return wide;
    // Character by character: what does not decode to itself is kept byte for byte.
    wide.clear();
    for (size_t i = 0; i < bytes.size();) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) { // ASCII is the same in every code page used here
            wide += char(b);
            ++i;
            continue;
        }
        // A lead byte takes its trail byte when one remains. If the pair fails, only the lead byte
        // is escaped and the trail byte is retried on its own.
        size_t len = (win::IsDBCSLeadByteEx(cp, b) && i + 1 < bytes.size()) ? 2 : 1;
        std::string unit;
        if (DecodesExactly(cp, bytes.substr(i, len), unit)) {
            wide += unit;
            i += len;
        } else {
            // Only bytes of 0x80 and above reach here, so escapes stay in U+10FF80..U+10FFFF, the
            // range EscapedByteAt recognizes.
            rtl::AppendUtf8(wide, EscapeBase + b);
            ++i;
        }
    }
    return wide;
}

std::string WideToCodePage(std::string_view wide, int codePage) {
    int cp = EffectiveCodePage(codePage);
    std::string bytes;
    size_t start = 0;
    auto flush = [&](size_t end) {
        if (end <= start) return;
        std::string part;
        std::string_view seg = wide.substr(start, end - start);
        if (win::WideToCodePage(cp, seg, part))
            bytes += part;
        else
            bytes.append(seg); // not UTF-8: keep the bytes as they are
    };
    for (size_t i = 0; i < wide.size(); ++i) {
        int b = EscapedByteAt(wide, i);
        if (b < 0) continue;
        // Text before the escape is converted as one run, then the escape itself becomes its raw
        // byte.
        flush(i);
        bytes += char(b);
        // With the loop's ++i this steps past the whole 4-byte escape, and the next run starts
        // right after it.
        i += 3;
        start = i + 1;
    }
    flush(wide.size());
    return bytes;
}

namespace {

enum class Direction { ToWide, FromWide };

// System text -> code page text (ToWide), or the reverse.
std::string Recode(const std::string& s, int codePage, Direction dir) {
    int acp = win::GetACP();
    // When the code page already is the system code page, the text is returned as it is.
    if (acp == codePage) return s;
    // ToWide reads the text as system-code-page bytes and decodes them as codePage; FromWide
    // encodes to codePage bytes and decodes them as the system code page.
    if (dir == Direction::ToWide) return CodePageToWide(WideToCodePage(s, acp), codePage);
    return CodePageToWide(WideToCodePage(s, codePage), acp);
}

Variant RecodeArray(const Variant& v, int codePage, Direction dir) {
    Variant r = v;
    int dims = ole::VarArrayDimCount(v);
    // One-dimensional arrays are walked recursively into nested arrays. Two-dimensional arrays
    // convert only their string cells. Arrays of other dimensions come back as an unchanged copy.
    if (dims == 1) {
        for (int i = ole::VarArrayLowBound(v, 1); i <= ole::VarArrayHighBound(v, 1); ++i) {
            const Variant& e = v[i];
            if (e.IsArray())
                r[i] = RecodeArray(e, codePage, dir);
            else if (e.BaseType() == ole::varOleStr)
                r[i] = Variant::OleStr(Recode(e.AsString(), codePage, dir));
        }
    } else if (dims == 2) {
        for (int i = ole::VarArrayLowBound(v, 1); i <= ole::VarArrayHighBound(v, 1); ++i)
            for (int j = ole::VarArrayLowBound(v, 2); j <= ole::VarArrayHighBound(v, 2); ++j) {
                const Variant& e = v.At({i, j});
                if (e.BaseType() == ole::varOleStr)
                    r.At({i, j}) = Variant::OleStr(Recode(e.AsString(), codePage, dir));
            }
    }
    return r;
}

Variant RecodeVariant(const Variant& v, int codePage, Direction dir, const char* line) {
    try {
        const Variant& val = v.Deref();
        if (val.IsEmpty() || val.IsNull()) return val;
        if (val.IsString()) {
            std::string s = Recode(val.AsString(), codePage, dir);
            // ToWide results are wide-string variants; FromWide results are plain string variants.
            return dir == Direction::ToWide ? Variant::OleStr(std::move(s)) : Variant(std::move(s));
        }
        if (val.IsArray()) return RecodeArray(val, codePage, dir);
        return val;
    } catch (const std::exception& e) {
        // Any exception during recoding is logged with the caller's tag, and the caller gets the
        // dereferenced input unchanged.
        WriteAlertLog("libstrs", std::string(line) + e.what(), "D");
        return v.Deref();
    }
}

} // namespace

Variant IfVar(bool cond, const Variant& a, const Variant& b) {
    // Both a and b are evaluated by the caller before the choice, and the chosen one is returned
    // as a copy.
    return cond ? a : b;
}

bool VarIsBlank(const Variant& v) {
    // A by-reference variant counts as blank when what it refers to is Empty or Null.
    return v.Deref().IsEmpty() || v.Deref().IsNull();
}

Variant VarToWideCP(const Variant& v, int codePage) {
    return RecodeVariant(v, codePage, Direction::ToWide, "LINE[115] ");
}

Variant VarFromWideCP(const Variant& v, int codePage) {
    return RecodeVariant(v, codePage, Direction::FromWide, "LINE[2735] ");
}

bool SetFieldText(db::TField* field, std::string_view text, bool useEditText) {
    if (!field) return false;
    // The destructor puts back the saved read-only flag on every return and when SetText or
    // SetEditText throws.
    struct RestoreReadOnly {
        db::TField* Field;
        bool Value;
        ~RestoreReadOnly() { Field->SetReadOnly(Value); }
    } restore{field, field->ReadOnly()};
    field->SetReadOnly(false);
    const db::TFieldType type = field->DataType();
    const bool numeric = type == db::TFieldType::ftSmallint || type == db::TFieldType::ftInteger ||
                         type == db::TFieldType::ftFloat;
    // Edit text lets the field parse the text as user input; without UseEditText a numeric field
    // goes through SetText like any other.
    if (numeric && useEditText) {
        field->SetEditText(std::string(text));
        return true;
    }
    std::string value(text);
    // Only sized fields are cut; a number's field has no size to measure against.
    const int size = field->Size();
    // Memo fields are never cut.
    if (type != db::TFieldType::ftMemo && size > 0) {
        const int acp = win::GetACP();
        if (win::ByteLengthInCodePage(acp, value) > size) {
            // Whole characters while they fit: a double-byte character that would straddle
            // the limit goes as a whole.
            int bytes = 0;
            size_t i = 0;
            while (i < value.size()) {
                const unsigned char lead = static_cast<unsigned char>(value[i]);
                // Steps one UTF-8 character at a time. Each multibyte character is measured in
                // system-code-page bytes, and ASCII counts 1. With size 5 and text "ab" plus two
                // characters of 2 bytes each, 1+1+2 is 4, the next would make 6, and the text
                // keeps 3 characters.
                size_t n = lead < 0x80             ? 1
                           : (lead & 0xE0) == 0xC0 ? 2
                           : (lead & 0xF0) == 0xE0 ? 3
                           : (lead & 0xF8) == 0xF0 ? 4
                                                   : 1;
                n = std::min(n, value.size() - i);
                const int b =
                    n == 1 ? 1
                           : win::ByteLengthInCodePage(acp, std::string_view(value).substr(i, n));
                if (bytes + b > size) break;
                bytes += b;
                i += n;
            }
            value.resize(i);
        }
    }
    field->SetText(value);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Periodic jobs

std::string FirstRunDate(std::string_view start, const Variant& cycle) {
    schedule::Cycle c;
    std::string error;
    // The reader's error text is dropped; a cycle that does not read gives the empty text.
    if (!schedule::ReadCycle(cycle, c, error)) return {};
    return schedule::FirstRunDate(start, c);
}

Variant ApplyDynamicFields(const Variant& input, std::string_view runDate) {
    try {
        const Variant& in = input.Deref();
        // values is a copy; input is never changed, and the copy with its moved fields is
        // returned.
        Variant values = in[1];
        const Variant& records = in[3];
        // Records[0] holds the record count, and records 1..count are texts with fields separated
        // by ETX, read by their 1-based number.
        const int count = records[0].AsInteger();
        for (int i = 1; i <= count; ++i) {
            const std::string record = ole::VarToStr(records[i]);
            auto field = [&](int n) { return GetPiece(record, "\x03", n); };
            // One side of a record from its field `at` on: ticked, offset, period, mode, days.
            auto apply = [&](int at, Variant& value) {
                if (field(at) != "Y") return;
                const std::string offset = field(at + 1), period = field(at + 2),
                                  mode = field(at + 3), days = field(at + 4);
                // When offset, mode and days are all "0", or when there is no run date, the field
                // takes the run date itself, which is empty when the run date is.
                if ((offset == "0" && mode == "0" && days == "0") || runDate.empty()) {
                    value = std::string(runDate);
                    return;
                }
                std::string moved = ShiftDate(runDate, offset, period, days, mode);
                if (moved.empty())
                    throw rtl::EConvertError("dynamic field \"" + field(2) + "\": run date \"" +
                                             std::string(runDate) + "\" does not shift");
                value = std::move(moved);
            };
            // A first field other than "0" marks a single value, whose option index is field 9. A
            // range takes its index from field 14, with its start set from fields 3..7 and its end
            // from fields 8..12.
            const bool single = field(1) != "0";
            // An index that is not an integer throws here, and the handler below turns that into
            // the empty text.
            const int j = rtl::StrToInt(field(single ? 9 : 14));
            if (single) {
                if (field(3) == "Y") apply(3, values[j]);
            } else {
                Variant range = values[j];
                apply(3, range[1]);
                apply(8, range[2]);
                // The range is edited as a copy and written back as a whole.
                values[j] = range;
            }
        }
        return values;
    } catch (const std::exception&) {
        return Variant(std::string());
    }
}
