#include "App/Settings.h"

#include <utility>

#include "App/ApplicationConstants.h"
#include "App/IniSettings.h"

namespace App {
namespace {
constexpr char Section[] = "APPLICATION";
constexpr int DefaultUpdateCheckFrequency = 3; // monthly
} // namespace

Settings::Settings() = default;

Settings::Settings(std::string settingsFile) : settingsFile_(std::move(settingsFile)) {}

std::string Settings::FilePath() const
{
    return settingsFile_.empty() ? IniSettings::SettingsFilePath() : settingsFile_;
}

void Settings::SetVersion(double version) const
{
    IniSettings ini(settingsFile_);
    ini.WriteFloat(Section, "Version", version, 2);
}

std::string Settings::GetCurrentProject() const
{
    IniSettings ini(settingsFile_);
    return ini.ReadString(Section, "CurrentProject", std::string());
}

void Settings::SetCurrentProject(const std::string &projectName) const
{
    IniSettings ini(settingsFile_);
    ini.WriteString(Section, "CurrentProject", projectName);
}

std::string Settings::GetDatabasesPath() const
{
    IniSettings ini(settingsFile_);
    return ini.ReadString(Section, "DatabasesPath", DefaultDatabasesPath());
}

void Settings::SetDatabasesPath(const std::string &folder) const
{
    IniSettings ini(settingsFile_);
    ini.WriteString(Section, "DatabasesPath", folder);
}

int Settings::GetUpdateCheckFrequency() const
{
    IniSettings ini(settingsFile_);
    return ini.ReadInteger(Section, "UpdateCheckFrequency", DefaultUpdateCheckFrequency);
}

void Settings::SetUpdateCheckFrequency(int frequency) const
{
    IniSettings ini(settingsFile_);
    ini.WriteInteger(Section, "UpdateCheckFrequency", frequency);
}

DateTime Settings::GetLastUpdateCheck() const
{
    IniSettings ini(settingsFile_);
    return ini.ReadDateTime(Section, "LastUpdateCheck", NowDateTime());
}

void Settings::SetLastUpdateCheck(DateTime when) const
{
    IniSettings ini(settingsFile_);
    ini.WriteDateTime(Section, "LastUpdateCheck", when);
}

bool Settings::HasLastUpdateCheck() const
{
    IniSettings ini(settingsFile_, true, IniSettings::DefaultListLimit);
    return ini.ValueExists(Section, "LastUpdateCheck");
}

std::string Settings::GetUpdateSiteAddress() const
{
    IniSettings ini(settingsFile_);
    return ini.ReadString(Section, "UpdateSiteAddress", CompanyWebAddress);
}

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
