// The project: default geographic CRS, station file, work folder, and the last options of the
// coordinate import/conversion and station export dialogs; and the manager that keeps one
// project per "<name>.prj" ini file in the projects folder.
//
// Plain C++: the main window and the station dialogs hold these records by value.
#pragma once

#include <string>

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
    bool SaveProject(const KelvarinProject &project, std::string *error = nullptr) const;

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
    // the file (or a missing file) takes the record's default, never the value `project` held;
    // `project.name` becomes that name; `start_record` is left as it was. Creates no file.
    void LoadProject(const std::string &name, KelvarinProject &project) const;

private:
    std::string projectsFolder_;
};
