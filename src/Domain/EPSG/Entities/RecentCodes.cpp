// The recently used codes of one entity type in "recent_codes.ini".
#include "Domain/EPSG/Entities/RecentCodes.h"

#include <algorithm>

#include "App/IniSettings.h"
#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

namespace {
constexpr char CodesListName[] = "Codes";
constexpr char SectionPrefix[] = "RECENT_";
} // namespace

// The entity type is kept only to pick the section; each object reads and writes the one file it
// was given.
RecentCodes::RecentCodes(const std::string &filePath, int entityType)
    : m_settings(std::make_unique<App::IniSettings>(filePath, MaxCodes)),
      m_entityType(entityType) {}

RecentCodes::~RecentCodes() = default;

std::string RecentCodes::GetSectionName() const {
    // A type whose short name is "CRS" gives the section "RECENT_CRS".
    return SectionPrefix + GetEntityShortName(m_entityType);
}

void RecentCodes::LoadCodes(std::vector<int> &codes) const {
    codes = m_settings->ReadIntegerList(GetSectionName(), CodesListName);
}

void RecentCodes::SaveCodes(const std::vector<int> &codes) {
    m_settings->WriteIntegerList(GetSectionName(), CodesListName, codes);
    m_settings->UpdateFile();
}

std::vector<int> RecentCodes::GetCodes() const {
    std::vector<int> codes;
    LoadCodes(codes);
    return codes;
}

// Reads the stored list afresh on each call, so the file decides what is current. With [5, 7, 9],
// adding 7 gives [7, 5, 9]; with 100 codes stored, a new code is inserted and the last, oldest one
// is dropped.
void RecentCodes::AddCode(int code) {
    std::vector<int> codes;
    LoadCodes(codes);
    const auto found = std::find(codes.begin(), codes.end(), code);
    if (found != codes.end())
        codes.erase(found);
    codes.insert(codes.begin(), code);
    if (codes.size() > static_cast<std::size_t>(MaxCodes))
        codes.resize(static_cast<std::size_t>(MaxCodes));
    SaveCodes(codes);
}

// Only the first match goes, and the list is saved even when the code was absent.
void RecentCodes::RemoveCode(int code) {
    std::vector<int> codes;
    LoadCodes(codes);
    const auto found = std::find(codes.begin(), codes.end(), code);
    if (found != codes.end())
        codes.erase(found);
    SaveCodes(codes);
}

} // namespace Domain::EPSG
