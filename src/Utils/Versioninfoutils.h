// The program's name and version, and the version information of the program file.
#pragma once

#include <string>

namespace Utils {

// The version information of the running program: the identity fixed at build time (the
// generated BuildInfo.h), in the twelve standard strings of a program's version record.
class VersionInfo {
public:
    VersionInfo();

    const std::string &GetFileName() const { return m_fileName; }
    const std::string &GetProductName() const { return m_productName; }
    const std::string &GetProductVersion() const { return m_productVersion; }
    const std::string &GetOriginalFilename() const { return m_originalFilename; }
    const std::string &GetFileDescription() const { return m_fileDescription; }
    const std::string &GetFileVersion() const { return m_fileVersion; }
    const std::string &GetCompanyName() const { return m_companyName; }
    const std::string &GetLegalCopyright() const { return m_legalCopyright; }
    const std::string &GetLegalTrademarks() const { return m_legalTrademarks; }
    const std::string &GetInternalName() const { return m_internalName; }
    const std::string &GetPrivateBuild() const { return m_privateBuild; }
    const std::string &GetSpecialBuild() const { return m_specialBuild; }
    const std::string &GetComments() const { return m_comments; }
    int GetMajorVersion() const { return m_major; }
    int GetMinorVersion() const { return m_minor; }
    int GetPatchVersion() const { return m_patch; }

private:
    std::string m_fileName;
    std::string m_productName;
    std::string m_productVersion;
    std::string m_originalFilename;
    std::string m_fileDescription;
    std::string m_fileVersion;
    std::string m_companyName;
    std::string m_legalCopyright;
    std::string m_legalTrademarks;
    std::string m_internalName;
    std::string m_privateBuild;
    std::string m_specialBuild;
    std::string m_comments;
    int m_major = 0;
    int m_minor = 0;
    int m_patch = 0;
};

} // namespace Utils

// "Kelvarin".
std::string GetProgramName();
// The release as major "." two-digit minor ("1.00").
std::string GetProgramVersion();
// The same as a number (major + minor / 100), read with "." whatever the locale.
double GetProgramVersionNumber();
// The first two "."-separated fields of a dotted version text as "%d.%02d" ("5.3" -> "5.03",
// "7.21.0.4" -> "7.21"); a field that is not a number counts 0 ("" -> "0.00").
std::string FormatVersionText(const std::string &dottedVersion);
