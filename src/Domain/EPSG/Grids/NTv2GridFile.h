// NTv2 grid-shift library.
//
// NTv2 ("National Transformation version 2", Natural Resources Canada) files hold latitude and
// longitude shifts between two geodetic datums on one or more regular grids (sub-files). Denser
// sub-grids sit inside their parents and form a tree. This library reads the binary form (".gsb",
// either byte order, with or without the 4 pad bytes after integer values) and the ASCII form
// (".gsa") into memory, finds the sub-grid that serves a point and interpolates its shift
// bilinearly, forwards or inversely. Around that: cutting grids to an extent, writing them back
// in either form (and either byte order), checks of keywords and of sub-grids against their
// parents, and a printed dump for inspecting a file.
//
// It is written as plain functions on a handle and reports by integer codes (NTv2ErrorText turns a
// code into its text); nothing here throws. The rest of the program reaches it only through the
// grid handle Domain::EPSG::NTv2 (NTv2.h).
//
// Conventions inside the library: angles in degrees, longitudes positive east. The files store
// longitudes positive west, in the unit named by GS_TYPE; both are converted once, when a
// sub-file header is read. The shift arrays keep the file's own numbers (file unit, longitude
// shift positive west) and are scaled when a node is interpolated.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

// Error codes. The texts are in NTv2ErrorText.
enum NTv2ErrorCode : int {
    NTV2_OK = 0,
    NTV2_ERR_NO_MEMORY = 1,
    NTV2_ERR_IOERR = 2,
    NTV2_ERR_NULL_HDR = 3,
    NTV2_ERR_FILE_NEEDS_FIXING = 101,
    NTV2_ERR_START_GE_STOP_LAT = 201,
    NTV2_ERR_START_GE_STOP_LON = 202,
    NTV2_ERR_INVALID_LAT_MIN = 203,
    NTV2_ERR_INVALID_LAT_MAX = 204,
    NTV2_ERR_INVALID_LAT_INC = 205,
    NTV2_ERR_INVALID_LON_INC = 206,
    NTV2_ERR_INVALID_LON_MIN = 207,
    NTV2_ERR_INVALID_LON_MAX = 208,
    NTV2_ERR_INVALID_NUM_OREC = 301,
    NTV2_ERR_INVALID_NUM_SREC = 302,
    NTV2_ERR_INVALID_NUM_FILE = 303,
    NTV2_ERR_INVALID_GS_TYPE = 304,
    NTV2_ERR_INVALID_GS_COUNT = 305,
    NTV2_ERR_INVALID_DELTA = 306,
    NTV2_ERR_INVALID_PARENT_NAME = 307,
    NTV2_ERR_PARENT_NOT_FOUND = 308,
    NTV2_ERR_NO_TOP_LEVEL_PARENT = 309,
    NTV2_ERR_PARENT_LOOP = 310,
    NTV2_ERR_PARENT_OVERLAP = 311,
    NTV2_ERR_SUBFILE_OVERLAP = 312,
    NTV2_ERR_INVALID_EXTENT = 313,
    NTV2_ERR_HDRS_NOT_READ = 314,
    NTV2_ERR_UNKNOWN_FILE_TYPE = 315,
    NTV2_ERR_FILE_NOT_BINARY = 316,
    NTV2_ERR_FILE_NOT_ASCII = 317,
    NTV2_ERR_NULL_PATH = 318,
    NTV2_ERR_ORIG_DATA_NOT_KEPT = 319,
    NTV2_ERR_DATA_NOT_READ = 320,
    NTV2_ERR_CANNOT_OPEN_FILE = 321,
    NTV2_ERR_UNEXPECTED_EOF = 322,
    NTV2_ERR_INVALID_LINE = 323,
    // A file shorter than its own header says (counts, sub-file headers or shift records that
    // would lie beyond its end). Found before anything is allocated for the missing part.
    NTV2_ERR_TRUNCATED_FILE = 324,
};

enum NTv2FileType : int {
    NTV2_FILE_TYPE_UNKNOWN = 0,
    NTV2_FILE_TYPE_BIN = 1,
    NTV2_FILE_TYPE_ASC = 2
};

// Sizes of the binary records (bytes).
constexpr int NTV2_NAME_LEN = 8;         // keywords, names and text values
constexpr int NTV2_REC_LEN = 16;         // one header record or one shift record
constexpr int NTV2_NUM_OREC = 11;        // records of the overview header
constexpr int NTV2_NUM_SREC = 11;        // records of a sub-file header
constexpr int NTV2_HEADER_LEN = 11 * 16; // a header with pads (176 bytes)
constexpr int NTV2_MAX_PATH_LEN = 1024;  // a path must be shorter than this
constexpr int NTV2_MAX_LINE_LEN = 255;   // an ASCII line is read up to this many characters

// The critical section of a binary grid file: serialises the seek and the read of one on-demand
// node read (NTv2ReadNode). Re-entrant, like the platform critical section it stands for; it
// counts the entries not yet left so that it can be destroyed safely.
struct NTv2Lock {
    std::recursive_mutex mutex;
    int entered = 0;
};

NTv2Lock *NTv2LockCreate();
void NTv2LockEnter(NTv2Lock *lock);
void NTv2LockLeave(NTv2Lock *lock);
// Leaves as many times as the lock was entered and not left, then frees it. Null is ignored.
void NTv2LockDestroy(NTv2Lock *lock);

struct NTv2SubGrid {
    char name[NTV2_NAME_LEN + 1] = {};   // SUB_NAME, blank-padded
    char parent[NTV2_NAME_LEN + 1] = {}; // PARENT, "NONE    " for a top-level grid

    NTv2SubGrid *parentGrid = nullptr;  // owned by the grid file
    NTv2SubGrid *firstChild = nullptr;  // owned by the grid file
    NTv2SubGrid *nextSibling = nullptr; // owned by the grid file
    bool active = true;
    int numChildren = 0;
    int index = 0;   // position in the file, from 0
    int gsCount = 0; // GS_COUNT
    int rows = 0;    // nodes south to north
    int columns = 0; // nodes east to west
    // Records per row in the file. Equals columns, except after a grid was cut to an extent
    // before its shifts were loaded: the file's rows are then wider than the grid kept.
    int fileColumns = 0;

    // Degrees, longitudes positive east.
    double latMin = 0, latMax = 0, latInc = 0;
    double lonMin = 0, lonMax = 0, lonInc = 0;

    std::int64_t dataOffset = 0; // file offset of the first shift record (binary files)

    // gsCount pairs: longitude shift (positive west) then latitude shift, in file units; node
    // (row r, column c) at pair r * columns + c. Empty when the shifts were not loaded.
    std::vector<float> shifts;
    // Same layout: longitude accuracy, latitude accuracy. Only when original data are kept.
    std::vector<float> accuracies;
};

struct NTv2GridFile {
    std::string path;
    NTv2FileType fileType = NTV2_FILE_TYPE_UNKNOWN;
    int numFiles = 0; // NUM_FILE
    int numTopLevel = 0;
    bool keepOriginal = false;
    bool pads = true;       // binary: 4 pad bytes after integer values
    bool swapData = false;  // binary: the file is big-endian
    double toDegrees = 1.0; // file angle unit -> degrees
    double toSeconds = 1.0; // file angle unit -> arc-seconds
    char gsType[NTV2_NAME_LEN + 1] = {};
    // The overview's source and target: SYSTEM_F and SYSTEM_T as read (8 characters, blank-padded
    // in the ASCII form), and the axes of their ellipsoids MAJOR_F, MINOR_F, MAJOR_T, MINOR_T in
    // metres, as the file gives them (a file may leave them 0).
    char systemF[NTV2_NAME_LEN + 1] = {};
    char systemT[NTV2_NAME_LEN + 1] = {};
    double majorF = 0, minorF = 0, majorT = 0, minorT = 0;

    std::vector<NTv2SubGrid> subGrids; // file order; never resized once the tree is built
    NTv2SubGrid *firstTopLevel = nullptr;

    std::FILE *file = nullptr; // open while nodes may still be read from it
    NTv2Lock *lock = nullptr;  // binary files only

    // Kept when original data are asked for: the headers as 176-byte records in the padded
    // layout, texts as read, numbers in native byte order.
    std::array<unsigned char, NTV2_HEADER_LEN> overviewHeader{};
    std::vector<std::array<unsigned char, NTV2_HEADER_LEN>> subFileHeaders;
};

// Opens a grid file: "gsb" (binary) or "gsa" (ASCII) by its extension, without regard to case.
// keepOriginal keeps the header records and accuracies as read; loadShifts reads every node into
// memory (a binary file is then closed at once, otherwise nodes are read on demand). Returns the
// handle and sets *error to 0, or returns null with the code in *error (error may be null).
NTv2GridFile *NTv2Open(const std::string &path, int keepOriginal, int loadShifts, int *error);
// The same, cutting a binary file's grids to an extent before their shifts are loaded: extent is
// null or four doubles (west longitude, south latitude, east longitude, north latitude; degrees,
// east positive). An ASCII file is never cut. An extent that leaves no grid gives 313.
NTv2GridFile *NTv2Open(const std::string &path, int keepOriginal, int loadShifts,
                       const double *extent, int *error);

// Closes the file if open and frees everything the handle owns. Null is ignored.
void NTv2Close(NTv2GridFile *handle);

// The text of an error code. With a buffer (at least 32 characters) the text is copied into it and
// the buffer returned; a code not in the table is then written in decimal. Without a buffer the
// table's own text is returned, or "?" for an unknown code.
const char *NTv2ErrorText(int code, char *buffer);

// One node component in file units: 0 = longitude shift (positive west), 1 = latitude shift.
// From the shift array, else read from a binary file that is still open (under its lock).
double NTv2ReadNode(const NTv2GridFile *handle, const NTv2SubGrid *grid, int row, int column,
                    int component);

// --- Interpolation --------------------------------------------------------------------------

// A point to shift in place: longitude (positive east) then latitude, in a unit that `scale`
// turns into degrees (degrees = value * scale).
struct NTv2Point {
    double longitude = 0;
    double latitude = 0;
};

// Where a point lies with respect to one sub-grid.
enum NTv2PointClass : int {
    NTV2_CLASS_NONE = 0,
    NTV2_CLASS_INSIDE = 1,    // in a cell (southern and eastern edges included)
    NTV2_CLASS_NORTH = 2,     // on the northern edge
    NTV2_CLASS_WEST = 3,      // on the western edge
    NTV2_CLASS_NORTHWEST = 4, // on the north-western corner
    NTV2_CLASS_MARGIN = 5,    // within one interval outside a top-level grid
};

// Shifts `count` points; direction not 0 shifts forwards, 0 inversely. Returns the number of
// points shifted; the others are left unchanged. A null handle or points or a count below 1 give 0.
int NTv2Transform(const NTv2GridFile *handle, double scale, int count, NTv2Point *points,
                  int direction);
int NTv2ForwardShift(const NTv2GridFile *handle, double scale, int count, NTv2Point *points);
int NTv2InverseShift(const NTv2GridFile *handle, double scale, int count, NTv2Point *points);

// The densest sub-grid that serves a point (degrees, east positive), or null with class 0.
const NTv2SubGrid *NTv2FindSubGrid(const NTv2GridFile *handle, double longitude, double latitude,
                                   int *pointClass);

// The shift at a point of a sub-grid found with its class: degrees, longitude shift positive east.
void NTv2ShiftAt(const NTv2GridFile *handle, const NTv2SubGrid *grid, double longitude,
                 double latitude, int pointClass, double *lonShift, double *latShift);

// --- Text and byte routines shared by the readers --------------------------------------------

// Trims leading and trailing white space.
std::string NTv2Trim(const std::string &text);
// Compares without regard to case.
int NTv2CompareNoCase(const char *a, const char *b);
// Splits a line into at most maxFields fields (64 when not above 0): fields end at white space
// outside double quotes, the last field takes the rest of the line, a field enclosed in matching
// single or double quotes loses them. Returns the fields found.
std::vector<std::string> NTv2SplitLine(const std::string &line, int maxFields);
// Copies up to 8 characters into out (9 bytes) and pads the rest with blanks.
void NTv2PadCopy(char *out, const char *text, std::size_t length);
// Strict name normalising (SUB_NAME, PARENT): a character below 32 or above 127 ends the name.
void NTv2NormaliseName(char *name);
// Rounds halves away from zero.
long long NTv2Round(double value);
// Swaps the bytes of n 4-byte values, reverses the bytes of n 8-byte values.
void NTv2Swap4(void *data, std::size_t n);
void NTv2Swap8(void *data, std::size_t n);
// An 8-character field with control characters shown as "^" + (character + 64).
std::string NTv2Printable(const char *field);

// --- Cutting, writing, checking and dumping --------------------------------------------------

// Cuts every active sub-grid to the whole rows and columns of nodes inside the extent (west,
// south, east, north; degrees, east positive; nodes on its edges are kept). A sub-grid left with
// fewer than two rows or columns is dropped together with its children, and the tree is linked
// again. Works before or after the shifts were loaded; the kept headers follow the cut. Returns 0,
// 313 when no sub-grid is left or the extent is not a proper rectangle, or a code of the tree.
int NTv2ClipToExtent(NTv2GridFile *handle, const double *extent);

// Byte order of a written binary file.
enum NTv2ByteOrder : int {
    NTV2_ORDER_AS_READ = 0,   // the order of the file that was read
    NTV2_ORDER_OPPOSITE = 1,  // the other order
    NTV2_ORDER_LITTLE = 2,    // little-endian
};

// Writes the active sub-grids as a binary file: the kept overview (NUM_FILE = grids written) and
// sub-file headers (padded layout), each grid's nodes as 16-byte records (accuracies 0 when none
// were kept), children after their parents, and the END record. The kept keywords are checked
// and repaired first (NTv2CheckKeywords, quietly). The file is written to a temporary file beside
// the target and renamed into place, so a failed write leaves the old file as it was.
// Returns 0; 319 when the headers were not kept, 320 when nodes cannot be had (not loaded and the
// file closed), 321 when the file cannot be created, 2 when writing fails.
int NTv2WriteBinary(NTv2GridFile *handle, const std::string &path, int byteOrder);

// Writes the same content as an ASCII grid file (one record per line, numbers with "." whatever
// the locale, four 16-character columns per node, "END" last). Same results as NTv2WriteBinary.
int NTv2WriteAscii(NTv2GridFile *handle, const std::string &path);

// Compares the kept keywords with their standard spellings and the kept text values with their
// printable forms; reports each difference on the stream (may be null) and repairs it. Returns 0
// when all was in order, 101 when something was repaired, 319 when the headers were not kept.
int NTv2CheckKeywords(NTv2GridFile *handle, std::ostream *stream);

// Checks a sub-grid against its parent: its intervals must divide the parent's a whole number of
// times, and its limits must lie inside the parent and on the parent's grid lines. Reports every
// fault on the stream (may be null) and returns the first code (203 to 208), or 0. A top-level
// grid has nothing to be checked against and gives 0.
int NTv2CheckSubGrid(const NTv2GridFile *handle, const NTv2SubGrid *grid, std::ostream *stream);

// Whether two sub-grids share an area (grids that only touch along an edge do not overlap).
bool NTv2GridsOverlap(const NTv2SubGrid *a, const NTv2SubGrid *b);

// Prints the kept headers, an overview of the tree and, when subGrid is a valid index, that
// sub-grid's limits and (when dumpNodes) its nodes: row, column, latitude shift, longitude shift,
// latitude accuracy, longitude accuracy in file units. Returns 0, or 3 for a null handle.
int NTv2Dump(const NTv2GridFile *handle, std::ostream &stream, int subGrid, bool dumpNodes);

// A double as the writers, checks and dumps show it: 16 significant digits (15 when the exponent
// is below 12 and the 16-digit form ends in "00" or "99", which hides the binary noise of values
// such as 0.1), fixed notation when that takes at most 24 characters and general notation
// otherwise, trailing zeros removed but for the first decimal. "." whatever the locale.
std::string NTv2FormatNumber(double value);
