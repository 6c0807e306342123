// The application header: constants, plain records and the hourglass guard shared by every unit.
//
// Everything here is constexpr or trivially constructed, so it is usable from program start,
// before any other unit's static initialisation runs. No Qt: the hourglass guard reaches the
// screen through a hook that the windows install (App::SetScreenCursorHook).
#pragma once

#include <climits>
#include <functional>
#include <string>

// ---- File-dialog filters ---------------------------------------------------------------------
// Each filter is "description|patterns|" and ends in "|", so a dialog's filter list is the plain
// concatenation of filters: std::string(GeodeticParameterFilesFilter) + AllFilesFilter.
inline constexpr char TextFilesFilter[] = "Text files|*.txt|";
inline constexpr char RichTextFilesFilter[] = "Rich Text Files|*.rtf|";
inline constexpr char LogFilesFilter[] = "Log files|*.log|";
inline constexpr char GeodeticParameterFilesFilter[] = "Geodetic parameter files|*.geo|";
inline constexpr char AllFilesFilter[] = "All files|*.*|";

// ---- Company texts -----------------------------------------------------------------------------
// The first word of the main window caption.
inline constexpr char CompanyShortName[] = "ZELQ";
// The company web site (opened by the about box) and its display form without scheme.
inline constexpr char CompanyWebAddress[] = "https://www.zelq.example";
inline constexpr char CompanyWebHost[] = "www.zelq.example";
// The support address; the about box opens "mailto:" followed by it.
inline constexpr char CompanySupportMail[] = "support@zelq.example";

// The release's build date as a date-time (days since 30 December 1899), shown by the about
// box; set for each release. 0 hides it.
inline constexpr double ProgramBuildDate = 46370.0; // 14 December 2026

// ---- Default databases folder ------------------------------------------------------------------
// The databases folder used when the settings file names none. On Windows this is the fixed
// folder "C:\ZELQ\Databases"; elsewhere it is per user: $XDG_DATA_HOME (default ~/.local/share)
// + "/ZELQ/Databases". It depends on the environment, so it is a function, not a constant.
inline constexpr char WindowsDefaultDatabasesPath[] = "C:\\ZELQ\\Databases";
std::string DefaultDatabasesPath();

// ---- Numeric constants -------------------------------------------------------------------------
inline constexpr double Pi = 3.141592653589793;
inline constexpr double RadiansPerDegree = 0.017453292519943295; // pi/180
inline constexpr double DegreesPerRadian = 57.29577951308232;    // 180/pi
// Deliberately the 8-digit literal used throughout the stored data and formulas, not
// pi/648000 (4.84813681109536e-06); its reciprocal below likewise is not 648000/pi.
inline constexpr double RadiansPerArcSecond = 4.8481368e-06;
inline constexpr double ArcSecondsPerRadian = 206264.8067191503;

// "No value" for a double. Compared by exact equality, never with a tolerance.
inline constexpr double NullDouble = -999999999.9;
// A value that was not computed (a projection's convergence or point scale, for instance);
// the station windows show it as "NOT COMPUTED". The same bit pattern as NullDouble.
inline constexpr double NotComputedDouble = -999999999.9;
// The integer no-value marker (the smallest 32-bit integer); kept for completeness.
inline constexpr int NullInteger = INT_MIN;

namespace App {

// The saved placement of one window: bounds in screen pixels, a state and a visible flag.
struct WindowParms {
    int Top = 0;
    int Left = 0;
    int Height = 0;
    int Width = 0;
    int State = 0;
    bool Visible = true;

    friend bool operator==(const WindowParms &, const WindowParms &) = default;
};

// The values that the options dialog shows and hands back. The four Show... flags decide which
// rows the dialog shows; the update-frequency row is always shown.
struct ApplicationSettings {
    bool ShowDatabasesPanel = true;
    bool ShowAppDataPanel = false;
    bool ShowLaunchOnStartupPanel = false;
    bool ShowDiskUsagePanel = false;
    std::string DatabasesPath;
    // 0 "Always", 1 "Daily", 2 "Weekly", 3 "Monthly", 4 "Never".
    int UpdateCheckFrequency = 3;
    bool UseAppDataPath = false;
    bool RunApplicationAtWindowsStartup = false;
    bool DiskSpaceWarningActive = true;
    int DiskSpaceWarningThreshold = 95; // percent

    friend bool operator==(const ApplicationSettings &, const ApplicationSettings &) = default;
};

// ---- Screen cursor -----------------------------------------------------------------------------
// The cursor shown over the whole application, as a small identifier (the values of the
// platform's cursor identifiers). The core keeps the current value; the windows install a hook
// that shows it (an override cursor), so code below the windows can show the hourglass.
inline constexpr int crDefault = 0;
inline constexpr int crHourGlass = -11;

using ScreenCursorHook = std::function<void(int cursor)>;
void SetScreenCursorHook(ScreenCursorHook hook);
int GetScreenCursor();
// Remembers the cursor and calls the hook (when one is installed) to show it.
void SetScreenCursor(int cursor);

} // namespace App

// Scope guard: shows the hourglass from its construction and puts back the cursor that was
// current when it was made, also when an exception passes. Guards nest: each restores what it
// found, so the outermost one leaves the cursor as it was before the first.
class TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;

private:
    int saved_;
};
