/*
 * Keeps an ini-format settings file as an in-memory document. The file is read and parsed once on
 * open, typed reads and writes go through Find and Put on that document, and UpdateFile writes the
 * whole text back in one replace, which the destructor also does when something changed.
 * IniDocument keeps comments, blank lines and unparsed lines, so a rewrite preserves them, and it
 * compares section and key names without regard to ASCII case. Failures do not throw out of the
 * store: Fail records them in ok_ and errorText_. For the program's own settings file, a lost
 * write is also reported once per file in an error box. Dates are stored as ISO 8601 texts and
 * read back with any UTC offset folded in.
 */
#include "App/IniSettings.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

#include "BuildInfo.h"
#include "Utils/Fileutils.h"
#include "Utils/Pathutils.h"
#include "Utils/Stringutils.h"
#include "Utils/UiHooks.h"


namespace fs = std::filesystem;

namespace App {

// ---- The in-memory document --------------------------------------------------------------------

namespace {

// Only A to Z fold, so any other byte, including each byte of a UTF-8 letter, must match exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Windows ini files compare section and key names without regard to case.
bool SameName(const std::string &a, const std::string &b)
{
    // Folding never changes the length, so names of different lengths can never match.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

bool StartsWithName(const std::string &text, const std::string &prefix)
{
    // A case-blind prefix test: "items_3" starts with "Items_".
    return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

// Either character counts, so a lone carriage return inside a value is a break as well.
bool HasLineBreak(const std::string &s) { return s.find_first_of("\r\n") != std::string::npos; }

// A decimal index as IntToStr writes it: no sign, no leading zeros. -1 for anything else.
long long CanonicalIndex(const std::string &s)
{
    // "0" is 0, but "07", "", "+1" and "-1" are all -1. At most ten digits keep v well inside long
    // long (9999999999 at most).
    if (s.empty() || s.size() > 10 || (s.size() > 1 && s[0] == '0'))
        return -1;
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Surrounding blanks are trimmed first, so " 42 " parses as 42.
bool ParseInt(const std::string &text, int &out) { return TryTextToInt(TrimText(text), out); }

bool ParseDouble(const std::string &text, double &out)
{
    return TryTextToFloat(TrimText(text), out);
}

std::string IntText(long long v)
{
    // 24 characters hold any long long with its sign (20 at most), so the conversion cannot run
    // out of room and its error is not checked.
    char buf[24];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    return std::string(buf, ptr);
}

} // namespace

// One line of a section or of the preamble: either a key with its value, or a line kept verbatim
// in raw, as isKey chooses; Text writes back whichever applies.
struct IniLine {
    bool isKey = false;
    std::string key;   // trimmed, as written
    std::string value; // untrimmed text after "="
    std::string raw;   // comments, blank lines and lines without "=" are kept as they stand
};

// The name as first written (trimmed), and the section's lines in file order, with the trailing
// blank lines removed.
struct IniSection {
    std::string name;
    std::vector<IniLine> lines;
};

// preamble_ holds the lines before the first section header, always as raw lines; sections_ keeps
// the order in which the sections first appear.
class IniDocument {
public:
    static IniDocument Parse(const std::string &text)
    {
        IniDocument doc;
        std::size_t pos = 0;
        // A UTF-8 byte-order mark is not part of the first line.
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            pos = 3;
        IniSection *current = nullptr;
        // The test is <= so that a last line without a newline is still read; empty text gives one
        // empty last line and an empty document.
        while (pos <= text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(pos, end - pos);
            // In CRLF files the carriage return before each line feed is dropped, so every line is
            // handled alike.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const bool lastLine = end == text.size();
            pos = end + 1;
            // A final line feed does not add an empty line: for "a\n" the second pass finds pos
            // equal to the size and stops.
            if (lastLine && line.empty())
                break;
            const std::string t = TrimText(line);
            // "[ General ]" is the section "General". A line such as "[A] ;note" does not end in
            // ']' after trimming, so it is kept as a raw line and is not a header.
            if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
                const std::string name = TrimText(t.substr(1, t.size() - 2));
                current = doc.FindSection(name);
                // A repeated section continues the first one, as the platform's reader does.
                if (!current)
                    current = &doc.sections_.emplace_back(IniSection{name, {}});
                continue;
            }
            IniLine entry;
            const std::size_t eq = line.find('=');
            // A key line must be inside a section, must not start with ';' or '#' and must have a
            // non-blank name before its first '='. Lines before any header therefore stay raw even
            // when they hold '='. For "a=b=c" the key is "a" and the value "b=c"; the value is
            // kept untrimmed and the readers trim it.
            if (current && !t.empty() && t[0] != ';' && t[0] != '#' && eq != std::string::npos &&
                !TrimText(line.substr(0, eq)).empty()) {
                entry.isKey = true;
                entry.key = TrimText(line.substr(0, eq));
                entry.value = line.substr(eq + 1);
            } else {
                entry.raw = line;
            }
            (current ? current->lines : doc.preamble_).push_back(std::move(entry));
        }
        // Blank lines that only separate sections are written anew between them.
        for (auto &s : doc.sections_)
            TrimTrailingBlankLines(s.lines);
        return doc;
    }

    // Each line is written with a bare line feed, so a CRLF file comes back in LF and without its
    // byte-order mark. One blank line goes between sections, in place of the blank lines that
    // Parse trimmed.
    std::string Text() const
    {
        std::string out;
        for (const auto &l : preamble_)
            out += l.raw + '\n';
        bool first = true;
        for (const auto &s : sections_) {
            if (!first)
                out += '\n';
            first = false;
            out += '[' + s.name + "]\n";
            for (const auto &l : s.lines)
                out += (l.isKey ? l.key + '=' + l.value : l.raw) + '\n';
        }
        return out;
    }

    // First match by case-blind name. Parse merges repeated headers, so one section answers each
    // name.
    IniSection *FindSection(const std::string &name)
    {
        for (auto &s : sections_)
            if (SameName(s.name, name))
                return &s;
        return nullptr;
    }
    const IniSection *FindSection(const std::string &name) const
    {
        // The non-const overload changes nothing, so casting away const here only shares the
        // search.
        return const_cast<IniDocument *>(this)->FindSection(name);
    }

    // The first key of that name wins, both for reads and for Put, when a file repeats a key.
    static IniLine *FindKey(IniSection &s, const std::string &key)
    {
        for (auto &l : s.lines)
            if (l.isKey && SameName(l.key, key))
                return &l;
        return nullptr;
    }

    // The pointer points into the document and stays good only until the next change to that
    // section.
    const std::string *Find(const std::string &section, const std::string &key) const
    {
        auto *s = const_cast<IniDocument *>(this)->FindSection(section);
        if (!s)
            return nullptr;
        const IniLine *l = FindKey(*s, key);
        return l ? &l->value : nullptr;
    }

    // A new section goes at the end of the document. A new key goes into its section, after the
    // last key there.
    void Put(const std::string &section, const std::string &key, const std::string &value)
    {
        IniSection *s = FindSection(section);
        if (!s)
            s = &sections_.emplace_back(IniSection{section, {}});
        if (IniLine *l = FindKey(*s, key)) {
            l->value = value;
            return;
        }
        IniLine entry;
        entry.isKey = true;
        entry.key = key;
        entry.value = value;
        // After the last key, so that comments closing the section stay below it.
        auto it = std::find_if(s->lines.rbegin(), s->lines.rend(),
                               [](const IniLine &l) { return l.isKey; });
        // With lines [k1, ;c, k2, ;end] the key lands between k2 and ;end. In a section with no
        // keys, rend().base() is begin(), so the key goes first.
        s->lines.insert(it.base(), std::move(entry));
    }

    // Removes every key of the section for which `pred(key)` holds; returns how many went.
    template <class Pred> std::size_t EraseKeys(const std::string &section, Pred pred)
    {
        IniSection *s = FindSection(section);
        if (!s)
            return 0;
        const auto before = s->lines.size();
        // Non-key lines (comments and raw lines) always stay.
        std::erase_if(s->lines, [&](const IniLine &l) { return l.isKey && pred(l.key); });
        return before - s->lines.size();
    }

    void EraseSection(const std::string &name)
    {
        // Every section of that name goes, compared without regard to case.
        std::erase_if(sections_, [&](const IniSection &s) { return SameName(s.name, name); });
    }

    const std::vector<IniSection> &Sections() const { return sections_; }

private:
    // Only blank raw lines are dropped; a trailing comment stays with its section.
    static void TrimTrailingBlankLines(std::vector<IniLine> &lines)
    {
        while (!lines.empty() && !lines.back().isKey && TrimText(lines.back().raw).empty())
            lines.pop_back();
    }

    std::vector<IniLine> preamble_;
    std::vector<IniSection> sections_;
};

// ---- Date-time texts ---------------------------------------------------------------------------

std::string FormatIsoDateTime(DateTime value)
{
    // The text always has four year digits, milliseconds and a 'Z', in the form
    // YYYY-MM-DDThh:mm:ss.mmmZ, which TryParseIsoDateTime reads back.
    const DateTimeParts p = DecodeDateTime(value);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3dZ", p.year, p.month, p.day,
                  p.hour, p.minute, p.second, p.millisecond);
    return buf;
}

namespace {

// A cursor over a string held by reference, which must outlive the scanner. Peek gives '\0' at the
// end, so every test fails there without reading past the text.
class Scanner {
public:
    explicit Scanner(const std::string &t) : t_(t) {}
    bool AtEnd() const { return i_ == t_.size(); }
    char Peek() const { return AtEnd() ? '\0' : t_[i_]; }
    bool Accept(char c)
    {
        if (Peek() != c)
            return false;
        ++i_;
        return true;
    }
    // Exactly n decimal digits.
    bool Digits(int n, int &out)
    {
        int v = 0;
        for (int k = 0; k < n; ++k) {
            const char c = Peek();
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + (c - '0');
            ++i_;
        }
        out = v;
        return true;
    }
    // One or more digits of a fraction, rounded to milliseconds (0 to 1000).
    bool FractionMs(int &ms)
    {
        std::string digits;
        while (Peek() >= '0' && Peek() <= '9') {
            digits += Peek();
            ++i_;
        }
        if (digits.empty())
            return false;
        digits += "0000";
        // Always exactly three digits, so stoi cannot throw here.
        int v = std::stoi(digits.substr(0, 3));
        if (digits[3] >= '5')
            ++v;
        ms = v;
        return true;
    }

private:
    const std::string &t_;
    std::size_t i_ = 0;
};

} // namespace

// Reads a date, then optionally 'T', 't' or a space and hh:mm, then :ss, then a fraction (only
// after seconds). The text may end in 'Z' or in an offset written as +hh, +hh:mm or +hhmm. A date
// alone is midnight, and anything left over makes the text fail.
bool TryParseIsoDateTime(const std::string &text, DateTime &out)
{
    const std::string t = TrimText(text);
    Scanner s(t);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    // IsValidDate refuses an impossible date, such as month 13 or day 31 in a 30-day month, before
    // any time is read.
    if (!s.Digits(4, year) || !s.Accept('-') || !s.Digits(2, month) || !s.Accept('-') ||
        !s.Digits(2, day) || !IsValidDate(year, month, day))
        return false;
    long long offsetMinutes = 0;
    if (s.Accept('T') || s.Accept('t') || s.Accept(' ')) {
        if (!s.Digits(2, hour) || !s.Accept(':') || !s.Digits(2, minute))
            return false;
        if (s.Accept(':')) {
            if (!s.Digits(2, second))
                return false;
            if ((s.Accept('.') || s.Accept(',')) && !s.FractionMs(ms))
                return false;
        }
        // A leap second (ss = 60) is refused.
        if (hour > 23 || minute > 59 || second > 59)
            return false;
        if (s.Accept('Z') || s.Accept('z')) {
            // UTC: the moment as written.
        } else if (s.Peek() == '+' || s.Peek() == '-') {
            const int sign = s.Peek() == '-' ? -1 : 1;
            // Consumes the sign just tested.
            s.Accept(s.Peek());
            int oh = 0, om = 0;
            if (!s.Digits(2, oh))
                return false;
            if (s.Accept(':')) {
                if (!s.Digits(2, om))
                    return false;
            } else if (!s.AtEnd() && !s.Digits(2, om)) {
                return false;
            }
            if (oh > 23 || om > 59)
                return false;
            // A positive offset means local time ahead of UTC, so it is subtracted below to reach
            // UTC.
            offsetMinutes = sign * (oh * 60LL + om);
        }
    }
    if (!s.AtEnd())
        return false;

    // Work in whole milliseconds on a linear day count, so that an offset or a rounded
    // fraction may carry into the neighbouring day.
    using namespace std::chrono;
    // sys_days counts days from the Unix epoch, negative before it.
    const sys_days date{year_month_day{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                                       std::chrono::day{unsigned(day)}}};
    constexpr long long msPerDay = 86400000LL;
    // A date at T00:30+01:00 gives total = days * msPerDay - 1800000, which lands on the previous
    // day at 23:30.
    long long total = date.time_since_epoch().count() * msPerDay +
                      ((hour * 60LL + minute) * 60LL + second) * 1000LL + ms -
                      offsetMinutes * 60000LL;
    long long days = total / msPerDay;
    long long rest = total % msPerDay;
    // C++ division truncates toward zero, so a negative remainder is moved up by one day to make
    // the division a floor. For total = -1 this gives the day before the epoch at 86399999 ms.
    if (rest < 0) {
        rest += msPerDay;
        --days;
    }
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    DateTimeParts p;
    p.year = int(ymd.year());
    p.month = int(unsigned(ymd.month()));
    p.day = int(unsigned(ymd.day()));
    p.millisecond = int(rest % 1000);
    rest /= 1000;
    p.second = int(rest % 60);
    rest /= 60;
    p.minute = int(rest % 60);
    p.hour = int(rest / 60);
    // The encoder may still refuse the parts, for instance a year outside what DateTime holds, and
    // its answer is the result.
    return TryEncodeDateTime(p, out);
}

// ---- Store -------------------------------------------------------------------------------------

std::string IniSettings::SettingsFilePath()
{
    // The settings file is "<user config folder>/ZELQ/<program base name>.ini"; when the base name
    // is empty, the build's program name is used.
    std::string base = GetProgramBaseName();
    if (base.empty())
        base = ZELQ_PROGRAM_NAME;
    // Always per user: a program folder is usually not writable by its users. Only without any
    // home folder does the file go beside the program, as it did on Windows.
    std::string folder = GetUserConfigFolder();
    folder = folder.empty() ? GetProgramFolder() : folder + "/ZELQ";
    return folder + "/" + base + ".ini";
}

// The text of the error box that WriteLost shows, with the file and the reason set in their own
// paragraphs.
std::string IniSettings::LostSettingsText(const std::string &file, const std::string &reason)
{
    return "Unable to save the settings in the settings file:\n\n" + file + "\n\n" + reason +
           "\n\nThe program goes on, but what is set in this run (the databases folder, the project, the "
           "options, the window places) will not be there at the next start.";
}

// Only the program's own settings file is reported, and only once per path in the process. The set
// is shared by every store and guarded by the mutex, and the box is shown after the lock is
// released.
void IniSettings::WriteLost() const
{
    if (!programSettings_)
        return;
    static std::mutex mutex;
    static std::set<std::string> said;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!said.insert(filePath_).second)
            return;
    }
    Utils::CallErrorBox(LostSettingsText(filePath_, errorText_), 0);
}

// A writable store; like the next constructor it keeps createAtOnce_ as declared.
IniSettings::IniSettings(const std::string &fileName, int listLimit)
    : listLimit_(listLimit), readOnly_(false)
{
    Open(fileName);
}

IniSettings::IniSettings(const std::string &fileName, bool readOnly, int listLimit)
    : listLimit_(listLimit), readOnly_(readOnly)
{
    Open(fileName);
}

// With createAtOnce_ false a missing file is not written on open; it first appears when a changed
// store is saved.
IniSettings::IniSettings(const std::string &fileName, int listLimit, MadeByFirstWrite)
    : listLimit_(listLimit), readOnly_(false), createAtOnce_(false)
{
    Open(fileName);
}

// The file is written only when a change is pending; a failed save is already recorded by Fail and
// WriteLost.
IniSettings::~IniSettings()
{
    try {
        if (document_ && !readOnly_ && dirty_)
            UpdateFile();
    } catch (...) {
        // Nothing may leave a destructor; the store has recorded what it could.
    }
}

// const so that readers can record failures too. A later failure replaces the text, and ok_ is
// never set back to true here.
void IniSettings::Fail(const std::string &text) const
{
    ok_ = false;
    errorText_ = text;
}

// Each failure returns before document_ is made, so the store then answers every read with its
// default and refuses every write.
void IniSettings::Open(const std::string &fileName)
{
    try {
        // An empty name stands for the program's own settings file.
        std::string name = fileName.empty() ? SettingsFilePath() : fileName;
        std::error_code ec;
        fs::path path = fs::absolute(fs::path(name), ec);
        if (ec) {
            filePath_ = name;
            Fail("cannot resolve the path " + name + ": " + ec.message());
            return;
        }
        path = path.lexically_normal();
        filePath_ = path.string();
        // Passing the program's settings path explicitly also marks the store as the program's
        // settings, by comparing normalised absolute paths.
        programSettings_ = fileName.empty() ||
                           filePath_ == fs::absolute(fs::path(SettingsFilePath()), ec).lexically_normal().string();

        const fs::path root = path.root_path();
        // A path whose root is missing (a drive that is not there) fails at once, before any
        // folder is made.
        if (!fs::is_directory(root, ec)) {
            Fail("cannot find drive " + root.string());
            return;
        }

        const fs::path folder = path.parent_path();
        // A read-only store never creates folders.
        if (!readOnly_ && !folder.empty() && !fs::exists(folder, ec)) {
            fs::create_directories(folder, ec);
            if (ec) {
                Fail("cannot create the folder " + folder.string() + ": " + ec.message());
                return;
            }
        }

        const bool exists = fs::exists(path, ec);
        if (ec) {
            // Not knowing whether the file is there, we must not create (and so clobber) it.
            Fail("cannot reach " + filePath_ + ": " + ec.message());
            return;
        }
        std::string text;
        if (exists) {
            if (fs::is_directory(path, ec)) {
                Fail("cannot read " + filePath_ + ": it is a folder");
                return;
            }
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                Fail("cannot read " + filePath_ + ": " + std::generic_category().message(errno));
                return;
            }
            std::ostringstream buffer;
            buffer << in.rdbuf();
            // Only a hard read error fails; an empty file gives an empty document.
            if (in.bad()) {
                Fail("cannot read " + filePath_);
                return;
            }
            text = buffer.str();
        }
        // A missing file parses as empty text, so the store opens empty.
        document_ = std::make_unique<IniDocument>(IniDocument::Parse(text));
        // The file exists from the first access on.
        if (!exists && !readOnly_ && createAtOnce_)
            UpdateFile();
    } catch (const std::exception &e) {
        Fail(e.what());
    } catch (...) {
        Fail("cannot open the ini file " + filePath_);
    }
}

bool IniSettings::UpdateFile()
{
    // A store that failed to open keeps the first error text instead of this one.
    if (!document_) {
        if (ok_)
            Fail("the ini file " + filePath_ + " is not open");
        return false;
    }
    if (readOnly_) {
        Fail("the ini file " + filePath_ + " is open read-only");
        return false;
    }
    try {
        std::error_code ec;
        fs::path target(filePath_);
        // Write through a symbolic link to the file it names, keeping the link.
        // (Also a link whose file does not exist yet; a chain of links is followed link by link.)
        for (int hops = 0; hops < 40 && fs::is_symlink(target, ec); ++hops) {
            const fs::path next = fs::read_symlink(target, ec);
            // When a link cannot be read, following stops and the write goes to the path reached
            // so far.
            if (ec)
                break;
            target = next.is_absolute() ? next : target.parent_path() / next;
        }
        // A sibling file renamed over the old one: a failed or interrupted write never leaves
        // the user with half a settings file.
        std::string reason;
        if (!WriteFileAtomically(target.string(), document_->Text(), reason)) {
            // The writer's reason names the file it wrote; the file's own name comes first only
            // where that was a link.
            Fail(target == fs::path(filePath_) ? reason : "cannot write " + filePath_ + ": " + reason);
            if (dirty_)
                WriteLost();
            return false;
        }
        // dirty_ is cleared only by a write that succeeded, so after a failure the destructor
        // tries once more; WriteLost still reports each path only once.
        dirty_ = false;
        return true;
    } catch (const std::exception &e) {
        Fail("cannot write " + filePath_ + ": " + e.what());
    } catch (...) {
        Fail("cannot write " + filePath_);
    }
    if (dirty_)
        WriteLost();
    return false;
}

const std::string *IniSettings::Find(const std::string &section, const std::string &key) const
{
    // Section and key names are trimmed before the lookup, as Put trims them before storing.
    const std::string *value = document_ ? document_->Find(TrimText(section), TrimText(key)) : nullptr;
    // A value with a line break inside (a lone carriage return: the line feed ends the line) is
    // one that no write could store again, so it reads as missing: every reader takes its
    // default, and the next write of the key replaces it.
    if (value && HasLineBreak(TrimText(*value)))
        return nullptr;
    return value;
}

bool IniSettings::Put(const std::string &section, const std::string &key, const std::string &value)
{
    // A store that never opened cannot keep the value; a writable one reports this through
    // WriteLost.
    if (!document_) {
        if (!readOnly_)
            WriteLost();
        return false;
    }
    // A read-only store that opened still takes the change in memory; only UpdateFile refuses it,
    // and the destructor skips the write.
    const std::string s = TrimText(section);
    const std::string k = TrimText(key);
    // A line break would split the entry and could plant keys of its own in the file.
    if (HasLineBreak(s) || HasLineBreak(k) || k.empty() || k.find('=') != std::string::npos ||
        k[0] == ';' || k[0] == '#' || k[0] == '[') {
        Fail("invalid ini key \"" + key + "\" in section \"" + section + "\"");
        return false;
    }
    // The value is tested untrimmed, so a trailing line break is refused too.
    if (HasLineBreak(value)) {
        Fail("the value of " + section + "/" + key + " holds a line break and was not stored");
        return false;
    }
    document_->Put(s, k, value);
    dirty_ = true;
    return true;
}

void IniSettings::WriteString(const std::string &section, const std::string &key,
                              const std::string &value, bool wrapped)
{
    // The markers keep leading and trailing blanks that every read would otherwise trim away.
    Put(section, key, wrapped ? "<<" + value + ">>" : value);
}

std::string IniSettings::ReadString(const std::string &section, const std::string &key,
                                    const std::string &defaultValue, bool wrapped) const
{
    const std::string *v = Find(section, key);
    if (!v)
        return defaultValue;
    std::string t = TrimText(*v);
    // The whole value is trimmed first, then unwrapped: "<<  a >>" reads as "  a ", and "<<>>" as
    // empty.
    if (wrapped && t.size() >= 4 && t.compare(0, 2, "<<") == 0 &&
        t.compare(t.size() - 2, 2, ">>") == 0)
        t = t.substr(2, t.size() - 4);
    return t;
}

void IniSettings::WriteChar(const std::string &section, const std::string &key, char value)
{
    Put(section, key, std::string(1, value));
}

char IniSettings::ReadChar(const std::string &section, const std::string &key,
                           char defaultValue) const
{
    const std::string t = ReadString(section, key, std::string());
    // An empty or missing value gives the default; otherwise the first character is returned.
    return t.empty() ? defaultValue : t[0];
}

void IniSettings::WriteInteger(const std::string &section, const std::string &key, int value)
{
    Put(section, key, IntText(value));
}

int IniSettings::ReadInteger(const std::string &section, const std::string &key,
                             int defaultValue) const
{
    const std::string *v = Find(section, key);
    int out = defaultValue;
    // On failure the default is returned as given, whatever ParseInt may have left in out.
    if (v && ParseInt(*v, out))
        return out;
    return defaultValue;
}

void IniSettings::WriteBool(const std::string &section, const std::string &key, bool value)
{
    Put(section, key, value ? "1" : "0");
}

bool IniSettings::ReadBool(const std::string &section, const std::string &key,
                           bool defaultValue) const
{
    const std::string *v = Find(section, key);
    int out = 0;
    // Any non-zero integer is true. A word such as "true" is not an integer, so it reads as the
    // default.
    if (v && ParseInt(*v, out))
        return out != 0;
    return defaultValue;
}

void IniSettings::WriteFloat(const std::string &section, const std::string &key, double value,
                             int decimals)
{
    // The 400-character buffer holds the fixed form of the largest double (309 digits) with 30
    // decimals, a sign and a point. If the conversion fails anyway, "0" is stored.
    decimals = std::clamp(decimals, 0, 30);
    char buf[400];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string text = ec == std::errc() ? std::string(buf, ptr) : IntText(0);
    // A negative value that rounds to zero is written as zero, not as "-0.00".
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    Put(section, key, text);
}

double IniSettings::ReadFloat(const std::string &section, const std::string &key,
                              double defaultValue) const
{
    const std::string *v = Find(section, key);
    double out = defaultValue;
    if (v && ParseDouble(*v, out))
        return out;
    return defaultValue;
}

void IniSettings::WriteDateTime(const std::string &section, const std::string &key,
                                DateTime value)
{
    Put(section, key, FormatIsoDateTime(value));
}

DateTime IniSettings::ReadDateTime(const std::string &section, const std::string &key,
                                   DateTime defaultValue) const
{
    const std::string text = ReadString(section, key, std::string());
    DateTime out = defaultValue;
    // A missing, empty or unreadable value gives the default unchanged.
    if (text.empty() || !TryParseIsoDateTime(text, out))
        return defaultValue;
    return out;
}

namespace {
// The item index of a list key (name + "_" + i), or -1 when the key is not one.
long long ListIndex(const std::string &key, const std::string &prefix)
{
    // For the prefix "Items_": "Items_12" gives 12, "Items_012" -1 and "Items_Count" -1.
    return StartsWithName(key, prefix) ? CanonicalIndex(key.substr(prefix.size())) : -1;
}
} // namespace

void IniSettings::WriteIntegerList(const std::string &section, const std::string &name,
                                   const std::vector<int> &values)
{
    if (!document_) {
        if (!readOnly_)
            WriteLost();
        return;
    }
    const std::string countKey = TrimText(name) + "_Count";
    const int count = ReadInteger(section, countKey, 0);
    // Old items below the larger of the stored count and listLimit_ are removed. With a count of
    // 3, a limit of 10 and two new values, every existing Items_0 to Items_9 goes before Count=2,
    // Items_0 and Items_1 are written. Items at or above n stay.
    const long long n = std::max<long long>(count, listLimit_);
    // Delete the old item keys below n in one pass over the section rather than by looking up
    // n keys one by one: a damaged "_Count" of two billion would otherwise hang the program.
    const std::string prefix = TrimText(name) + "_";
    document_->EraseKeys(TrimText(section), [&](const std::string &key) {
        const long long i = ListIndex(key, prefix);
        return i >= 0 && i < n;
    });
    // The writes below set dirty_ again; this covers the case where only keys were erased and
    // those writes were then refused.
    dirty_ = true;
    WriteInteger(section, countKey, int(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        WriteInteger(section, prefix + IntText((long long)i), values[i]);
}

std::vector<int> IniSettings::ReadIntegerList(const std::string &section,
                                              const std::string &name) const
{
    std::vector<int> result;
    if (!document_)
        return result;
    // A missing count reads as listLimit_, and a count of zero or less gives an empty list.
    const int count = ReadInteger(section, TrimText(name) + "_Count", listLimit_);
    const auto *s = document_->FindSection(TrimText(section));
    if (!s || count <= 0)
        return result;
    // The items that exist below the count, in index order; missing keys leave no gap. Found by
    // one pass over the section's keys, whatever the count says (see WriteIntegerList).
    const std::string prefix = TrimText(name) + "_";
    std::vector<std::pair<long long, int>> items;
    std::set<long long> seen;
    for (const auto &l : s->lines) {
        if (!l.isKey)
            continue;
        const long long i = ListIndex(l.key, prefix);
        // Only the first key for each index below the count is taken.
        if (i < 0 || i >= count || !seen.insert(i).second)
            continue;
        int v = 0;
        // An unreadable item reads as 0, so it still holds its place in the order.
        if (!ParseInt(l.value, v))
            v = 0;
        items.emplace_back(i, v);
    }
    // Indices are unique, so the sort orders the values by index alone.
    std::sort(items.begin(), items.end());
    result.reserve(items.size());
    for (const auto &item : items)
        result.push_back(item.second);
    return result;
}

void IniSettings::WriteWindowParms(const std::string &section, const std::string &name, int top,
                                   int left, int height, int width, int state, bool visible)
{
    // The keys are name + "_Top" and so on; Put trims them, so blanks around name are lost.
    WriteInteger(section, name + "_Top", top);
    WriteInteger(section, name + "_Left", left);
    WriteInteger(section, name + "_Height", height);
    WriteInteger(section, name + "_Width", width);
    WriteInteger(section, name + "_State", state);
    WriteBool(section, name + "_Visible", visible);
}

void IniSettings::WriteWindowParms(const std::string &section, const std::string &name,
                                   const WindowParms &p)
{
    WriteWindowParms(section, name, p.Top, p.Left, p.Height, p.Width, p.State, p.Visible);
}

WindowParms IniSettings::ReadWindowParms(const std::string &section, const std::string &name,
                                         int top, int left, int height, int width, int state,
                                         bool visible) const
{
    WindowParms p;
    p.Top = ReadInteger(section, name + "_Top", top);
    p.Left = ReadInteger(section, name + "_Left", left);
    p.Height = ReadInteger(section, name + "_Height", height);
    p.Width = ReadInteger(section, name + "_Width", width);
    p.State = ReadInteger(section, name + "_State", state);
    p.Visible = ReadBool(section, name + "_Visible", visible);
    return p;
}

WindowParms IniSettings::ReadWindowParms(const std::string &section, const std::string &name,
                                         const WindowParms &d) const
{
    return ReadWindowParms(section, name, d.Top, d.Left, d.Height, d.Width, d.State, d.Visible);
}

bool IniSettings::WindowParmsExist(const std::string &section, const std::string &name) const
{
    // Older files kept a placement per monitor, with "_0" after the key.
    return ValueExists(section, name + "_Top") || ValueExists(section, name + "_Top_0");
}

bool IniSettings::SectionExists(const std::string &section) const
{
    // False for a store that never opened.
    return document_ && document_->FindSection(TrimText(section)) != nullptr;
}

bool IniSettings::ValueExists(const std::string &section, const std::string &key) const
{
    return Find(section, key) != nullptr;
}

void IniSettings::DeleteKey(const std::string &section, const std::string &key)
{
    if (!document_)
        return;
    const std::string k = TrimText(key);
    // dirty_ is set only when a key was really removed, so deleting a missing key causes no write.
    if (document_->EraseKeys(TrimText(section), [&](const std::string &x) { return SameName(x, k); }))
        dirty_ = true;
}

void IniSettings::EraseSection(const std::string &section)
{
    // The existence test keeps an absent section from marking the store as changed.
    if (!document_ || !SectionExists(section))
        return;
    document_->EraseSection(TrimText(section));
    dirty_ = true;
}

std::vector<std::string> IniSettings::ReadSection(const std::string &section) const
{
    // Key names in file order as written; a key repeated in the file is listed each time it
    // appears.
    std::vector<std::string> keys;
    if (const auto *s = document_ ? document_->FindSection(TrimText(section)) : nullptr)
        for (const auto &l : s->lines)
            if (l.isKey)
                keys.push_back(l.key);
    return keys;
}

std::vector<std::string> IniSettings::ReadSections() const
{
    // Section names as first written, in file order; a repeated header in the file appears once.
    std::vector<std::string> names;
    if (document_)
        for (const auto &s : document_->Sections())
            names.push_back(s.name);
    return names;
}

} // namespace App
