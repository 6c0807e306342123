// A settings file as the ini store reads it: every section and key, typed reads of each value,
// counted integer lists and window placements.
#include <cstddef>
#include <cstdint>

#include "App/IniSettings.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = FuzzSupport::WriteInput("settings.ini", data, size);
    App::IniSettings ini(path, true, App::IniSettings::DefaultListLimit);
    for (const std::string &section : ini.ReadSections()) {
        for (const std::string &key : ini.ReadSection(section)) {
            ini.ReadString(section, key, "");
            ini.ReadInteger(section, key, 0);
            ini.ReadBool(section, key, false);
            ini.ReadFloat(section, key, 0.0);
            ini.ReadDateTime(section, key, 0.0);
            ini.ReadIntegerList(section, key);
        }
    }
    return 0;
}
