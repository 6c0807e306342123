#include "App/KelvarinProject.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "App/IniSettings.h"
#include "Utils/FolderLock.h"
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
    return GetResolvedPath(folder) == GetResolvedPath(projectsFolder_);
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

namespace {

// One key of the project file and the project field it holds.
struct ProjectKey {
    enum Kind { Integer, Boolean, Text, Character };
    const char *section;
    const char *key;
    Kind kind;
    void *(*field)(KelvarinProject &);
};

#define KEY(section, key, kind, member)                                                                          \
    ProjectKey { section, key, ProjectKey::kind, [](KelvarinProject &p) -> void * { return &p.member; } }

// Every key, in the order the file holds them.
const ProjectKey Keys[] = {
    KEY(ProjectSection, "CRS_Code", Integer, CRS_Code),
    KEY(ProjectSection, "StationFile", Text, StationFile),
    KEY(ProjectSection, "WorkFolder", Text, WorkFolder),
    KEY(ExportSection, "output_name", Boolean, ExportParms.output_name),
    KEY(ExportSection, "output_geog", Boolean, ExportParms.output_geog),
    KEY(ExportSection, "output_dmsh", Boolean, ExportParms.output_dmsh),
    KEY(ExportSection, "output_geog_height", Boolean, ExportParms.output_geog_height),
    KEY(ExportSection, "output_grid", Boolean, ExportParms.output_grid),
    KEY(ExportSection, "output_grid_elev", Boolean, ExportParms.output_grid_elev),
    KEY(ExportSection, "output_geocen", Boolean, ExportParms.output_geocen),
    KEY(ExportSection, "output_epoch", Boolean, ExportParms.output_epoch),
    KEY(ExportSection, "delimiter", Character, ExportParms.delimiter),
    KEY(ExportSection, "ndp_deg", Integer, ExportParms.ndp_deg),
    KEY(ImportSection, "input_file_type", Integer, ImportParms.input_file_type),
    KEY(ImportSection, "format_string", Text, ImportParms.format_string),
    KEY(ImportSection, "delimiter", Text, ImportParms.delimiter),
    KEY(ImportSection, "from_crs_code", Integer, ImportParms.from_crs_code),
    KEY(ImportSection, "to_crs_code", Integer, ImportParms.to_crs_code),
    KEY(ImportSection, "output_option", Integer, ImportParms.output_option),
    KEY(ImportSection, "output_folder", Text, ImportParms.output_folder),
    KEY(ImportSection, "file_name_modifier", Text, ImportParms.file_name_modifier),
    KEY(ImportSection, "output_format", Integer, ImportParms.output_format),
    KEY(ImportSection, "use_mask_for_output", Boolean, ImportParms.use_mask_for_output),
    KEY(ImportSection, "output_name", Boolean, ImportParms.output_name),
    KEY(ImportSection, "output_geog", Boolean, ImportParms.output_geog),
    KEY(ImportSection, "output_geog_height", Boolean, ImportParms.output_geog_height),
    KEY(ImportSection, "output_dmsh", Boolean, ImportParms.output_dmsh),
    KEY(ImportSection, "output_grid", Boolean, ImportParms.output_grid),
    KEY(ImportSection, "output_grid_elev", Boolean, ImportParms.output_grid_elev),
    KEY(ImportSection, "output_geocen", Boolean, ImportParms.output_geocen),
    KEY(ImportSection, "output_epoch", Boolean, ImportParms.output_epoch),
    KEY(ImportSection, "output_delimiter", Character, ImportParms.output_delimiter),
    KEY(ImportSection, "ndp_deg", Integer, ImportParms.ndp_deg),
};

#undef KEY

std::string StateKey(const ProjectKey &k) { return std::string(k.section) + "/" + k.key; }

// The text the file holds for the project's value (strings wrapped where the store needs it).
std::string TextOf(const ProjectKey &k, const KelvarinProject &project)
{
    void *field = k.field(const_cast<KelvarinProject &>(project));
    switch (k.kind) {
    case ProjectKey::Integer: return std::to_string(*static_cast<int *>(field));
    case ProjectKey::Boolean: return *static_cast<bool *>(field) ? "1" : "0";
    case ProjectKey::Character: {
        const std::string text(1, *static_cast<char *>(field));
        return NeedsWrapping(text) ? "<<" + text + ">>" : text;
    }
    case ProjectKey::Text: {
        const std::string &text = *static_cast<std::string *>(field);
        return NeedsWrapping(text) ? "<<" + text + ">>" : text;
    }
    }
    return std::string();
}

// Sets the project's value from the file's text; false with the reason when a number, a switch
// or a character does not read (the value then stays the default).
bool SetFromText(const ProjectKey &k, KelvarinProject &project, const std::string &text, std::string &reason)
{
    void *field = k.field(project);
    std::string unwrapped = text;
    if (unwrapped.size() >= 4 && unwrapped.compare(0, 2, "<<") == 0 &&
        unwrapped.compare(unwrapped.size() - 2, 2, ">>") == 0)
        unwrapped = unwrapped.substr(2, unwrapped.size() - 4);
    int number = 0;
    switch (k.kind) {
    case ProjectKey::Integer:
        if (const FieldReading reading = ReadFieldInt(text, number); reading != FieldReading::Read) {
            reason = BeyondRangeReason(reading, WholeNumberKind);
            if (reason.empty())
                reason = std::string("is not ") + WholeNumberKind;
            return false;
        }
        *static_cast<int *>(field) = number;
        return true;
    case ProjectKey::Boolean:
        if (!TryTextToInt(TrimText(text), number) || (number != 0 && number != 1)) {
            reason = "is not 0 or 1";
            return false;
        }
        *static_cast<bool *>(field) = number == 1;
        return true;
    case ProjectKey::Character:
        // An empty text is what a bare blank written by an older version reads as: it keeps the
        // default, as it always did.
        if (unwrapped.size() > 1) {
            reason = "is not one character";
            return false;
        }
        if (!unwrapped.empty())
            *static_cast<char *>(field) = unwrapped[0];
        return true;
    case ProjectKey::Text: *static_cast<std::string *>(field) = unwrapped; return true;
    }
    return true;
}

// The texts of the keys the file holds (a value with a line break inside counts as missing: no
// write could store it again).
std::map<std::string, std::string> TextsIn(const App::IniSettings &ini)
{
    std::map<std::string, std::string> texts;
    for (const ProjectKey &k : Keys)
        if (ini.ValueExists(k.section, k.key))
            texts[StateKey(k)] = ini.ReadString(k.section, k.key, std::string());
    return texts;
}

std::string WriteFailure(const std::string &path, const std::string &reason)
{
    return "Unable to write project file:\n\n" + path + "\n\n" + reason;
}

} // namespace

bool KelvarinProjectManager::SaveProject(const KelvarinProject &project, std::string *error,
                                         ProjectFileState *state) const
{
    const std::string path = GetProjectPath(project.name);
    const auto fail = [&](const std::string &reason) {
        if (error)
            *error = WriteFailure(path, reason);
        return false;
    };
    // Without a name the file would be a hidden ".prj" that no project list shows.
    if (TrimText(project.name).empty()) {
        if (error)
            *error = "Unable to write project file:\n\na project needs a name";
        return false;
    }
    // Refused before the file is touched, so that no other value of this save reaches it.
    for (const ProjectKey &k : Keys)
        if (TextOf(k, project).find_first_of("\r\n") != std::string::npos)
            return fail("The value of " + StateKey(k) + " holds a line break, which a project file cannot hold. "
                        "Nothing was saved.");
    // Two copies of the program may save one project: each reads, checks and writes the file
    // while no other does.
    std::error_code ec;
    fs::create_directories(projectsFolder_, ec); // as the ini store would, to take the lock in it
    std::string lockError;
    FolderLock lock;
    if (!lock.Acquire(path, lockError))
        return fail(lockError);
    const bool known = state != nullptr && state->path == path && state->version.IsKnown();
    const bool changedThere = known && !state->version.Matches(path);
    // A file that another program deleted or renamed since it was read here is not made again.
    if (changedThere && !fs::exists(path, ec) && !ec)
        return fail("It no longer exists: it was deleted or renamed since it was read here. Nothing was saved.");
    // A new project's file is made by the write of its values, whole: a save that cannot be
    // written (a full disk) leaves no file at all, never an empty one.
    App::IniSettings ini(path, App::IniSettings::DefaultListLimit, App::IniSettings::MadeByFirstWrite{});
    if (!ini.Ok())
        return fail(ini.ErrorText());
    const std::map<std::string, std::string> there = TextsIn(ini);
    std::vector<std::string> conflicts;
    std::vector<std::pair<const ProjectKey *, std::string>> writes;
    for (const ProjectKey &k : Keys) {
        std::string mine = TextOf(k, project);
        if (known) {
            const std::string key = StateKey(k);
            // A text that did not read stays while the project holds the default in its place.
            for (const ProjectValueRefusal &r : state->refused)
                if (r.section == k.section && r.key == k.key && mine == TextOf(k, KelvarinProject()))
                    mine = r.text;
            const auto was = state->texts.find(key);
            if (was != state->texts.end() && was->second == mine)
                continue; // unchanged here: the file keeps its text
            const auto now = there.find(key);
            const bool sameThere = (now == there.end()) == (was == state->texts.end()) &&
                                   (now == there.end() || now->second == was->second);
            if (changedThere && !sameThere && (now == there.end() || now->second != mine)) {
                conflicts.push_back(std::string(k.key) + " (there " +
                                    (now == there.end() ? std::string("none") : "\"" + now->second + "\"") +
                                    ", here \"" + mine + "\")");
                continue;
            }
        }
        writes.emplace_back(&k, mine);
    }
    if (!conflicts.empty()) {
        std::string text = "Another copy of the program changed it since it was read here, in values that were "
                           "changed here too: ";
        for (std::size_t i = 0; i < conflicts.size(); ++i)
            text += (i == 0 ? "" : "; ") + conflicts[i];
        return fail(text + ". Nothing was saved; open the project again to see the values it holds now.");
    }
    for (const auto &[k, text] : writes)
        ini.WriteString(k->section, k->key, text);
    if (!writes.empty() || !fs::exists(path))
        ini.UpdateFile();
    if (!ini.Ok())
        return fail(ini.ErrorText());
    if (state) {
        const bool merged = changedThere;
        std::vector<ProjectValueRefusal> kept;
        if (known)
            for (const ProjectValueRefusal &r : state->refused) {
                const auto it = std::find_if(writes.begin(), writes.end(), [&r](const auto &w) {
                    return w.first->section == r.section && w.first->key == r.key;
                });
                if (it == writes.end())
                    kept.push_back(r);
            }
        state->path = path;
        state->texts = TextsIn(ini);
        state->refused = std::move(kept);
        state->version.Capture(path);
        state->merged = merged;
    }
    return true;
}

void KelvarinProjectManager::LoadProject(const std::string &name, KelvarinProject &project,
                                         ProjectFileState *state) const
{
    const std::string projectName = ProjectNameOf(name);
    const std::string path = GetProjectPath(projectName);
    // No save of another copy may come between the reading and the version kept with it.
    std::string lockError;
    FolderLock lock;
    lock.Acquire(path, lockError);
    // Read-only: loading a project that has no file yet must not create one.
    const App::IniSettings ini(path, true, App::IniSettings::DefaultListLimit);
    const std::map<std::string, std::string> texts = TextsIn(ini);
    KelvarinProject p;
    std::vector<ProjectValueRefusal> refused;
    for (const ProjectKey &k : Keys) {
        const auto text = texts.find(StateKey(k));
        std::string reason;
        if (text != texts.end() && !SetFromText(k, p, text->second, reason))
            refused.push_back({k.section, k.key, text->second, reason});
    }
    // start_record is a setting of one run of the dialog, not of the project.
    p.ImportParms.start_record = project.ImportParms.start_record;
    p.name = projectName;
    project = std::move(p);
    if (state) {
        state->path = path;
        state->texts = texts;
        state->refused = std::move(refused);
        state->version.Capture(path);
        state->merged = false;
    }
}

std::string KelvarinProjectManager::RefusalText(const ProjectFileState &state)
{
    std::string text = "The project file\n\n" + state.path + "\n\nholds values that do not read:\n\n";
    for (const ProjectValueRefusal &r : state.refused)
        text += "[" + r.section + "] " + r.key + ": \"" + r.text + "\" " + r.reason + "\n";
    return text + "\nThe project takes their defaults; the file keeps these texts until the values are changed "
                  "and saved.";
}
