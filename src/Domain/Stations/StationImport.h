// One import or file conversion: every input file is read record by record in its format, each
// point goes from the input CRS to the output CRS through a fixed list of steps (grid to
// geographic, geographic to geocentric and back, a datum transformation, geographic to grid), and
// is either appended to the station file (import) or written to a converted file (conversion).
//
// Units: easting, northing and elevation are in the unit of the first axis of the projected CRS
// they belong to (as a file in a projected CRS holds them, or as the projection gives them), and
// an imported station bears that unit's code for them; an elevation without a projected CRS, the
// ellipsoidal height and geocentric X, Y, Z are in metres. A converted file holds the same units.
//
// A record with a field that does not read whole (a number, an angle, a hemisphere letter, a name
// with control characters, a latitude or longitude that cannot exist, a card cut inside a field)
// is refused: neither imported nor converted, reported in the messages with its file, record
// number and field, and the file goes on. So is a record whose point cannot be converted (outside
// a projection or a grid file): the step that failed and its reason are named. A P1/90 receiver
// card is refused group by group; its other groups go on. An import adds a file's stations to
// the station file as one batch (StationFile::Batch): written as they are made, put in place when
// the file is done, none of them when that write fails; a file none of whose records reads adds
// nothing and writes nothing.
// After each file the messages say how many records were read and what became of each: imported
// or converted, refused, or skipped (comments, blank lines, header cards and other records without
// a point, records before the start record, blank receiver groups), so that the three add up to
// the records read; a receiver card counts once for each of its three groups. They name the
// transformation the points went through (code and name, "none" when there was none), and how
// many names had to change: a name the station file cannot hold whole is said for its record
// with the name as stored, and in a conversion a name holding the delimiter is written with "_"
// in its place. A file that is not read (its output exists and is kept, or the run stopped
// before it) has its line too, saying why; so has a file whose reading failed part-way, of which
// nothing is written or added.
// A file of another format is neither converted nor imported, and its line says why: one none of
// whose records holds a point of the chosen format (a comma-separated file read as SPS), and a
// card file holding the other card format's headers (a P1/90 file read as SPS, or the reverse),
// whose columns may happen to meet. Nothing of it is written or added.
//
// A converted card file keeps the header records of its input, and below the two warnings the
// header lines say the CRS its coordinates are in and the operation that converted them.
//
// A value the record does not have is written as an empty field, never as a zero: no height
// without a height field (nor X, Y, Z computed from one), no epoch without an epoch field.
// Converted files are UTF-8 whatever their input's encoding.
//
// An elevation (above the geoid or the sea: letter v, an SPS elevation) and a water depth (the
// depths of P1/90 cards) are no ellipsoidal heights. Each is written and stored as read (in the
// unit of its grid), never becomes the height, and no height becomes one. A datum shift without
// a height takes the elevation as its approximate height, keeping nothing of it, and a depth as
// no height at all. A height read (z) is the point's ellipsoidal height and moves through the
// shift as one. An imported station without a height has none: no height unit, and no X, Y, Z.
//
// A conversion writes only values of the output CRS: P1/90 or SPS cards hold eastings and
// northings, so a card output to a CRS without them (geographic, geocentric) is refused before
// anything is written; a delimited output to such a CRS leaves the easting and northing empty.
// Receiver groups and SPS records hold grid values only: with an input CRS that is not projected
// they are refused.
//
// The import dialog builds it, calls Prepare and then Run, shows the collected messages and drops
// it. Conditions that stop the run are shown at once through the prompter the dialog supplies;
// per-record problems are collected in the messages. Converted files are written through a
// temporary file renamed into place when the file is done, so an existing file survives a run
// that fails.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Domain/Stations/CoordinateFormats.h"
#include "Domain/Stations/KelvarinStation.h"
#include "Domain/Stations/StationDefinitions.h"
#include "Domain/Stations/StationFile.h"
#include "Utils/Fileutils.h"

namespace Domain {

namespace EPSG {
class CoordRefSys;
class EPSG_DB;
class UOM;
}

// Hears how far the current input file has been read.
class StationImportObserver {
public:
    virtual ~StationImportObserver() = default;
    virtual void ImportProgress(int percent) = 0;
    // The stations read from a file are about to be stored in the station file: what follows
    // (the file put in place, the windows told) is no longer the reading.
    virtual void ImportStoring(const std::string &stationFile) { (void)stationFile; }
};

// The message boxes of a run, supplied by the dialog (tests answer them). Buttons and results are
// the message-box codes below.
class StationImportPrompter {
public:
    static constexpr int Ok = 0, YesNoCancel = 3, YesNo = 4;                 // buttons
    // Added to the buttons of a question whose Yes replaces a file: No is its default answer.
    static constexpr int DefaultSecond = 0x100;
    static constexpr int IdOk = 1, IdCancel = 2, IdYes = 6, IdNo = 7;        // results

    virtual ~StationImportPrompter() = default;
    virtual int ErrorBox(const std::string &text, int buttons) = 0;
    virtual int WarningBox(const std::string &text, int buttons) = 0;
    virtual int InformationBox(const std::string &text, int buttons) = 0;
};

// What became of one input file of a run.
struct StationImportFileResult {
    std::string input;
    std::string output;  // the converted file; empty in an import
    long done = 0;       // points imported or converted
    long refused = 0;    // records (or receiver groups) refused
    bool written = false; // the stations reached the station file, or the converted file its place
    long read = 0;       // records read, a P1/90 receiver card counted once per receiver group (3)
    long skipped = 0;    // records read that hold no point (done + refused + skipped = read)
    bool receiver_cards = false; // P1/90 receiver cards were read (each counted 3 times)
    long renamed = 0;    // of those done, the points whose name was changed to fit
    std::string transformation; // the operation applied to its points (code and name), or "none"
    // Why the file was not read at all ("skipped: ... exists and was kept"); empty when it was.
    std::string not_run;
};

// What became of one file, as the run's messages say it after the file:
// "<input>: 5 records read: 2 converted into <output>, 2 refused, 1 skipped; transformation: none"
// in a conversion ("... into no file, ..." when nothing was written; "2 converted into <output>
// (1 with a changed name)" when names had to change), "... 2 stations imported, ..." in an
// import; "<input>: <why>" for a file that was not read.
std::string FileSummary(const StationImportFileResult &result, bool conversion);

// The unit of the easting, northing and elevation that a conversion writes in `outputCRS`: the
// unit of its first axis when it is projected, else null (metres). Heights and geocentric X, Y,
// Z are written in metres.
const EPSG::UOM *ConvertedGridUnit(const EPSG::CoordRefSys *outputCRS);
// A length unit as the output fields name it: "m" (also for null), "ft", "ftUS", else its name.
std::string LengthUnitLabel(const EPSG::UOM *unit);

class StationImport {
public:
    // Copies what it needs; does no work. Without a prompter errors go to the error-box hook
    // and every question is answered No (Cancel where there is one), so nothing is replaced.
    StationImport(const StationImportProcessParms &parms, EPSG::EPSG_DB *database, StationFile *stationFile,
                  StationImportObserver *observer, StationImportPrompter *prompter = nullptr);
    ~StationImport();
    StationImport(const StationImport &) = delete;
    StationImport &operator=(const StationImport &) = delete;

    // Builds the step list and the projections and transformation. False stops the run; a reason
    // has then been shown in an error box.
    bool Prepare();
    // Processes every input file. True when all were done; false when the run stopped.
    bool Run();

    const std::vector<std::string> &GetMessages() const { return m_Messages; }
    // One entry per input file that was opened, in run order.
    const std::vector<StationImportFileResult> &GetResults() const { return m_Results; }
    const std::vector<ImportProcessStep> &GetSteps() const { return m_Op.steps; }
    // Where the converted file of an input goes.
    std::string OutputPathFor(const std::string &inputPath) const;

private:
    enum class Open { Go, Skip, Stop };
    Open OpenFiles(std::size_t index);
    // The input whose converted file this run wrote as `output` (also under a name that differs
    // only in case: one file on a FAT disk), or null when it wrote none there.
    const std::string *WrittenFrom(const std::string &output) const;
    // The existing files that the outputs of the inputs from `index` on would replace, once each.
    std::vector<std::string> ExistingOutputsFrom(std::size_t index) const;
    // After a stop at file `index`: a line for that file (unless it has one) saying `why`, and one
    // for each file after it, so that every file of the run is accounted for.
    void AccountForFilesNotRun(std::size_t index, const std::string &why);
    // False, with why the file is not imported, when the user declines or the station file
    // cannot take stations.
    bool CountAndConfirm(std::string &why);
    bool ProcessFile();
    bool CloseFiles();
    void ClearWorkingValues();
    bool ReadRecord(std::string &record);
    // The readers of the four formats: each record (receiver group) is done, refused or skipped.
    void FixedWidthRecord(const std::string &record);
    void DelimitedRecord(const std::string &record);
    void P190Record(const std::string &record);
    void SPSRecord(const std::string &record);
    // Converts the working state's point and keeps it; false when it cannot be converted, the
    // record (or receiver group, from 1) then refused with the step and its reason.
    bool ConvertPoint(int group = 0);
    // The refusal of a point that holds grid values only when the input CRS has no grid; empty
    // when it has one.
    std::string GridOnlyRefusal(const char *what) const;
    // Reports the current record (or its receiver group, from 1) as refused; the file goes on.
    void Refuse(const std::string &refusal, int group = 0);
    void Summarise();
    // "<input>, record 5: " (", receiver group 2" for a group from 1).
    std::string RecordPrefix(int group) const;
    void WriteDelimited();
    // A record copied unchanged into a converted file (nothing in an import).
    void CopyToOutput(const std::string &record);
    void WriteHeaderOnce(const char *tag);
    // A header record of the other card format (a P1/90 header card in an SPS file, an SPS header
    // record in a P1/90 file), said as the reason why the file is not read: the file is of that
    // format. Empty for any other record.
    std::string OtherFormatHeader(const std::string &record) const;
    // Why a file read to its end is not converted or imported as a whole: no record of it holds a
    // point of the chosen format. Empty when one does.
    std::string NoPointReason() const;
    // The file is not converted or imported for `why`: nothing of it is written or added, an
    // existing output stays as it was, and its summary says why.
    void RefuseFile(const std::string &why);
    void Emit();
    int Error(const std::string &text, int buttons);
    int Warning(const std::string &text, int buttons);
    int Information(const std::string &text, int buttons);

    std::vector<std::string> m_Messages;
    std::vector<StationImportFileResult> m_Results;
    StationImportParms m_Parms;
    int m_Mode = 0;
    EPSG::CoordRefSys *m_InputCRS = nullptr, *m_OutputCRS = nullptr;
    EPSG::CoordRefSys *m_InputBaseCRS = nullptr, *m_OutputBaseCRS = nullptr;
    EPSG::CoordOp *m_Operation = nullptr;
    bool m_Reversed = false;
    std::vector<std::string> m_InputFiles;
    EPSG::EPSG_DB *m_Database = nullptr;
    StationImportObserver *m_Observer = nullptr;
    StationImportPrompter *m_Prompter = nullptr;
    FieldRanges m_Ranges{};
    ImportOperation m_Op;
    StationFile *m_StationFile = nullptr;
    std::string m_LastPointNumber;
    bool m_Layout21 = true;
    bool m_HeaderWritten = false;
    // Of the current file: records refused because their point did not convert (rather than
    // because they did not read).
    long m_Unconverted = 0;
    // Records of the current file refused for a number written with "," as the decimal separator.
    long m_CommaRefused = 0;
    // Of the current file: why it could not be read to its end.
    std::string m_ReadError;
    // Of the current file: the first name written with "_" for the delimiter, and its record.
    std::string m_FirstRenamed;
    long m_FirstRenamedRecord = 0;
    // The fields the input format can hold (text formats: by the format string's letters).
    bool m_ReadsHeight = false, m_ReadsElevation = false, m_ReadsGeocentric = false, m_ReadsEpoch = false;
    // The operation of the run, as the summaries name it.
    std::string m_TransformationText = "none";
    // What a converted card file's header says of the CRS of its coordinates.
    std::string m_HeaderCRSText;
    // Of the current file: the record that shows it to be of the other card format, said.
    std::string m_OtherFormat;
    // SPS relation (X) records of the file being read: an SPS file of their own, copied through
    // a conversion although it holds no point.
    long m_SPSRelations = 0;

    // The run's files and state.
    bool m_Prepared = false;
    bool m_ReplaceAll = false;
    // The converted files this run wrote, each with its input.
    std::vector<std::pair<std::string, std::string>> m_Written;
    long m_RecordNumber = 0;
    // The stations of the current input file, written as they come and added to the station file
    // when it is done.
    std::unique_ptr<StationFile::Batch> m_Batch;
    // Units of the first axes of projected input and output CRSs (null: metres).
    const EPSG::UOM *m_InputGridUnit = nullptr, *m_OutputGridUnit = nullptr;
    // The geographic <-> geocentric conversions of the run's CRSs, checked once by Prepare.
    std::optional<EPSG::CRSFrame> m_InputBaseFrame, m_InputFrame, m_OutputBaseFrame, m_OutputFrame;
    CoordinateFileReader m_Reader;
    std::string m_InputPath;
    std::unique_ptr<AtomicFileWriter> m_Output;
    std::string m_Line;
    DelimitedLineFormat m_LineFormat;
};

} // namespace Domain
