// Text utilities: numbers to and from text with "." as the decimal separator whatever the locale,
// splitting, trimming, replacing and truncating texts, and the fixed-column and find-and-replace
// helpers for 8-bit C strings.
//
// Texts are UTF-8 std::string. Numbers never go through the locale: the coordinate files, the
// settings and the projects are written with "." on every machine, so reading and writing use
// std::from_chars / std::to_chars. Nothing here throws or shows a message; failures give the
// documented default or false. (Reading a text file into lines is in Fileutils.h.)
#pragma once

#include <cstddef>
#include <charconv>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

// ---- Numbers from text -------------------------------------------------------------------------

// The text read as a decimal number, or `defaultValue` when it is not one. Accepted: blanks
// before and after, a sign, digits with at most one ".", an optional exponent (E or e, optional
// sign, digits), and the words "NAN", "INF", "+INF", "-INF" in any case. Not accepted: ",", any
// thousands separator, the empty text, a value out of the double range.
double TextToFloat(const std::string &text, double defaultValue);
// The text read as an int (optional blanks and tabs at both ends, optional sign, decimal digits), or
// `defaultValue` when it is not one or does not fit an int.
int TextToInt(const std::string &text, int defaultValue);
// The same two readings for callers that must tell a value from its absence: true and `out` set
// when the text is a number by the rules above, else false and `out` left alone.
bool TryTextToFloat(std::string_view text, double &out);
bool TryTextToInt(const std::string &text, int &out);
// The run of digits at the end of the text as an int ("run12" -> 12, "007" -> 7); -1 when the
// text is empty, ends in a non-digit, or the number does not fit an int.
int TrailingNumber(const std::string &text);
// The C library's leading-number rule without its locale: white space and a "+" skipped, then the
// longest leading decimal number ("." separator, an exponent only when digits follow it); 0.0
// when there is none. The words "inf" and "nan" are no numbers here.
double LeadingTextToFloat(std::string_view text);
// TextToFloat / TextToInt of the text with blanks and control characters removed at both ends.
double TrimmedTextToFloat(const std::string &text, double defaultValue);
int TrimmedTextToInt(const std::string &text, int defaultValue);

// ---- Values a person typed or a file holds -----------------------------------------------------
// The one strict reading for what is then computed, saved or written: the whole text, after
// blanks, tabs and other control characters at both ends are removed, is a finite number ("nan",
// "inf" and values out of the double range are refused), else false and `out` left alone. No
// default stands in for a text that is not a number.
bool TryFieldToFloat(std::string_view text, double &out);
bool TryFieldToInt(const std::string &text, int &out);
// What those readings make of a text: a value, no number at all, or a number written whole that
// lies beyond what the type holds (above its largest value, below its most negative one, or for
// a double nearer to 0 than its smallest). Only `Read` sets `out`.
enum class FieldReading { Read, NotANumber, TooLarge, TooSmall, TooNearZero };
FieldReading ReadFieldFloat(std::string_view text, double &out);
FieldReading ReadFieldInt(const std::string &text, int &out);
// What a whole-number field takes, as its refusal says it.
inline constexpr const char *WholeNumberKind = "a whole number";
// The message that refuses a value: `Height: "1x" is not a number`. `expected` says what the
// field takes ("a number", WholeNumberKind, "an angle in degree minute second hemisphere");
// an empty text is said as `Height: a number is required`. A text that would read with "," as
// the decimal separator says so (DecimalSeparatorNote), unless the field takes whole numbers.
std::string FieldRefusal(const std::string &field, const std::string &text,
                         const std::string &expected = "a number");
// The message that refuses a whole number outside its range: `Deg NDP: 85 is not from 0 to 17`.
std::string RangeRefusal(const std::string &field, long long value, long long least, long long most);
// The message that refuses a text of the reading (not `Read`) in a field that takes `expected`:
// FieldRefusal for a text that is no number, else `Max Iterations: 99999999999999999999 is too
// large for a whole number from 1 to 100` (too small, too near 0).
std::string ReadingRefusal(const std::string &field, const std::string &text, FieldReading reading,
                           const std::string &expected);
// What such a refusal says of a number beyond the type's range ("is too large for a whole
// number"); empty for a reading that is `Read` or `NotANumber`.
std::string BeyondRangeReason(FieldReading reading, const std::string &expected);
// What a whole-number field from `least` to `most` takes, as its refusals say it: "a whole number
// from 1 to 100", "a whole number from 1 up", or WholeNumberKind for the whole int range.
std::string WholeNumberRange(int least, int most);
// The whole number typed in a field, from `least` to `most`: empty with `out` set, or the message
// that refuses the text naming the field and the range (`Max Iterations: "10.5" is not a whole
// number from 1 to 100`, `Max Iterations: a whole number from 1 to 100 is required`, a number
// beyond the int range too large or too small, RangeRefusal for one that fits), `out` left alone.
std::string WholeNumberRefusal(const std::string &field, const std::string &text, int least, int most,
                               int &out);
// The number typed in a field that takes `expected` ("a number", "a number from 0.001 m up"):
// empty with `out` set, or the message that refuses the text (ReadingRefusal), `out` left alone.
// The caller checks a range itself.
std::string NumberRefusal(const std::string &field, const std::string &text, const std::string &expected,
                          double &out);
// The same for a field that takes no number (a name, a hemisphere letter, a unit): never the
// decimal separator's note, which would say nothing to the point there.
std::string TextRefusal(const std::string &field, const std::string &text, const std::string &expected);
// What a refusal adds for a text written with "," as the decimal separator ("52,5", "-0,25",
// "52 30 15,5 N": a "," between two digits and no "."): ` ("." is the decimal separator)`. Empty
// for any other text.
std::string DecimalSeparatorNote(const std::string &text);
// Whether a refusal (FieldRefusal, or a text built on it) ends in that note.
bool HasDecimalSeparatorNote(const std::string &refusal);

// ---- Numbers to text ---------------------------------------------------------------------------

// The general number form: at most 15 significant digits, no trailing zeros, "." as separator;
// exponent form ("1.2E-9", "1E20": "E", a minus sign only for negative exponents, no leading
// zeros) when the magnitude is below 0.00001 or has more than 15 digits before the point.
// Zero is "0"; the special values are "NAN", "INF" and "-INF".
std::string FloatToText(double value);
// The general form with as many significant digits (up to 17) as the double needs to read back
// to the very same double, and no more: 0.9999079 is "0.9999079", 1/3 "0.3333333333333333".
std::string FloatToShortestText(double value);
// The same in fixed notation, never an exponent: 1E-10 is "0.0000000001".
std::string FloatToShortestFixedText(double value);
// `value` with exactly `decimals` digits after "." (fixed form, correctly rounded from the binary
// value as printf does), never a locale's separator. decimals is clamped to 0..17.
std::string FloatToFixedText(double value, int decimals);
// std::to_chars(first, last, value, std::chars_format::fixed, decimals), character for
// character, faster for the values coordinates hold (up to 9 decimals).
std::to_chars_result FixedToChars(char *first, char *last, double value, int decimals);

// ---- Texts -------------------------------------------------------------------------------------

// The text without blanks and control characters (every byte at or below " ") at both ends.
std::string TrimText(const std::string &text);
std::string TrimLeftText(const std::string &text);
std::string TrimRightText(const std::string &text);

// Splits at every `delimiter`: always 1 + (number of delimiters) fields; an empty text gives one
// empty field. With `trim` every field is trimmed at both ends.
std::vector<std::string> SplitText(const std::string &text, char delimiter, bool trim);
// Splits at every non-overlapping occurrence of `separator`, left to right; a separator at the
// end gives a last, empty field. An empty separator gives the whole text as the one field.
std::vector<std::string> SplitTextAtString(const std::string &text, const std::string &separator,
                                           bool trim);
// The texts one after the other, `separator` between each two; "" for none.
std::string JoinTexts(const std::vector<std::string> &texts, const std::string &separator);

// The text when it has at most `maxLength` bytes; otherwise its first maxLength - 3 bytes and
// "..." when `ellipsis` is set and maxLength is above 3, else its first maxLength bytes. A cut
// never splits a UTF-8 character: it moves back to the start of that character.
std::string TruncateText(const std::string &text, int maxLength, bool ellipsis);
// Every occurrence of each of the `characters`, taken one after the other, replaced by
// `replacement` (case-sensitive).
std::string ReplaceCharacters(const std::string &text, const std::string &characters,
                              const std::string &replacement);
// Every occurrence of `find` (non-empty) replaced by `replacement`, left to right.
std::string ReplaceText(const std::string &text, const std::string &find,
                        const std::string &replacement);
// "1 station", "0 stations", "2 axes": the number, then " " and the noun when the number is
// exactly 1, else the plural (the noun + "s" when the plural is empty); just the number when
// the noun is empty.
std::string CountText(int number, const std::string &noun, const std::string &pluralNoun = {});

// ASCII case conversion of a whole text (the current locale plays no part).
std::string ToLowerText(const std::string &text);
std::string ToUpperText(const std::string &text);

// Replaces `out` by the printf-formatted text and returns it; an encoding error leaves it empty.
// For texts and integers only: write floating-point numbers with FloatToText/FloatToFixedText,
// since printf follows the locale's decimal separator.
std::string &FormatAnsiString(std::string &out, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// ---- 8-bit C strings ---------------------------------------------------------------------------

// Removes white space (the C library's space class) at the end and then at the start, moving the
// rest to the front. Returns the buffer, or nullptr when it is null or was empty to begin with.
char *TrimCString(char *buffer);
// Case conversion in place with the C library (current locale); a null buffer is left alone.
void ToLowerCString(char *buffer);
void ToUpperCString(char *buffer);

// Copies min(count, length - start + 1) characters of `source` from the 1-based position
// `start` into `destination` and ends it with a zero. False when source or destination is null,
// destinationSize is 0, start is below 1, or that number is negative (destination left empty);
// a copy that does not fit destinationSize - 1 characters is refused (false, destination empty)
// rather than written past the buffer.
bool SubStringCString(const char *source, int start, int count, char *destination,
                      std::size_t destinationSize);
// The same on std::string: `destination` receives the characters (empty on false).
bool SubStringCString(const std::string &source, int start, int count, std::string &destination);

// Find and replace in a grid cell.
// Whole-cell mode: only when cell and replacement have the same length, every character of the
// replacement other than "?" is put into the cell where it differs (without matchCase the
// comparison ignores case and the replacement's own character is written); "?" keeps the cell's
// character. Otherwise the first occurrence of `find` (non-empty; without matchCase found
// ignoring case) is replaced by `replacement`. True when the cell changed.
bool ReplaceInCString(std::string &cell, const std::string &find, const std::string &replacement,
                      bool matchCase, bool wholeCell);
// The same on a caller's buffer of `cellSize` bytes. A result that would not fit cellSize - 1
// characters is refused (false, cell unchanged) rather than written past the buffer.
bool ReplaceInCString(char *cell, std::size_t cellSize, const char *find,
                      const char *replacement, bool matchCase, bool wholeCell);

// ---- Failures in words -------------------------------------------------------------------------

// What an exception says failed, in words: "not enough memory" for an allocation that failed
// (std::bad_alloc), else its own text.
std::string ExceptionText(const std::exception &failure);

// The words of a failure when no others can be had: short enough for the room every std::string
// holds inside itself (15 characters with libstdc++, 22 with libc++), so that writing them into
// any string, whatever it held, copies into memory it already has and asks for none.
inline constexpr char NoMemoryText[] = "no memory";
inline constexpr char UnknownFailureText[] = "unknown failure";
// That room as the library fixes it, where its own macros say which string it builds: libstdc++'s
// small-string layout (not its older shared one, whose empty string has no room) holds 15
// characters. Not std::string().capacity(), which gcc takes as a constant but clang refuses in
// a constant expression over libstdc++'s string. Under any other library the test of
// SetFailureText compares the words with the capacity of an empty string at run time.
#if defined(__GLIBCXX__) && _GLIBCXX_USE_CXX11_ABI
inline constexpr std::size_t EmptyStringRoom = 15;
static_assert(sizeof(NoMemoryText) - 1 <= EmptyStringRoom &&
                  sizeof(UnknownFailureText) - 1 <= EmptyStringRoom,
              "the last words of a failure must fit the room of an empty string");
#endif

// Sets `out` to the text that `describe` builds; when that text cannot be had for want of memory,
// to "not enough memory", and when not even that can be had, to NoMemoryText, which needs no
// memory; an empty description gives UnknownFailureText. So `out` is never left empty. Never
// raises: for the handlers of work that promises not to raise, which must still say why it
// failed. Whether the work failed is still told by its outcome (a flag, a code), not by the text.
template <class Describe> void SetFailureText(std::string &out, Describe describe) noexcept
{
    try {
        std::string text = describe();
        if (text.empty()) {
            out.assign(UnknownFailureText);
            return;
        }
        out.swap(text);
        return;
    } catch (...) {
    }
    try {
        out = "not enough memory";
        return;
    } catch (...) {
    }
    // Fits the room `out` already has (EmptyStringRoom above): nothing to allocate, nothing
    // that can fail.
    out.assign(NoMemoryText);
}
