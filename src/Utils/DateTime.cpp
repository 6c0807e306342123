/*
 * Converts between calendar parts and DateTime, a day count from the epoch day whose fraction is
 * the time of day. Day arithmetic uses std::chrono's civil calendar. Encoding validates the parts,
 * takes the sys_days count since 1970 and shifts it by the epoch offset. Decoding reverses these
 * steps and rounds the fraction to whole milliseconds. NowDateTime and TodayDate feed the local
 * clock through the encoder, and TryParseYearMonthDay reads year-month-day text with a sscanf-like
 * integer reader.
 */
#include "Utils/DateTime.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

namespace {

// Days from 1970-01-01 to 1899-12-30.
constexpr int kEpochOffsetDays = -25569;
constexpr double kMsPerDay = 86400000.0;

std::chrono::sys_days ToSysDays(int year, int month, int day)
{
    return std::chrono::sys_days{std::chrono::year{year} / std::chrono::month{unsigned(month)} /
                                 std::chrono::day{unsigned(day)}};
}

} // namespace

bool IsValidDate(int year, int month, int day)
{
    // The coarse bounds come first so that the unsigned casts and the chrono types only ever see
    // small positive values. ymd.ok() then refuses a day the month lacks, such as day 30 of month
    // 2.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    const std::chrono::year_month_day ymd{std::chrono::year{year},
                                          std::chrono::month{unsigned(month)},
                                          std::chrono::day{unsigned(day)}};
    return ymd.ok();
}

bool TryEncodeDateTime(const DateTimeParts &p, DateTime &out)
{
    if (!IsValidDate(p.year, p.month, p.day) || p.hour < 0 || p.hour > 23 || p.minute < 0 ||
        p.minute > 59 || p.second < 0 || p.second > 59 || p.millisecond < 0 ||
        p.millisecond > 999)
        return false;
    const long days = ToSysDays(p.year, p.month, p.day).time_since_epoch().count();
    // Subtracting the negative offset adds 25569, so day 0 of the 1970 count becomes 25569.
    const double whole = double(days - kEpochOffsetDays);
    const double ms = ((p.hour * 60.0 + p.minute) * 60.0 + p.second) * 1000.0 + p.millisecond;
    // Before the epoch the fraction counts away from the whole day, as the date-time form has it.
    out = whole >= 0 ? whole + ms / kMsPerDay : whole - ms / kMsPerDay;
    return true;
}

bool TryEncodeDate(int year, int month, int day, DateTime &out)
{
    DateTimeParts p;
    p.year = year;
    p.month = month;
    p.day = day;
    return TryEncodeDateTime(p, out);
}

DateTimeParts DecodeDateTime(DateTime value)
{
    DateTimeParts p;
    // Only the years 1 to 9999 are calendar days here (about 3 million days either side of the
    // epoch); anything beyond, like a value that is not finite, gives the epoch itself rather
    // than an integer conversion that overflows.
    constexpr double kMaxDays = 3.0e6;
    if (!std::isfinite(value) || std::fabs(value) > kMaxDays)
        return p;
    const double whole = std::trunc(value);
    double frac = std::fabs(value - whole);
    // A fraction within half a millisecond of a whole day rounds to 86400000. The next step turns
    // that into the following day at 00:00:00.000.
    long long ms = std::llround(frac * kMsPerDay);
    long long days = (long long)whole;
    if (ms >= (long long)kMsPerDay) { // rounding reached the next day
        ms -= (long long)kMsPerDay;
        // A negative value steps further from zero, which matches how the encoder counts before
        // the epoch.
        days += value >= 0 ? 1 : -1;
    }
    const std::chrono::sys_days sd{std::chrono::days{days + kEpochOffsetDays}};
    const std::chrono::year_month_day ymd{sd};
    p.year = int(ymd.year());
    p.month = int(unsigned(ymd.month()));
    p.day = int(unsigned(ymd.day()));
    // The millisecond count is split by repeated division. Trace for 0.75: 64800000 ms gives 0 ms,
    // 0 s, 0 min and hour 18.
    p.millisecond = int(ms % 1000);
    ms /= 1000;
    p.second = int(ms % 60);
    ms /= 60;
    p.minute = int(ms % 60);
    p.hour = int(ms / 60);
    return p;
}

DateTime NowDateTime()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    DateTimeParts p;
    p.year = local.tm_year + 1900;
    p.month = local.tm_mon + 1;
    p.day = local.tm_mday;
    p.hour = local.tm_hour;
    p.minute = local.tm_min;
    // A leap second reported as 60 is held at 59 because the encoder refuses 60.
    p.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    p.millisecond = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    DateTime out = 0;
    // If the encoder refused the parts, out keeps 0 and the epoch day is returned.
    TryEncodeDateTime(p, out);
    return out;
}

// Truncation removes the time of day. For values before the epoch it moves toward zero, which is
// the day itself under the encoder's away-from-zero fraction.
DateTime TodayDate() { return std::trunc(NowDateTime()); }

namespace {
// Reads an optionally signed decimal integer as sscanf's "%d" does: leading blanks skipped, at
// most maxDigits digits (0 = no limit). Returns the position after it, or npos.
std::size_t ReadNumber(const std::string &text, std::size_t pos, int maxDigits, int &value)
{
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    std::size_t start = pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::size_t digitsStart = pos;
    // The digit limit counts from start, which includes a sign. With maxDigits 2, "+12" reads only
    // "+1".
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) &&
           (maxDigits == 0 || static_cast<int>(pos - start) < maxDigits))
        ++pos;
    if (pos == digitsStart)
        return std::string::npos;
    int parsed = 0;
    auto [ptr, ec] = std::from_chars(text.data() + digitsStart, text.data() + pos, parsed);
    // A digit run that overflows int makes from_chars fail, and this returns npos.
    if (ec != std::errc() || ptr != text.data() + pos)
        return std::string::npos;
    value = negative ? -parsed : parsed;
    return pos;
}
} // namespace

bool TryParseYearMonthDay(const std::string &text, DateTime &out)
{
    int year = 0, month = 0, day = 0;
    std::size_t pos = ReadNumber(text, 0, 0, year);
    // The year has no digit limit and must be followed directly by '-'. Characters after the day
    // are not checked, and range checks are left to TryEncodeDate.
    if (pos == std::string::npos || pos >= text.size() || text[pos] != '-')
        return false;
    pos = ReadNumber(text, pos + 1, 2, month);
    if (pos == std::string::npos || pos >= text.size() || text[pos] != '-')
        return false;
    pos = ReadNumber(text, pos + 1, 2, day);
    if (pos == std::string::npos)
        return false;
    return TryEncodeDate(year, month, day, out);
}
