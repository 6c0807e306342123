/*
 * Backs the typed accessors of section APPLICATION by building a fresh IniSettings on the settings
 * file for each call, touching one key and letting it go. Getters pass each key's default to the
 * store. The setters of version, current project, databases folder, check frequency and last check
 * go through WriteOne, which saves at once and reports failure. The two update-address setters
 * only write through the store and return nothing.
 */
#include "App/Settings.h"

#include <utility>

#include "App/ApplicationConstants.h"
#include "App/IniSettings.h"

namespace App {
namespace {
constexpr char Section[] = "APPLICATION";
constexpr int DefaultUpdateCheckFrequency = 3; // monthly

// One write through its own store, saved at once so that a failure is seen: false, with the
// store's reason in `error` when given, when the file could not be opened or written. Also a
// store that could not be opened is given the value: it drops it and says that it was lost.
template <class WriteFn> bool WriteOne(const std::string &file, WriteFn write, std::string *error)
{
    IniSettings ini(file);
    write(ini);
    // Ok() is tested first, so a store that could not be opened is never asked to update the file;
    // either failure gives false and the store's reason.
    const bool ok = ini.Ok() && ini.UpdateFile();
    if (!ok && error != nullptr)
        *error = ini.ErrorText();
    return ok;
}
} // namespace

Settings::Settings() = default;

// An empty path stands for the program's settings file; FilePath resolves it for display, while
// every accessor hands settingsFile_ itself to IniSettings.
Settings::Settings(std::string settingsFile) : settingsFile_(std::move(settingsFile)) {}

std::string Settings::FilePath() const
{
    return settingsFile_.empty() ? IniSettings::SettingsFilePath() : settingsFile_;
}

bool Settings::SetVersion(double version, std::string *error) const
{
    return WriteOne(
        settingsFile_, [&](IniSettings &ini) { ini.WriteFloat(Section, "Version", version, 2); }, error);
}

std::string Settings::GetCurrentProject() const
{
    IniSettings ini(settingsFile_);
    return ini.ReadString(Section, "CurrentProject", std::string());
}

bool Settings::SetCurrentProject(const std::string &projectName, std::string *error) const
{
    return WriteOne(
        settingsFile_, [&](IniSettings &ini) { ini.WriteString(Section, "CurrentProject", projectName); }, error);
}

std::string Settings::GetDatabasesPath() const
{
    IniSettings ini(settingsFile_);
    return ini.ReadString(Section, "DatabasesPath", DefaultDatabasesPath());
}

bool Settings::SetDatabasesPath(const std::string &folder, std::string *error) const
{
    return WriteOne(
        settingsFile_, [&](IniSettings &ini) { ini.WriteString(Section, "DatabasesPath", folder); }, error);
}

int Settings::GetUpdateCheckFrequency() const
{
    IniSettings ini(settingsFile_);
    return ini.ReadInteger(Section, "UpdateCheckFrequency", DefaultUpdateCheckFrequency);
}

bool Settings::SetUpdateCheckFrequency(int frequency, std::string *error) const
{
    return WriteOne(
        settingsFile_, [&](IniSettings &ini) { ini.WriteInteger(Section, "UpdateCheckFrequency", frequency); }, error);
}

DateTime Settings::GetLastUpdateCheck() const
{
    IniSettings ini(settingsFile_);
    // With NowDateTime as default, a missing or unreadable key looks like a check made just now:
    // DaysBetween gives 0, so IsUpdateCheckDue is false for every frequency but UpdateAlways;
    // HasLastUpdateCheck tells the two cases apart.
    return ini.ReadDateTime(Section, "LastUpdateCheck", NowDateTime());
}

bool Settings::SetLastUpdateCheck(DateTime when, std::string *error) const
{
    return WriteOne(
        settingsFile_, [&](IniSettings &ini) { ini.WriteDateTime(Section, "LastUpdateCheck", when); }, error);
}

bool Settings::HasLastUpdateCheck() const
{
    // Only the key's presence is asked, not whether its text reads as a date, so an unreadable
    // date still counts as present.
    IniSettings ini(settingsFile_, true, IniSettings::DefaultListLimit);
    return ini.ValueExists(Section, "LastUpdateCheck");
}

std::string Settings::GetUpdateSiteAddress() const
{
    IniSettings ini(settingsFile_);
    return ini.ReadString(Section, "UpdateSiteAddress", CompanyWebAddress);
}

// Writes through the store alone, with no Ok or UpdateFile result, so the caller learns nothing of
// whether the file took the address.
void Settings::SetUpdateSiteAddress(const std::string &address) const
{
    IniSettings ini(settingsFile_);
    ini.WriteString(Section, "UpdateSiteAddress", address);
}

std::string Settings::GetUpdateServerAddress() const
{
    IniSettings ini(settingsFile_);
    return ini.ReadString(Section, "UpdateServerAddress", CompanyWebAddress);
}

void Settings::SetUpdateServerAddress(const std::string &address) const
{
    IniSettings ini(settingsFile_);
    ini.WriteString(Section, "UpdateServerAddress", address);
}

} // namespace App
