/*
 * Reads files of survey points (fixed-width or delimited text, UKOOA P1/90 cards or SPS records)
 * and either writes each point converted into another CRS to a new file (mode 1) or adds each as a
 * station to a station file (mode 0). The caller must run Prepare before Run: Prepare checks the
 * CRSs and output paths and builds the step list with its projection and transformation objects,
 * and Run refuses to start without it. For each input, Run calls OpenFiles, then CountAndConfirm
 * when importing, then ProcessFile, then CloseFiles. ProcessFile passes each record to a reader
 * for its format, which fills the shared m_Op; ConvertPoint then applies the steps, and the result
 * is written through Emit or added to the batch. m_Results.back() always holds the counts of the
 * file in hand, and m_Messages collects every refusal and summary of the run.
 */
#include "Domain/Stations/StationImport.h"

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/RecordRules.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"
#include "Domain/EPSG/Transformations/CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/CoordinateTransformationFactory.h"
#include "Domain/Stations/StationFile.h"
#include "Domain/Stations/StationPosition.h"
#include "App/ApplicationConstants.h"
#include "Utils/Angularutils.h"
#include "Utils/Cp1252.h"
#include "Utils/Stringutils.h"
#include "Utils/UiHooks.h"
#include "Utils/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace Domain {

namespace {

// CRS kinds of the step table: 1 geographic, 2 projected, 3 geocentric, 0 anything else.
int KindOf(const EPSG::CoordRefSys *crs)
{
    // A null CRS, as in an import without an output CRS, is kind 0, which the step table in
    // Prepare reads as having no output.
    if (crs == nullptr)
        return 0;
    if (crs->IsGeographic())
        return 1;
    if (crs->IsProjected())
        return 2;
    if (crs->IsGeocentric())
        return 3;
    return 0;
}

// A projected CRS gives its geographic base; any other CRS is its own base, so the datum check and
// the frames use a geographic or geocentric CRS as it is.
EPSG::CoordRefSys *BaseOf(EPSG::CoordRefSys *crs)
{
    if (crs == nullptr)
        return nullptr;
    return crs->IsProjected() ? crs->GetProjectedBaseCRS() : crs;
}

// A null CRS gives 0, the code that StationPlaceText and IsSameStation read as having no CRS.
int CodeOf(const EPSG::CoordRefSys *crs) { return crs == nullptr ? 0 : crs->GetCode(); }

// Lengths between metres and the unit of a grid (null: metres).
const EPSG::UOM *GridUnitOf(const EPSG::CoordRefSys *crs) { return ConvertedGridUnit(crs); }
// A null unit means metres, so these conversions pass the value through unchanged; chained as
// FromMetres(ToMetres(v, a), b), they move a length from unit a to unit b.
double ToMetres(double value, const EPSG::UOM *unit) { return unit != nullptr ? unit->ConvertToBase(value) : value; }
double FromMetres(double value, const EPSG::UOM *unit)
{
    return unit != nullptr ? unit->ConvertFromBase(value) : value;
}
// A null unit gives the metre code, so ConvertPoint's check sees a grid-less record and a grid in
// metres as having the same unit and converts nothing.
int UnitCode(const EPSG::UOM *unit) { return unit != nullptr ? unit->GetCode() : EPSG::uomMetre; }

// The input format as the dialog names it.
const char *FormatName(int inputFileType)
{
    // The dialog's format names, in the order of input_file_type.
    static const char *const names[] = {"Fixed width fields", "Delimited fields", "UKOOA P1/90", "SPS"};
    // Any value outside 0 to 3 shows as "?" rather than reading past the array.
    return inputFileType >= 0 && inputFileType < 4 ? names[inputFileType] : "?";
}

// Same file, also through another spelling of its path.
bool SameFile(const fs::path &a, const fs::path &b)
{
    // fs::equivalent needs both files to exist, so an output that has not been written yet fails
    // this test and the check falls back to comparing paths.
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec))
        return true;
    // weakly_canonical resolves the part of the path that exists and normalises the rest, so
    // "d/./a.txt" and "d/a.txt" give the same path even when the file is not there yet.
    const fs::path ca = fs::weakly_canonical(a, ec);
    const fs::path cb = fs::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

// A path as it names a file on a disk that does not tell case apart (FAT): absolute, without "."
// and "..", its letters in lower case (ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic).
std::string CaseFoldedPath(const std::string &path)
{
    // Made absolute first, so that a relative and an absolute spelling of the same file fold to
    // the same text.
    std::error_code ec;
    fs::path whole = fs::absolute(fs::path(path), ec);
    // When the path cannot be made absolute, it is folded as it was given, so the comparison still
    // works on its normalised letters.
    if (ec)
        whole = fs::path(path);
    const std::string text = whole.lexically_normal().string();
    std::string folded;
    folded.reserve(text.size());
    // i is advanced by DecodeUtf8, one code point at a time; `at` keeps where that code point
    // started.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        char32_t c = 0;
        // The byte at `at` is copied unchanged, so a path that is not valid UTF-8 still folds the
        // same way each time it is asked.
        if (!DecodeUtf8(text, i, c)) { // a broken sequence stays as it is
            folded += text[at];
            continue;
        }
        // Ranges whose lower-case letter lies 0x20 above the capital, for example 'A' becomes 'a'.
        if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB) ||
            (c >= 0x410 && c <= 0x42F))
            c += 0x20;
        else if (c >= 0x400 && c <= 0x40F)
            c += 0x50;
        else if (c == 0x178)
            c = 0xFF;
        else if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F &&
                 ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) ? c % 2 == 1 : c % 2 == 0))
            c += 1;
        // The folded code point is encoded again as UTF-8, so the result can be compared as a
        // plain string.
        AppendUtf8(folded, c);
    }
    return folded;
}

// The operation a run applies, as its summaries name it.
std::string TransformationText(const EPSG::CoordOp *operation, bool reversed)
{
    // Without an operation a run's summary says "none".
    if (operation == nullptr)
        return "none";
    // The code and name are joined by a space, then flags are added, for example "<code> <name>,
    // deprecated, applied in reverse".
    std::string text = operation->GetCodeAndName(" ");
    if (operation->metadata.deprecated)
        text += ", deprecated";
    if (reversed)
        text += ", applied in reverse";
    return text;
}

// A name as a refusal or a note quotes it.
std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

} // namespace

// Only a projected CRS has a grid unit here, the unit of its first axis; a geographic, geocentric
// or missing CRS gives null, which the length helpers read as metres.
const EPSG::UOM *ConvertedGridUnit(const EPSG::CoordRefSys *outputCRS)
{
    return outputCRS != nullptr && outputCRS->IsProjected() ? outputCRS->GetFirstAxisUnit() : nullptr;
}

// Codes 9002 and 9003 get short labels; any other unit is labelled by its name, and null by "m".
std::string LengthUnitLabel(const EPSG::UOM *unit)
{
    if (unit == nullptr)
        return "m";
    switch (unit->GetCode()) {
    case EPSG::uomMetre: return "m";
    case 9002: return "ft";
    case 9003: return "ftUS";
    default: return unit->GetName();
    }
}

// Keeps the CRSs, the operation, the database, the station file, the observer and the prompter as
// pointers, which Prepare and Run use later, so they must stay valid until the run ends. The base
// CRSs may be null; Prepare then derives them from the input and output CRSs.
StationImport::StationImport(const StationImportProcessParms &parms, EPSG::EPSG_DB *database,
                             StationFile *stationFile, StationImportObserver *observer,
                             StationImportPrompter *prompter)
    : m_Parms(parms.parms), m_Mode(parms.mode), m_InputCRS(parms.input_crs), m_OutputCRS(parms.output_crs),
      m_InputBaseCRS(parms.input_base_crs), m_OutputBaseCRS(parms.output_base_crs),
      m_Operation(parms.transformation), m_Reversed(parms.reversed), m_InputFiles(parms.input_files),
      m_Database(database), m_Observer(observer), m_Prompter(prompter), m_StationFile(stationFile)
{
}

StationImport::~StationImport() = default;

// Without a prompter the application's own error box is used, so errors are still shown; the
// warning and information boxes below answer for the user instead.
int StationImport::Error(const std::string &text, int buttons)
{
    return m_Prompter != nullptr ? m_Prompter->ErrorBox(text, buttons) : Utils::CallErrorBox(text, buttons);
}

// Without a prompter the answer is the cautious one. A Yes/No/Cancel question, with its
// DefaultSecond flag masked off before the comparison, gets Cancel, and any other question gets
// No; in OpenFiles either answer means an existing file is not replaced.
int StationImport::Warning(const std::string &text, int buttons)
{
    if (m_Prompter != nullptr)
        return m_Prompter->WarningBox(text, buttons);
    return (buttons & ~StationImportPrompter::DefaultSecond) == StationImportPrompter::YesNoCancel
               ? StationImportPrompter::IdCancel
               : StationImportPrompter::IdNo;
}

// Without a prompter an OK-only box counts as read, and a question gets No, so CountAndConfirm
// declines an import of 1000 stations or more.
int StationImport::Information(const std::string &text, int buttons)
{
    if (m_Prompter != nullptr)
        return m_Prompter->InformationBox(text, buttons);
    return buttons == StationImportPrompter::Ok ? StationImportPrompter::IdOk : StationImportPrompter::IdNo;
}

// In mode 1 the output keeps the file name and goes into the output folder, which is read against
// the input's own folder when relative: /d/a.txt with folder "out" gives /d/out/a.txt.
std::string StationImport::OutputPathFor(const std::string &inputPath) const
{
    const fs::path input(inputPath);
    if (m_Parms.output_option == 1) {
        fs::path folder(m_Parms.output_folder);
        if (folder.is_relative())
            folder = input.parent_path() / folder;
        return (folder / input.filename()).string();
    }
    // Otherwise the modifier goes before the extension: /d/a.txt with modifier "_c" gives
    // /d/a_c.txt. With an empty modifier the output is the input itself, which Prepare refuses.
    const std::string extension = input.extension().string(); // with its dot, or empty
    fs::path stem = input;
    stem.replace_extension();
    return stem.string() + m_Parms.file_name_modifier + extension;
}

bool StationImport::Prepare()
{
    // Cleared first, so that a Prepare that fails leaves Run refusing to start.
    m_Prepared = false;
    // An import needs only an input CRS; a conversion (mode 1) needs an output CRS too.
    if (m_InputCRS == nullptr)
        return false;
    if (m_Mode == 1 && m_OutputCRS == nullptr)
        return false;
    // Base CRSs that the caller gave are kept as they are; only missing ones are derived.
    if (m_InputBaseCRS == nullptr)
        m_InputBaseCRS = BaseOf(m_InputCRS);
    if (m_OutputBaseCRS == nullptr)
        m_OutputBaseCRS = BaseOf(m_OutputCRS);

    // A CRS whose records cannot compute (an ellipsoid in years, an axis in a unit of another
    // kind) converts nothing, even where no projection or transformation is set up.
    for (const EPSG::CoordRefSys *crs : {m_InputCRS, m_OutputCRS})
        if (crs != nullptr)
            if (const std::string refusal = EPSG::CRSRecordsRefusal(*crs); !refusal.empty()) {
                Error(refusal + "\n\nNothing has been " + (m_Mode == 1 ? "converted." : "imported."),
                      StationImportPrompter::Ok);
                return false;
            }

    const int inputKind = KindOf(m_InputCRS);
    const int outputKind = KindOf(m_OutputCRS);

    // Cards hold eastings and northings: in a CRS that has none they could only be the input's,
    // under another CRS's name.
    const bool cardOutput = m_Mode == 1 && ((m_Parms.input_file_type == ifP190 && m_Parms.output_format == ofP190) ||
                                            (m_Parms.input_file_type == ifSPS && m_Parms.output_format == ofSPS));
    // cardOutput is true only for P1/90 in to P1/90 out, or SPS in to SPS out; only such card
    // output is checked here against an output CRS that is not projected.
    if (cardOutput && outputKind != 2) {
        Error(std::string(m_Parms.output_format == ofP190 ? "UKOOA P1/90" : "SPS") +
                  " output holds eastings and northings in the output CRS, and\n\n" + m_OutputCRS->GetName() +
                  "\n\nis not a projected CRS: it has none.\n\nChoose a projected output CRS, or a space, comma "
                  "or tab separated output format. Nothing has been written.",
              StationImportPrompter::Ok);
        return false;
    }
    // A conversion whose output CRS is not projected has no grid values to write.
    m_Op.no_grid = m_Mode == 1 && outputKind != 2;

    // Without an operation, values on one datum must not be labelled with a CRS on another.
    if (m_OutputCRS != nullptr && m_Operation == nullptr && m_InputBaseCRS != nullptr &&
        m_OutputBaseCRS != nullptr && m_InputBaseCRS->datumCode != 0 && m_OutputBaseCRS->datumCode != 0 &&
        m_InputBaseCRS->datumCode != m_OutputBaseCRS->datumCode) {
        // Reached only when both datum codes are known and they differ; a code of 0 on either side
        // passes, and so does any pair joined by an operation.
        Error("No transformation between the datums of the input and output CRS\n\n" +
                  m_InputBaseCRS->GetName() + "\n" + m_OutputBaseCRS->GetName() +
                  "\n\nChoose a transformation between them.",
              StationImportPrompter::Ok);
        return false;
    }

    // A conversion must never write over its own input.
    if (m_Mode == 1) {
        // SameFile also catches an output that is the input under another spelling of its path,
        // such as an empty file name modifier.
        for (const std::string &input : m_InputFiles) {
            const std::string output = OutputPathFor(input);
            if (SameFile(input, output)) {
                Error("The converted file would replace its input file:\n\n" + input +
                          "\n\nGive a file name modifier or another output folder.",
                      StationImportPrompter::Ok);
                return false;
            }
        }
        // Nor over another input of the run, which would then be read as converted.
        for (const std::string &input : m_InputFiles) {
            // Each output is checked against every input, its own included. Case folding catches
            // two names that one case-insensitive disk would treat as the same file, even where
            // that file does not exist yet and SameFile cannot tell.
            const std::string output = OutputPathFor(input);
            for (const std::string &other : m_InputFiles)
                if (CaseFoldedPath(other) == CaseFoldedPath(output) || SameFile(other, output)) {
                    Error("The converted file of\n\n" + input + "\n\nwould replace the input file\n\n" + other +
                              "\n\nGive another file name modifier or another output folder.",
                          StationImportPrompter::Ok);
                    return false;
                }
        }
    }

    using S = ImportProcessStep;
    // The steps are run in this order by ConvertPoint for each point, so the order below is the
    // order of the computation.
    std::vector<S> &steps = m_Op.steps;
    steps.clear();
    bool inputProjection = false, outputProjection = false;
    // Kind 0 means no usable output: an import without an output CRS, or an output that is neither
    // geographic, projected nor geocentric.
    const bool hasOutput = outputKind != 0;
    switch (inputKind) {
    // For a geographic input the input CRS is never projected, so no input projection is created
    // below and ConvertPoint passes over InputGeographicToGrid, which breaks out without a
    // projection.
    case 1:
        if (!hasOutput) {
            steps = {InputGeographicToGrid, InputGeographicToGeocentric};
            inputProjection = true;
        } else {
            // With an output, the point is transformed, then projected when the output is
            // projected (made at the end of Prepare), then given X, Y, Z on the output base.
            steps = {GeographicTransformation, OutputGeographicToGrid, OutputGeographicToGeocentric};
            outputProjection = true;
        }
        break;
    case 2: {
        // A text format without an 'E' field is taken to hold latitude and longitude even under a
        // projected CRS, so its first step projects them; text that holds 'E', and any card
        // format, is inverted from its easting and northing.
        const bool textInput = m_Parms.input_file_type == ifFixedWidth || m_Parms.input_file_type == ifDelimited;
        const S first = textInput && m_Parms.format_string.find('E') == std::string::npos ? InputGeographicToGrid
                                                                                           : InputGridToGeographic;
        inputProjection = true;
        if (!hasOutput) {
            steps = {first, InputGeographicToGeocentric};
        } else {
            steps = {first, GeographicTransformation, OutputGeographicToGrid, OutputGeographicToGeocentric};
            outputProjection = true;
        }
        break;
    }
    case 3:
        if (!hasOutput) {
            // Without an output, only latitude, longitude and height are derived from the X, Y, Z
            // read.
            steps = {InputGeocentricToGeographic};
        } else if (outputKind == 3) {
            // The latitude, longitude and height written are those of the output's X, Y, Z.
            steps = {GeographicTransformation, OutputGeocentricToGeographic};
            outputProjection = true;
        } else {
            // Any other output goes by way of latitude and longitude on the input CRS, and then
            // follows the same steps as a geographic input.
            steps = {InputGeocentricToGeographic, GeographicTransformation, OutputGeographicToGrid,
                     OutputGeographicToGeocentric};
            outputProjection = true;
        }
        break;
    // An input of kind 0 gets no steps, so ConvertPoint keeps the latitude and longitude as they
    // were read.
    default:
        break;
    }

    // Grid units are kept for ConvertPoint's elevation conversions; null means metres.
    m_InputGridUnit = GridUnitOf(m_InputCRS);
    m_OutputGridUnit = GridUnitOf(m_OutputCRS);
    // Frames are made for all four CRSs, even null ones; the steps use only the frames that their
    // case needs.
    m_InputBaseFrame.emplace(m_InputBaseCRS);
    m_InputFrame.emplace(m_InputCRS);
    m_OutputBaseFrame.emplace(m_OutputBaseCRS);
    m_OutputFrame.emplace(m_OutputCRS);
    m_Op.operation = m_Operation;
    // Objects of an earlier Prepare are dropped first, so a failure below leaves none of them
    // behind.
    m_Op.input_projection.reset();
    m_Op.transformation.reset();
    m_Op.output_projection.reset();
    std::string error;
    // inputProjection is true for geographic inputs too, but only a projected input CRS gets a
    // projection object.
    if (inputProjection && m_InputCRS->IsProjected()) {
        m_Op.input_projection.reset(EPSG::CreateProjection(m_InputCRS, error));
        if (!m_Op.input_projection) {
            Error(error, StationImportPrompter::Ok);
            return false;
        }
    }
    if (m_Operation != nullptr) {
        // The database folder, or an empty folder without a database, is passed to the
        // transformation factory.
        const std::string folder = m_Database != nullptr ? m_Database->GetDatabaseFolder() : std::string();
        m_Op.transformation.reset(EPSG::CreateCoordinateTransformation(m_Operation, m_Reversed, error, folder));
        if (!m_Op.transformation) {
            Error(error, StationImportPrompter::Ok);
            return false;
        }
        // Its parameters at an epoch the records do not give would be computed for the year 0.
        const bool textInput = m_Parms.input_file_type == ifFixedWidth || m_Parms.input_file_type == ifDelimited;
        // Only a text format with an 'e' field gives each point an epoch; cards and other text
        // formats are refused here for a time-dependent transformation.
        if (m_Op.transformation->UsesCoordinateEpoch() &&
            !(textInput && m_Parms.format_string.find('e') != std::string::npos)) {
            Error("The transformation\n\n" + m_Operation->GetCodeAndName(" ") +
                      "\n\nis time-dependent: it needs the epoch of each point, and the input format has no "
                      "epoch field (e).\n\nAdd the epoch field to the format, or choose another "
                      "transformation. Nothing has been " +
                      (m_Mode == 1 ? "converted." : "imported."),
                  StationImportPrompter::Ok);
            return false;
        }
    }
    // Made only where the steps project to the output, and only for a projected output CRS.
    if (outputProjection && m_OutputCRS != nullptr && m_OutputCRS->IsProjected()) {
        m_Op.output_projection.reset(EPSG::CreateProjection(m_OutputCRS, error));
        if (!m_Op.output_projection) {
            Error(error, StationImportPrompter::Ok);
            return false;
        }
    }
    // Worked out once per run, for each file's summary and for the header that WriteHeaderOnce
    // puts at the top of card output.
    m_TransformationText = TransformationText(m_Operation, m_Reversed);
    // The header text names the output CRS and, when there is one, the operation and its
    // direction.
    if (m_OutputCRS != nullptr)
        m_HeaderCRSText = ConvertedCRSText(m_OutputCRS->GetCode(), m_OutputCRS->GetName(),
                                           m_Operation != nullptr ? m_Operation->GetCode() : 0,
                                           m_Operation != nullptr ? m_Operation->GetName() : std::string(),
                                           m_Reversed);
    m_Prepared = true;
    return true;
}

bool StationImport::Run()
{
    // Prepare must have succeeded first, since the steps, frames and projections it builds are
    // used for every point.
    if (!m_Prepared)
        return false;
    const bool fixedWidth = m_Parms.input_file_type == ifFixedWidth;
    // The field ranges come from the format string; the same ranges are read for every record of
    // every file in the run.
    m_Ranges = ComputeFieldRanges(m_Parms.format_string, fixedWidth);
    m_LineFormat = DelimitedLineFormat{OutputFieldsOf(m_Parms, m_Ranges), m_Parms.output_delimiter,
                                       m_Parms.output_dmsh, m_Parms.ndp_deg};
    const bool textInput = fixedWidth || m_Parms.input_file_type == ifDelimited;
    // A field counts as read only in a text format whose format string holds it, so cards never
    // supply height, X, Y, Z or epoch this way.
    const auto reads = [&](int letter) { return textInput && m_Ranges[letter].IsPresent(); };
    m_ReadsHeight = reads(flHeight);
    // Cards have an elevation field (which may be blank).
    m_ReadsElevation = !textInput || reads(flElevation);
    // X, Y, Z count as read only when all three are present.
    m_ReadsGeocentric = reads(flX) && reads(flY) && reads(flZ);
    m_ReadsEpoch = reads(flEpoch);
    // A "replace all" answer holds for this run only.
    m_ReplaceAll = false;
    // Cleared so that WrittenFrom only ever names outputs written by this run.
    m_Written.clear();
    const std::string notDone = m_Mode == 1 ? "not converted: " : "not imported: ";
    for (std::size_t i = 0; i < m_InputFiles.size(); ++i) {
        // Stop ends the run and accounts for this and every later file; Skip leaves a result
        // already pushed for this file and moves on.
        const Open opened = OpenFiles(i);
        if (opened == Open::Stop) {
            AccountForFilesNotRun(i, notDone + "the run was stopped");
            return false;
        }
        if (opened == Open::Skip)
            continue;
        std::string declined;
        // Importing counts the records first and may ask; declining stops the whole run, not just
        // this file.
        if (m_Mode == 0 && !CountAndConfirm(declined)) {
            m_Reader.Close();
            // OpenFiles pushed this file's result, so back() is this file; the later files are
            // accounted for with no reason of their own.
            m_Results.back().not_run = notDone + declined;
            m_Messages.push_back(FileSummary(m_Results.back(), false));
            AccountForFilesNotRun(i, {});
            return false;
        }
        if (!ProcessFile()) {
            // A file read only in part is not written: what was read of it would pass for all of it.
            const long records = m_RecordNumber;
            // The output is discarded and the batch dropped without Commit, so the station file
            // and any existing output stay as they were.
            m_Reader.Close();
            if (m_Output) {
                m_Output->Discard();
                m_Output.reset();
            }
            m_Batch.reset();
            // For example: "not imported: reading failed after record 120 (<read error>), and
            // nothing of it was added".
            m_Results.back().not_run = notDone + "reading failed after record " + std::to_string(records) + " (" +
                                       m_ReadError + "), and nothing of it was " +
                                       (m_Mode == 1 ? "written" : "added");
            m_Messages.push_back(FileSummary(m_Results.back(), m_Mode == 1));
            AccountForFilesNotRun(i, {});
            return false;
        }
        // CloseFiles returns false only when writing failed; the files after this one are then
        // reported as not run.
        if (!CloseFiles()) {
            AccountForFilesNotRun(i, {});
            return false;
        }
    }
    return true;
}

void StationImport::AccountForFilesNotRun(std::size_t index, const std::string &why)
{
    // Each file given a result here gets a summary message too, so the summary covers every input.
    const auto account = [&](const std::string &input, const std::string &reason) {
        StationImportFileResult result;
        result.input = input;
        result.not_run = reason;
        m_Results.push_back(result);
        m_Messages.push_back(FileSummary(result, m_Mode == 1));
    };
    // An index past the list has nothing to account for.
    if (index >= m_InputFiles.size())
        return;
    // The file at index is added with its reason only when one is given and when no result has
    // been pushed for it yet, judged by comparing the path of the last result with it.
    if (!why.empty() && (m_Results.empty() || m_Results.back().input != m_InputFiles[index]))
        account(m_InputFiles[index], why);
    const std::string after = (m_Mode == 1 ? "not converted: the run stopped at " : "not imported: the run stopped at ") +
                              m_InputFiles[index];
    for (std::size_t i = index + 1; i < m_InputFiles.size(); ++i)
        account(m_InputFiles[i], after);
}

StationImport::Open StationImport::OpenFiles(std::size_t index)
{
    // The current input path, read later by the record prefixes, messages and summaries.
    m_InputPath = m_InputFiles[index];
    // Records a file that is not processed, with its reason, both in the results and in the
    // messages.
    const auto notRun = [&](const std::string &output, const std::string &why) {
        StationImportFileResult result;
        result.input = m_InputPath;
        result.output = output;
        result.not_run = why;
        m_Results.push_back(result);
        m_Messages.push_back(FileSummary(result, m_Mode == 1));
    };
    if (!m_Reader.Open(m_InputPath)) {
        // errno is read at once, before any other call can change it, and its text goes both into
        // the box and into the file's result.
        const std::string reason = std::strerror(errno);
        Error("Unable to open file:\n\n" + m_InputPath + "\n\n" + reason, StationImportPrompter::Ok);
        notRun({}, "refused: the file cannot be opened (" + reason + ")");
        return Open::Stop;
    }
    // A batch left over from the file before must not take this file's stations.
    m_Batch.reset();
    // An import writes no output file, so there is nothing more to check; the result is pushed for
    // ProcessFile to count into.
    if (m_Mode == 0) {
        StationImportFileResult result;
        result.input = m_InputPath;
        result.transformation = m_TransformationText;
        m_Results.push_back(result);
        return Open::Go;
    }

    const std::string output = OutputPathFor(m_InputPath);
    // Two inputs of one name (from two folders, or differing only in case) have one output: the
    // first keeps it, and the second is refused rather than written over it.
    if (const std::string *first = WrittenFrom(output)) {
        // The reader is closed before the file is skipped, so the next input can be opened.
        m_Reader.Close();
        notRun(output, "not converted: its converted file " + output + " holds the points of " + *first +
                           ", converted in this run, and was kept; convert this file into another folder or "
                           "with another file name modifier");
        return Open::Skip;
    }
    // The question is asked for the first file always, and for a later file only until the user
    // has said Yes to replacing all.
    std::error_code ec;
    const bool several = m_InputFiles.size() > 1;
    if (fs::exists(output, ec) && (index == 0 || !m_ReplaceAll)) {
        // Yes replaces files: No is the default, and the question names them.
        constexpr int buttons = StationImportPrompter::YesNoCancel | StationImportPrompter::DefaultSecond;
        // The list names this and every later output that already exists and that this run has not
        // written, each only once.
        std::string existing;
        for (const std::string &path : ExistingOutputsFrom(index))
            existing += path + "\n";
        // With several inputs the question covers all the listed files at once; with one input it
        // names only that file.
        const int answer =
            several ? Warning("These files exist and would be replaced:\n\n" + existing + "\nReplace all existing files?",
                              buttons)
                    : Warning("File exists: " + output + " \n\nOverwrite?", buttons);
        // Yes with several inputs replaces the rest without asking again; with one input it
        // replaces only this file.
        if (answer == StationImportPrompter::IdYes) {
            m_ReplaceAll = several;
        } else if (answer == StationImportPrompter::IdNo && several) {
            // No with several inputs skips only this file, and the run goes on.
            m_Reader.Close();
            notRun(output, "skipped: " + output + " exists and was not replaced");
            return Open::Skip;
        } else {
            // Cancel, or No when there is only one input, stops the run here.
            m_Reader.Close();
            notRun(output, "not converted: " + output + " exists and was not replaced; the run was stopped");
            return Open::Stop;
        }
    }
    // Any missing folders are made; a failure here is not reported, since the Open below then
    // fails and says why.
    const fs::path folder = fs::path(output).parent_path();
    if (!folder.empty())
        fs::create_directories(folder, ec);
    // What a conversion of this output that was killed left beside it (where its temporary file
    // had to have a name) goes now.
    AtomicFileWriter::RemoveStaleTemporaryFiles(output);
    // AtomicFileWriter keeps the output apart until Commit, so a Discard leaves any existing file
    // of that name as it was.
    m_Output = std::make_unique<AtomicFileWriter>(output);
    std::string error;
    // A failed open stops the whole run, not just this file.
    if (!m_Output->Open(error)) {
        Error("Unable to open output file:\n\n" + output + "\n\n" + error, StationImportPrompter::Ok);
        m_Output.reset();
        m_Reader.Close();
        notRun(output, "not converted: unable to open the output file " + output + " (" + error + ")");
        return Open::Stop;
    }
    // The result pushed here becomes m_Results.back(), the one that every counter for this file
    // updates.
    StationImportFileResult result;
    result.input = m_InputPath;
    result.output = output;
    result.transformation = m_TransformationText;
    m_Results.push_back(result);
    return Open::Go;
}

// Returns the input whose conversion has already taken this output, matching it by folded path or
// as the same file. The pointer points into m_Written, so it stays valid only until CloseFiles
// adds the next entry.
const std::string *StationImport::WrittenFrom(const std::string &output) const
{
    const std::string folded = CaseFoldedPath(output);
    for (const auto &[written, input] : m_Written)
        if (CaseFoldedPath(written) == folded || SameFile(written, output))
            return &input;
    return nullptr;
}

// Lists the outputs, from the file at index on, that would be replaced, for the question in
// OpenFiles.
std::vector<std::string> StationImport::ExistingOutputsFrom(std::size_t index) const
{
    std::vector<std::string> existing, folded;
    for (std::size_t i = index; i < m_InputFiles.size(); ++i) {
        const std::string output = OutputPathFor(m_InputFiles[i]);
        std::error_code ec;
        // An output this run already wrote is left out, since OpenFiles refuses its second input
        // instead of replacing it.
        if (!fs::exists(output, ec) || WrittenFrom(output) != nullptr)
            continue;
        const std::string key = CaseFoldedPath(output);
        // Keys are compared in folded form, so two spellings of one file are listed once.
        if (std::find(folded.begin(), folded.end(), key) != folded.end())
            continue;
        folded.push_back(key);
        existing.push_back(output);
    }
    return existing;
}

bool StationImport::ReadRecord(std::string &record)
{
    // Card formats are read as cards, and all other formats line by line.
    if (m_Parms.input_file_type == ifP190 || m_Parms.input_file_type == ifSPS)
        return m_Reader.ReadCard(record);
    return m_Reader.ReadLine(record);
}

// Reads the whole file once to count the points to import, asks when there are 1000 or more, then
// rewinds the file and opens the batch that ProcessFile fills.
bool StationImport::CountAndConfirm(std::string &why)
{
    long count = 0;
    bool otherFormat = false;
    std::string record;
    while (ReadRecord(record)) {
        // Blank records are passed over only for the formats numbered from ifP190 on, the card
        // formats; in text formats the count is made in the default case below.
        if (record.empty() && m_Parms.input_file_type >= ifP190)
            continue;
        // Once one record is found to be a header of the other card format, the file is marked as
        // such and no question is asked.
        otherFormat = otherFormat || !OtherFormatHeader(record).empty();
        switch (m_Parms.input_file_type) {
        case ifP190:
            if (IsP190MainCard(record))
                count += 1;
            else if (IsP190ReceiverCard(record))
                count += 3;
            break;
        case ifSPS:
            count += IsSPSDataRecord(record) ? 1 : 0;
            break;
        default:
            count += IsCommentRecord(record) || IsBlankRecord(record) ? 0 : 1;
            break;
        }
    }
    // ProcessFile must read the file from its start again.
    m_Reader.Rewind();
    const long start = m_Parms.start_record > 1 ? m_Parms.start_record : 1;
    // For example, 1500 points with a start record of 501 give 1000 expected, and the question is
    // asked. The count is of points, while start_record counts records, so for receiver cards this
    // is an estimate.
    const long expected = count - start + 1;
    // A file of the other card format is not imported: nothing to ask about.
    if (expected >= 1000 && !otherFormat) {
        std::string text;
        FormatAnsiString(text, "%ld stations will be imported\n\nContinue?", expected);
        if (Information(text, StationImportPrompter::YesNo) != StationImportPrompter::IdYes) {
            why = "the import of its " + std::to_string(expected) + " stations was declined";
            return false;
        }
    }
    if (m_StationFile != nullptr) {
        // The batch is sized by the expected count, or 0 when that count is negative.
        m_Batch = std::make_unique<StationFile::Batch>(*m_StationFile,
                                                       expected > 0 ? static_cast<std::size_t>(expected) : 0);
        // Said before a record is read: a station file that cannot be written takes nothing.
        if (m_Batch->Failed()) {
            // The batch is dropped before any record is read, so the station file takes nothing of
            // this input.
            Error("Unable to write station file:\n\n" + m_Batch->GetError(), StationImportPrompter::Ok);
            why = "unable to write the station file (" + m_Batch->GetError() + ")";
            m_Batch.reset();
            return false;
        }
    }
    return true;
}

// Called before each record and before each receiver group, so no value of the point before can
// carry over into the next.
void StationImport::ClearWorkingValues()
{
    m_Op.height = 0.0;
    m_Op.lat_deg = m_Op.lat_min = m_Op.lat_sec = 0.0;
    m_Op.lon_deg = m_Op.lon_min = m_Op.lon_sec = 0.0;
    m_Op.easting = m_Op.northing = m_Op.elevation = 0.0;
    m_Op.X = m_Op.Y = m_Op.Z = 0.0;
    m_Op.epoch = 0.0;
    m_Op.lat_hem = 'N';
    m_Op.lon_hem = 'N';
    // What the record cannot hold is absent until a step computes it from what it holds.
    m_Op.no_elevation = !m_ReadsElevation;
    // A value the format cannot supply is marked missing, so the steps and the station record
    // treat it as absent rather than as zero.
    m_Op.no_height = !m_ReadsHeight;
    m_Op.no_geocentric = !m_ReadsGeocentric;
    m_Op.no_epoch = !m_ReadsEpoch;
}

bool StationImport::ProcessFile()
{
    // The hemisphere letters are reset for each file.
    m_Op.lat_hem = 'N';
    m_Op.lon_hem = 'E';
    // The file size is used only for the progress percentage; 0 or less shows as 0.
    const std::int64_t size = m_Reader.Size();
    // The per-file state used by the card readers, the renaming note and the refusal checks is
    // reset here, so nothing carries over from the file before.
    m_LastPointNumber.clear();
    m_Layout21 = true;
    m_HeaderWritten = false;
    m_Unconverted = 0;
    m_CommaRefused = 0;
    m_FirstRenamed.clear();
    m_FirstRenamedRecord = 0;
    m_OtherFormat.clear();
    m_SPSRelations = 0;

    StationImportFileResult &result = m_Results.back();
    m_RecordNumber = 0;
    std::string record;
    for (;;) {
        // For example, a position of 512 bytes in a file of 2048 bytes reports 25.
        if (m_Observer != nullptr)
            m_Observer->ImportProgress(size > 0 ? static_cast<int>(m_Reader.Position() * 100 / size) : 0);
        if (!ReadRecord(record))
            break;
        ++m_RecordNumber;
        // The file is of the other card format: it is not read on, whatever its records hold.
        if (const std::string header = OtherFormatHeader(record); !header.empty()) {
            // The loop ends at this record; CloseFiles then refuses the whole file with this
            // reason.
            m_OtherFormat = "record " + std::to_string(m_RecordNumber) + " is " + header;
            break;
        }
        // SPS relation records begin with 'X'; NoPointReason does not refuse a converted file that
        // holds them.
        m_SPSRelations += m_Parms.input_file_type == ifSPS && !record.empty() && record[0] == 'X';
        // A receiver card holds three points, and is counted so.
        const bool receiverCard = m_Parms.input_file_type == ifP190 && IsP190ReceiverCard(record);
        result.receiver_cards = result.receiver_cards || receiverCard;
        result.read += receiverCard ? 3 : 1;
        // Records before the start record are counted as read and skipped, and they are not copied
        // to the output.
        if (m_RecordNumber < m_Parms.start_record) {
            result.skipped += receiverCard ? 3 : 1;
            continue;
        }
        ClearWorkingValues();
        switch (m_Parms.input_file_type) {
        case ifFixedWidth:
            FixedWidthRecord(record);
            break;
        case ifDelimited:
            DelimitedRecord(record);
            break;
        case ifP190:
            P190Record(record);
            break;
        case ifSPS:
            SPSRecord(record);
            break;
        // An unknown input type processes nothing; each of its records is skipped.
        default:
            ++result.skipped;
            break;
        }
    }
    // A read error ends the loop the same way the end of the file does, so it is checked only once
    // the loop is over.
    if (m_Reader.HadError()) {
        m_ReadError = m_Reader.GetErrorText();
        Error("Unable to read file:\n\n" + m_InputPath + "\n\n" + m_ReadError, StationImportPrompter::Ok);
        return false;
    }
    return true;
}

std::string StationImport::OtherFormatHeader(const std::string &record) const
{
    // Only the header of the other card format is recognised here; the record's leading characters
    // are quoted in the reason.
    if (m_Parms.input_file_type == ifSPS && IsP190HeaderCard(record))
        return "a UKOOA P1/90 header card (" + record.substr(0, 5) + "), not an SPS record";
    if (m_Parms.input_file_type == ifP190 && IsSPSHeaderRecord(record))
        return "an SPS header record (" + record.substr(0, 3) + "), not a UKOOA P1/90 card";
    return {};
}

std::string StationImport::NoPointReason() const
{
    const StationImportFileResult &result = m_Results.back();
    // Any point done or refused shows that the file held points, so there is no reason to refuse
    // it.
    if (result.done > 0 || result.refused > 0)
        return {};
    // The relation file of an SPS set holds no point and is copied as it is into the converted set.
    if (m_Mode == 1 && m_SPSRelations > 0)
        return {};
    // An empty file, or one whose reading yielded nothing.
    if (m_RecordNumber == 0)
        return "it holds no records";
    const long start = std::max(m_Parms.start_record, 1);
    // For example, 5 records with a start record of 10 give "none of its 5 records is at or after
    // the start record (10)".
    if (m_RecordNumber < start)
        return "none of its " + std::to_string(m_RecordNumber) + " records is at or after the start record (" +
               std::to_string(start) + ")";
    // For example, 20 records with a start record of 5 give "none of its 16 records from record 5
    // on".
    std::string which = "none of its " + std::to_string(m_RecordNumber - start + 1) + " records";
    if (start > 1)
        which += " from record " + std::to_string(start) + " on";
    switch (m_Parms.input_file_type) {
    case ifP190:
        return which + " is a UKOOA P1/90 position or receiver card (S, G, O, A, T, C, V, E, Z, Q or R in "
                       "column 1)";
    case ifSPS:
        return which + " is an SPS source or receiver record (S or R in column 1)";
    default:
        return which + " holds a point (comments and blank lines only)";
    }
}

// Drops this file's output and batch without Commit, and records why in both its result and the
// messages.
void StationImport::RefuseFile(const std::string &why)
{
    StationImportFileResult &result = m_Results.back();
    if (m_Output) {
        // Discard is used rather than a write, so whatever was emitted of this file never takes
        // the output's name.
        m_Output->Discard(); // an existing file of that name stays as it was
        m_Output.reset();
    }
    m_Batch.reset();
    result.written = false;
    result.not_run = (m_Mode == 1 ? "not converted: " : "not imported: ") + why + ", and nothing of it was " +
                     (m_Mode == 1 ? "written" : "added");
    m_Messages.push_back(FileSummary(result, m_Mode == 1));
}

bool StationImport::CloseFiles()
{
    m_Reader.Close();
    StationImportFileResult &result = m_Results.back();
    // The checks run in this order: a file of the other format, then a file without points, then
    // the write itself.
    if (!m_OtherFormat.empty()) {
        RefuseFile(m_OtherFormat);
        return true;
    }
    if (const std::string why = NoPointReason(); !why.empty()) {
        RefuseFile(why);
        return true;
    }
    // Every point of the file was refused, so there is nothing to write.
    const bool nothingRead = result.done == 0 && result.refused > 0;
    if (m_Mode == 1) {
        std::string error;
        const std::string path = m_Output ? m_Output->GetPath() : std::string();
        // No file is made, and written stays false; Summarise then explains why.
        if (nothingRead && m_Output) {
            m_Output->Discard(); // an existing file of that name stays as it was
            m_Output.reset();
            Summarise();
            return true;
        }
        // Commit puts the output in place under its name, and the message below shows any error it
        // reports.
        const bool ok = m_Output && m_Output->Commit(error);
        m_Output.reset();
        if (!ok) {
            Error("Unable to write output file:\n\n" + path + "\n\n" + error, StationImportPrompter::Ok);
            Summarise();
            return false;
        }
        result.written = true;
        // Recorded so that WrittenFrom refuses a later input of this run that would write to the
        // same output.
        m_Written.emplace_back(path, result.input);
        Summarise();
        return true;
    }
    // With no station file, an import only counts its points.
    if (m_StationFile == nullptr) {
        Summarise();
        return true;
    }
    const std::size_t count = m_Batch ? m_Batch->GetCount() : 0;
    // A batch that lost a station holds fewer than were read, maybe none: it is committed all the
    // same, so that it refuses and the file takes nothing of this input.
    const bool failed = m_Batch && m_Batch->Failed();
    // The observer is told only when something is stored, or when a failed batch must still be
    // committed.
    if ((count > 0 || failed) && m_Observer != nullptr)
        m_Observer->ImportStoring(m_StationFile->GetFileName());
    // A batch with no stations and no failure is not committed; a failed batch is committed, so
    // that the commit refuses and this input is kept out of the station file.
    const bool ok = (count == 0 && !failed) || m_Batch->Commit() >= 0;
    m_Batch.reset();
    if (!ok) {
        // For example, 250 stations read make the text "None of the 250 stations read from <path>
        // has been added.", and the file's done count is set to 0.
        const long made = result.done;
        result.done = 0;
        std::string text;
        FormatAnsiString(text, "\n\nNone of the %ld stations read from %s has been added.", made,
                         m_InputPath.c_str());
        Error("Unable to write station file:\n\n" + m_StationFile->GetErrorText() + text, StationImportPrompter::Ok);
        Summarise();
        return false;
    }
    // When nothing new was added, the station file is still written if it holds changes not yet
    // saved.
    if (count > 0) {
        result.written = true;
    } else if (m_StationFile->HasUnsavedChanges() && !m_StationFile->Write()) {
        Error("Unable to write station file:\n\n" + m_StationFile->GetErrorText(), StationImportPrompter::Ok);
        return false;
    }
    Summarise();
    return true;
}

// Builds one file's summary line: a file not run shows its reason; otherwise, for example, "a.txt:
// 12 records read: 10 converted into a_c.txt, 1 refused, 1 skipped; transformation: none".
std::string FileSummary(const StationImportFileResult &result, bool conversion)
{
    if (!result.not_run.empty())
        return result.input + ": " + result.not_run;
    std::string text;
    FormatAnsiString(text, "%s: %ld records read%s: ", result.input.c_str(), result.read,
                     result.receiver_cards ? " (3 for each receiver card, one per receiver group)" : "");
    std::string renamed;
    if (result.renamed > 0)
        FormatAnsiString(renamed, " (%ld with a changed name)", result.renamed);
    std::string counts;
    // An output not written shows as "no file".
    if (conversion)
        FormatAnsiString(counts, "%ld converted into %s%s, %ld refused, %ld skipped", result.done,
                         result.written ? result.output.c_str() : "no file", renamed.c_str(), result.refused,
                         result.skipped);
    else
        FormatAnsiString(counts, "%ld stations imported%s, %ld refused, %ld skipped", result.done, renamed.c_str(),
                         result.refused, result.skipped);
    // Import results made by OpenFiles carry the transformation text, so it is added to their
    // summary.
    if (!result.transformation.empty())
        counts += "; transformation: " + result.transformation;
    return text + counts;
}

void StationImport::Summarise()
{
    const StationImportFileResult &result = m_Results.back();
    // Only a conversion replaces the delimiter in names; the note quotes the first such name, both
    // as read and as written.
    if (m_Mode == 1 && result.renamed > 0) {
        const char d = m_LineFormat.delimiter;
        // A tab and a space are named in words, so the note stays readable.
        const std::string shown = d == '\t' ? "tab" : d == ' ' ? "blank" : std::string(1, d);
        std::string text;
        FormatAnsiString(text, "%s: %ld names hold the delimiter (%s) and are written with \"_\" in its place "
                               "(the first, record %ld: ",
                         result.input.c_str(), result.renamed, shown.c_str(), m_FirstRenamedRecord);
        std::string written = m_FirstRenamed;
        std::replace(written.begin(), written.end(), d, '_');
        m_Messages.push_back(text + Quoted(m_FirstRenamed) + " as " + Quoted(written) + ")");
    }
    m_Messages.push_back(FileSummary(result, m_Mode == 1));
    // The notes below are added only when every point of the file was refused.
    if (result.done > 0 || result.refused == 0)
        return;
    const char *nothing = m_Mode == 1 ? "nothing has been written." : "nothing has been imported.";
    // When every refusal carried the decimal-comma note, the file is blamed on its decimal
    // separator; with no conversion failures at all, the format is blamed; otherwise the
    // conversion is.
    if (m_Unconverted == 0 && m_CommaRefused == result.refused)
        m_Messages.push_back(result.input + ": every record holds a number with \",\" for a decimal point (\".\" is "
                                            "the decimal separator): " + nothing);
    else if (m_Unconverted == 0)
        m_Messages.push_back(result.input + " holds no records in the chosen format (" +
                             FormatName(m_Parms.input_file_type) + "): " + nothing);
    else
        m_Messages.push_back(result.input + ": no point could be converted: " + nothing);
}

// Group 0 means a record that is not a receiver card; groups 1 to 3 name the receiver groups of a
// P1/90 receiver card.
std::string StationImport::RecordPrefix(int group) const
{
    std::string text;
    if (group > 0)
        FormatAnsiString(text, "%s, record %ld, receiver group %d: ", m_InputPath.c_str(), m_RecordNumber, group);
    else
        FormatAnsiString(text, "%s, record %ld: ", m_InputPath.c_str(), m_RecordNumber);
    return text;
}

// Adds one refusal to the file's count; a refusal with a decimal-separator note is also counted in
// m_CommaRefused for Summarise.
void StationImport::Refuse(const std::string &refusal, int group)
{
    m_Messages.push_back(RecordPrefix(group) + refusal);
    ++m_Results.back().refused;
    if (HasDecimalSeparatorNote(refusal))
        ++m_CommaRefused;
}

// Writes the line built so far, when there is an output, and always clears it, so the next record
// starts from an empty line.
void StationImport::Emit()
{
    // Converted files are UTF-8 whatever their input: names were read into UTF-8 already, and a
    // line copied from an input in Windows-1252 (a comment, a card) is decoded as its names are.
    if (m_Output)
        m_Output->Write(IsValidUtf8(m_Line) ? m_Line : Cp1252ToUtf8(m_Line));
    m_Line.clear();
}

// Only a conversion copies records; an import ignores them.
void StationImport::CopyToOutput(const std::string &record)
{
    if (m_Mode != 1)
        return;
    AppendCopiedRecord(m_Line, record);
    Emit();
}

// The old count returned by renamed++ is 0 only for the first renamed point, so m_FirstRenamed
// keeps the first changed name and its record number.
void StationImport::WriteDelimited()
{
    // A name holding the delimiter is written with "_" in its place: a changed name, counted.
    if (m_LineFormat.fields.name && m_Op.name.find(m_LineFormat.delimiter) != std::string::npos) {
        if (m_Results.back().renamed++ == 0) {
            m_FirstRenamed = m_Op.name;
            m_FirstRenamedRecord = m_RecordNumber;
        }
    }
    AppendDelimitedLine(m_Line, m_Op, m_LineFormat);
    Emit();
}

// The header is written once per file, just before its first data card, and only in a conversion;
// m_HeaderWritten is reset for each file in ProcessFile.
void StationImport::WriteHeaderOnce(const char *tag)
{
    if (m_Mode != 1 || m_HeaderWritten)
        return;
    AppendHeaderLines(m_Line, tag, m_HeaderCRSText);
    Emit();
    m_HeaderWritten = true;
}

void StationImport::FixedWidthRecord(const std::string &record)
{
    // A blank line holds no point: skipped, and not copied.
    if (IsBlankRecord(record)) {
        ++m_Results.back().skipped;
        return;
    }
    if (IsCommentRecord(record)) {
        ++m_Results.back().skipped;
        CopyToOutput(record);
        return;
    }
    std::string refusal;
    // The reader fills m_Op from the record by the field ranges, and says why when it cannot.
    if (!ReadFixedWidthRecord(record, m_Ranges, m_Op, refusal)) {
        Refuse(refusal);
        return;
    }
    // An import adds its station inside ConvertPoint; only a conversion writes a line.
    if (ConvertPoint() && m_Mode == 1)
        WriteDelimited();
}

void StationImport::DelimitedRecord(const std::string &record)
{
    // A blank line holds no point: skipped, and not copied.
    if (IsBlankRecord(record)) {
        ++m_Results.back().skipped;
        return;
    }
    if (IsCommentRecord(record)) {
        ++m_Results.back().skipped;
        CopyToOutput(record);
        return;
    }
    int fields = 0;
    std::string refusal;
    if (!ReadDelimitedRecord(record, m_Parms.delimiter, m_Parms.format_string, m_Ranges, m_Op, fields, refusal)) {
        // A failed read with no reason of its own means the record's field count does not match
        // the format string.
        if (!refusal.empty()) {
            Refuse(refusal);
            return;
        }
        ++m_Results.back().refused;
        std::string text;
        FormatAnsiString(text, "WARNING: Number of fields in record %ld of %s is %d but number of fields in format "
                               "description is %d",
                         m_RecordNumber, m_InputPath.c_str(), fields, static_cast<int>(m_Parms.format_string.size()));
        m_Messages.push_back(text);
        m_Messages.push_back("This record has not been processed:");
        // Shown as text: a file that is no coordinate file must not put its bytes in the log.
        std::string shown = record;
        // Control characters other than the tab become '?'.
        for (char &c : shown)
            if (static_cast<unsigned char>(c) < ' ' && c != '\t')
                c = '?';
        m_Messages.push_back(shown);
        m_Messages.push_back("");
        return;
    }
    if (ConvertPoint() && m_Mode == 1)
        WriteDelimited();
}

// Returns an empty text when the input CRS is projected, and otherwise the reason to refuse a
// record that holds only eastings and northings.
std::string StationImport::GridOnlyRefusal(const char *what) const
{
    if (m_InputCRS->IsProjected())
        return {};
    return std::string(what) + " holds grid coordinates only, and the input CRS " + m_InputCRS->GetName() +
           " is not projected";
}

void StationImport::P190Record(const std::string &record)
{
    // In P1/90 output, cards are written as cards; in any other output, points are written as
    // delimited lines.
    const bool ownFormat = m_Parms.output_format == ofP190;
    if (IsP190MainCard(record)) {
        // The header is written once, at the first main or receiver card, even when that card is
        // refused.
        WriteHeaderOnce("H2600");
        std::string refusal;
        // m_LastPointNumber is handed from card to card, so the next card can follow on from the
        // number before it.
        if (!ReadP190MainCard(record, m_Op, m_LastPointNumber, refusal)) {
            Refuse(refusal);
            return;
        }
        if (!ConvertPoint())
            return;
        if (m_Mode == 1) {
            if (ownFormat) {
                AppendP190MainCard(m_Line, record, m_Op);
                Emit();
            } else {
                WriteDelimited();
            }
        }
        return;
    }
    if (IsP190ReceiverCard(record)) {
        WriteHeaderOnce("H2600");
        P190ReceiverValues converted;
        // Worked out once per card, since it depends only on the input CRS.
        const std::string gridOnly = GridOnlyRefusal("a receiver group");
        // Groups 0 to 2 are read in turn, and messages name them as groups 1 to 3.
        for (int group = 0; group < 3; ++group) {
            ClearWorkingValues();
            std::string refusal;
            if (!ReadP190ReceiverGroup(record, group, m_LastPointNumber, m_Op, refusal)) {
                // A blank group holds no point; a refused group is said. Either way the card's
                // other groups go on.
                if (refusal.empty()) {
                    // A blank group is counted as skipped, not refused.
                    ++m_Results.back().skipped;
                    continue;
                }
                Refuse(refusal, group + 1);
                continue;
            }
            if (!gridOnly.empty()) {
                Refuse(gridOnly, group + 1);
                continue;
            }
            if (!ConvertPoint(group + 1))
                continue;
            // Only groups that were converted are stored for the rewritten card.
            converted[group] = std::array<double, 2>{m_Op.easting, m_Op.northing};
            // Each receiver group is a point of its own: one line per group.
            if (m_Mode == 1 && !ownFormat)
                WriteDelimited();
        }
        // The card is written once, after all three groups have been tried.
        if (m_Mode == 1 && ownFormat) {
            AppendP190ReceiverCard(m_Line, record, converted);
            Emit();
        }
        return;
    }
    // Any other card is skipped, and it is copied only into P1/90 output.
    ++m_Results.back().skipped;
    if (ownFormat)
        CopyToOutput(record);
}

void StationImport::SPSRecord(const std::string &record)
{
    // The older layout, once seen, holds for the rest of the file; ProcessFile starts each file
    // with the newer one.
    if (SwitchesToOlderSPSLayout(record))
        m_Layout21 = false;
    // Records that hold no point are copied to any output, including delimited output.
    if (!IsSPSDataRecord(record)) {
        ++m_Results.back().skipped;
        CopyToOutput(record);
        return;
    }
    WriteHeaderOnce("H26");
    std::string refusal;
    // ReadSPSRecord reads the record in the layout in force at this point of the file.
    if (!ReadSPSRecord(record, m_Layout21, m_Op, refusal)) {
        Refuse(refusal);
        return;
    }
    // SPS records hold grid coordinates only, so they need a projected input CRS.
    refusal = GridOnlyRefusal("an SPS record");
    if (!refusal.empty()) {
        Refuse(refusal);
        return;
    }
    if (!ConvertPoint())
        return;
    if (m_Mode == 1) {
        if (m_Parms.output_format == ofSPS) {
            AppendSPSRecord(m_Line, record, m_Op);
            Emit();
        } else {
            WriteDelimited();
        }
    }
}

// Applies each step of the Prepare list in order to one point in m_Op. A conversion then leaves
// the results in m_Op for the writers; an import builds a station record and adds it to the batch.
// Returns false after refusing the point.
bool StationImport::ConvertPoint(int group)
{
    ImportOperation &op = m_Op;
    // Kept (import) only when the point converts.
    KelvarinStation station;
    // The step that failed, the station, and why when the step's object can say.
    const auto fail = [&](const char *text, const std::string &reason) {
        // The reason of the step's object is added when it gives one; each failure also counts in
        // m_Unconverted for Summarise.
        Refuse(std::string(text) + " for Station " + op.name + (reason.empty() ? "" : ": " + reason), group);
        ++m_Unconverted;
        return false;
    };
    const auto outsideProjection = [](const char *what, const EPSG::CoordRefSys *crs) {
        return std::string(what) + " outside the domain of the projection of " + crs->GetName();
    };
    // The station starts with the input's base geographic CRS and no grid CRS; its heights and X,
    // Y, Z are in metres until a step changes them.
    station.geog_crs_code = m_InputCRS->baseCRSCode;
    station.grid_crs_code = 0;
    station.geog_uom_code = 9108;
    station.height_uom_code = station.geocen_uom_code = EPSG::uomMetre;

    // Latitude and longitude are kept in radians through all the steps.
    double latitude = LatitudeDegrees(op) * RadiansPerDegree;
    double longitude = LongitudeDegrees(op) * RadiansPerDegree;
    // Easting, northing and elevation are in the unit of the grid they belong to: as read, the
    // input CRS's when it is projected.
    const EPSG::UOM *gridUnit = m_InputGridUnit;
    // The elevation's unit follows each change of grid, so it can be converted again at the end.
    const EPSG::UOM *elevationUnit = m_InputGridUnit;
    const double elevationRead = op.elevation;
    const bool noElevationRead = op.no_elevation;
    // Computed only with the grid values; a station without them holds neither.
    double convergence = StationNotComputed, scale = StationNotComputed;
    // The error text that the frames fill when they fail.
    std::string error;

    // Grid values on a projection; the grid CRS and the elevation follow them.
    const auto toGrid = [&](const EPSG::Projection &projection, const EPSG::CoordRefSys *grid,
                            const EPSG::UOM *unit) {
        // The forward projection gives the grid values and also the convergence and scale at the
        // point.
        if (!projection.ForwardInCRSUnits(latitude, longitude, &op.easting, &op.northing, &convergence, &scale))
            return false;
        station.grid_crs_code = CodeOf(grid);
        // The elevation the record holds is kept, in the grid's unit; a height never becomes one.
        if (!op.no_elevation)
            op.elevation = FromMetres(ToMetres(op.elevation, elevationUnit), unit);
        // For example, an elevation of 10 read in feet becomes 3.048 on a grid in metres, and
        // later conversions start from metres.
        gridUnit = elevationUnit = unit;
        return true;
    };

    for (const ImportProcessStep step : op.steps) {
        switch (step) {
        // Projects the latitude and longitude that were read; it does nothing without an input
        // projection.
        case InputGeographicToGrid:
            if (!op.input_projection)
                break;
            if (!toGrid(*op.input_projection, m_InputCRS, m_InputGridUnit))
                return fail("Error computing input Geographic to Grid coordinates",
                            outsideProjection("latitude and longitude", m_InputCRS));
            station.geog_crs_code = CodeOf(m_InputBaseCRS);
            break;
        // Inverts the easting and northing that were read.
        case InputGridToGeographic:
            if (!op.input_projection)
                break;
            if (!op.input_projection->InverseFromCRSUnits(op.easting, op.northing, &latitude, &longitude))
                return fail("Error computing input Grid to Geographic coordinates",
                            outsideProjection("easting and northing", m_InputCRS));
            // The convergence and scale are computed at the point just found.
            ProjectionFactorsAt(*op.input_projection, latitude, longitude, convergence, scale);
            station.grid_crs_code = CodeOf(m_InputCRS);
            station.geog_crs_code = CodeOf(m_InputBaseCRS);
            break;
        // X, Y, Z count as known only when the height does.
        case InputGeographicToGeocentric:
            if (!m_InputBaseFrame->ToGeocentric(latitude, longitude, op.height, &op.X, &op.Y, &op.Z, error))
                return fail("Error computing input Geographic to Geoentric coordinates", error);
            station.geog_crs_code = CodeOf(m_InputBaseCRS);
            op.no_geocentric = op.no_height;
            break;
        // The height counts as known only when X, Y, Z do.
        case InputGeocentricToGeographic:
            if (!m_InputFrame->ToGeographic(op.X, op.Y, op.Z, &latitude, &longitude, &op.height, error))
                return fail("Error computing input Geocentric to Geographic coordinates", error);
            station.geog_crs_code = CodeOf(m_InputCRS);
            op.no_height = op.no_geocentric;
            break;
        case GeographicTransformation: {
            if (!op.transformation)
                break;
            // A water depth is no height at all: a sounding without a height is shifted at 0.
            std::optional<double> elevation;
            // A P1/90 elevation is never passed to the transformation, and any other elevation is
            // passed in metres.
            if (!op.no_elevation && m_Parms.input_file_type != ifP190)
                elevation = ToMetres(op.elevation, elevationUnit);
            // A missing height is passed as none, not as 0.
            ShiftedPoint point{latitude, longitude, op.no_height ? std::nullopt : std::optional<double>(op.height),
                               op.X, op.Y, op.Z, op.epoch};
            if (!ShiftPoint(*op.transformation, point, elevation))
                return fail("Error computing Geographic coordinate transformation",
                            op.transformation->GetErrorText());
            latitude = point.latitude;
            longitude = point.longitude;
            // When the transformation gives no height, the height held before is kept.
            op.height = point.height.value_or(op.height);
            op.X = point.X;
            op.Y = point.Y;
            op.Z = point.Z;
            // Without an output base CRS the station keeps the geographic code it had.
            if (m_OutputBaseCRS != nullptr)
                station.geog_crs_code = CodeOf(m_OutputBaseCRS);
            break;
        }
        // Without an output projection, as for a geographic output, only the CRS code changes.
        case OutputGeographicToGrid:
            station.geog_crs_code = CodeOf(m_OutputBaseCRS);
            if (op.output_projection && !toGrid(*op.output_projection, m_OutputCRS, m_OutputGridUnit))
                return fail("Error computing output Geographic to Grid coordinates",
                            outsideProjection("latitude and longitude", m_OutputCRS));
            break;
        case OutputGeographicToGeocentric:
            station.geog_crs_code = CodeOf(m_OutputBaseCRS);
            if (!m_OutputBaseFrame->ToGeocentric(latitude, longitude, op.height, &op.X, &op.Y, &op.Z, error))
                return fail("Error computing output Geographic to Geocentric coordinates", error);
            op.no_geocentric = op.no_height;
            break;
        case OutputGeocentricToGeographic:
            station.geog_crs_code = CodeOf(m_OutputBaseCRS);
            if (!m_OutputFrame->ToGeographic(op.X, op.Y, op.Z, &latitude, &longitude, &op.height, error))
                return fail("Error computing output Geocentric to Geographic coordinates", error);
            op.no_height = op.no_geocentric;
            break;
        }
    }
    // Cards keep their elevation as read, undoing any grid conversion above, in the input grid's
    // unit.
    if (m_Parms.input_file_type == ifP190 || m_Parms.input_file_type == ifSPS) {
        op.elevation = elevationRead;
        op.no_elevation = noElevationRead;
        elevationUnit = m_InputGridUnit;
    }

    if (m_Mode == 1) {
        // A converted file holds its elevation in the unit of its grid (metres without one), the
        // unit its output fields name.
        const EPSG::UOM *written = KindOf(m_OutputCRS) == 2 ? m_OutputGridUnit : nullptr;
        // The elevation is converted only when its unit differs from the output grid's, or from
        // metres when the output is not projected.
        if (UnitCode(elevationUnit) != UnitCode(written))
            op.elevation = FromMetres(ToMetres(op.elevation, elevationUnit), written);
        ++m_Results.back().done;
        // The writers take latitude and longitude as degree, minute and second parts with
        // hemisphere letters.
        RadiansToDMSParts(latitude, 0, op.lat_deg, op.lat_min, op.lat_sec, op.lat_hem);
        RadiansToDMSParts(longitude, 1, op.lon_deg, op.lon_min, op.lon_sec, op.lon_hem);
        return true;
    }
    // Only a station keeps the name in a field of its own (a converted file writes it as read).
    const std::string name = TextToUtf8(TrimText(op.name));
    // The name is trimmed and converted to UTF-8 before it is stored in the station's name field.
    CopyToStationName(station.name, name);
    station.latitude = latitude;
    station.longitude = longitude;
    // A height only where one was read or computed from X, Y, Z, and X, Y, Z only from one; no
    // unit: none.
    station.height = op.no_height ? 0.0 : op.height;
    // A height with no unit code means no height was read or computed.
    station.height_uom_code = op.no_height ? 0 : EPSG::uomMetre;
    station.X = op.no_geocentric ? 0.0 : op.X;
    station.Y = op.no_geocentric ? 0.0 : op.Y;
    station.Z = op.no_geocentric ? 0.0 : op.Z;
    station.geocen_uom_code = op.no_geocentric ? 0 : EPSG::uomMetre;
    // The easting and northing are stored as read or computed, and their unit is the one the last
    // grid step set.
    station.easting = op.easting;
    station.northing = op.northing;
    station.grid_uom_code = UnitCode(gridUnit);
    station.elevation = op.no_elevation ? 0.0 : op.elevation;
    station.elevation_uom_code = op.no_elevation ? 0 : UnitCode(elevationUnit); // no unit: no elevation
    // These keep StationNotComputed unless a step projected the point.
    station.convergence = convergence;
    station.scale_factor = scale;
    // The done count rises only once the station record is complete.
    station.epoch = op.epoch;
    ++m_Results.back().done;
    // The station file holds a name in 80 characters of Windows-1252: a name it cannot hold whole
    // is said, with what it holds.
    if (const StoredStationName kept = StationNameAsStored(name); !kept.change.empty()) {
        m_Messages.push_back(RecordPrefix(group) + "name " + Quoted(name) + " is stored as " + Quoted(kept.stored) +
                             " (" + kept.change + ")");
        ++m_Results.back().renamed;
    }
    // Without a station file there is no batch: the station is counted, but it is not stored.
    if (m_Batch)
        m_Batch->Add(station);
    return true;
}

} // namespace Domain
