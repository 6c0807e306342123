// Typed access to section "APPLICATION" of the program's settings file.
//
// The accessor holds no values: every getter and setter opens its own IniSettings on the
// settings file, reads or writes one key and lets the store go, which writes the file back.
// So the file is always current and two accessors never disagree. Nothing throws; a getter whose
// store could not be opened returns the key's default, and a setter whose value could not be
// saved returns false (with the store's reason in `error` when given).
#pragma once

#include <string>

#include "Utils/DateTime.h"

namespace App {

class Settings {
public:
    // The program's settings file (IniSettings::SettingsFilePath).
    Settings();
    // Another settings file, for tests and for tools that keep their own.
    explicit Settings(std::string settingsFile);

    // "Version", written with 2 decimals at shutdown; nothing reads it back.
    bool SetVersion(double version, std::string *error = nullptr) const;

    // "CurrentProject": the project that was open at the last shutdown; empty by default.
    std::string GetCurrentProject() const;
    bool SetCurrentProject(const std::string &projectName, std::string *error = nullptr) const;

    // "DatabasesPath": the folder below which the EPSG, NTv2 and NADCON folders lie;
    // DefaultDatabasesPath() by default.
    std::string GetDatabasesPath() const;
    bool SetDatabasesPath(const std::string &folder, std::string *error = nullptr) const;

    // "UpdateCheckFrequency": 0 "Always", 1 "Daily", 2 "Weekly", 3 "Monthly", 4 "Never";
    // 3 by default and for a text that is not an integer.
    int GetUpdateCheckFrequency() const;
    bool SetUpdateCheckFrequency(int frequency, std::string *error = nullptr) const;

    // "LastUpdateCheck" (ISO 8601): the current date and time when missing or unreadable.
    DateTime GetLastUpdateCheck() const;
    bool SetLastUpdateCheck(DateTime when, std::string *error = nullptr) const;

    // The file the accessor reads and writes.
    std::string FilePath() const;

private:
    std::string settingsFile_; // empty: the program's settings file
};

} // namespace App
