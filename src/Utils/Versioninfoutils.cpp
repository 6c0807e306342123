#include "Utils/Versioninfoutils.h"

#include "BuildInfo.h"
#include "Utils/Pathutils.h"
#include "Utils/Stringutils.h"

#include <cstdio>

namespace Utils {

// A program file here carries no version resource, so the record is filled from the identity
// fixed at build time.
VersionInfo::VersionInfo()
    : m_fileName(GetProgramFilePath()),
      m_productName(ZELQ_PROGRAM_NAME),
      m_originalFilename(::GetFileName(m_fileName)),
      m_fileDescription(std::string(ZELQ_PROGRAM_NAME) + " geodetic workbench"),
      m_companyName(ZELQ_COMPANY_NAME),
      m_legalCopyright(ZELQ_LEGAL_COPYRIGHT),
      m_internalName(ZELQ_PROGRAM_NAME),
      m_major(ZELQ_VERSION_MAJOR),
      m_minor(ZELQ_VERSION_MINOR),
      m_patch(ZELQ_VERSION_PATCH)
{
    m_productVersion = std::to_string(m_major) + "." + std::to_string(m_minor) + "." +
                       std::to_string(m_patch);
    m_fileVersion = m_productVersion;
}

} // namespace Utils

std::string GetProgramName() { return ZELQ_PROGRAM_NAME; }

std::string GetProgramVersion()
{
    // Normalised through FormatVersionText, so the text always has the form major "." two-digit
    // minor ("1.00", "1.12") whatever form the build hands over.
    static const std::string version = FormatVersionText(ZELQ_PROGRAM_VERSION);
    return version;
}

double GetProgramVersionNumber() { return TextToFloat(GetProgramVersion(), 0.0); }

std::string FormatVersionText(const std::string &dottedVersion)
{
    const auto fields = SplitText(dottedVersion, '.', true);
    const int major = TextToInt(fields[0], 0);
    const int minor = fields.size() >= 2 ? TextToInt(fields[1], 0) : 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%02d", major, minor); // integers only: no locale effect
    return buf;
}
