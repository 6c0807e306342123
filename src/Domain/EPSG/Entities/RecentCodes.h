// The codes of the entities the user picked most recently, per entity type, newest first and at
// most 100, kept in "recent_codes.ini" beside the database files.
//
// File layout: section "RECENT_" + the entity type's short name (RECENT_CRS, RECENT_CoordOp,
// RECENT_PM, ...), integer list "Codes": Codes_Count and Codes_0 (the most recent), Codes_1, ...
// Each use makes a short-lived object for one entity type; every change is written at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace App {
class IniSettings;
}

namespace Domain::EPSG {

class RecentCodes {
public:
    static constexpr int MaxCodes = 100;

    // Opens the store on `filePath` (EPSG_DB::GetRecentCodesPath of the database worked on).
    RecentCodes(const std::string &filePath, int entityType);
    ~RecentCodes();
    RecentCodes(const RecentCodes &) = delete;
    RecentCodes &operator=(const RecentCodes &) = delete;

    // "RECENT_" + the short name of the entity type.
    std::string GetSectionName() const;
    // Replaces `codes` with the stored list.
    void LoadCodes(std::vector<int> &codes) const;
    // Stores the list and writes the file at once.
    void SaveCodes(const std::vector<int> &codes);
    // The stored list, most recent first.
    std::vector<int> GetCodes() const;
    // Moves the code to the front (removing its first earlier entry) and keeps at most 100.
    void AddCode(int code);
    // Removes the first entry equal to the code (the list is written even when none is).
    void RemoveCode(int code);

private:
    std::unique_ptr<App::IniSettings> m_settings;
    int m_entityType;
};

} // namespace Domain::EPSG
