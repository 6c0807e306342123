// The project: default geographic CRS, station file, work folder, and the last options of the
// coordinate import/conversion and station export dialogs; and the manager that keeps one
// project per "<name>.prj" ini file in the projects folder.
//
// Plain C++: the main window and the station dialogs hold these records by value.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Utils/Fileutils.h"

// The options of the station export dialog (section "STATION_EXPORT", keys = field names).
struct StationExportParms {
    bool output_name = true;
    bool output_geog = true;
    bool output_dmsh = false;
    bool output_geog_height = true;
    bool output_grid = true;
    bool output_grid_elev = true;
    bool output_geocen = false;
    bool output_epoch = false;
    char delimiter = ','; // a blank, a tab or a comma
    int ndp_deg = 8;      // decimals of decimal degrees

    friend bool operator==(const StationExportParms &, const StationExportParms &) = default;
};

// The options of the coordinate import and file-conversion dialog (section "STATION_IMPORT",
// keys = field names; start_record is not kept in the file).
class StationImportParms {
public:
    int input_file_type = 1;
    std::string format_string;
    std::string delimiter = std::string(1, ',');
    int start_record = 1;
    int from_crs_code = 0;
    int to_crs_code = 0;
    int output_option = 0; // 0: file_name_modifier is used, else output_folder
    std::string output_folder = "output";
    std::string file_name_modifier = ".out";
    int output_format = 1;
    bool use_mask_for_output = false;
    bool output_name = true;
    bool output_geog = true;
    bool output_geog_height = true;
    bool output_dmsh = true;
    bool output_grid = true;
    bool output_grid_elev = true;
    bool output_geocen = true;
    bool output_epoch = false;
    char output_delimiter = ',';
    int ndp_deg = 8;

    friend bool operator==(const StationImportParms &, const StationImportParms &) = default;
};

class KelvarinProject {
public:
    int CRS_Code = 0;        // default geographic CRS; 0 = none
    std::string StationFile; // full path of the *.stn file
    std::string WorkFolder;
    std::string name; // the .prj file name without extension; not stored in the file
    StationExportParms ExportParms;
    StationImportParms ImportParms;

    friend bool operator==(const KelvarinProject &, const KelvarinProject &) = default;
};

// A value of a project file that does not read: a number key whose text is no whole number, a
// switch whose text is not 0 or 1, or a delimiter of more than one character. The project takes
// the key's default in its place.
struct ProjectValueRefusal {
    std::string section;
    std::string key;
    std::string text;   // as the file holds it
    std::string reason; // "is not a whole number"

    friend bool operator==(const ProjectValueRefusal &, const ProjectValueRefusal &) = default;
};

// What the program last read or wrote of one project file: the text of each key, the values that
// did not read, and the file's version. A save with it writes only what the project changed since,
// on what the file holds then (see KelvarinProjectManager::SaveProject).
struct ProjectFileState {
    std::string path;                          // the file these belong to
    std::map<std::string, std::string> texts;  // "SECTION/key" -> text; a key missing from the file is absent
    std::vector<ProjectValueRefusal> refused;  // in key order
    FileVersion version;
    bool merged = false; // the last save found the file changed by another program and kept its changes
};

class KelvarinProjectManager {
public:
    // The extension of project files, with its dot.
    static constexpr char ProjectExtension[] = ".prj";

    explicit KelvarinProjectManager(std::string projectsFolder);

    const std::string &GetProjectsFolder() const { return projectsFolder_; }

    // projects folder + "/" + name + ".prj".
    std::string GetProjectPath(const std::string &name) const;

    // The project name a text stands for: its file-name part, without a ".prj" extension (any
    // case), so "dir/Site.prj" and "Site" both name the project "Site".
    static std::string ProjectNameOf(const std::string &nameOrPath);
    // The name a project is stored under: the typed name with what a file name cannot hold
    // replaced by "_" (NormaliseProject applies it).
    static std::string StoredProjectName(const std::string &name);

    // Whether a name or path given for a project lies in the projects folder: a bare name does;
    // a path does when its folder is the projects folder (compared after resolving "." and "..",
    // symbolic links and a relative path against the current folder).
    bool IsInProjectsFolder(const std::string &nameOrPath) const;

    // Writes the project to GetProjectPath(project.name) through a temporary file renamed into
    // place. False, with the reason and the path in `error`, when it could not be written; a
    // project without a name is not written (its file would be a hidden ".prj").
    //
    // With the state of that file (from LoadProject or an earlier save), only the values that
    // differ from the state's texts are written, while the projects folder is locked: a value
    // that did not read keeps its text in the file for as long as the project holds the default
    // that replaced it, and when another program changed the file since, its changes stay and
    // only this project's changes are made on them; a key that both changed refuses the save,
    // naming the file and the keys, and nothing is written; so does a file deleted or renamed
    // since (it is not made again). The state then describes the file as written (merged tells
    // whether it held another program's changes: LoadProject with the state takes them). Without
    // a state, or with the state of another file, every key is written. A value with a line break
    // refuses the save before the file is touched.
    bool SaveProject(const KelvarinProject &project, std::string *error = nullptr,
                     ProjectFileState *state = nullptr) const;

    // The station file a project keeps for a name typed or picked: a relative name is taken in
    // the work folder and made absolute, and its extension becomes ".stn" (added when it has
    // none); an empty name gives work folder + "/Default.stn". What is stored is what a later
    // start reopens, so every name is passed through here before it is used.
    static std::string StationFileNameFor(const std::string &name, const std::string &workFolder);

    // The rules a loaded or edited project obeys: its name a valid file name ("_" for what may
    // not stand in one), an empty work folder the projects folder, and its station file as
    // StationFileNameFor gives it.
    void NormaliseProject(KelvarinProject &project) const;

    // Reads ProjectNameOf(name) from the projects folder into `project`. Every key missing from
    // the file (or a missing file) takes the record's default, never the value `project` held,
    // and so does a number whose text does not read (listed in the state's refused values);
    // `project.name` becomes that name; `start_record` is left as it was. Creates no file. The
    // state, when given, receives what was read.
    void LoadProject(const std::string &name, KelvarinProject &project,
                     ProjectFileState *state = nullptr) const;

    // The refused values as one message: the file, then a line per value
    // ("[PROJECT] CRS_Code: \"43x26\" is not a whole number"), and what becomes of them.
    static std::string RefusalText(const ProjectFileState &state);

private:
    std::string projectsFolder_;
};
