/*
 * Parses "Key=Value;..." connection strings into an ordered list of pairs, and converts date-times
 * to and from the "YYYY-MM-DD HH:MM:SS.mmm" text the engines use. Get and Has search the pairs by
 * key without regard to case, and ParseConnectionString keeps the pairs in their written order, so
 * Get answers the first of duplicate keys. ParseSqlDateTime reads its fields through the Digits
 * helper, which fails on any non-digit or on text that ends too soon.
 */
#include "platform/db/SqlEngine.h"

#include "platform/rtl/SysUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace db::sql {

TConnectionSettings ParseConnectionString(std::string_view text) {
    TConnectionSettings out;
    size_t i = 0;
    // Each pass reads one key up to '=' and then its value; text after the last ';' that has no
    // '=' is dropped, so "a=1;b" yields only a.
    while (i < text.size()) {
        const size_t eq = text.find('=', i);
        if (eq == std::string_view::npos) break;
        std::string key = rtl::Trim(text.substr(i, eq - i));
        size_t j = eq + 1;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t'))
            ++j;
        std::string value;
        if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
            // A quoted value may hold ';'; a doubled quote stands for itself.
            const char q = text[j++];
            while (j < text.size()) {
                if (text[j] == q) {
                    if (j + 1 < text.size() && text[j + 1] == q) {
                        value += q;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text[j++];
            }
            // Whatever follows the closing quote up to the next ';' is discarded: "a='x'y;b=2"
            // gives a = x and b = 2.
            const size_t semi = text.find(';', j);
            i = semi == std::string_view::npos ? text.size() : semi + 1;
        } else {
            const size_t semi = text.find(';', j);
            const size_t end = semi == std::string_view::npos ? text.size() : semi;
            value = rtl::Trim(text.substr(j, end - j));
            // When there is no ';', end is the text's size and i goes past it, which ends the
            // loop.
            i = end + 1;
        }
        // An empty key, as in "=x", is read but not kept.
        if (!key.empty()) out.Items.emplace_back(std::move(key), std::move(value));
    }
    return out;
}

std::string TConnectionSettings::Get(std::string_view key, std::string_view fallback) const {
    for (const auto& [k, v] : Items)
        if (rtl::SameText(k, key)) return v;
    return std::string(fallback);
}

bool TConnectionSettings::Has(std::string_view key) const {
    for (const auto& item : Items)
        if (rtl::SameText(item.first, key)) return true;
    return false;
}

std::string FormatSqlDateTime(double dateTime) {
    int y, m, d, h, n, s, ms;
    rtl::DecodeDate(dateTime, y, m, d);
    rtl::DecodeTime(dateTime, h, n, s, ms);
    char buf[32];
    // Fixed widths make the text sort as the dates do, and 32 bytes hold the 23 characters of a
    // four-digit year plus the terminator.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, m, d, h, n, s, ms);
    return buf;
}

namespace {
// Reads exactly len digits at pos into out; fails rather than reading past the end.
bool Digits(std::string_view t, size_t pos, size_t len, int& out) {
    if (pos + len > t.size()) return false;
    out = 0;
    for (size_t i = pos; i < pos + len; ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        out = out * 10 + (t[i] - '0');
    }
    return true;
}
} // namespace

bool ParseSqlDateTime(std::string_view t, double& out) {
    int y, m, d, h = 0, n = 0, s = 0, ms = 0;
    // The ten-character date part is required; the time, the seconds and the fraction are each
    // optional.
    if (!Digits(t, 0, 4, y) || t.size() < 10 || t[4] != '-' || !Digits(t, 5, 2, m) || t[7] != '-' ||
        !Digits(t, 8, 2, d))
        return false;
    rtl::TDateTime date;
    // Fails on a date that does not exist, such as month 13 or day 31 of a 30-day month.
    if (!rtl::TryEncodeDate(y, m, d, date)) return false;
    size_t i = 10;
    if (i < t.size()) {
        if (t[i] != ' ' && t[i] != 'T') return false;
        if (!Digits(t, i + 1, 2, h) || i + 3 >= t.size() || t[i + 3] != ':' ||
            !Digits(t, i + 4, 2, n))
            return false;
        i += 6;
        if (i < t.size() && t[i] == ':') {
            if (!Digits(t, i + 1, 2, s)) return false;
            i += 3;
            if (i < t.size() && t[i] == '.') {
                // Fractions of any length, rounded to milliseconds.
                double frac = 0, scale = 0.1;
                size_t k = i + 1;
                while (k < t.size() && t[k] >= '0' && t[k] <= '9') {
                    frac += (t[k] - '0') * scale;
                    scale /= 10;
                    ++k;
                }
                // Rounding can reach 1000: ".9996" gives 999.6, which rounds to 1000 and is held
                // at 999 so that the value never moves into the next second.
                ms = int(std::lround(frac * 1000));
                if (ms > 999) ms = 999;
                i = k;
            }
        }
        // A time zone suffix (+08, +08:00, Z) is ignored: the suite keeps local times.
        if (i < t.size() && t[i] != '+' && t[i] != '-' && t[i] != 'Z') return false;
        if (h > 23 || n > 59 || s > 59) return false;
    }
    // The time as a fraction of a day: 06:00:00.000 gives 21600000 / 86400000 = 0.25.
    const double time = (h * 3600000.0 + n * 60000.0 + s * 1000.0 + ms) / 86400000.0;
    // For a day number below zero the time is subtracted, so the fraction counts away from zero:
    // day -1 at 06:00 gives -1.25.
    out = date >= 0 ? date + time : date - time;
    return true;
}

} // namespace db::sql
