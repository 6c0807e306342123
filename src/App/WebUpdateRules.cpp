/*
 * Decides when an automatic update check is due and judges what the update site sends back. Day
 * counts feed the frequency rule, which StartAutomaticCheck uses to say both whether to check and
 * whether to store the check time. Version texts are validated, split into numeric fields and
 * compared; the control file address is built, its text parsed and checked, and its what's-new
 * lines cut to those above the running version's header.
 */
#include "App/WebUpdateRules.h"

#include <cmath>

#include "Utils/Stringutils.h"

namespace App {

int DaysBetween(DateTime a, DateTime b)
{
    const double days = std::fabs(a - b);
    // Half a millisecond in days is added before flooring, so 6.9999999999 from clock arithmetic
    // counts as 7 while 6.5 stays 6; NaN fails this test and counts as 1000000000 days.
    if (!(days < 1e9)) // NaN or absurd: treat as very long ago
        return 1000000000;
    // A millisecond's rounding must not take a whole day away.
    return static_cast<int>(std::floor(days + 0.5 / 86400000.0));
}

bool IsUpdateCheckDue(int frequency, DateTime lastCheck, DateTime now)
{
    // Each limit is strict: with Daily a check 1.9 days ago gives 1 and is not due, so two whole
    // days are needed; Weekly needs 8, Monthly 31. Any value not named in the cases is never due.
    const int days = DaysBetween(now, lastCheck);
    switch (frequency) {
    case UpdateAlways:
        return true;
    case UpdateDaily:
        return days > 1;
    case UpdateWeekly:
        return days > 7;
    case UpdateMonthly:
        return days > 30;
    default:
        return false;
    }
}

bool StartAutomaticCheck(UpdateCheckState &state, DateTime now)
{
    const bool due = IsUpdateCheckDue(state.Frequency, state.LastCheck, now);
    // The check time is stored when a check is due, and also when none was stored yet even if not
    // due, so counting starts from this run; StoreLastCheck tells the caller to persist it.
    state.StoreLastCheck = due || !state.LastCheckStored;
    if (state.StoreLastCheck)
        state.LastCheck = now;
    return due;
}

bool IsVersionText(const std::string &text)
{
    // One or more digit runs joined by single dots, at most 32 characters: "1.10.3" passes, while
    // "1..2", ".1" and "1." fail.
    if (text.empty() || text.size() > 32)
        return false;
    bool lastWasDigit = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            lastWasDigit = true;
        } else if (c == '.' && lastWasDigit) {
            lastWasDigit = false;
        } else {
            return false;
        }
    }
    return lastWasDigit;
}

namespace {

std::vector<long long> VersionFields(const std::string &text)
{
    std::vector<long long> fields;
    if (!IsVersionText(text))
        return fields;
    for (const std::string &part : SplitText(text, '.', false)) {
        long long value = 0;
        // A field stops growing once it reaches 100000000000, so an overlong digit run cannot
        // overflow long long.
        for (char c : part)
            value = value < 100000000000LL ? value * 10 + (c - '0') : value;
        fields.push_back(value);
    }
    return fields;
}

} // namespace

int CompareVersionTexts(const std::string &a, const std::string &b)
{
    const std::vector<long long> fa = VersionFields(a), fb = VersionFields(b);
    // Missing fields count as 0 and fields compare as numbers: "1.2" equals "1.2.0", and "1.10" is
    // above "1.9"; an invalid text has no fields and compares like "0".
    const std::size_t n = std::max(fa.size(), fb.size());
    for (std::size_t i = 0; i < n; ++i) {
        const long long x = i < fa.size() ? fa[i] : 0;
        const long long y = i < fb.size() ? fb[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool IsNewerVersion(const std::string &announced, const std::string &running)
{
    // Only the announced text must be valid: a running version that does not read compares as 0,
    // so any valid announced version above zero is newer.
    return IsVersionText(announced) && CompareVersionTexts(announced, running) > 0;
}

bool IsHttpsAddress(const std::string &address)
{
    static const std::string scheme = "https://";
    // The scheme matches in any case and must be followed by at least one character; spaces,
    // control characters, DEL or a backslash anywhere refuse the address.
    if (address.size() <= scheme.size() || address.size() > 2000)
        return false;
    if (ToLowerText(address.substr(0, scheme.size())) != scheme)
        return false;
    for (unsigned char c : address)
        if (c <= 32 || c == 127 || c == '\\')
            return false;
    const char first = address[scheme.size()];
    return first != '/' && first != '?' && first != '#' && first != '@';
}

std::string UpdateControlFileAddress(const std::string &siteAddress, const std::string &programName)
{
    std::string site = siteAddress;
    // Trailing slashes are dropped, so site "S//" and program "Geo" give
    // "S/media/software/geo/Geo.inf": the folder is lower case, the file name keeps the given
    // case.
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    return site + "/media/software/" + ToLowerText(programName) + "/" + programName + ".inf";
}

bool ParseUpdateControlFile(const std::string &text, UpdateControlFile &out, std::string &error)
{
    out = UpdateControlFile();
    if (text.size() > MaxControlFileSize) {
        error = "the control file is too long";
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        error = "the control file is not a text file";
        return false;
    }
    std::string body = text;
    if (body.compare(0, 3, "\xEF\xBB\xBF") == 0)
        body.erase(0, 3);

    std::string section;
    bool versionSeen = false;
    std::size_t start = 0;
    // Using <= also reads a last line without a line break; a text ending in a newline yields one
    // more empty line, which the trimming after the loop removes from what's-new.
    while (start <= body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string::npos)
            end = body.size();
        std::string line = body.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string trimmed = TrimText(line);
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            section = ToLowerText(TrimText(trimmed.substr(1, trimmed.size() - 2)));
            continue;
        }
        if (section == "whatsnew") {
            out.WhatsNew.push_back(TrimRightText(line));
            continue;
        }
        // Lines before any section or in other sections are ignored; in update, keys match in any
        // case, a later key replaces an earlier one of the same name, and keys other than version
        // and releasepage are skipped.
        if (section != "update" || trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#')
            continue;
        const std::size_t eq = trimmed.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = ToLowerText(TrimText(trimmed.substr(0, eq)));
        const std::string value = TrimText(trimmed.substr(eq + 1));
        if (key == "version") {
            out.Version = value;
            versionSeen = true;
        } else if (key == "releasepage") {
            out.ReleasePage = value;
        }
    }
    // Trailing empty lines of the last section say nothing.
    while (!out.WhatsNew.empty() && out.WhatsNew.back().empty())
        out.WhatsNew.pop_back();

    if (!versionSeen || !IsVersionText(out.Version)) {
        error = "the control file names no valid version";
        return false;
    }
    if (!out.ReleasePage.empty() && !IsHttpsAddress(out.ReleasePage)) {
        error = "the release page is not an https address";
        return false;
    }
    for (const std::string &line : out.WhatsNew) {
        for (unsigned char c : line)
            if ((c < 32 && c != '\t') || c == 127) {
                error = "the what's-new text holds control characters";
                return false;
            }
    }
    return true;
}

std::vector<std::string> WhatsNewLinesToShow(const std::vector<std::string> &lines,
                                             const std::string &runningVersion)
{
    const std::string header = "Version: " + runningVersion;
    // Returns the lines above the first header for the running version; with no such header every
    // line is shown.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        if (line.compare(0, header.size(), header) != 0)
            continue;
        // "Version: 1.0" must not stand for "Version: 1.01".
        if (line.size() > header.size()) {
            // "Version: 1.0 (beta)" matches running "1.0", but "Version: 1.0.1" does not.
            const char next = line[header.size()];
            if ((next >= '0' && next <= '9') || next == '.')
                continue;
        }
        return std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(i));
    }
    return lines;
}

} // namespace App
