/*
 * Converts between text and numbers, and offers small text helpers. Reading goes through
 * ReadTextFloat and ReadTextInt, which check the form themselves and hand only checked text to
 * from_chars, reporting a FieldReading that tells out-of-range numbers from non-numbers. The Try,
 * To and Field wrappers and the Refusal builders turn that reading into a value, a default or an
 * error message. Writing goes through to_chars in scientific form, reshaped by
 * GeneralFormOfScientific, or through FixedToChars for a set number of decimals. The remaining
 * functions trim, split, join, replace, truncate and case-fold std::string and char buffers.
 */
#include "Utils/Stringutils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "Utils/Mathutils.h"

namespace {

// Every byte from 0 to 32 counts, so space, tab, CR, LF and other control bytes; the cast to
// unsigned char keeps bytes above 127, such as UTF-8 bytes, from counting as blank.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Only A-Z and a-z change, so other bytes pass through and lengths stay the same.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = b.size();
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    return true;
}

// True when [first, last) is: sign? digits* ("." digits*)? with at least one digit, then
// optionally (E|e) sign? digits+. The checks are ours so that from_chars never decides what a
// number looks like (it would, for example, accept "inf" spelled differently or "1e5" partially).
bool IsDecimalNumber(const char *first, const char *last)
{
    const char *p = first;
    if (p != last && (*p == '+' || *p == '-'))
        ++p;
    int digits = 0;
    while (p != last && *p >= '0' && *p <= '9') {
        ++p;
        ++digits;
    }
    if (p != last && *p == '.') {
        ++p;
        while (p != last && *p >= '0' && *p <= '9') {
            ++p;
            ++digits;
        }
    }
    // A lone sign or point has no digit, so "+", "." and "-." are refused, while ".5" and "5."
    // pass.
    if (digits == 0)
        return false;
    if (p != last && (*p == 'E' || *p == 'e')) {
        ++p;
        if (p != last && (*p == '+' || *p == '-'))
            ++p;
        int expDigits = 0;
        while (p != last && *p >= '0' && *p <= '9') {
            ++p;
            ++expDigits;
        }
        // "1e" and "1e+" are refused, because an exponent mark needs at least one digit after its
        // sign.
        if (expDigits == 0)
            return false;
    }
    // Anything left over, such as "1.5x" or a second point, makes the text no number.
    return p == last;
}

} // namespace

// ---- Numbers from text -------------------------------------------------------------------------

namespace {

// Of a decimal number (IsDecimalNumber) out of the double's range: whether it lies beyond the
// largest double, not nearer to 0 than the smallest. Its digits before the point (leading zeros
// aside), less the zeros after the point before its first significant digit, plus its exponent,
// are positive for the one and negative for the other, far from 0 either way.
bool BeyondLargestDouble(const char *first, const char *last)
{
    const char *p = first;
    if (p != last && (*p == '+' || *p == '-'))
        ++p;
    long long magnitude = 0;
    bool significant = false;
    // Leading zeros before the point are skipped, so "007" counts 1 digit.
    for (; p != last && *p >= '0' && *p <= '9'; ++p)
        if (significant || *p != '0') {
            significant = true;
            ++magnitude;
        }
    // Zeros after the point before the first significant digit lower the magnitude: "0.0001" gives
    // -3.
    if (p != last && *p == '.')
        for (++p; p != last && *p >= '0' && *p <= '9'; ++p) {
            if (!significant && *p == '0')
                --magnitude;
            else
                significant = true;
        }
    long long exponent = 0;
    if (p != last && (*p == 'E' || *p == 'e')) {
        ++p;
        const bool negative = p != last && *p == '-';
        if (p != last && (*p == '+' || *p == '-'))
            ++p;
        for (; p != last && *p >= '0' && *p <= '9'; ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 1000000LL);
        if (negative)
            exponent = -exponent;
    }
    // Example: "1e400" gives 1 + 400 = 401, beyond the largest double, while "0.0001e-400" gives
    // -3 - 400, too near zero.
    return magnitude + exponent > 0;
}

// TryTextToFloat, telling a number out of the double's range from a text that is none.
FieldReading ReadTextFloat(std::string_view text, double &out)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Only blanks and tabs are trimmed here; ReadFieldFloat strips the other control bytes before
    // calling.
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    // An empty or all-blank text is NotANumber, not zero.
    if (begin == end)
        return FieldReading::NotANumber;
    const std::string_view core = text.substr(begin, end - begin);
    // The special words must match the whole text, without regard to case, so "nan", "Inf" and
    // "-inf" read, while "infinity" falls through to the digit check and is refused.
    if (EqualsNoCase(core, "NAN")) {
        out = std::numeric_limits<double>::quiet_NaN();
        return FieldReading::Read;
    }
    if (EqualsNoCase(core, "INF") || EqualsNoCase(core, "+INF")) {
        out = std::numeric_limits<double>::infinity();
        return FieldReading::Read;
    }
    if (EqualsNoCase(core, "-INF")) {
        out = -std::numeric_limits<double>::infinity();
        return FieldReading::Read;
    }

    const char *first = core.data();
    const char *last = first + core.size();
    if (!IsDecimalNumber(first, last))
        return FieldReading::NotANumber;
    // number keeps the sign for the range checks below, while first may step past a plus for
    // from_chars.
    const char *number = first;
    if (*first == '+')
        ++first; // from_chars takes no plus sign
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // Out of range only counts when from_chars took the whole text. The sign and
    // BeyondLargestDouble then tell TooLarge, TooSmall and TooNearZero apart, so "-1e400" is
    // TooSmall and "1e-400" is TooNearZero.
    if (ec == std::errc::result_out_of_range && ptr == last) {
        if (!BeyondLargestDouble(number, last))
            return FieldReading::TooNearZero;
        return *number == '-' ? FieldReading::TooSmall : FieldReading::TooLarge;
    }
    if (ec != std::errc() || ptr != last)
        return FieldReading::NotANumber;
    // out is written only on success, so callers may preload it with a default.
    out = value;
    return FieldReading::Read;
}

// TryTextToInt, telling a whole number beyond the int range from a text that is none.
FieldReading ReadTextInt(const std::string &text, int &out)
{
    // Blanks and tabs at both ends, as numbers: "30 " at the end of a line is 30.
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    const char *first = text.data() + begin;
    const char *last = text.data() + end;
    // One sign at most: "+-5" is no number.
    if (first != last && *first == '+' && first + 1 != last && first[1] != '-')
        ++first;
    // After the optional plus, an empty text, a second plus, or a minus with no digits is no
    // number.
    if (first == last || *first == '+' || (*first == '-' && first + 1 == last))
        return FieldReading::NotANumber;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value, 10);
    // A full run of digits that does not fit int is TooLarge or TooSmall by its sign, e.g.
    // "-3000000000" is TooSmall.
    if (ec == std::errc::result_out_of_range && ptr == last)
        return *first == '-' ? FieldReading::TooSmall : FieldReading::TooLarge;
    // Trailing text ("12a"), a point ("1.5") or no digits gives NotANumber, and out stays
    // untouched.
    if (ec != std::errc() || ptr != last)
        return FieldReading::NotANumber;
    out = value;
    return FieldReading::Read;
}

} // namespace

// Accepts the NAN and INF words, unlike TryFieldToFloat.
bool TryTextToFloat(std::string_view text, double &out)
{
    return ReadTextFloat(text, out) == FieldReading::Read;
}

// Example: "abc" with default 7 returns 7, while " 2.5\t" returns 2.5 because blanks and tabs are
// trimmed.
double TextToFloat(const std::string &text, double defaultValue)
{
    double value = defaultValue;
    return TryTextToFloat(text, value) ? value : defaultValue;
}

bool TryTextToInt(const std::string &text, int &out)
{
    return ReadTextInt(text, out) == FieldReading::Read;
}

int TextToInt(const std::string &text, int defaultValue)
{
    int value = defaultValue;
    return TryTextToInt(text, value) ? value : defaultValue;
}

// Reads the run of digits at the end. "Node12" gives 12, "Node" gives -1, and a run too long for
// int also gives -1; signs are not read, so "x-5" gives 5.
int TrailingNumber(const std::string &text)
{
    std::size_t start = text.size();
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9')
        --start;
    if (start == text.size())
        return -1;
    int value = 0;
    const auto [ptr, ec] =
        std::from_chars(text.data() + start, text.data() + text.size(), value, 10);
    if (ec != std::errc() || ptr != text.data() + text.size())
        return -1;
    return value;
}

// TrimText also strips control bytes such as CR, which the inner reader leaves in place and would
// refuse.
double TrimmedTextToFloat(const std::string &text, double defaultValue)
{
    return TextToFloat(TrimText(text), defaultValue);
}

int TrimmedTextToInt(const std::string &text, int defaultValue)
{
    return TextToInt(TrimText(text), defaultValue);
}

// Strips every byte up to space, then refuses NAN and INF, so a field reads only finite numbers;
// the range outcomes pass through unchanged for the refusal messages.
FieldReading ReadFieldFloat(std::string_view text, double &out)
{
    while (!text.empty() && IsBlankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankOrControl(text.back()))
        text.remove_suffix(1);
    double value = 0.0;
    const FieldReading reading = ReadTextFloat(text, value);
    if (reading != FieldReading::Read)
        return reading;
    if (!std::isfinite(value)) // "nan", "inf": words, no numbers of a field
        return FieldReading::NotANumber;
    out = value;
    return FieldReading::Read;
}

FieldReading ReadFieldInt(const std::string &text, int &out) { return ReadTextInt(TrimText(text), out); }

bool TryFieldToFloat(std::string_view text, double &out)
{
    return ReadFieldFloat(text, out) == FieldReading::Read;
}

bool TryFieldToInt(const std::string &text, int &out) { return ReadFieldInt(text, out) == FieldReading::Read; }

// The decimal separator note is added only for kinds other than WholeNumberKind and for non-empty
// texts, so "1,5" for a decimal field gets it.
std::string FieldRefusal(const std::string &field, const std::string &text,
                         const std::string &expected)
{
    const std::string trimmed = TrimText(text);
    // "1,5" is no whole number whichever separator was meant: nothing to add.
    if (trimmed.empty() || expected.starts_with(WholeNumberKind))
        return TextRefusal(field, trimmed, expected);
    return TextRefusal(field, trimmed, expected) + DecimalSeparatorNote(trimmed);
}

std::string RangeRefusal(const std::string &field, long long value, long long least, long long most)
{
    return field + ": " + std::to_string(value) + " is not from " + std::to_string(least) + " to " +
           std::to_string(most);
}

// Empty for Read and NotANumber, which tells ReadingRefusal to fall back to the FieldRefusal
// wording.
std::string BeyondRangeReason(FieldReading reading, const std::string &expected)
{
    switch (reading) {
    case FieldReading::TooLarge:
        return "is too large for " + expected;
    case FieldReading::TooSmall:
        return "is too small for " + expected;
    case FieldReading::TooNearZero:
        return "is too near 0 for " + expected;
    default:
        return {};
    }
}

// Example: "1e400" read as TooLarge gives the field, ": 1e400 is too large for ", then expected.
std::string ReadingRefusal(const std::string &field, const std::string &text, FieldReading reading,
                           const std::string &expected)
{
    const std::string beyond = BeyondRangeReason(reading, expected);
    if (beyond.empty())
        return FieldRefusal(field, text, expected);
    return field + ": " + TrimText(text) + " " + beyond;
}

// Full int range gives just WholeNumberKind. An upper bound of int max reads "from least up", and
// any other pair reads "from least to most", even when least is int min.
std::string WholeNumberRange(int least, int most)
{
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    if (least == lowest && most == highest)
        return WholeNumberKind;
    if (most == highest)
        return std::string(WholeNumberKind) + " from " + std::to_string(least) + " up";
    return std::string(WholeNumberKind) + " from " + std::to_string(least) + " to " + std::to_string(most);
}

// Returns an empty string on success, and only then writes out; otherwise it returns a message for
// a bad text or an out-of-range value.
std::string WholeNumberRefusal(const std::string &field, const std::string &text, int least, int most,
                               int &out)
{
    int value = 0;
    const FieldReading reading = ReadFieldInt(text, value);
    if (reading != FieldReading::Read)
        return ReadingRefusal(field, text, reading, WholeNumberRange(least, most));
    // Open-ended ranges use the same "up" wording as WholeNumberRange, so the message matches the
    // expected kind.
    if (value < least || value > most)
        return most == std::numeric_limits<int>::max()
                   ? field + ": " + std::to_string(value) + " is not from " + std::to_string(least) + " up"
                   : RangeRefusal(field, value, least, most);
    out = value;
    return {};
}

// Same contract as WholeNumberRefusal without a range: empty on success, and NAN and INF are
// refused.
std::string NumberRefusal(const std::string &field, const std::string &text, const std::string &expected,
                          double &out)
{
    double value = 0.0;
    const FieldReading reading = ReadFieldFloat(text, value);
    if (reading != FieldReading::Read)
        return ReadingRefusal(field, text, reading, expected);
    out = value;
    return {};
}

std::string TextRefusal(const std::string &field, const std::string &text, const std::string &expected)
{
    const std::string trimmed = TrimText(text);
    // An empty trimmed text is reported as missing rather than quoted.
    if (trimmed.empty())
        return field + ": " + expected + " is required";
    return field + ": \"" + trimmed + "\" is not " + expected;
}

namespace {
constexpr std::string_view DecimalNote = " (\".\" is the decimal separator)";
}

std::string DecimalSeparatorNote(const std::string &text)
{
    // Only a comma between two digits, with no point anywhere, draws the note: "1,5" gets it,
    // while "1.5,2" and ",5" do not.
    if (text.find('.') != std::string::npos)
        return {};
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 1; i + 1 < text.size(); ++i)
        if (text[i] == ',' && digit(text[i - 1]) && digit(text[i + 1]))
            return std::string(DecimalNote);
    return {};
}

// Lets callers tell whether a refusal already carries the note, matched by its exact ending.
bool HasDecimalSeparatorNote(const std::string &refusal) { return refusal.ends_with(DecimalNote); }

// ---- Numbers to text ---------------------------------------------------------------------------

namespace {

// The general number form of a value from its scientific text ("-d.ddde+XX"): trailing zeros
// dropped, plain notation for exponents -5..14, else "E" notation.
std::string GeneralFormOfScientific(const std::string &sci)
{
    // Expects to_chars scientific output, a mantissa then "e" and an exponent; digits collects the
    // mantissa without its sign and point.
    const bool negative = sci[0] == '-';
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    int exponent = 0;
    {
        const char *first = sci.data() + ePos + 1;
        if (*first == '+')
            ++first;
        std::from_chars(first, sci.data() + sci.size(), exponent);
    }
    // Trailing zeros go, but one digit always stays, so a mantissa of all zeros keeps "0".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // Example: 1.2345e3 gives digits 12345 and exponent 3, written plainly with 4 whole digits as
    // "1234.5"; 1.5e-7 gives "1.5E-7"; 1e15 gives "1E15".
    if (exponent < -5 || exponent >= 15) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1, std::string::npos);
        }
        out += 'E';
        if (exponent < 0)
            out += '-';
        out += std::to_string(std::abs(exponent));
    } else if (exponent >= 0) {
        const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
        // Fewer digits than whole places are padded with zeros: 1.2e4 gives "12000".
        if (digits.size() <= intDigits) {
            out += digits;
            out.append(intDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, intDigits);
            out += '.';
            out.append(digits, intDigits, std::string::npos);
        }
    } else {
        // Exponents from -1 to -5 write leading zeros: 1.2e-4 gives "0.", 3 zeros and "12", that
        // is "0.00012".
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    }
    return out;
}

// NAN, INF, -INF and 0 as the number texts write them; empty for every other value.
std::string SpecialValueText(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    // Negative zero compares equal to 0, so it is written "0" with no sign.
    if (value == 0.0)
        return "0";
    return {};
}

} // namespace

std::string FloatToText(double value)
{
    if (std::string special = SpecialValueText(value); !special.empty())
        return special;
    // Round to 15 significant digits: d.dddddddddddddde+XX.
    char buf[64];
    // Precision 14 gives 15 significant digits, so 0.1 + 0.2 is written "0.3".
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    return GeneralFormOfScientific(std::string(buf, res.ptr));
}

// Example: 0.1 + 0.2 is written "0.30000000000000004" here, the digits needed to read back the
// same double.
std::string FloatToShortestText(double value)
{
    if (std::string special = SpecialValueText(value); !special.empty())
        return special;
    // Without a precision to_chars writes the fewest digits that read back to the same double.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return GeneralFormOfScientific(std::string(buf, res.ptr));
}

// Plain digits with no exponent: 1e20 gives "100000000000000000000". If to_chars fails, the
// shortest general form is used instead.
std::string FloatToShortestFixedText(double value)
{
    if (!std::isfinite(value))
        return SpecialValueText(value);
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return res.ec == std::errc() ? std::string(buf, res.ptr) : FloatToShortestText(value);
}

// Reads the number at the start of text and ignores the rest: "  12.5kg" gives 12.5. No number, a
// lone point, the INF or NAN words, or an out-of-range value give 0.
double LeadingTextToFloat(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::string_view(" \t\r\n\f\v").find(text[i]) != std::string_view::npos)
        ++i;
    // A plus sign is stepped over here because from_chars takes only a minus.
    if (i < text.size() && text[i] == '+')
        ++i;
    const char *first = text.data() + i;
    const char *end = text.data() + text.size();
    const char *body = (first != end && *first == '-') ? first + 1 : first;
    // The first character after the sign must be a digit or a point, which keeps words such as
    // "inf" and "nan" away from from_chars.
    if (body == end || !((*body >= '0' && *body <= '9') || *body == '.'))
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(first, end, value, std::chars_format::general);
    return result.ec == std::errc() ? value : 0.0;
}

std::to_chars_result FixedToChars(char *first, char *last, double value, int decimals)
{
    // Up to 9 decimals, where |value| 10^decimals stays below 2^52: the product's floor and
    // fraction are exact, and the product lies within half a unit in its last place of the exact
    // one, so a fraction further than that from one half rounds as the exact value does. The
    // rest (a near-tie, large values, more decimals, no room) is to_chars's.
    constexpr double Exact = 4503599627370496.0; // 2^52
    // The fast path writes at most 18 characters: a sign, at most 16 digits below 2^52, and a
    // point.
    if (decimals >= 0 && decimals <= 9 && last - first >= 32) {
        const double scaled = std::fabs(value) * PowersOfTen[decimals];
        if (scaled < Exact) { // false for NaN and infinities
            const double whole = std::floor(scaled);
            const double fraction = scaled - whole;
            // The tolerance grows with scaled, matching the error of the multiplication. Near-ties
            // go to to_chars, such as 0.125 to 2 decimals, whose fraction is exactly 0.5.
            if (std::fabs(fraction - 0.5) > scaled * 0x1p-50) {
                // Example: 3.14159 to 2 decimals scales to 314.159, with whole 314 and fraction
                // 0.159, so n is 314.
                std::uint64_t n = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
                // The digits from the last, two at a time (half the chain of divisions).
                static constexpr char Pairs[] = "00010203040506070809101112131415161718192021222324"
                                                "25262728293031323334353637383940414243444546474849"
                                                "50515253545556575859606162636465666768697071727374"
                                                "75767778798081828384858687888990919293949596979899";
                char digits[24];
                int count = 0;
                // Digits are gathered least significant first and written out in reverse below.
                while (n >= 100) {
                    const std::size_t pair = 2 * static_cast<std::size_t>(n % 100);
                    n /= 100;
                    digits[count++] = Pairs[pair + 1];
                    digits[count++] = Pairs[pair];
                }
                if (n >= 10) {
                    digits[count++] = Pairs[2 * n + 1];
                    digits[count++] = Pairs[2 * n];
                } else {
                    digits[count++] = static_cast<char>('0' + n);
                }
                // Zeros are added until at least one whole digit sits above the decimals, so 0.04
                // to 1 decimal has n 0 and is written "0.0".
                while (count <= decimals)
                    digits[count++] = '0';
                char *p = first;
                if (std::signbit(value)) // to_chars keeps the sign of a value that rounds to 0
                    *p++ = '-';
                // The gathered digits at index decimals and above are the whole part, those below
                // are the fraction: 314 with 2 decimals writes "3", ".", then "14".
                for (int i = count - 1; i >= decimals; --i)
                    *p++ = digits[i];
                if (decimals > 0) {
                    *p++ = '.';
                    for (int i = decimals - 1; i >= 0; --i)
                        *p++ = digits[i];
                }
                return {p, std::errc()};
            }
        }
    }
    // to_chars rounds, from the exact binary value, every case the fast path declines.
    return std::to_chars(first, last, value, std::chars_format::fixed, decimals);
}

std::string FloatToFixedText(double value, int decimals)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    // Decimals are clamped to 0..17, and a failure of to_chars falls back to the 15-digit general
    // text.
    decimals = std::clamp(decimals, 0, 17);
    char buf[400];
    const auto res = FixedToChars(buf, buf + sizeof buf, value, decimals);
    if (res.ec != std::errc())
        return FloatToText(value);
    return std::string(buf, res.ptr);
}

// ---- Texts -------------------------------------------------------------------------------------

std::string TrimLeftText(const std::string &text)
{
    std::size_t begin = 0;
    while (begin < text.size() && IsBlankOrControl(text[begin]))
        ++begin;
    return text.substr(begin);
}

std::string TrimRightText(const std::string &text)
{
    std::size_t end = text.size();
    while (end > 0 && IsBlankOrControl(text[end - 1]))
        --end;
    return text.substr(0, end);
}

// Right end first, then left; an all-blank text becomes empty.
std::string TrimText(const std::string &text) { return TrimLeftText(TrimRightText(text)); }

std::string JoinTexts(const std::vector<std::string> &texts, const std::string &separator)
{
    // No separator goes before the first text, and an empty list gives an empty string.
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i)
        joined += (i > 0 ? separator : std::string()) + texts[i];
    return joined;
}

std::vector<std::string> SplitText(const std::string &text, char delimiter, bool trim)
{
    // Starting with one field means an empty text gives one empty field and n delimiters give n +
    // 1 fields: "a,,b" splits into "a", "" and "b".
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == delimiter)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    if (trim)
        for (auto &field : fields)
            field = TrimText(field);
    return fields;
}

std::vector<std::string> SplitTextAtString(const std::string &text, const std::string &separator,
                                           bool trim)
{
    std::vector<std::string> fields(1);
    // An empty separator cannot split, so the whole text is the only field.
    if (separator.empty()) {
        fields[0] = trim ? TrimText(text) : text;
        return fields;
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Matches are taken left to right without overlap: "aaa" split at "aa" gives "" and "a".
        if (text.compare(pos, separator.size(), separator) == 0) {
            fields.emplace_back();
            pos += separator.size();
        } else {
            fields.back() += text[pos];
            ++pos;
        }
    }
    if (trim)
        for (auto &field : fields)
            field = TrimText(field);
    return fields;
}

std::string TruncateText(const std::string &text, int maxLength, bool ellipsis)
{
    if (maxLength < 0)
        maxLength = 0;
    if (text.size() <= static_cast<std::size_t>(maxLength))
        return text;
    // The dots are used only when a character stays beside them: a limit of 4 gives one character
    // plus "...", and limits of 3 or less cut without dots.
    const bool dots = ellipsis && maxLength > 3;
    std::size_t cut = static_cast<std::size_t>(dots ? maxLength - 3 : maxLength);
    // Never leave half a UTF-8 character behind: back up to the start of the cut one.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut) + (dots ? "..." : "");
}

std::string ReplaceText(const std::string &text, const std::string &find,
                        const std::string &replacement)
{
    // An empty find would match at every position, so the text is returned unchanged.
    if (find.empty())
        return text;
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = text.find(find, pos);
        if (hit == std::string::npos)
            break;
        out.append(text, pos, hit - pos);
        out += replacement;
        // Searching resumes after the match, so matches never overlap and replacements are never
        // rescanned: replacing "aa" with "b" in "aaa" gives "ba".
        pos = hit + find.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

std::string ReplaceCharacters(const std::string &text, const std::string &characters,
                              const std::string &replacement)
{
    std::string out = text;
    // Characters are replaced one after another, so text inserted for one character is searched
    // again for the characters after it in the set.
    for (char c : characters)
        out = ReplaceText(out, std::string(1, c), replacement);
    return out;
}

std::string CountText(int number, const std::string &noun, const std::string &pluralNoun)
{
    // Only exactly 1 takes the singular; 0 and negatives take the plural, which defaults to noun
    // plus "s"; an empty noun leaves just the number.
    std::string out = std::to_string(number);
    if (noun.empty())
        return out;
    out += ' ';
    if (number == 1)
        out += noun;
    else
        out += pluralNoun.empty() ? noun + "s" : pluralNoun;
    return out;
}

std::string ToLowerText(const std::string &text)
{
    std::string out = text;
    for (char &c : out)
        c = AsciiLower(c);
    return out;
}

std::string ToUpperText(const std::string &text)
{
    std::string out = text;
    for (char &c : out)
        c = AsciiUpper(c);
    return out;
}

std::string &FormatAnsiString(std::string &out, const char *format, ...)
{
    out.clear();
    if (format == nullptr)
        return out;
    va_list args;
    va_start(args, format);
    va_list copy;
    // vsnprintf uses up a va_list, so the size pass works on a copy and the original stays for the
    // write.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed > 0) {
        // One extra byte holds the terminator vsnprintf writes and is then trimmed off; a needed
        // size of 0, or a negative one on error, leaves out empty.
        out.resize(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<std::size_t>(needed));
    }
    va_end(args);
    return out;
}

// ---- 8-bit C strings ---------------------------------------------------------------------------

char *TrimCString(char *buffer)
{
    // Returns nullptr for null or empty input, but the buffer itself for text that trims to empty;
    // trimming is done in place, and the terminator moves with the text.
    if (buffer == nullptr || buffer[0] == '\0')
        return nullptr;
    std::size_t len = std::strlen(buffer);
    while (len > 0 && std::isspace(static_cast<unsigned char>(buffer[len - 1])))
        buffer[--len] = '\0';
    std::size_t start = 0;
    while (start < len && std::isspace(static_cast<unsigned char>(buffer[start])))
        ++start;
    if (start > 0)
        std::memmove(buffer, buffer + start, len - start + 1);
    return buffer;
}

void ToLowerCString(char *buffer)
{
    if (buffer == nullptr)
        return;
    // std::tolower and std::toupper follow the current C locale, unlike the ASCII-only ToLowerText
    // and ToUpperText.
    for (char *p = buffer; *p; ++p)
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
}

void ToUpperCString(char *buffer)
{
    if (buffer == nullptr)
        return;
    for (char *p = buffer; *p; ++p)
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
}

bool SubStringCString(const std::string &source, int start, int count, std::string &destination)
{
    destination.clear();
    // start is 1-based. Example: "abcdef" with start 2 and count 3 gives "bcd", and a count past
    // the end is cut to what remains. Start 0, a negative count or a start beyond size + 1 returns
    // false, while start size + 1 gives an empty, successful result.
    if (start < 1)
        return false;
    const long long available = static_cast<long long>(source.size()) - start + 1;
    const long long n = std::min<long long>(count, available);
    if (n < 0)
        return false;
    if (n > 0)
        destination = source.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n));
    return true;
}

bool SubStringCString(const char *source, int start, int count, char *destination,
                      std::size_t destinationSize)
{
    if (source == nullptr || destination == nullptr || destinationSize == 0)
        return false;
    destination[0] = '\0';
    std::string part;
    if (!SubStringCString(std::string(source), start, count, part))
        return false;
    // The part and its terminator must fit; otherwise false, with destination left as an empty
    // string.
    if (part.size() >= destinationSize)
        return false;
    std::memcpy(destination, part.c_str(), part.size() + 1);
    return true;
}

bool ReplaceInCString(std::string &cell, const std::string &find, const std::string &replacement,
                      bool matchCase, bool wholeCell)
{
    // Whole-cell mode ignores find: replacement is a template the length of the cell, where "?"
    // keeps the character and any other character overwrites one that differs. Without matchCase,
    // case is ignored in that comparison. Example: cell "abc", template "A?D", no case: a matches
    // A, b is kept and c becomes D, giving "abD" and true.
    if (wholeCell) {
        if (cell.size() != replacement.size())
            return false;
        bool changed = false;
        for (std::size_t i = 0; i < cell.size(); ++i) {
            const char r = replacement[i];
            if (r == '?')
                continue;
            const bool differs = matchCase ? cell[i] != r : AsciiLower(cell[i]) != AsciiLower(r);
            if (differs) {
                cell[i] = r;
                changed = true;
            }
        }
        return changed;
    }
    if (find.empty())
        return false;
    // Only the first match is replaced; lowering both sides keeps positions valid because ASCII
    // lowering never changes length.
    const std::size_t pos =
        matchCase ? cell.find(find) : ToLowerText(cell).find(ToLowerText(find));
    if (pos == std::string::npos)
        return false;
    cell = cell.substr(0, pos) + replacement + cell.substr(pos + find.size());
    return true;
}

bool ReplaceInCString(char *cell, std::size_t cellSize, const char *find,
                      const char *replacement, bool matchCase, bool wholeCell)
{
    if (cell == nullptr || cellSize == 0 || replacement == nullptr ||
        (!wholeCell && find == nullptr))
        return false;
    const std::size_t len = strnlen(cell, cellSize);
    if (len == cellSize)
        return false; // not terminated inside its buffer: refuse rather than read past it
    std::string text(cell, len);
    if (!ReplaceInCString(text, find ? std::string(find) : std::string(), replacement, matchCase,
                          wholeCell))
        return false;
    // The edited text must still fit with its terminator; otherwise the cell is left as it was.
    if (text.size() >= cellSize)
        return false;
    std::memcpy(cell, text.c_str(), text.size() + 1);
    return true;
}

std::string ExceptionText(const std::exception &failure)
{
    // An allocation failure gets a fixed message, and every other exception gives its what() text.
    if (dynamic_cast<const std::bad_alloc *>(&failure) != nullptr)
        return "not enough memory";
    return failure.what();
}
