// Builds the read-only EPSG reference database from an EPSG dataset in PROJ's SQLite layout.
//
// The EPSG Geodetic Parameter Dataset reaches Linux machines as the SQLite file of PROJ's data
// package (Debian's proj-data installs it as /usr/share/proj/proj.db). That file holds the EPSG
// facts (codes, names, parameter values, units, extents, scopes and usages) in PROJ's own table
// layout, beside records of other authorities. This builder copies the EPSG records of it into a
// new database with this program's schema (the 18 "epsg_" tables, stamped with the current
// schema version) plus the version-history table, so that the program can open the result as
// its reference database, and records the layout it wrote (ReferenceLayout).
//
// What PROJ's layout does not carry is completed as follows:
// - unit factors: factor b is PROJ's conversion factor to the base unit and factor c is 1; the
//   target unit is the base unit of the unit's type (metre, radian, unity, second), the degree
//   for the sexagesimal angle units, which have no factor;
// - coordinate-system names, which PROJ's layout lacks, are composed from the axes in the
//   dataset's own naming pattern ("Cartesian 2D CS. Axes: easting, northing (E,N). ...", the
//   rule that tools/generate_populator_rows.py follows too); the systems of the program's
//   reference rows take the names of those rows, so both databases name them alike;
// - axis-name codes come from the program's reference rows; a name they lack gets a stable code
//   of its own (derived from the name, in the EPSG range above 60000000, so it never collides
//   with a real EPSG axis-name code or a user code);
// - the parameter codes of the Helmert family, which PROJ stores as named columns, are the EPSG
//   codes of those columns; a parameter's place in its method (sort order) is its place in the
//   dataset's records; the sign reversal comes from the program's reference rows where they
//   know the method, else "No";
// - usage codes, which this layout leaves empty, are numbered in the order of object table,
//   object code, extent and scope;
// - a transformation's variant is the number that ends its name ("ED50 to WGS 84 (18)");
// - methods that the reference rows do not know are reversible when they are map projections
//   (used by conversions), else taken as one-way;
// - revision dates are the dataset's release date; the data source is "EPSG".
//
// Beside the schema's tables it writes the dataset's own tables that the data-table window shows:
// epsg_alias (with epsg_namingsystem, one naming system per alias source), epsg_deprecation,
// epsg_supersession and epsg_datumEnsemble from the dataset; epsg_change, epsg_conventionalRS,
// epsg_definingOperation and epsg_datumRealizationMethod empty, as PROJ's layout has none.
//
// Not in PROJ's layout and left empty: the source and target CRS of conversions, the units of
// coordinate differences of polynomial transformations, datum realization epochs and
// conventional reference systems, formulas and examples of methods, and the interpolation CRS of
// grid transformations.
//
// The builder reads layout 1 of PROJ's SQLite layout (DATABASE.LAYOUT.VERSION.MAJOR 1, any
// minor version; a dataset whose metadata names no layout version is taken as layout 1, one that
// names it without a value is refused). A dataset of another major layout version is refused by
// that version before its tables are looked at, since its tables may carry other meanings.
//
// The database is written to a file beside the target, "<target>.building-<process id>", and
// renamed into place only when every step succeeded, so a failed run leaves no half database
// behind; without `overwrite` the rename keeps a file that another run put there meanwhile.
// The file is locked while its build runs; a build that was killed leaves it, and every later
// build for the same target removes it (with its SQLite journal files) once its process no
// longer runs and no build holds its lock.
#pragma once

#include <string>
#include <vector>

namespace Domain::EPSG {

// The attribution that every file made from the dataset keeps.
inline constexpr const char *EPSGDatasetAttribution = "EPSG Geodetic Parameter Dataset";

// What a build produced, for reports and checks.
struct ReferenceDatabaseInfo {
    std::string versionNumber; // dataset version without the leading "v", e.g. "10.076"
    std::string versionDate;   // dataset release date "yyyy-mm-dd"
    std::string attribution;   // the attribution text stored in the version history
    int crsCount = 0;
    int datumCount = 0;
    int ellipsoidCount = 0;
    int operationCount = 0;
    // The file that the build replaced: none, or one with its release (empty when that file
    // names none, for instance when it is no reference database).
    bool replacedFile = false;
    std::string replacedVersionNumber;
    std::string replacedVersionDate;
};

// The layout of the reference databases this builder writes, recorded in the one row of the
// table "reference_layout" (column "layout"). Layout 1 is that of the builders that recorded
// none: the schema's tables and the version history. Layout 2 adds the dataset's tables
// (DatasetTableNames). A database of an older layout holds the same release of the dataset and
// reads as before; what the newer layout adds is missing from it.
inline constexpr int ReferenceLayout = 2;
inline constexpr const char *ReferenceLayoutTable = "reference_layout";

// The major version of PROJ's SQLite layout that the builder reads.
inline constexpr int ReadablePROJLayoutMajor = 1;

class ReferenceDatabaseBuilder {
public:
    // Reads `datasetPath` (an EPSG dataset in PROJ's SQLite layout) and writes the reference
    // database to `outputPath`, creating the folder when it is missing. An existing output file
    // is replaced only when `overwrite` is true. Returns false with GetError() set; nothing is
    // written to `outputPath` then.
    bool Build(const std::string &datasetPath, const std::string &outputPath, bool overwrite);

    // Why the last Build failed.
    enum class Failure {
        None,
        TargetExists, // the output file exists and `overwrite` was false
        Dataset,      // the dataset is missing, empty or not an EPSG dataset of a readable layout
        Other,        // the output could not be written
    };

    const std::string &GetError() const { return m_error; }
    Failure GetFailure() const { return m_failure; }
    const ReferenceDatabaseInfo &GetInfo() const { return m_info; }

private:
    bool Fail(Failure failure, std::string error);

    std::string m_error;
    Failure m_failure = Failure::None;
    ReferenceDatabaseInfo m_info;
};

// "v10.076 (2022-08-31)": a release by its version number (without the leading "v") and date.
std::string ReleaseText(const std::string &versionNumber, const std::string &versionDate);

// The release recorded in the version history of the reference database at `path`: false when
// the file cannot be read as one or names no release.
bool ReadReferenceRelease(const std::string &path, std::string &versionNumber,
                          std::string &versionDate);

// The layout recorded in the reference database at `path` (0 where it records none: the files of
// the builders before the layout was recorded, older than any layout), and the dataset's tables
// (DatasetTableNames) that it lacks; -1 and no tables when the file cannot be read as a
// database.
int ReadReferenceLayout(const std::string &path, std::vector<std::string> &missingTables);

// The EPSG release of a dataset in PROJ's SQLite layout (EPSG.VERSION without the leading "v",
// EPSG.DATE as "yyyy-mm-dd" when it reads as a date): false when the file cannot be read as one
// or names no release.
bool ReadDatasetRelease(const std::string &datasetPath, std::string &versionNumber,
                        std::string &versionDate);

// The file a build for `outputPath` by this process writes before it is renamed into place.
std::string ReferenceBuildingPath(const std::string &outputPath);

// Removes what killed builds for `outputPath` left beside it: "<output>.building-<pid>" files and
// their SQLite journals whose process no longer runs and that no build holds locked.
void RemoveStaleReferenceBuilds(const std::string &outputPath);

// The dataset's tables beyond the schema's that every built reference database holds.
std::vector<std::string> DatasetTableNames();

// The stable code given to an axis name that the program's reference rows lack: a hash of the
// name in the range 61000000 to 61999999 (EPSG codes by this program's code ranges, never user
// codes). Callers probe upwards from it when two names meet.
int StableAxisNameCode(const std::string &name);

} // namespace Domain::EPSG
