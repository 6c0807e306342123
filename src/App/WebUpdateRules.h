// The rules of the update check, without any network or window: when the automatic check is
// due, how two version texts compare, the control file on the web site and which of its
// what's-new lines the update window shows.
//
// The check only tells the user of a newer version: nothing is downloaded to disk, installed or
// run. The control file "<Program>.inf" is an ini file of ours:
//
//   [Update]
//   Version=1.01
//   ReleasePage=https://www.zelq.example/kelvarin/release-1.01
//   [WhatsNew]
//   Version: 1.01
//   - first note
//   Version: 1.00
//   - ...
//
// "Version" is the newest release (digits and dots), "ReleasePage" the https page that "Update"
// opens in the browser; every line of the [WhatsNew] section is one line of the what's-new
// text, kept as it stands (newest version first, a "Version: " header before each version).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Utils/DateTime.h"

namespace App {

// Update-check frequencies, as stored in "UpdateCheckFrequency".
inline constexpr int UpdateAlways = 0;
inline constexpr int UpdateDaily = 1;
inline constexpr int UpdateWeekly = 2;
inline constexpr int UpdateMonthly = 3;
inline constexpr int UpdateNever = 4;

// The automatic check's state, read from the settings before and written back after it.
struct UpdateCheckState {
    int Frequency = UpdateMonthly;
    DateTime LastCheck = 0; // the stored "LastUpdateCheck" (the current time when none is)
    bool LastCheckStored = false; // in: the settings held a "LastUpdateCheck"
    bool StoreLastCheck = false;  // out: LastCheck is to be written back
};

// Whole days between two date-times: the absolute difference, truncated.
int DaysBetween(DateTime a, DateTime b);

// Whether the automatic check runs at `now`: frequency 0 always; 1 after more than 1 whole day,
// 2 after more than 7, 3 after more than 30 since the last check; 4 and any other value never.
bool IsUpdateCheckDue(int frequency, DateTime lastCheck, DateTime now);

// Decides the automatic check at `now` and updates the state: when it is due, or when no last
// check was stored yet, LastCheck becomes `now` and StoreLastCheck is set; otherwise the stored
// time is kept (so the days count from the last check, not from the last start). Returns
// whether the check runs.
bool StartAutomaticCheck(UpdateCheckState &state, DateTime now);

// Compares two dotted version texts field by field as numbers ("1.10" is newer than "1.09";
// "1.9" and "1.09" are equal; a missing field counts 0): negative, 0 or positive. A text that is
// not a version compares as "0".
int CompareVersionTexts(const std::string &a, const std::string &b);
// Digits and single dots only, beginning and ending with a digit, at most 32 characters.
bool IsVersionText(const std::string &text);

// "https://" followed by a host, no blanks or control characters, at most 2,000 characters.
bool IsHttpsAddress(const std::string &address);

// The control file's address: site + "/media/software/" + lower-case name + "/" + name + ".inf".
std::string UpdateControlFileAddress(const std::string &siteAddress, const std::string &programName);

// The largest control file that is read (bytes).
inline constexpr std::size_t MaxControlFileSize = 256 * 1024;

struct UpdateControlFile {
    std::string Version;
    std::string ReleasePage;
    std::vector<std::string> WhatsNew;
};

// Reads a control file's text. False with a reason in `error` for a text that is too long, has
// no valid "Version", a "ReleasePage" that is not an https address, or holds a NUL character.
// A missing "ReleasePage" or [WhatsNew] section is allowed (empty).
bool ParseUpdateControlFile(const std::string &text, UpdateControlFile &out, std::string &error);

// Whether the control file announces a version newer than the running one.
bool IsNewerVersion(const std::string &announced, const std::string &running);

// The what's-new lines to show to a user running `runningVersion`: the lines above the header
// "Version: " + runningVersion (the notes of every newer version); all lines when there is no
// such header.
std::vector<std::string> WhatsNewLinesToShow(const std::vector<std::string> &lines,
                                             const std::string &runningVersion);

} // namespace App
