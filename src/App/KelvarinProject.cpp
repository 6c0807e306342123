#include "App/KelvarinProject.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "App/IniSettings.h"
#include "Utils/Pathutils.h"
#include "Utils/Stringutils.h"

namespace fs = std::filesystem;

namespace {

constexpr char ProjectSection[] = "PROJECT";
constexpr char ExportSection[] = "STATION_EXPORT";
constexpr char ImportSection[] = "STATION_IMPORT";

// The ini store drops the outer blanks and control characters of a value when it reads it, so a
// blank or tab delimiter would come back as nothing. Such a text is written between "<<" and
// ">>" (and so is one that already looks wrapped); every other text is written as it stands, so
// files written by earlier versions and by this one read alike.
bool NeedsWrapping(const std::string &text)
{
    if (TrimText(text) != text)
        return true;
    return text.size() >= 4 && text.compare(0, 2, "<<") == 0 &&
           text.compare(text.size() - 2, 2, ">>") == 0;
}

void WriteText(App::IniSettings &ini, const char *section, const char *key, const std::string &value)
{
    ini.WriteString(section, key, value, NeedsWrapping(value));
}

std::string ReadText(const App::IniSettings &ini, const char *section, const char *key,
                     const std::string &defaultValue)
{
    return ini.ReadString(section, key, defaultValue, true);
}

void WriteCharacter(App::IniSettings &ini, const char *section, const char *key, char value)
{
    WriteText(ini, section, key, std::string(1, value));
}

// The first character of the value; the default when the value is missing or empty.
char ReadCharacter(const App::IniSettings &ini, const char *section, const char *key,
                   char defaultValue)
{
    const std::string text = ReadText(ini, section, key, std::string());
    return text.empty() ? defaultValue : text[0];
}

bool EndsWithProjectExtension(const std::string &name)
{
    const std::string ext = KelvarinProjectManager::ProjectExtension;
    if (name.size() < ext.size())
        return false;
    for (size_t i = 0; i < ext.size(); ++i) {
        char c = name[name.size() - ext.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != ext[i])
            return false;
    }
    return true;
}

// The folder resolved as far as it exists (links, "..", relative parts); the lexical form when
// even that fails.
fs::path ResolvedFolder(const std::string &folder)
{
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(fs::path(folder), ec), ec);
    if (ec)
        p = fs::path(folder).lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return fs::path(s);
}

} // namespace

KelvarinProjectManager::KelvarinProjectManager(std::string projectsFolder)
    : projectsFolder_(std::move(projectsFolder))
{
}

std::string KelvarinProjectManager::GetProjectPath(const std::string &name) const
{
    return projectsFolder_ + "/" + name + ProjectExtension;
}

std::string KelvarinProjectManager::ProjectNameOf(const std::string &nameOrPath)
{
    std::string name = GetFileName(nameOrPath);
    if (EndsWithProjectExtension(name))
        name.resize(name.size() - std::string(ProjectExtension).size());
    return name;
}

bool KelvarinProjectManager::IsInProjectsFolder(const std::string &nameOrPath) const
{
    const std::string folder = GetDirectoryName(nameOrPath);
    if (folder.empty())
        return true;
    return ResolvedFolder(folder) == ResolvedFolder(projectsFolder_);
}

std::string KelvarinProjectManager::StationFileNameFor(const std::string &name, const std::string &workFolder)
{
    if (name.empty())
        return workFolder + "/Default.stn";
    // A relative name is taken in the work folder, not wherever the program was started.
    fs::path file(name);
    if (file.is_relative())
        file = fs::path(workFolder) / file;
    return GetFullPathWithoutExtension(file.string()) + ".stn";
}

std::string KelvarinProjectManager::StoredProjectName(const std::string &name)
{
    return MakeValidFileName(name, "_");
}

void KelvarinProjectManager::NormaliseProject(KelvarinProject &project) const
{
    project.name = StoredProjectName(project.name);
    if (project.WorkFolder.empty())
        project.WorkFolder = projectsFolder_;
    project.StationFile = StationFileNameFor(project.StationFile, project.WorkFolder);
}

bool KelvarinProjectManager::SaveProject(const KelvarinProject &project, std::string *error) const
{
    const std::string path = GetProjectPath(project.name);
    // Without a name the file would be a hidden ".prj" that no project list shows.
    if (TrimText(project.name).empty()) {
        if (error)
            *error = "Unable to write project file:\n\na project needs a name";
        return false;
    }
    App::IniSettings ini(path, false, App::IniSettings::DefaultListLimit);
    if (ini.Ok()) {
        ini.WriteInteger(ProjectSection, "CRS_Code", project.CRS_Code);
        WriteText(ini, ProjectSection, "StationFile", project.StationFile);
        WriteText(ini, ProjectSection, "WorkFolder", project.WorkFolder);

        const StationExportParms &e = project.ExportParms;
        ini.WriteBool(ExportSection, "output_name", e.output_name);
        ini.WriteBool(ExportSection, "output_geog", e.output_geog);
        ini.WriteBool(ExportSection, "output_dmsh", e.output_dmsh);
        ini.WriteBool(ExportSection, "output_geog_height", e.output_geog_height);
        ini.WriteBool(ExportSection, "output_grid", e.output_grid);
        ini.WriteBool(ExportSection, "output_grid_elev", e.output_grid_elev);
        ini.WriteBool(ExportSection, "output_geocen", e.output_geocen);
        ini.WriteBool(ExportSection, "output_epoch", e.output_epoch);
        WriteCharacter(ini, ExportSection, "delimiter", e.delimiter);
        ini.WriteInteger(ExportSection, "ndp_deg", e.ndp_deg);

        const StationImportParms &i = project.ImportParms;
        ini.WriteInteger(ImportSection, "input_file_type", i.input_file_type);
        WriteText(ini, ImportSection, "format_string", i.format_string);
        WriteText(ini, ImportSection, "delimiter", i.delimiter);
        ini.WriteInteger(ImportSection, "from_crs_code", i.from_crs_code);
        ini.WriteInteger(ImportSection, "to_crs_code", i.to_crs_code);
        ini.WriteInteger(ImportSection, "output_option", i.output_option);
        WriteText(ini, ImportSection, "output_folder", i.output_folder);
        WriteText(ini, ImportSection, "file_name_modifier", i.file_name_modifier);
        ini.WriteInteger(ImportSection, "output_format", i.output_format);
        ini.WriteBool(ImportSection, "use_mask_for_output", i.use_mask_for_output);
        ini.WriteBool(ImportSection, "output_name", i.output_name);
        ini.WriteBool(ImportSection, "output_geog", i.output_geog);
        ini.WriteBool(ImportSection, "output_geog_height", i.output_geog_height);
        ini.WriteBool(ImportSection, "output_dmsh", i.output_dmsh);
        ini.WriteBool(ImportSection, "output_grid", i.output_grid);
        ini.WriteBool(ImportSection, "output_grid_elev", i.output_grid_elev);
        ini.WriteBool(ImportSection, "output_geocen", i.output_geocen);
        ini.WriteBool(ImportSection, "output_epoch", i.output_epoch);
        WriteCharacter(ini, ImportSection, "output_delimiter", i.output_delimiter);
        ini.WriteInteger(ImportSection, "ndp_deg", i.ndp_deg);
        ini.UpdateFile();
    }
    if (ini.Ok())
        return true;
    if (error)
        *error = "Unable to write project file:\n\n" + path + "\n\n" + ini.ErrorText();
    return false;
}

void KelvarinProjectManager::LoadProject(const std::string &name, KelvarinProject &project) const
{
    const std::string projectName = ProjectNameOf(name);
    // Read-only: loading a project that has no file yet must not create one.
    const App::IniSettings ini(GetProjectPath(projectName), true,
                               App::IniSettings::DefaultListLimit);
    const KelvarinProject d;
    KelvarinProject p;

    p.CRS_Code = ini.ReadInteger(ProjectSection, "CRS_Code", d.CRS_Code);
    p.StationFile = ReadText(ini, ProjectSection, "StationFile", d.StationFile);
    p.WorkFolder = ReadText(ini, ProjectSection, "WorkFolder", d.WorkFolder);

    const StationExportParms &de = d.ExportParms;
    StationExportParms &e = p.ExportParms;
    e.output_name = ini.ReadBool(ExportSection, "output_name", de.output_name);
    e.output_geog = ini.ReadBool(ExportSection, "output_geog", de.output_geog);
    e.output_dmsh = ini.ReadBool(ExportSection, "output_dmsh", de.output_dmsh);
    e.output_geog_height = ini.ReadBool(ExportSection, "output_geog_height", de.output_geog_height);
    e.output_grid = ini.ReadBool(ExportSection, "output_grid", de.output_grid);
    e.output_grid_elev = ini.ReadBool(ExportSection, "output_grid_elev", de.output_grid_elev);
    e.output_geocen = ini.ReadBool(ExportSection, "output_geocen", de.output_geocen);
    e.output_epoch = ini.ReadBool(ExportSection, "output_epoch", de.output_epoch);
    e.delimiter = ReadCharacter(ini, ExportSection, "delimiter", de.delimiter);
    e.ndp_deg = ini.ReadInteger(ExportSection, "ndp_deg", de.ndp_deg);

    const StationImportParms &di = d.ImportParms;
    StationImportParms &i = p.ImportParms;
    i.input_file_type = ini.ReadInteger(ImportSection, "input_file_type", di.input_file_type);
    i.format_string = ReadText(ini, ImportSection, "format_string", di.format_string);
    i.delimiter = ReadText(ini, ImportSection, "delimiter", di.delimiter);
    i.from_crs_code = ini.ReadInteger(ImportSection, "from_crs_code", di.from_crs_code);
    i.to_crs_code = ini.ReadInteger(ImportSection, "to_crs_code", di.to_crs_code);
    i.output_option = ini.ReadInteger(ImportSection, "output_option", di.output_option);
    i.output_folder = ReadText(ini, ImportSection, "output_folder", di.output_folder);
    i.file_name_modifier =
        ReadText(ini, ImportSection, "file_name_modifier", di.file_name_modifier);
    i.output_format = ini.ReadInteger(ImportSection, "output_format", di.output_format);
    i.use_mask_for_output =
        ini.ReadBool(ImportSection, "use_mask_for_output", di.use_mask_for_output);
    i.output_name = ini.ReadBool(ImportSection, "output_name", di.output_name);
    i.output_geog = ini.ReadBool(ImportSection, "output_geog", di.output_geog);
    i.output_geog_height = ini.ReadBool(ImportSection, "output_geog_height", di.output_geog_height);
    i.output_dmsh = ini.ReadBool(ImportSection, "output_dmsh", di.output_dmsh);
    i.output_grid = ini.ReadBool(ImportSection, "output_grid", di.output_grid);
    i.output_grid_elev = ini.ReadBool(ImportSection, "output_grid_elev", di.output_grid_elev);
    i.output_geocen = ini.ReadBool(ImportSection, "output_geocen", di.output_geocen);
    i.output_epoch = ini.ReadBool(ImportSection, "output_epoch", di.output_epoch);
    i.output_delimiter =
        ReadCharacter(ini, ImportSection, "output_delimiter", di.output_delimiter);
    i.ndp_deg = ini.ReadInteger(ImportSection, "ndp_deg", di.ndp_deg);

    // start_record is a setting of one run of the dialog, not of the project.
    p.ImportParms.start_record = project.ImportParms.start_record;
    p.name = projectName;
    project = std::move(p);
}
