// NTv2 grid files: the binary and ASCII readers, the sub-grid tree, node access, the lock, the
// error texts and the small text and byte routines the readers share.
//
// Binary layout (NTv2 Developer's Guide, Natural Resources Canada): an overview header of 11
// records, then per sub-file a header of 11 records followed by GS_COUNT shift records, then an
// "END" record. Every header record is an 8-byte keyword and an 8-byte value; integer values are
// 4 bytes followed by 4 pad bytes in the standard layout, but files without the pad exist and are
// read too. Shift records are four 32-bit floats.
//
// Every size the header announces is checked against the file's length before anything is
// allocated or read for it, so a truncated or corrupted file is refused with a code instead of
// making the reader allocate what the file cannot hold.

#include "Domain/EPSG/Grids/NTv2GridFile.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>

namespace {

// Reads NTv2 shift grids from binary (.gsb) or ASCII (.gsa) files into an NTv2GridFile, links
// their sub-grids into a parent and child tree, and can cut them to an extent, check them, dump
// them and write them back in either form. NTv2Open picks a reader by extension; BinaryReader or
// AsciiReader parses the overview and every sub-file header through SetUnitFactors and
// SetUpSubGrid, and BuildTree then links the active grids. A binary handle may leave the shifts in
// the open file and read them on demand under its lock through NTv2ReadNode and NodeValues. With
// keepOriginal, 16-byte copies of every header record are kept in native order; clipping, the
// keyword check, the dump and both writers read or patch those copies, and the writers refuse to
// run without them. Failures are integer codes, which NTv2ErrorText turns into text.
constexpr const char *kNoParent = "NONE    ";

// Binary overview: record positions of the values (index from 0).
constexpr int OREC_NUM_OREC = 0;
constexpr int OREC_NUM_SREC = 1;
constexpr int OREC_NUM_FILE = 2;
// Records 3 to 6 are the four texts GS_TYPE, VERSION, SYSTEM_F and SYSTEM_T, read in that order
// into OverviewValues::texts.
constexpr int OREC_GS_TYPE = 3;
// Records 7 to 10 map in order onto OverviewValues::axes: MAJOR_F, MINOR_F, MAJOR_T, MINOR_T.
constexpr int OREC_MAJOR_F = 7; // first of the four doubles

// Binary sub-file header: record positions.
constexpr int SREC_SUB_NAME = 0;
// Records 0 to 3 of a sub-file header are texts (SUB_NAME, PARENT, CREATED, UPDATED); BuildTree
// patches the PARENT value of a kept copy at this record.
constexpr int SREC_PARENT = 1;
// First of the six doubles: S_LAT N_LAT E_LONG W_LONG LAT_INC LONG_INC.
constexpr int SREC_S_LAT = 4;
// GS_COUNT is the last record and the only integer in a sub-file header, so an unpadded sub-file
// header is exactly 4 bytes shorter than a padded one.
constexpr int SREC_GS_COUNT = 10;

// Smallest number of bytes one ASCII line can take ("0 0" and its line end). Bounds the counts
// an ASCII file can honestly announce.
constexpr std::int64_t kMinAsciiLineBytes = 4;

// --- Byte order -----------------------------------------------------------------------------

std::uint32_t Load32(const unsigned char *p, bool bigEndian)
{
    // Assembles the bytes in the file's order whatever the host's: bytes 01 02 03 04 give
    // 0x01020304 when big-endian and 0x04030201 otherwise.
    if (bigEndian)
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
               (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) |
           std::uint32_t(p[0]);
}

// Byte i, or byte 7 - i when big-endian, lands in bits 8i to 8i+7, so the first byte is the least
// significant one for little-endian files.
std::uint64_t Load64(const unsigned char *p, bool bigEndian)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= std::uint64_t(p[bigEndian ? 7 - i : i]) << (8 * i);
    return v;
}

// The 32 bits are taken as two's complement, so 0xFFFFFFFF reads as -1, which the NUM_FILE and
// GS_COUNT checks then refuse as not positive.
std::int32_t LoadInt(const unsigned char *p, bool bigEndian)
{
    return static_cast<std::int32_t>(Load32(p, bigEndian));
}

// std::bit_cast reinterprets the assembled bits as the float with exactly those bits, so no
// arithmetic touches the value on the way.
float LoadFloat(const unsigned char *p, bool bigEndian)
{
    return std::bit_cast<float>(Load32(p, bigEndian));
}

double LoadDouble(const unsigned char *p, bool bigEndian)
{
    return std::bit_cast<double>(Load64(p, bigEndian));
}

// --- File access ------------------------------------------------------------------------------

bool Seek(std::FILE *f, std::int64_t offset)
{
    // fseeko with off_t instead of fseek with long, so offsets past what long can hold work where
    // off_t is 64 bits; true only when the seek succeeded.
    return ::fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::int64_t Tell(std::FILE *f)
{
    return static_cast<std::int64_t>(::ftello(f));
}

// Measures the file by seeking to its end and reading the position there, then returns to where it
// was; -1 when the end cannot be reached.
std::int64_t FileSize(std::FILE *f)
{
    const std::int64_t here = Tell(f);
    if (::fseeko(f, 0, SEEK_END) != 0)
        return -1;
    const std::int64_t size = Tell(f);
    Seek(f, here);
    return size;
}

// True only when all n bytes arrived; a short read at the end of the file and a read error both
// give false, which callers turn into a code.
bool ReadExact(std::FILE *f, void *buffer, std::size_t n)
{
    return std::fread(buffer, 1, n, f) == n;
}

// --- Header copies ---------------------------------------------------------------------------

// Writes one 16-byte record of a kept header copy (padded layout, native byte order). Keywords
// and texts are 8-byte fields as read (blank-padded for the ASCII form).
void PutKeyword(unsigned char *header, int record, const char *keyword)
{
    // Records are NTV2_REC_LEN bytes each, so record 3 starts at byte 48; the keyword fills its
    // first 8 bytes.
    std::memcpy(header + record * NTV2_REC_LEN, keyword, NTV2_NAME_LEN);
}

// The value field starts 8 bytes into the record; exactly 8 bytes of text are copied, which the
// 9-byte text buffers of OverviewValues and SubFileValues always hold.
void PutText(unsigned char *header, int record, const char *keyword, const char *text)
{
    PutKeyword(header, record, keyword);
    std::memcpy(header + record * NTV2_REC_LEN + 8, text, NTV2_NAME_LEN);
}

// The integer is stored in host order and followed by four zero bytes, so a kept copy always has
// the padded layout even when the file had no pad.
void PutInt(unsigned char *header, int record, const char *keyword, std::int32_t value)
{
    PutKeyword(header, record, keyword);
    std::memcpy(header + record * NTV2_REC_LEN + 8, &value, 4);
    std::memset(header + record * NTV2_REC_LEN + 12, 0, 4);
}

// Stored in host order; ConvertHeader reverses it later when big-endian output is asked for.
void PutDouble(unsigned char *header, int record, const char *keyword, double value)
{
    PutKeyword(header, record, keyword);
    std::memcpy(header + record * NTV2_REC_LEN + 8, &value, 8);
}

// --- Values common to both readers ---------------------------------------------------------

struct OverviewValues {
    // Collects the overview values either reader parsed so that KeepOverview, SetSystems and
    // SetUnitFactors treat both forms alike; each keyword has room for 8 characters and a
    // terminator.
    char keywords[NTV2_NUM_OREC][NTV2_NAME_LEN + 1] = {};
    std::int32_t numOrec = 0, numSrec = 0, numFile = 0;
    char texts[4][NTV2_NAME_LEN + 1] = {}; // GS_TYPE VERSION SYSTEM_F SYSTEM_T
    double axes[4] = {};                   // MAJOR_F MINOR_F MAJOR_T MINOR_T
};

// One sub-file header as either reader parsed it, handed to KeepSubFile and SetUpSubGrid; the
// limits stay in file units, longitudes positive west, until SetUpSubGrid converts them.
struct SubFileValues {
    char keywords[NTV2_NUM_SREC][NTV2_NAME_LEN + 1] = {};
    char texts[4][NTV2_NAME_LEN + 1] = {}; // SUB_NAME PARENT CREATED UPDATED
    double limits[6] = {};                 // S_LAT N_LAT E_LONG W_LONG LAT_INC LONG_INC
    std::int32_t gsCount = 0;
};

// Rebuilds the overview copy from parsed values, so the ASCII reader yields the same padded,
// host-order copy as the binary one; records follow the OREC_ positions.
void KeepOverview(NTv2GridFile &h, const OverviewValues &v)
{
    unsigned char *p = h.overviewHeader.data();
    PutInt(p, 0, v.keywords[0], v.numOrec);
    PutInt(p, 1, v.keywords[1], v.numSrec);
    PutInt(p, 2, v.keywords[2], v.numFile);
    for (int i = 0; i < 4; ++i)
        PutText(p, 3 + i, v.keywords[3 + i], v.texts[i]);
    for (int i = 0; i < 4; ++i)
        PutDouble(p, 7 + i, v.keywords[7 + i], v.axes[i]);
}

// The source and target the overview names, kept whether or not the header copy is.
void SetSystems(NTv2GridFile &h, const OverviewValues &v)
{
    // The copies include the terminator, so systemF and systemT hold the 8 characters as read,
    // blanks included, not trimmed.
    std::memcpy(h.systemF, v.texts[2], NTV2_NAME_LEN + 1);
    std::memcpy(h.systemT, v.texts[3], NTV2_NAME_LEN + 1);
    h.majorF = v.axes[0];
    h.minorF = v.axes[1];
    h.majorT = v.axes[2];
    h.minorT = v.axes[3];
}

// Same as KeepOverview for one sub-file header: texts in records 0 to 3, doubles in 4 to 9,
// GS_COUNT in 10; BuildTree and NTv2ClipToExtent later patch fields of this copy.
void KeepSubFile(std::array<unsigned char, NTV2_HEADER_LEN> &copy, const SubFileValues &v)
{
    unsigned char *p = copy.data();
    for (int i = 0; i < 4; ++i)
        PutText(p, i, v.keywords[i], v.texts[i]);
    for (int i = 0; i < 6; ++i)
        PutDouble(p, 4 + i, v.keywords[4 + i], v.limits[i]);
    PutInt(p, 10, v.keywords[10], v.gsCount);
}

// The two factors of the GS_TYPE unit word. The word is compared after making lower-case letters
// upper-case; the first character that is neither a letter, a blank nor an underscore ends it.
bool SetUnitFactors(NTv2GridFile &h, const char *gsType)
{
    // Example: "seconds" is padded to "seconds " and upper-cased to "SECONDS "; "Degrees1" becomes
    // "DEGREES " because the digit ends the word and everything after it turns blank.
    char word[NTV2_NAME_LEN + 1];
    NTv2PadCopy(word, gsType, std::strlen(gsType));
    bool ended = false;
    for (int i = 0; i < NTV2_NAME_LEN; ++i) {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        if (!ended && !(std::isalpha(c) || c == ' ' || c == '_'))
            ended = true;
        word[i] = ended ? ' ' : static_cast<char>(std::toupper(c));
    }
    std::memcpy(h.gsType, word, NTV2_NAME_LEN + 1);
    // toDegrees turns a file value into degrees and toSeconds into arc-seconds: MINUTES gives 1/60
    // and 60, so a value of 90 is 1.5 degrees or 5400 seconds.
    if (std::strcmp(word, "SECONDS ") == 0) {
        h.toDegrees = 1.0 / 3600.0;
        h.toSeconds = 1.0;
    } else if (std::strcmp(word, "MINUTES ") == 0) {
        h.toDegrees = 1.0 / 60.0;
        h.toSeconds = 60.0;
    } else if (std::strcmp(word, "DEGREES ") == 0) {
        h.toDegrees = 1.0;
        h.toSeconds = 3600.0;
    } else {
        return false;
    }
    return true;
}

// Sets up a sub-grid from its header and checks the header before any shift is read: the limits
// (201, 202), the intervals (306) and GS_COUNT against rows x columns (305).
int SetUpSubGrid(NTv2GridFile &h, NTv2SubGrid &g, const SubFileValues &v, int index)
{
    // Tested first so that rows times columns is only ever compared with a positive count; zero or
    // a negative value from the 32-bit field stops here.
    if (v.gsCount <= 0)
        return NTV2_ERR_INVALID_GS_COUNT;

    // Names are padded to 8 and then blanked from their first control or non-ASCII byte on, so a
    // name ending in a carriage return or other control byte compares equal to its blank-padded
    // form in BuildTree.
    NTv2PadCopy(g.name, v.texts[0], std::strlen(v.texts[0]));
    NTv2PadCopy(g.parent, v.texts[1], std::strlen(v.texts[1]));
    NTv2NormaliseName(g.name);
    NTv2NormaliseName(g.parent);
    // The links are reset here and set by BuildTree; index is the position in file order, by which
    // the kept header copies are looked up.
    g.parentGrid = g.firstChild = g.nextSibling = nullptr;
    g.active = true;
    g.numChildren = 0;
    g.index = index;
    g.gsCount = v.gsCount;

    const double sLat = v.limits[0], nLat = v.limits[1];
    const double eLong = v.limits[2], wLong = v.limits[3];
    const double latInc = v.limits[4], lonInc = v.limits[5];
    // Written as negations so that a not-a-number limit fails the test too.
    if (!(sLat < nLat) || !std::isfinite(sLat) || !std::isfinite(nLat))
        return NTV2_ERR_START_GE_STOP_LAT;
    // E_LONG must be below W_LONG because longitudes are counted positive west: the east edge has
    // the smaller number.
    if (!(eLong < wLong) || !std::isfinite(eLong) || !std::isfinite(wLong))
        return NTV2_ERR_START_GE_STOP_LON;
    if (!(latInc > 0) || !(lonInc > 0) || !std::isfinite(latInc) || !std::isfinite(lonInc))
        return NTV2_ERR_INVALID_DELTA;

    // Longitudes change sign here: the file counts them positive west.
    g.latMin = sLat * h.toDegrees;
    g.latMax = nLat * h.toDegrees;
    g.latInc = latInc * h.toDegrees;
    // Example: W_LONG 360000 and E_LONG 180000 in seconds give lonMin -100 and lonMax -50 degrees,
    // east positive.
    g.lonMin = -wLong * h.toDegrees;
    g.lonMax = -eLong * h.toDegrees;
    g.lonInc = lonInc * h.toDegrees;

    // Example: latMin 40, latMax 50 and latInc 0.25 degrees give a row span of 40 and so 41 rows
    // of nodes.
    const double rowSpan = (g.latMax - g.latMin) / g.latInc;
    const double colSpan = (g.lonMax - g.lonMin) / g.lonInc;
    // Spans at or above this bound, and NaN spans, are refused before rounding so that rows and
    // columns still fit in an int after the +1.
    constexpr double kMaxSpan = std::numeric_limits<std::int32_t>::max() - 1.0;
    if (!(rowSpan < kMaxSpan) || !(colSpan < kMaxSpan))
        return NTV2_ERR_INVALID_GS_COUNT;
    // NTv2Round absorbs the small error the unit conversion leaves, turning a span of 39.9999999
    // into 40.
    const long long rows = NTv2Round(rowSpan) + 1;
    const long long columns = NTv2Round(colSpan) + 1;
    // An interval as wide as the grid leaves a single row or column of nodes: there is no cell to
    // interpolate in, and the interpolation would read past the last row or column.
    if (rows < 2 || columns < 2)
        return NTV2_ERR_INVALID_DELTA;
    // Both counts are below INT32_MAX, so the product cannot overflow long long; GS_COUNT must
    // match it exactly or the shift records would not fill the grid.
    if (rows * columns != static_cast<long long>(v.gsCount))
        return NTV2_ERR_INVALID_GS_COUNT;
    g.rows = static_cast<int>(rows);
    g.columns = static_cast<int>(columns);
    // fileColumns is the row width in the file; it differs from columns only after
    // NTv2ClipToExtent cuts a grid whose shifts are still in the file.
    g.fileColumns = g.columns;
    return NTV2_OK;
}

// Compares exactly 8 characters without regard to case, so both names must be padded to 8, as
// NTv2PadCopy makes grid names and as kNoParent is.
bool NamesEqual(const char *a, const char *b)
{
    for (int i = 0; i < NTV2_NAME_LEN; ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A name that NTv2NormaliseName emptied, for example one starting with a control byte, is all
// blanks too.
bool IsBlankName(const char *name)
{
    for (int i = 0; i < NTV2_NAME_LEN; ++i)
        if (name[i] != ' ')
            return false;
    return true;
}

// Links the active sub-grids into the tree of top-level grids and their children.
int BuildTree(NTv2GridFile &h)
{
    // Built from scratch on each call, since NTv2ClipToExtent calls it again after dropping grids;
    // top-level grids keep file order by being appended at the tail.
    h.firstTopLevel = nullptr;
    h.numTopLevel = 0;
    NTv2SubGrid *lastTop = nullptr;
    auto appendTop = [&](NTv2SubGrid &g) {
        g.parentGrid = nullptr;
        if (lastTop)
            lastTop->nextSibling = &g;
        else
            h.firstTopLevel = &g;
        lastTop = &g;
        ++h.numTopLevel;
    };

    for (NTv2SubGrid &g : h.subGrids) {
        if (!g.active)
            continue;
        // All active links are cleared before any is set, so a second run does not chain onto the
        // siblings left by the first.
        g.parentGrid = g.firstChild = g.nextSibling = nullptr;
        g.numChildren = 0;
    }

    for (NTv2SubGrid &g : h.subGrids) {
        if (!g.active)
            continue;
        // A parent named NONE, in any case, makes a top-level grid.
        if (NamesEqual(g.parent, kNoParent)) {
            appendTop(g);
            continue;
        }
        // A grid naming itself as parent is refused at once; longer loops are caught by the step
        // count further down.
        if (NamesEqual(g.parent, g.name))
            return NTV2_ERR_INVALID_PARENT_NAME;
        NTv2SubGrid *parent = nullptr;
        // The first active grid with the parent's name wins, so with duplicate names a child
        // attaches to the earliest in file order; an inactive grid is never a parent, so clipping
        // must drop the children of a dropped grid before calling this, or they would fail with
        // NTV2_ERR_PARENT_NOT_FOUND.
        for (NTv2SubGrid &p : h.subGrids) {
            if (&p != &g && p.active && NamesEqual(p.name, g.parent)) {
                parent = &p;
                break;
            }
        }
        if (parent) {
            g.parentGrid = parent;
            ++parent->numChildren;
        } else if (IsBlankName(g.parent)) {
            // A blank parent is taken as "no parent": the grid becomes a top-level grid.
            NTv2PadCopy(g.parent, kNoParent, NTV2_NAME_LEN);
            // The kept header copy is patched as well, so the keyword check and the dump show NONE
            // there like the grid itself.
            if (h.keepOriginal && g.index < static_cast<int>(h.subFileHeaders.size()))
                std::memcpy(h.subFileHeaders[g.index].data() + SREC_PARENT * NTV2_REC_LEN + 8,
                            kNoParent, NTV2_NAME_LEN);
            appendTop(g);
        } else {
            return NTV2_ERR_PARENT_NOT_FOUND;
        }
    }
    if (h.numTopLevel == 0)
        return NTV2_ERR_NO_TOP_LEVEL_PARENT;

    // Every chain of parents must end at a top-level grid within the number of grids that can be
    // nested; a longer chain goes round in a loop.
    const int maxSteps = h.numFiles - h.numTopLevel + 1;
    // Example: 5 grids, 2 of them top-level, allow chains of at most 4 parent steps; a chain
    // caught in a loop never reaches a top-level grid and exceeds that count.
    for (NTv2SubGrid &g : h.subGrids) {
        if (!g.active)
            continue;
        int steps = 0;
        for (const NTv2SubGrid *p = &g; p->parentGrid; p = p->parentGrid) {
            if (++steps > maxSteps)
                return NTV2_ERR_PARENT_LOOP;
        }
    }

    // Indexed by the parent's position in subGrids, so each child is appended to its parent's list
    // in file order without walking the list.
    std::vector<NTv2SubGrid *> lastChild(h.subGrids.size(), nullptr);
    for (NTv2SubGrid &g : h.subGrids) {
        if (!g.active || !g.parentGrid)
            continue;
        NTv2SubGrid *parent = g.parentGrid;
        const std::size_t pi = static_cast<std::size_t>(parent - h.subGrids.data());
        if (lastChild[pi])
            lastChild[pi]->nextSibling = &g;
        else
            parent->firstChild = &g;
        lastChild[pi] = &g;
    }
    return NTV2_OK;
}

// --- Binary reader --------------------------------------------------------------------------

class BinaryReader {
  public:
    BinaryReader(NTv2GridFile &h, std::int64_t size) : m_h(h), m_size(size) {}

    // Reads all headers in file order while seeking over every shift block, builds the tree and,
    // with an extent, cuts it before any shift is loaded, so only kept nodes are read. With
    // loadShifts the file is then closed and every node comes from memory; without it the file
    // stays open for NTv2ReadNode and NodeValues.
    int Read(bool loadShifts, const double *extent)
    {
        int rc = ReadOverview();
        if (rc != NTV2_OK)
            return rc;
        rc = ReadSubFiles();
        if (rc != NTV2_OK)
            return rc;
        // The END record: whether it is there and well-formed does not matter.
        unsigned char end[NTV2_REC_LEN];
        (void)ReadExact(m_h.file, end, sizeof end);

        rc = BuildTree(m_h);
        if (rc != NTV2_OK)
            return rc;
        // Clipping runs while the shift arrays are still empty, so CutArray does nothing and only
        // the offsets, limits and counts move; LoadShifts then sees fileColumns differ from
        // columns and reads row by row.
        if (extent) {
            rc = NTv2ClipToExtent(&m_h, extent);
            if (rc != NTV2_OK)
                return rc;
        }
        if (loadShifts) {
            for (NTv2SubGrid &g : m_h.subGrids) {
                if (!g.active)
                    continue;
                rc = LoadShifts(g);
                if (rc != NTV2_OK)
                    return rc;
            }
            // After this, node access relies on the loaded arrays; the lock stays until NTv2Close.
            std::fclose(m_h.file);
            m_h.file = nullptr;
        }
        return NTV2_OK;
    }

  private:
    // Bytes left after the current position; every size the header announces is compared with this
    // rather than trusted.
    std::int64_t Remaining() const { return m_size - Tell(m_h.file); }

    // Reads an integer record (keyword, 4-byte value, pad when the file pads).
    bool ReadIntRecord(char *keyword, std::int32_t &value)
    {
        // Keyword and value first; the 4 pad bytes are read separately only when the overview
        // showed that this file pads its integers.
        unsigned char rec[12];
        if (!ReadExact(m_h.file, rec, 12))
            return false;
        std::memcpy(keyword, rec, NTV2_NAME_LEN);
        keyword[NTV2_NAME_LEN] = 0;
        value = LoadInt(rec + 8, m_h.swapData);
        if (m_h.pads) {
            unsigned char pad[4];
            if (!ReadExact(m_h.file, pad, 4))
                return false;
        }
        return true;
    }

    // One whole 16-byte record, used for texts and doubles, which have no unpadded variant.
    bool ReadRecord(char *keyword, unsigned char *value)
    {
        unsigned char rec[NTV2_REC_LEN];
        if (!ReadExact(m_h.file, rec, NTV2_REC_LEN))
            return false;
        std::memcpy(keyword, rec, NTV2_NAME_LEN);
        keyword[NTV2_NAME_LEN] = 0;
        std::memcpy(value, rec + 8, 8);
        return true;
    }

    int ReadOverview()
    {
        OverviewValues v;
        // A file too short for even the first record of an overview, or whose first record is
        // no NUM_OREC, is no NTv2 file at all; one that begins as an NTv2 file but ends inside
        // its overview is one cut short.
        unsigned char rec[12];
        if (m_size < static_cast<std::int64_t>(sizeof rec))
            return NTV2_ERR_INVALID_NUM_OREC;
        // NUM_OREC decides the byte order (11 as little-endian, or 11 once swapped) and its pad
        // bytes decide whether integer values are padded.
        if (!ReadExact(m_h.file, rec, 12))
            return NTV2_ERR_IOERR;
        std::memcpy(v.keywords[OREC_NUM_OREC], rec, NTV2_NAME_LEN);
        // Example: value bytes 0B 00 00 00 read as 11 in little-endian order; 00 00 00 0B fail
        // that, read as 11 in big-endian order and set swapData for every later value.
        v.numOrec = LoadInt(rec + 8, false);
        if (v.numOrec != NTV2_NUM_OREC) {
            v.numOrec = LoadInt(rec + 8, true);
            if (v.numOrec != NTV2_NUM_OREC)
                return NTV2_ERR_INVALID_NUM_OREC;
            m_h.swapData = true;
        }
        // The smallest overview (no pads) must be there before anything more is decided.
        constexpr std::int64_t kMinOverview = NTV2_HEADER_LEN - 3 * 4;
        // kMinOverview is the overview without the three 4-byte pads of its integer records.
        if (m_size < kMinOverview)
            return NTV2_ERR_TRUNCATED_FILE;
        unsigned char pad[4];
        if (!ReadExact(m_h.file, pad, 4))
            return NTV2_ERR_IOERR;
        // Four zero bytes after NUM_OREC's value mean the padded layout; otherwise those bytes
        // already begin NUM_SREC's keyword, so the reader seeks back to byte 12.
        m_h.pads = pad[0] == 0 && pad[1] == 0 && pad[2] == 0 && pad[3] == 0;
        if (!m_h.pads && !Seek(m_h.file, 12))
            return NTV2_ERR_IOERR;
        const std::int64_t overviewLen = m_h.pads ? NTV2_HEADER_LEN : kMinOverview;
        if (m_size < overviewLen)
            return NTV2_ERR_TRUNCATED_FILE;

        if (!ReadIntRecord(v.keywords[OREC_NUM_SREC], v.numSrec))
            return NTV2_ERR_IOERR;
        if (v.numSrec != NTV2_NUM_SREC)
            return NTV2_ERR_INVALID_NUM_SREC;
        if (!ReadIntRecord(v.keywords[OREC_NUM_FILE], v.numFile))
            return NTV2_ERR_IOERR;
        // Only the lower bound is checked here; the upper bound comes from the file length below.
        if (v.numFile <= 0)
            return NTV2_ERR_INVALID_NUM_FILE;
        for (int i = 0; i < 4; ++i) {
            unsigned char value[8];
            if (!ReadRecord(v.keywords[OREC_GS_TYPE + i], value))
                return NTV2_ERR_IOERR;
            std::memcpy(v.texts[i], value, 8);
            v.texts[i][8] = 0;
        }
        for (int i = 0; i < 4; ++i) {
            unsigned char value[8];
            if (!ReadRecord(v.keywords[OREC_MAJOR_F + i], value))
                return NTV2_ERR_IOERR;
            v.axes[i] = LoadDouble(value, m_h.swapData);
        }
        // GS_TYPE must name seconds, minutes or degrees before any sub-file limit is converted
        // with its factors.
        if (!SetUnitFactors(m_h, v.texts[0]))
            return NTV2_ERR_INVALID_GS_TYPE;

        // Every sub-file needs its header and at least one shift record: a NUM_FILE the file
        // cannot hold is refused before the sub-grid array is allocated.
        const std::int64_t minSubFile = SubHeaderLen() + NTV2_REC_LEN;
        // Example: padded 176-byte headers plus one 16-byte record make 192 bytes per sub-file, so
        // 1000 bytes left allow at most 5 sub-files.
        if (static_cast<std::int64_t>(v.numFile) > Remaining() / minSubFile)
            return NTV2_ERR_TRUNCATED_FILE;

        SetSystems(m_h, v);
        m_h.numFiles = v.numFile;
        // Sized once from the checked count; the tree holds pointers into this vector, so it must
        // not be resized after BuildTree.
        m_h.subGrids.resize(static_cast<std::size_t>(v.numFile));
        if (m_h.keepOriginal) {
            KeepOverview(m_h, v);
            m_h.subFileHeaders.resize(static_cast<std::size_t>(v.numFile));
        }
        return NTV2_OK;
    }

    // Only GS_COUNT, the one integer record of a sub-file header, loses its pad.
    std::int64_t SubHeaderLen() const { return m_h.pads ? NTV2_HEADER_LEN : NTV2_HEADER_LEN - 4; }

    int ReadSubFiles()
    {
        // Each sub-file is checked against the bytes left before its header is read, so a count
        // that survived the overview check still cannot read past the end.
        for (int i = 0; i < m_h.numFiles; ++i) {
            if (Remaining() < SubHeaderLen())
                return NTV2_ERR_TRUNCATED_FILE;
            SubFileValues v;
            for (int k = 0; k < 4; ++k) {
                unsigned char value[8];
                if (!ReadRecord(v.keywords[SREC_SUB_NAME + k], value))
                    return NTV2_ERR_IOERR;
                std::memcpy(v.texts[k], value, 8);
                v.texts[k][8] = 0;
            }
            for (int k = 0; k < 6; ++k) {
                unsigned char value[8];
                if (!ReadRecord(v.keywords[SREC_S_LAT + k], value))
                    return NTV2_ERR_IOERR;
                v.limits[k] = LoadDouble(value, m_h.swapData);
            }
            if (!ReadIntRecord(v.keywords[SREC_GS_COUNT], v.gsCount))
                return NTV2_ERR_IOERR;
            if (m_h.keepOriginal)
                KeepSubFile(m_h.subFileHeaders[static_cast<std::size_t>(i)], v);

            NTv2SubGrid &g = m_h.subGrids[static_cast<std::size_t>(i)];
            const int rc = SetUpSubGrid(m_h, g, v, i);
            if (rc != NTV2_OK)
                return rc;
            // dataOffset marks the first shift record; LoadShifts, LoadCutShifts, NTv2ReadNode and
            // NodeValues all count from it.
            g.dataOffset = Tell(m_h.file);
            // gsCount is positive and fits in 32 bits, so the byte length fits in 64; a block
            // running past the end is refused before seeking over it.
            const std::int64_t dataLen = static_cast<std::int64_t>(g.gsCount) * NTV2_REC_LEN;
            if (dataLen > Remaining())
                return NTV2_ERR_TRUNCATED_FILE;
            if (!Seek(m_h.file, g.dataOffset + dataLen))
                return NTV2_ERR_IOERR;
        }
        return NTV2_OK;
    }

    int LoadShifts(NTv2SubGrid &g)
    {
        // Each node takes two floats, longitude shift then latitude shift, the reverse of the file
        // record; accuracies use the same pairing and are kept only with keepOriginal.
        const std::size_t count = static_cast<std::size_t>(g.gsCount);
        g.shifts.assign(2 * count, 0.0f);
        if (m_h.keepOriginal)
            g.accuracies.assign(2 * count, 0.0f);
        // A cut grid's kept rows are not contiguous in the file, so they cannot be read in one
        // run.
        if (g.fileColumns != g.columns)
            return LoadCutShifts(g);
        if (!Seek(m_h.file, g.dataOffset))
            return NTV2_ERR_IOERR;
        // Records run row by row from the south, each row from the east: the order of the array.
        constexpr std::size_t kChunk = 4096;
        // Reads 4096 records, 64 KiB, per call, so a large grid needs no buffer of its own size.
        std::vector<unsigned char> buffer(kChunk * NTV2_REC_LEN);
        for (std::size_t done = 0; done < count;) {
            const std::size_t n = std::min(kChunk, count - done);
            if (!ReadExact(m_h.file, buffer.data(), n * NTV2_REC_LEN))
                return NTV2_ERR_IOERR;
            for (std::size_t k = 0; k < n; ++k) {
                const unsigned char *rec = buffer.data() + k * NTV2_REC_LEN;
                const std::size_t node = done + k;
                g.shifts[2 * node] = LoadFloat(rec + 4, m_h.swapData); // longitude
                g.shifts[2 * node + 1] = LoadFloat(rec, m_h.swapData); // latitude
                if (m_h.keepOriginal) {
                    g.accuracies[2 * node] = LoadFloat(rec + 12, m_h.swapData);
                    g.accuracies[2 * node + 1] = LoadFloat(rec + 8, m_h.swapData);
                }
            }
            done += n;
        }
        return NTV2_OK;
    }

    // File order within a record is latitude shift, longitude shift, latitude accuracy, longitude
    // accuracy; the arrays take each pair longitude first.
    void StoreRecord(NTv2SubGrid &g, std::size_t node, const unsigned char *rec)
    {
        g.shifts[2 * node] = LoadFloat(rec + 4, m_h.swapData); // longitude
        g.shifts[2 * node + 1] = LoadFloat(rec, m_h.swapData); // latitude
        if (m_h.keepOriginal) {
            g.accuracies[2 * node] = LoadFloat(rec + 12, m_h.swapData);
            g.accuracies[2 * node + 1] = LoadFloat(rec + 8, m_h.swapData);
        }
    }

    // A grid cut to an extent: each kept row is a run of `columns` records inside a file row of
    // `fileColumns` records.
    int LoadCutShifts(NTv2SubGrid &g)
    {
        // dataOffset already points at the first kept node of the first kept row, so kept row r
        // starts r whole file rows later: with fileColumns 100, row 2 starts 3200 bytes on.
        const std::size_t columns = static_cast<std::size_t>(g.columns);
        std::vector<unsigned char> buffer(columns * NTV2_REC_LEN);
        for (int r = 0; r < g.rows; ++r) {
            const std::int64_t offset =
                g.dataOffset + static_cast<std::int64_t>(r) * g.fileColumns * NTV2_REC_LEN;
            if (!Seek(m_h.file, offset) || !ReadExact(m_h.file, buffer.data(), buffer.size()))
                return NTV2_ERR_IOERR;
            for (std::size_t c = 0; c < columns; ++c)
                StoreRecord(g, static_cast<std::size_t>(r) * columns + c,
                            buffer.data() + c * NTV2_REC_LEN);
        }
        return NTV2_OK;
    }

    NTv2GridFile &m_h;
    std::int64_t m_size;
};

// --- ASCII reader -----------------------------------------------------------------------------

class AsciiReader {
  public:
    AsciiReader(NTv2GridFile &h, std::int64_t size) : m_h(h), m_size(size) {}

    // Unlike the binary reader, every shift line is read and parsed even when loadShifts is false,
    // because text lines have no fixed size to seek over; no extent is applied to ASCII files.
    int Read(bool loadShifts)
    {
        OverviewValues v;
        std::string values[NTV2_NUM_OREC];
        // Header lines are taken by position; their keywords are stored but never matched here, so
        // wrong keywords only show in NTv2CheckKeywords.
        for (int i = 0; i < NTV2_NUM_OREC; ++i) {
            if (!ReadHeaderLine(v.keywords[i], values[i]))
                return NTV2_ERR_UNEXPECTED_EOF;
        }
        // An empty value parses as 0 and so fails the comparison with the expected record count.
        int rc = ParseInt(values[OREC_NUM_OREC], v.numOrec, NTV2_ERR_INVALID_NUM_OREC);
        if (rc != NTV2_OK || v.numOrec != NTV2_NUM_OREC)
            return NTV2_ERR_INVALID_NUM_OREC;
        rc = ParseInt(values[OREC_NUM_SREC], v.numSrec, NTV2_ERR_INVALID_NUM_SREC);
        if (rc != NTV2_OK || v.numSrec != NTV2_NUM_SREC)
            return NTV2_ERR_INVALID_NUM_SREC;
        rc = ParseInt(values[OREC_NUM_FILE], v.numFile, NTV2_ERR_INVALID_NUM_FILE);
        if (rc != NTV2_OK || v.numFile <= 0)
            return NTV2_ERR_INVALID_NUM_FILE;
        // Texts are padded to 8 and cut there, so a value longer than 8 characters keeps only its
        // first 8.
        for (int i = 0; i < 4; ++i)
            NTv2PadCopy(v.texts[i], values[OREC_GS_TYPE + i].c_str(),
                        values[OREC_GS_TYPE + i].size());
        for (int i = 0; i < 4; ++i) {
            if (!ParseReal(values[OREC_MAJOR_F + i], v.axes[i]))
                return NTV2_ERR_INVALID_LINE;
        }
        if (!SetUnitFactors(m_h, v.texts[0]))
            return NTV2_ERR_INVALID_GS_TYPE;

        // A sub-file takes at least 12 lines; a NUM_FILE the file cannot hold is refused before
        // the sub-grid array is allocated.
        if (static_cast<std::int64_t>(v.numFile) > Remaining() / (12 * kMinAsciiLineBytes))
            return NTV2_ERR_UNEXPECTED_EOF;
        // From here on the same steps as the binary reader: systems, sub-grid array and kept
        // copies.
        SetSystems(m_h, v);
        m_h.numFiles = v.numFile;
        m_h.subGrids.resize(static_cast<std::size_t>(v.numFile));
        if (m_h.keepOriginal) {
            KeepOverview(m_h, v);
            m_h.subFileHeaders.resize(static_cast<std::size_t>(v.numFile));
        }

        for (int i = 0; i < m_h.numFiles; ++i) {
            rc = ReadSubFile(i, loadShifts);
            if (rc != NTV2_OK)
                return rc;
        }
        // The "END" line: its absence does not matter.
        std::string end;
        (void)ReadLine(end);
        // The tree is the last step; shifts, when loaded, are already in memory.
        return BuildTree(m_h);
    }

  private:
    std::int64_t Remaining() const { return m_size - Tell(m_h.file); }

    // One line: up to 255 characters (the rest of a longer line is dropped), cut at "#", trimmed;
    // lines left empty are skipped. False at the end of the file.
    bool ReadLine(std::string &line)
    {
        // Loops so that blank and comment-only lines are skipped without returning to the caller.
        for (;;) {
            line.clear();
            int c = 0;
            bool any = false;
            // The file is opened "rb", so a '\r' before '\n' stays in the line until NTv2Trim
            // removes it.
            while ((c = std::fgetc(m_h.file)) != EOF) {
                any = true;
                if (c == '\n')
                    break;
                if (line.size() < static_cast<std::size_t>(NTV2_MAX_LINE_LEN))
                    line.push_back(static_cast<char>(c));
            }
            // Nothing read at all is the end of the file; a last line without '\n' still counts as
            // a line.
            if (!any)
                return false;
            const std::size_t hash = line.find('#');
            if (hash != std::string::npos)
                line.erase(hash);
            line = NTv2Trim(line);
            if (!line.empty())
                return true;
            // A blank last line at the end of the file ends reading instead of looping again.
            if (c == EOF)
                return false;
        }
    }

    // Splits into the keyword and the whole rest of the line, so a text value may contain blanks;
    // ReadLine never returns an empty line and NTv2SplitLine always gives at least one field.
    bool ReadHeaderLine(char *keyword, std::string &value)
    {
        std::string line;
        if (!ReadLine(line))
            return false;
        const std::vector<std::string> fields = NTv2SplitLine(line, 2);
        NTv2PadCopy(keyword, fields[0].c_str(), fields[0].size());
        value = fields.size() > 1 ? fields[1] : std::string();
        return true;
    }

    // An empty text gives 0, left to the caller's range checks; any character after the number, or
    // a number out of int32 range, returns the given code.
    static int ParseInt(const std::string &text, std::int32_t &value, int code)
    {
        if (text.empty()) {
            value = 0;
            return NTV2_OK;
        }
        const char *first = text.data();
        const char *last = first + text.size();
        // std::from_chars does not accept a leading '+', so it is skipped by hand.
        if (*first == '+')
            ++first;
        const auto [ptr, ec] = std::from_chars(first, last, value);
        return (ec == std::errc() && ptr == last) ? NTV2_OK : code;
    }

    // A decimal number with "." as the decimal point, whatever the locale; an empty text is 0.
    static bool ParseReal(const std::string &text, double &value)
    {
        if (text.empty()) {
            value = 0;
            return true;
        }
        const char *first = text.data();
        const char *last = first + text.size();
        if (*first == '+')
            ++first;
        // std::from_chars also takes "inf" and "nan" here; SetUpSubGrid and ParseShiftLine refuse
        // those through their finiteness checks.
        const auto [ptr, ec] = std::from_chars(first, last, value);
        return ec == std::errc() && ptr == last;
    }

    // Reads the 11 header lines and then exactly GS_COUNT shift lines; file line i fills node i,
    // in the same south-to-north, east-to-west order as the binary records.
    int ReadSubFile(int index, bool loadShifts)
    {
        SubFileValues v;
        std::string values[NTV2_NUM_SREC];
        for (int k = 0; k < NTV2_NUM_SREC; ++k) {
            if (!ReadHeaderLine(v.keywords[k], values[k]))
                return NTV2_ERR_UNEXPECTED_EOF;
        }
        for (int k = 0; k < 4; ++k)
            NTv2PadCopy(v.texts[k], values[SREC_SUB_NAME + k].c_str(),
                        values[SREC_SUB_NAME + k].size());
        for (int k = 0; k < 6; ++k) {
            if (!ParseReal(values[SREC_S_LAT + k], v.limits[k]))
                return NTV2_ERR_INVALID_LINE;
        }
        // Range and consistency of GS_COUNT are left to SetUpSubGrid; only the parse is checked
        // here.
        if (ParseInt(values[SREC_GS_COUNT], v.gsCount, NTV2_ERR_INVALID_GS_COUNT) != NTV2_OK)
            return NTV2_ERR_INVALID_GS_COUNT;
        if (m_h.keepOriginal)
            KeepSubFile(m_h.subFileHeaders[static_cast<std::size_t>(index)], v);

        NTv2SubGrid &g = m_h.subGrids[static_cast<std::size_t>(index)];
        int rc = SetUpSubGrid(m_h, g, v, index);
        if (rc != NTV2_OK)
            return rc;
        // ASCII grids have no shift offset; NTv2ReadNode and NodeValues check for a binary file
        // before using one.
        g.dataOffset = 0;
        // Each shift line takes a few bytes at least: a GS_COUNT the rest of the file cannot
        // hold is refused before its arrays are allocated.
        if (static_cast<std::int64_t>(g.gsCount) > Remaining() / kMinAsciiLineBytes + 1)
            return NTV2_ERR_UNEXPECTED_EOF;

        // Example for the bound above: 400 bytes left allow at most 101 shift lines.
        const std::size_t count = static_cast<std::size_t>(g.gsCount);
        if (loadShifts) {
            g.shifts.assign(2 * count, 0.0f);
            if (m_h.keepOriginal)
                g.accuracies.assign(2 * count, 0.0f);
        }
        std::string line;
        // Lines are parsed even when loadShifts is false, which checks every value and moves the
        // reader to the next sub-file.
        for (std::size_t node = 0; node < count; ++node) {
            if (!ReadLine(line))
                return NTV2_ERR_UNEXPECTED_EOF;
            double values4[4] = {0, 0, 0, 0};
            rc = ParseShiftLine(line, values4);
            if (rc != NTV2_OK)
                return rc;
            if (loadShifts) {
                // The line gives latitude first; the arrays store longitude first, matching the
                // binary reader.
                g.shifts[2 * node] = static_cast<float>(values4[1]);
                g.shifts[2 * node + 1] = static_cast<float>(values4[0]);
                if (m_h.keepOriginal) {
                    g.accuracies[2 * node] = static_cast<float>(values4[3]);
                    g.accuracies[2 * node + 1] = static_cast<float>(values4[2]);
                }
            }
        }
        return NTV2_OK;
    }

    // Latitude shift, longitude shift and optionally the two accuracies. A line with more than 4
    // numbers has the rest in its fourth field; the numbers after the fourth are ignored. A field
    // that is not a number makes the line invalid rather than a silent zero shift.
    static int ParseShiftLine(const std::string &line, double *values)
    {
        std::vector<std::string> fields = NTv2SplitLine(line, 4);
        if (fields.size() != 2 && fields.size() != 4)
            return NTV2_ERR_INVALID_LINE;
        // Example: "1.0 2.0 0.1 0.2 9.9" gives the fields "1.0", "2.0", "0.1" and "0.2 9.9", and
        // the fourth is cut at its blank to "0.2"; three numbers make an invalid line.
        if (fields.size() == 4) {
            std::string &last = fields[3];
            const std::size_t blank = last.find_first_of(" \t");
            if (blank != std::string::npos)
                last.erase(blank);
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].empty() || !ParseReal(fields[i], values[i]) || !std::isfinite(values[i]))
                return NTV2_ERR_INVALID_LINE;
        }
        return NTV2_OK;
    }

    NTv2GridFile &m_h;
    std::int64_t m_size;
};

// Path, type and keepOriginal are set on the handle before the file is opened, so NTv2Close can
// release whatever was set when opening fails.
int OpenFile(NTv2GridFile &h, const std::string &path, NTv2FileType type, int keepOriginal)
{
    // Over-long paths are refused with the same code as a file that cannot be opened.
    if (path.size() >= static_cast<std::size_t>(NTV2_MAX_PATH_LEN))
        return NTV2_ERR_CANNOT_OPEN_FILE;
    h.path = path;
    h.fileType = type;
    h.keepOriginal = keepOriginal != 0;
    h.file = std::fopen(path.c_str(), "rb");
    if (!h.file)
        return NTV2_ERR_CANNOT_OPEN_FILE;
    // Only binary handles get a lock, since only they read the file after opening; a null lock
    // makes every lock call return at once.
    if (type == NTV2_FILE_TYPE_BIN)
        h.lock = NTv2LockCreate();
    return NTV2_OK;
}

struct ErrorEntry {
    int code;
    const char *text;
};

// NTv2ErrorText stops at the first negative code, so every code listed before the -1 entry must be
// non-negative to be found.
constexpr ErrorEntry kErrorTable[] = {
    {NTV2_OK, "No error"},
    {NTV2_ERR_NO_MEMORY, "No memory"},
    {NTV2_ERR_IOERR, "I/O error"},
    {NTV2_ERR_NULL_HDR, "NULL header"},
    {NTV2_ERR_FILE_NEEDS_FIXING, "File needs fixing"},
    {NTV2_ERR_START_GE_STOP_LAT, "LAT_MIN >= LAT_MAX"},
    {NTV2_ERR_START_GE_STOP_LON, "LON_MIN >= LON_MAX"},
    {NTV2_ERR_INVALID_LAT_MIN, "Invalid LAT_MIN"},
    {NTV2_ERR_INVALID_LAT_MAX, "Invalid LAT_MAX"},
    {NTV2_ERR_INVALID_LAT_INC, "Invalid LAT_INC"},
    {NTV2_ERR_INVALID_LON_INC, "Invalid LON_INC"},
    {NTV2_ERR_INVALID_LON_MIN, "Invalid LON_MIN"},
    {NTV2_ERR_INVALID_LON_MAX, "Invalid LON_MAX"},
    {NTV2_ERR_INVALID_NUM_OREC, "Invalid NUM_OREC"},
    {NTV2_ERR_INVALID_NUM_SREC, "Invalid NUM_SREC"},
    {NTV2_ERR_INVALID_NUM_FILE, "Invalid NUM_FILE"},
    {NTV2_ERR_INVALID_GS_TYPE, "Invalid GS_TYPE"},
    {NTV2_ERR_INVALID_GS_COUNT, "Invalid GS_COUNT"},
    {NTV2_ERR_INVALID_DELTA, "Invalid lat/lon delta"},
    {NTV2_ERR_INVALID_PARENT_NAME, "Invalid parent name"},
    {NTV2_ERR_PARENT_NOT_FOUND, "Parent not found"},
    {NTV2_ERR_NO_TOP_LEVEL_PARENT, "No top-level parent"},
    {NTV2_ERR_PARENT_LOOP, "Parent loop"},
    {NTV2_ERR_PARENT_OVERLAP, "Parent overlap"},
    {NTV2_ERR_SUBFILE_OVERLAP, "Subfile overlap"},
    {NTV2_ERR_INVALID_EXTENT, "Invalid extent"},
    {NTV2_ERR_HDRS_NOT_READ, "Headers not read yet"},
    {NTV2_ERR_UNKNOWN_FILE_TYPE, "Unknown file type"},
    {NTV2_ERR_FILE_NOT_BINARY, "File not binary"},
    {NTV2_ERR_FILE_NOT_ASCII, "File not ascii"},
    {NTV2_ERR_NULL_PATH, "NULL pathname"},
    {NTV2_ERR_ORIG_DATA_NOT_KEPT, "Original data not kept"},
    {NTV2_ERR_DATA_NOT_READ, "Data not read yet"},
    {NTV2_ERR_CANNOT_OPEN_FILE, "Cannot open file"},
    {NTV2_ERR_UNEXPECTED_EOF, "Unexpected EOF"},
    {NTV2_ERR_INVALID_LINE, "Invalid line"},
    {NTV2_ERR_TRUNCATED_FILE, "Truncated file"},
    {-1, nullptr},
};

} // namespace

// --- Open and close ---------------------------------------------------------------------------

NTv2GridFile *NTv2Open(const std::string &path, int keepOriginal, int loadShifts, int *error)
{
    // The form without an extent: every sub-grid stays whole.
    return NTv2Open(path, keepOriginal, loadShifts, nullptr, error);
}

// Returns a handle the caller must release with NTv2Close, or null with the code in *error.
// Allocation failures inside either reader, including a vector length too large to allocate,
// become NTV2_ERR_NO_MEMORY, and every failure closes the partly built handle.
NTv2GridFile *NTv2Open(const std::string &path, int keepOriginal, int loadShifts,
                       const double *extent, int *error)
{
    int dummy = 0;
    // Without an error pointer the code goes to a local, so the rest can always assign rc.
    int &rc = error ? *error : dummy;
    rc = NTV2_OK;
    if (path.empty()) {
        rc = NTV2_ERR_NULL_PATH;
        return nullptr;
    }

    // The reader is chosen by the text after the last ".", without regard to case.
    const std::size_t dot = path.find_last_of('.');
    // Example: "grid.v2.GSB" gives the extension "GSB" and the binary reader; a path without '.'
    // or with another extension is refused as of unknown type.
    NTv2FileType type = NTV2_FILE_TYPE_UNKNOWN;
    if (dot != std::string::npos) {
        const std::string ext = path.substr(dot + 1);
        if (NTv2CompareNoCase(ext.c_str(), "gsb") == 0)
            type = NTV2_FILE_TYPE_BIN;
        else if (NTv2CompareNoCase(ext.c_str(), "gsa") == 0)
            type = NTV2_FILE_TYPE_ASC;
    }
    if (type == NTV2_FILE_TYPE_UNKNOWN) {
        rc = NTV2_ERR_UNKNOWN_FILE_TYPE;
        return nullptr;
    }

    NTv2GridFile *h = nullptr;
    try {
        h = new NTv2GridFile;
        rc = OpenFile(*h, path, type, keepOriginal);
        if (rc == NTV2_OK) {
            // The size measured once here bounds every count both readers accept.
            const std::int64_t size = FileSize(h->file);
            if (size < 0) {
                rc = NTV2_ERR_IOERR;
            } else if (type == NTV2_FILE_TYPE_BIN) {
                BinaryReader reader(*h, size);
                rc = reader.Read(loadShifts != 0, extent);
            } else {
                AsciiReader reader(*h, size);
                rc = reader.Read(loadShifts != 0);
            }
        }
    } catch (const std::bad_alloc &) {
        rc = NTV2_ERR_NO_MEMORY;
    } catch (const std::length_error &) {
        rc = NTV2_ERR_NO_MEMORY;
    }
    // NTv2Close accepts null, which covers a failed new.
    if (rc != NTV2_OK) {
        NTv2Close(h);
        return nullptr;
    }
    return h;
}

// Null is accepted; the file is already closed when shifts were loaded, and ASCII handles have a
// null lock, which NTv2LockDestroy ignores.
void NTv2Close(NTv2GridFile *handle)
{
    if (!handle)
        return;
    if (handle->file)
        std::fclose(handle->file);
    handle->file = nullptr;
    NTv2LockDestroy(handle->lock);
    handle->lock = nullptr;
    delete handle;
}

// With a buffer the text is copied into it, so the buffer must hold the longest text, 22
// characters and a terminator; an unknown code is then written as its decimal number. Without a
// buffer an unknown code gives "?".
const char *NTv2ErrorText(int code, char *buffer)
{
    for (const ErrorEntry *e = kErrorTable; e->code >= 0; ++e) {
        if (e->code == code) {
            if (!buffer)
                return e->text;
            std::strcpy(buffer, e->text);
            return buffer;
        }
    }
    if (!buffer)
        return "?";
    // An int takes at most 11 characters, so the 15 allowed always suffice; on failure the buffer
    // is left empty.
    const auto [end, ec] = std::to_chars(buffer, buffer + 15, code);
    *(ec == std::errc() ? end : buffer) = 0;
    return buffer;
}

// --- Nodes and the lock -----------------------------------------------------------------------

double NTv2ReadNode(const NTv2GridFile *handle, const NTv2SubGrid *grid, int row, int column,
                    int component)
{
    // Null arguments and nodes outside the grid give 0, as do ASCII grids and closed files whose
    // shifts are not loaded; values are in file units, unconverted.
    if (!handle || !grid || row < 0 || row >= grid->rows || column < 0 || column >= grid->columns)
        return 0.0;
    const std::size_t node = static_cast<std::size_t>(row) * grid->columns + column;
    // Component 0 is the longitude shift and any other value the latitude shift, matching the pair
    // order of the shifts array.
    const std::size_t which = component == 0 ? 0 : 1;
    if (!grid->shifts.empty())
        return grid->shifts[2 * node + which];
    if (handle->fileType != NTV2_FILE_TYPE_BIN || !handle->file)
        return 0.0;

    // Latitude shift at +0, longitude shift at +4 of the 16-byte record. A grid cut to an extent
    // keeps the file's wider rows.
    const std::int64_t fileNode = static_cast<std::int64_t>(row) * grid->fileColumns + column;
    const std::int64_t offset =
        grid->dataOffset + fileNode * NTV2_REC_LEN + (which == 1 ? 0 : 4);
    unsigned char bytes[4];
    bool ok = false;
    // Seek and read happen under one hold of the lock so that two threads sharing the handle
    // cannot interleave their file positions.
    NTv2LockEnter(handle->lock);
    ok = Seek(handle->file, offset) && ReadExact(handle->file, bytes, 4);
    NTv2LockLeave(handle->lock);
    // A failed read gives 0, the same as a node outside the grid.
    return ok ? LoadFloat(bytes, handle->swapData) : 0.0;
}

NTv2Lock *NTv2LockCreate()
{
    return new NTv2Lock;
}

// entered counts the holds taken through these calls, so NTv2LockDestroy can release a held mutex
// before deleting it.
void NTv2LockEnter(NTv2Lock *lock)
{
    if (!lock)
        return;
    lock->mutex.lock();
    ++lock->entered;
}

// A leave without a matching enter is ignored, so the count never goes below zero.
void NTv2LockLeave(NTv2Lock *lock)
{
    if (!lock || lock->entered <= 0)
        return;
    --lock->entered;
    lock->mutex.unlock();
}

// Releases every hold still counted before deleting; NTv2Close calls it after closing the file.
void NTv2LockDestroy(NTv2Lock *lock)
{
    if (!lock)
        return;
    while (lock->entered > 0)
        NTv2LockLeave(lock);
    delete lock;
}

// --- Text and byte routines -------------------------------------------------------------------

std::string NTv2Trim(const std::string &text)
{
    // Strips blanks, tabs, CR, LF, form feeds and vertical tabs from both ends; text made only of
    // those gives an empty string.
    const char *ws = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(ws);
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(ws);
    return text.substr(first, last - first + 1);
}

// Returns -1, 0 or 1 on upper-cased bytes; both ending together is equality, and a string that
// ends first compares lower because its terminator is below any other byte.
int NTv2CompareNoCase(const char *a, const char *b)
{
    for (;; ++a, ++b) {
        const int ca = std::toupper(static_cast<unsigned char>(*a));
        const int cb = std::toupper(static_cast<unsigned char>(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

// Splits at runs of blanks and tabs, keeping double-quoted parts together, and puts the whole rest
// of the line into the last allowed field; matching single or double quotes around a field are
// removed. Example with maxFields 2: "GS_TYPE  SECONDS x" gives "GS_TYPE" and "SECONDS x". An
// empty line gives one empty field.
std::vector<std::string> NTv2SplitLine(const std::string &line, int maxFields)
{
    if (maxFields <= 0)
        maxFields = 64;
    std::string text = NTv2Trim(line.substr(0, NTV2_MAX_LINE_LEN));
    std::vector<std::string> fields;
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    auto unquote = [](std::string f) {
        if (f.size() >= 2 && (f.front() == '"' || f.front() == '\'') && f.back() == f.front())
            f = f.substr(1, f.size() - 2);
        return f;
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Once one slot is left, everything from here on, blanks included, becomes the final
        // field.
        if (static_cast<int>(fields.size()) == maxFields - 1) {
            fields.push_back(unquote(text.substr(pos)));
            break;
        }
        bool quoted = false;
        std::size_t end = pos;
        // Only double quotes group blanks into a field; single quotes are only stripped when they
        // enclose a whole field.
        while (end < text.size() && (quoted || !isBlank(text[end]))) {
            if (text[end] == '"')
                quoted = !quoted;
            ++end;
        }
        fields.push_back(unquote(text.substr(pos, end - pos)));
        pos = end;
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
    }
    if (fields.empty())
        fields.emplace_back();
    return fields;
}

// Copies at most 8 characters, stopping early at a zero byte, and fills the rest with blanks; out
// needs room for 9. Example: "abc" gives "abc     ".
void NTv2PadCopy(char *out, const char *text, std::size_t length)
{
    std::size_t i = 0;
    for (; i < length && i < static_cast<std::size_t>(NTV2_NAME_LEN) && text[i]; ++i)
        out[i] = text[i];
    for (; i < static_cast<std::size_t>(NTV2_NAME_LEN); ++i)
        out[i] = ' ';
    out[NTV2_NAME_LEN] = 0;
}

// From the first byte below 32 or above 127 onward every character becomes a blank: "AB" followed
// by a tab and "CD" becomes "AB      ".
void NTv2NormaliseName(char *name)
{
    bool ended = false;
    for (int i = 0; i < NTV2_NAME_LEN; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 32 || c > 127)
            ended = true;
        if (ended)
            name[i] = ' ';
    }
    name[NTV2_NAME_LEN] = 0;
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
long long NTv2Round(double value)
{
    return static_cast<long long>(value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5));
}

// Reverses each of n consecutive 4-byte groups in place.
void NTv2Swap4(void *data, std::size_t n)
{
    unsigned char *p = static_cast<unsigned char *>(data);
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
}

// Reverses each of n consecutive 8-byte groups in place.
void NTv2Swap8(void *data, std::size_t n)
{
    unsigned char *p = static_cast<unsigned char *>(data);
    for (std::size_t i = 0; i < n; ++i, p += 8)
        std::reverse(p, p + 8);
}

// Shows control bytes in caret form, byte 1 as ^A and byte 9 as ^I, and stops at the first zero
// byte or after 8 characters.
std::string NTv2Printable(const char *field)
{
    std::string out;
    for (int i = 0; i < NTV2_NAME_LEN && field[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        if (c < 32) {
            out.push_back('^');
            out.push_back(static_cast<char>(c + 64));
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// --- Cutting to an extent -----------------------------------------------------------------------

namespace {

// Nodes that lie on an edge of the extent are kept, whatever rounding the conversion of the
// limits to degrees left in them.
constexpr double kNodeTolerance = 1e-9;

// Walks the parentGrid links of the last BuildTree run, which still describe the file's tree while
// clipping.
bool AncestorInactive(const NTv2SubGrid &g)
{
    for (const NTv2SubGrid *p = g.parentGrid; p; p = p->parentGrid)
        if (!p->active)
            return true;
    return false;
}

// Cuts the shift (or accuracy) array of a loaded grid to the rows r0.. and columns c0.. kept.
void CutArray(std::vector<float> &values, int oldColumns, int r0, int c0, int rows, int columns)
{
    if (values.empty())
        return;
    // Node (r, c) of the old grid sits at pair r*oldColumns + c: with an old width of 10, r0 1 and
    // c0 2, kept node (0, 0) comes from old node 12.
    std::vector<float> cut(2 * static_cast<std::size_t>(rows) * columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const std::size_t from = static_cast<std::size_t>(r + r0) * oldColumns + (c + c0);
            const std::size_t to = static_cast<std::size_t>(r) * columns + c;
            cut[2 * to] = values[2 * from];
            cut[2 * to + 1] = values[2 * from + 1];
        }
    values.swap(cut);
}

// Reads a double as PutDouble stored it, in host order.
double HeaderDouble(const std::array<unsigned char, NTV2_HEADER_LEN> &copy, int record)
{
    double value = 0;
    std::memcpy(&value, copy.data() + record * NTV2_REC_LEN + 8, 8);
    return value;
}

void SetHeaderDouble(std::array<unsigned char, NTV2_HEADER_LEN> &copy, int record, double value)
{
    std::memcpy(copy.data() + record * NTV2_REC_LEN + 8, &value, 8);
}

// Writes only the 4 value bytes; the pad bytes were zeroed when the copy was made.
void SetHeaderInt(std::array<unsigned char, NTV2_HEADER_LEN> &copy, int record, std::int32_t value)
{
    std::memcpy(copy.data() + record * NTV2_REC_LEN + 8, &value, 4);
}

} // namespace

// Keeps, in each active grid, the nodes inside extent[0..3] = west, south, east, north in degrees,
// east positive like the grid limits; grids without a whole cell inside are dropped with all their
// descendants, and the tree is rebuilt. A null extent changes nothing.
int NTv2ClipToExtent(NTv2GridFile *handle, const double *extent)
{
    if (!handle)
        return NTV2_ERR_NULL_HDR;
    if (!extent)
        return NTV2_OK;
    // The extent must be finite with west below east and south below north.
    const double west = extent[0], south = extent[1], east = extent[2], north = extent[3];
    if (!(west < east) || !(south < north) || !std::isfinite(west) || !std::isfinite(east) ||
        !std::isfinite(south) || !std::isfinite(north))
        return NTV2_ERR_INVALID_EXTENT;

    for (NTv2SubGrid &g : handle->subGrids) {
        if (!g.active)
            continue;
        // Rows count north from latMin, columns west from lonMax.
        const double rFirst = std::ceil((south - g.latMin) / g.latInc - kNodeTolerance);
        // Example: latMin 40, latInc 0.5 and south 41.2 give (41.2 - 40) / 0.5 = 2.4, so the first
        // kept row is 3, the first node on or north of the edge.
        const double rLast = std::floor((north - g.latMin) / g.latInc + kNodeTolerance);
        // Columns count west from lonMax, so the east edge of the extent gives the first column
        // and the west edge the last.
        const double cFirst = std::ceil((g.lonMax - east) / g.lonInc - kNodeTolerance);
        const double cLast = std::floor((g.lonMax - west) / g.lonInc + kNodeTolerance);
        // The indexes are clamped to the grid, while the unclamped values still show whether the
        // extent misses the grid altogether.
        const int r0 = static_cast<int>(std::max(0.0, rFirst));
        const int r1 = static_cast<int>(std::min<double>(g.rows - 1, rLast));
        const int c0 = static_cast<int>(std::max(0.0, cFirst));
        const int c1 = static_cast<int>(std::min<double>(g.columns - 1, cLast));
        // A grid needs one whole cell to interpolate in.
        if (rFirst > g.rows - 1 || rLast < 0 || cFirst > g.columns - 1 || cLast < 0 ||
            r1 - r0 < 1 || c1 - c0 < 1) {
            g.active = false;
            continue;
        }
        // An extent that covers the whole grid leaves it untouched.
        if (r0 == 0 && c0 == 0 && r1 == g.rows - 1 && c1 == g.columns - 1)
            continue;
        const int rows = r1 - r0 + 1, columns = c1 - c0 + 1;
        CutArray(g.shifts, g.columns, r0, c0, rows, columns);
        CutArray(g.accuracies, g.columns, r0, c0, rows, columns);
        // Example: fileColumns 100, r0 2 and c0 5 move the offset by 205 records, 3280 bytes, to
        // the first kept node.
        g.dataOffset += (static_cast<std::int64_t>(r0) * g.fileColumns + c0) * NTV2_REC_LEN;
        // Nodes still in the file keep the file's row width; loaded arrays are cut to the grid.
        if (!g.shifts.empty())
            g.fileColumns = columns;

        // The limits move onto the kept nodes: rows add to latMin, and columns subtract from
        // lonMax because column 0 is the east edge.
        const double latMin = g.latMin, lonMax = g.lonMax;
        g.latMin = latMin + r0 * g.latInc;
        g.latMax = latMin + r1 * g.latInc;
        g.lonMax = lonMax - c0 * g.lonInc;
        g.lonMin = lonMax - c1 * g.lonInc;
        g.rows = rows;
        g.columns = columns;
        g.gsCount = rows * columns;

        // The kept header follows, in file units (longitudes positive west).
        if (handle->keepOriginal && g.index < static_cast<int>(handle->subFileHeaders.size())) {
            auto &copy = handle->subFileHeaders[static_cast<std::size_t>(g.index)];
            const double sLat = HeaderDouble(copy, SREC_S_LAT);
            const double eLong = HeaderDouble(copy, SREC_S_LAT + 2);
            const double latInc = HeaderDouble(copy, SREC_S_LAT + 4);
            const double lonInc = HeaderDouble(copy, SREC_S_LAT + 5);
            // Example in seconds: S_LAT 144000, LAT_INC 300 and r0 4 give a new S_LAT of 145200;
            // E_LONG grows with c0 because file longitudes are positive west.
            SetHeaderDouble(copy, SREC_S_LAT, sLat + r0 * latInc);
            SetHeaderDouble(copy, SREC_S_LAT + 1, sLat + r1 * latInc);
            SetHeaderDouble(copy, SREC_S_LAT + 2, eLong + c0 * lonInc);
            SetHeaderDouble(copy, SREC_S_LAT + 3, eLong + c1 * lonInc);
            SetHeaderInt(copy, SREC_GS_COUNT, g.gsCount);
        }
    }
    // A dropped grid takes its children with it.
    for (bool changed = true; changed;) {
        // Repeats until a pass changes nothing, so every grid below a dropped one is dropped too.
        changed = false;
        for (NTv2SubGrid &g : handle->subGrids)
            if (g.active && AncestorInactive(g)) {
                g.active = false;
                changed = true;
            }
    }
    // Arrays of dropped grids are freed, but the grids stay in the vector, so indexes into the
    // kept header copies remain valid.
    int left = 0;
    for (NTv2SubGrid &g : handle->subGrids) {
        if (g.active)
            ++left;
        else {
            g.shifts.clear();
            g.accuracies.clear();
        }
    }
    // Nothing left is refused before BuildTree, which would otherwise report a missing top-level
    // grid.
    if (left == 0)
        return NTV2_ERR_INVALID_EXTENT;
    // Rebuilt so that the top-level list and the child lists leave out the dropped grids.
    return BuildTree(*handle);
}

// --- Number formatting ------------------------------------------------------------------------

std::string NTv2FormatNumber(double value)
{
    // Zero, negative zero included, prints as "0.0"; the other forms below use "." whatever the
    // locale.
    if (value == 0)
        return "0.0";
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");

    char buf[64];
    // The 16-digit scientific form gives the exponent and the last two digits.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 15);
    // The exponent is read back from the text after 'e', skipping its '+', which std::from_chars
    // does not accept.
    std::string sci(buf, res.ptr);
    const std::size_t e = sci.find('e');
    int exponent = 0;
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                    exponent);
    // The last two of the 16 significant digits, just before 'e'. Example: 0.1 prints as
    // 1.000000000000000e-01, the tail is "00", and 15 digits are used.
    const std::string tail = sci.substr(e - 2, 2);
    int digits = 16;
    // A tail of "00" or "99" below exponent 12 is taken as the rounding of a value with 15
    // significant digits, so it is printed with 15.
    if (exponent < 12 && (tail == "00" || tail == "99"))
        digits = 15;
    // A rounding to 15 digits can carry into the next power of ten (9.99...e4 -> 1.00e5).
    if (digits == 15) {
        // The exponent is read again because the 15-digit rounding may have carried into it.
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
        sci.assign(buf, res.ptr);
        const std::size_t e15 = sci.find('e');
        std::from_chars(sci.data() + e15 + 1 + (sci[e15 + 1] == '+' ? 1 : 0),
                        sci.data() + sci.size(), exponent);
    }

    // Decimals needed after the point for the chosen digits: 0.1 with exponent -1 and 15 digits
    // gets 15, which the trimming below cuts to "0.1".
    const int decimals = std::max(0, digits - 1 - exponent);
    std::string text;
    if (exponent >= digits - 1) {
        // A whole number of more digits than are significant: the significant digits and zeros
        // (printing the exact binary value would show digits that mean nothing).
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                            digits - 1);
        const std::string mant(buf, std::find(buf, res.ptr, 'e'));
        for (char ch : mant)
            if (ch != '.')
                text.push_back(ch);
        // Example: 1e20 becomes the significant digits followed by zeros, "100000000000000000000",
        // then ".0".
        text.append(static_cast<std::size_t>(exponent - (digits - 1)), '0');
        // More than 24 digits falls back to the general form, for example "1e+30".
        if (text.size() <= 24)
            return text + ".0";
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
        return std::string(buf, res.ptr);
    }
    res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // Fixed text longer than 24 characters falls back to the general form too.
    if (res.ec == std::errc() && res.ptr - buf <= 24) {
        text.assign(buf, res.ptr);
        if (text.find('.') == std::string::npos)
            text += ".0";
        // Trailing zeros go but one digit stays after the point: "2.500" becomes "2.5" and "3.000"
        // becomes "3.0".
        while (text.size() >= 2 && text.back() == '0' && text[text.size() - 2] != '.')
            text.pop_back();
        return text;
    }
    res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
    return std::string(buf, res.ptr);
}

// --- Keyword checks ---------------------------------------------------------------------------

namespace {

// The expected keywords in record order, blank-padded to 8, against which CheckHeader compares the
// kept copies.
constexpr const char *kOverviewKeywords[NTV2_NUM_OREC] = {
    "NUM_OREC", "NUM_SREC", "NUM_FILE", "GS_TYPE ", "VERSION ", "SYSTEM_F",
    "SYSTEM_T", "MAJOR_F ", "MINOR_F ", "MAJOR_T ", "MINOR_T "};
constexpr const char *kSubFileKeywords[NTV2_NUM_SREC] = {
    "SUB_NAME", "PARENT  ", "CREATED ", "UPDATED ", "S_LAT   ", "N_LAT   ",
    "E_LONG  ", "W_LONG  ", "LAT_INC ", "LONG_INC", "GS_COUNT"};

std::string Field8(const unsigned char *p)
{
    return std::string(reinterpret_cast<const char *>(p), NTV2_NAME_LEN);
}

// A text value in its printable form, 8 characters: zero bytes (C-style padding) become blanks,
// other control characters their "^" form, the whole cut or padded to 8.
std::string PrintableText(const std::string &field)
{
    // Example: "AB" followed by six zero bytes becomes "AB      "; the result is always 8
    // characters.
    std::string blanked = field;
    std::replace(blanked.begin(), blanked.end(), '\0', ' ');
    std::string printable = NTv2Printable(blanked.c_str());
    printable.resize(NTV2_NAME_LEN, ' ');
    return printable;
}

// A null stream silences the reports; the checks still run and still repair.
void Report(std::ostream *stream, const std::string &line)
{
    if (stream)
        *stream << line;
}

// Checks one header copy; texts are the record positions that hold text values.
bool CheckHeader(std::array<unsigned char, NTV2_HEADER_LEN> &copy, const char *const *keywords,
                 int firstText, int lastText, std::ostream *stream, const std::string &prefix)
{
    // Walks NTV2_NUM_OREC records for both kinds of header, so overview and sub-file headers must
    // have the same record count; a wrong keyword is replaced and a text holding zero or control
    // bytes is replaced by its printable form, each reported.
    bool repaired = false;
    for (int r = 0; r < NTV2_NUM_OREC; ++r) {
        unsigned char *rec = copy.data() + r * NTV2_REC_LEN;
        const std::string keyword = Field8(rec);
        if (keyword != keywords[r]) {
            Report(stream, prefix + "\"" + NTv2Printable(std::string(keyword).c_str()) +
                               "\" should be \"" + keywords[r] + "\"\n");
            std::memcpy(rec, keywords[r], NTV2_NAME_LEN);
            repaired = true;
        }
        if (r >= firstText && r <= lastText) {
            const std::string text = Field8(rec + 8);
            const std::string printable = PrintableText(text);
            // A text already printable compares equal and is left as it is.
            if (text != printable) {
                Report(stream, prefix + "\"" + NTv2Printable(text.c_str()) +
                                   "\" should be \"" + printable + "\"\n");
                std::memcpy(rec + 8, printable.data(), NTV2_NAME_LEN);
                repaired = true;
            }
        }
    }
    return repaired;
}

} // namespace

// Needs the kept copies; repairs stay in them, and NTV2_ERR_FILE_NEEDS_FIXING reports that any
// copy was changed.
int NTv2CheckKeywords(NTv2GridFile *handle, std::ostream *stream)
{
    if (!handle)
        return NTV2_ERR_NULL_HDR;
    if (!handle->keepOriginal)
        return NTV2_ERR_ORIG_DATA_NOT_KEPT;
    bool repaired = CheckHeader(handle->overviewHeader, kOverviewKeywords, OREC_GS_TYPE,
                                OREC_GS_TYPE + 3, stream, "  overview record: ");
    for (std::size_t i = 0; i < handle->subFileHeaders.size(); ++i) {
        char prefix[32];
        // Example prefix: "  subfile rec   3: ".
        std::snprintf(prefix, sizeof prefix, "  subfile rec %3d: ", static_cast<int>(i));
        repaired |= CheckHeader(handle->subFileHeaders[i], kSubFileKeywords, SREC_SUB_NAME,
                                SREC_SUB_NAME + 3, stream, prefix);
    }
    return repaired ? NTV2_ERR_FILE_NEEDS_FIXING : NTV2_OK;
}

// --- Sub-grid checks --------------------------------------------------------------------------

namespace {

// Whether q is a whole number, within the rounding left by converting limits to degrees.
bool IsWhole(double q)
{
    return std::fabs(q - std::round(q)) <= 1e-6;
}

} // namespace

// Checks that a child grid refines its parent and lies on the parent's grid lines within it; each
// problem is reported and the first code returned, and top-level grids always pass.
int NTv2CheckSubGrid(const NTv2GridFile *handle, const NTv2SubGrid *grid, std::ostream *stream)
{
    if (!handle || !grid)
        return NTV2_ERR_NULL_HDR;
    const NTv2SubGrid *p = grid->parentGrid;
    if (!p)
        return NTV2_OK;
    int first = NTV2_OK;
    auto fault = [&](int code) {
        Report(stream, "  sub-grid \"" + NTv2Printable(grid->name) + "\": " +
                           NTv2ErrorText(code, nullptr) + "\n");
        if (first == NTV2_OK)
            first = code;
    };
    // Margins in degrees for "inside the parent": a small part of the child's interval.
    const double latTol = grid->latInc * 1e-6, lonTol = grid->lonInc * 1e-6;
    // The child refines the parent: the parent's interval is a whole number of the child's, and
    // the child's edges lie on the parent's grid lines so that its nodes meet the parent's.
    if (!IsWhole(p->latInc / grid->latInc) || p->latInc / grid->latInc < 1 - 1e-6)
        fault(NTV2_ERR_INVALID_LAT_INC);
    // Example: a parent interval of 300 over a child of 60 gives 5, whole and at least 1; a child
    // of 120 gives 2.5 and fails.
    if (!IsWhole(p->lonInc / grid->lonInc) || p->lonInc / grid->lonInc < 1 - 1e-6)
        fault(NTV2_ERR_INVALID_LON_INC);
    // Edges are measured from the parent's south edge and from its east edge, lonMax, in parent
    // intervals, so each must fall on a parent node line.
    if (grid->latMin < p->latMin - latTol || !IsWhole((grid->latMin - p->latMin) / p->latInc))
        fault(NTV2_ERR_INVALID_LAT_MIN);
    if (grid->latMax > p->latMax + latTol || !IsWhole((grid->latMax - p->latMin) / p->latInc))
        fault(NTV2_ERR_INVALID_LAT_MAX);
    if (grid->lonMin < p->lonMin - lonTol || !IsWhole((p->lonMax - grid->lonMin) / p->lonInc))
        fault(NTV2_ERR_INVALID_LON_MIN);
    if (grid->lonMax > p->lonMax + lonTol || !IsWhole((p->lonMax - grid->lonMax) / p->lonInc))
        fault(NTV2_ERR_INVALID_LON_MAX);
    return first;
}

// True only when the interiors overlap: grids that merely share an edge, within a billionth of the
// smaller interval, do not count.
bool NTv2GridsOverlap(const NTv2SubGrid *a, const NTv2SubGrid *b)
{
    if (!a || !b)
        return false;
    const double latTol = std::min(a->latInc, b->latInc) * 1e-9;
    const double lonTol = std::min(a->lonInc, b->lonInc) * 1e-9;
    return a->latMin < b->latMax - latTol && b->latMin < a->latMax - latTol &&
           a->lonMin < b->lonMax - lonTol && b->lonMin < a->lonMax - lonTol;
}

// --- Writers ----------------------------------------------------------------------------------

namespace {

// The active grids with every child after its parent: each top-level grid followed by its
// descendants, depth first, in file order within each level.
std::vector<const NTv2SubGrid *> WriteOrder(const NTv2GridFile &h)
{
    // Depth first with an explicit stack, so a deep tree cannot exhaust the call stack.
    std::vector<const NTv2SubGrid *> order;
    std::vector<const NTv2SubGrid *> stack;
    for (const NTv2SubGrid *top = h.firstTopLevel; top; top = top->nextSibling) {
        stack.push_back(top);
        while (!stack.empty()) {
            const NTv2SubGrid *g = stack.back();
            stack.pop_back();
            order.push_back(g);
            std::vector<const NTv2SubGrid *> children;
            for (const NTv2SubGrid *c = g->firstChild; c; c = c->nextSibling)
                children.push_back(c);
            // Children are pushed in reverse so that the first child is popped first, keeping file
            // order among siblings.
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
    }
    return order;
}

// What both writers need before they start.
int PrepareWrite(NTv2GridFile *h, const std::string &path)
{
    // Both writers build every header from the kept copies, looked up by each grid's index, and
    // every active grid needs its nodes in memory or a binary file still open. The keyword check
    // then repairs the copies so the output has standard keywords; its return code is not an error
    // here.
    if (!h)
        return NTV2_ERR_NULL_HDR;
    if (path.empty())
        return NTV2_ERR_NULL_PATH;
    if (!h->keepOriginal || h->subFileHeaders.size() != h->subGrids.size())
        return NTV2_ERR_ORIG_DATA_NOT_KEPT;
    for (const NTv2SubGrid &g : h->subGrids)
        if (g.active && g.shifts.empty() && !(h->fileType == NTV2_FILE_TYPE_BIN && h->file))
            return NTV2_ERR_DATA_NOT_READ;
    (void)NTv2CheckKeywords(h, nullptr);
    return NTV2_OK;
}

// The node values of one record: latitude shift, longitude shift, latitude accuracy, longitude
// accuracy (file units, longitude positive west).
void NodeValues(const NTv2GridFile &h, const NTv2SubGrid &g, int r, int c, float out[4])
{
    // Nodes still in a binary file: the whole record, accuracies included, under the file's lock.
    if (g.shifts.empty() && h.fileType == NTV2_FILE_TYPE_BIN && h.file) {
        // A failed read gives zeros for all four values.
        const std::int64_t offset =
            g.dataOffset + (static_cast<std::int64_t>(r) * g.fileColumns + c) * NTV2_REC_LEN;
        unsigned char rec[NTV2_REC_LEN];
        NTv2LockEnter(h.lock);
        const bool ok = Seek(h.file, offset) && ReadExact(h.file, rec, sizeof rec);
        NTv2LockLeave(h.lock);
        for (int k = 0; k < 4; ++k)
            out[k] = ok ? LoadFloat(rec + 4 * k, h.swapData) : 0.0f;
        return;
    }
    // From memory: NTv2ReadNode with component 1 gives the latitude shift and with 0 the longitude
    // shift; accuracies only when an array of the same size was kept.
    const std::size_t node = static_cast<std::size_t>(r) * g.columns + c;
    out[0] = static_cast<float>(NTv2ReadNode(&h, &g, r, c, 1));
    out[1] = static_cast<float>(NTv2ReadNode(&h, &g, r, c, 0));
    const bool acc = g.accuracies.size() == g.shifts.size() && !g.accuracies.empty();
    out[2] = acc ? g.accuracies[2 * node + 1] : 0.0f;
    out[3] = acc ? g.accuracies[2 * node] : 0.0f;
}

// Writes through a temporary file beside the target, renamed into place once complete: the
// user's old file stays whole if anything fails.
template <typename WriteBody>
int WriteThroughTemporary(const std::string &path, const char *mode, WriteBody body)
{
    // Leaves room for the ".tmp~" suffix within NTV2_MAX_PATH_LEN.
    if (path.size() >= static_cast<std::size_t>(NTV2_MAX_PATH_LEN) - 8)
        return NTV2_ERR_CANNOT_OPEN_FILE;
    const std::string temp = path + ".tmp~";
    std::FILE *f = std::fopen(temp.c_str(), mode);
    if (!f)
        return NTV2_ERR_CANNOT_OPEN_FILE;
    // Out-of-memory inside the body becomes a code, so the temporary file is still closed and
    // removed.
    int rc = NTV2_OK;
    try {
        rc = body(f);
    } catch (const std::bad_alloc &) {
        rc = NTV2_ERR_NO_MEMORY;
    }
    // Buffered write errors may only show at flush or close, so both are checked before the
    // rename; the first failure code is kept.
    if (std::fflush(f) != 0 || std::ferror(f))
        rc = rc == NTV2_OK ? NTV2_ERR_IOERR : rc;
    if (std::fclose(f) != 0 && rc == NTV2_OK)
        rc = NTV2_ERR_IOERR;
    if (rc == NTV2_OK && std::rename(temp.c_str(), path.c_str()) != 0)
        rc = NTV2_ERR_IOERR;
    // On any failure only the temporary file is removed; the target is never touched.
    if (rc != NTV2_OK)
        std::remove(temp.c_str());
    return rc;
}

// Copies the float's 4 bytes and reverses them when bigEndian is set, as ConvertHeader does for
// header values.
void Store32(unsigned char *p, const void *value, bool bigEndian)
{
    std::memcpy(p, value, 4);
    if (bigEndian)
        NTv2Swap4(p, 1);
}

// A kept header copy (native order) in the byte order of the output. ints and doubles name the
// records that hold those values.
void ConvertHeader(unsigned char *rec, const std::vector<int> &ints, const std::vector<int> &doubles,
                   bool bigEndian)
{
    if (!bigEndian)
        return;
    for (int r : ints)
        NTv2Swap4(rec + r * NTV2_REC_LEN + 8, 1);
    for (int r : doubles)
        NTv2Swap8(rec + r * NTV2_REC_LEN + 8, 1);
}

std::string Trimmed8(const unsigned char *p)
{
    return NTv2Trim(std::string(reinterpret_cast<const char *>(p), NTV2_NAME_LEN));
}

} // namespace

// Writes the active grids, parents before children, as a padded binary file. NTV2_ORDER_AS_READ
// keeps the order of the file read (swapData marks a big-endian one), NTV2_ORDER_OPPOSITE flips
// it, and any other value writes with bigEndian off.
int NTv2WriteBinary(NTv2GridFile *handle, const std::string &path, int byteOrder)
{
    int rc = PrepareWrite(handle, path);
    if (rc != NTV2_OK)
        return rc;
    bool bigEndian = false;
    if (byteOrder == NTV2_ORDER_AS_READ)
        bigEndian = handle->swapData;
    else if (byteOrder == NTV2_ORDER_OPPOSITE)
        bigEndian = !handle->swapData;
    const std::vector<const NTv2SubGrid *> order = WriteOrder(*handle);

    return WriteThroughTemporary(path, "wb", [&](std::FILE *f) {
        std::array<unsigned char, NTV2_HEADER_LEN> overview = handle->overviewHeader;
        // NUM_FILE becomes the number of grids written, since clipping may have dropped some.
        const std::int32_t numFile = static_cast<std::int32_t>(order.size());
        std::memcpy(overview.data() + OREC_NUM_FILE * NTV2_REC_LEN + 8, &numFile, 4);
        // The pads of the three integer records are zeroed, so the output always has the padded
        // layout.
        for (int r = OREC_NUM_OREC; r <= OREC_NUM_FILE; ++r)
            std::memset(overview.data() + r * NTV2_REC_LEN + 12, 0, 4);
        ConvertHeader(overview.data(), {0, 1, 2}, {7, 8, 9, 10}, bigEndian);
        if (std::fwrite(overview.data(), 1, overview.size(), f) != overview.size())
            return static_cast<int>(NTV2_ERR_IOERR);

        std::vector<unsigned char> row;
        for (const NTv2SubGrid *g : order) {
            std::array<unsigned char, NTV2_HEADER_LEN> header =
                handle->subFileHeaders[static_cast<std::size_t>(g->index)];
            // Name and parent come from the grid, normalised and possibly set to NONE, rather than
            // from the raw copy.
            std::memcpy(header.data() + SREC_SUB_NAME * NTV2_REC_LEN + 8, g->name, NTV2_NAME_LEN);
            std::memcpy(header.data() + SREC_PARENT * NTV2_REC_LEN + 8, g->parent, NTV2_NAME_LEN);
            const std::int32_t count = g->gsCount;
            std::memcpy(header.data() + SREC_GS_COUNT * NTV2_REC_LEN + 8, &count, 4);
            std::memset(header.data() + SREC_GS_COUNT * NTV2_REC_LEN + 12, 0, 4);
            ConvertHeader(header.data(), {SREC_GS_COUNT}, {4, 5, 6, 7, 8, 9}, bigEndian);
            if (std::fwrite(header.data(), 1, header.size(), f) != header.size())
                return static_cast<int>(NTV2_ERR_IOERR);
            // One output row is built and written at a time.
            row.assign(static_cast<std::size_t>(g->columns) * NTV2_REC_LEN, 0);
            for (int r = 0; r < g->rows; ++r) {
                for (int c = 0; c < g->columns; ++c) {
                    float values[4];
                    NodeValues(*handle, *g, r, c, values);
                    unsigned char *rec = row.data() + static_cast<std::size_t>(c) * NTV2_REC_LEN;
                    for (int k = 0; k < 4; ++k)
                        Store32(rec + 4 * k, &values[k], bigEndian);
                }
                if (std::fwrite(row.data(), 1, row.size(), f) != row.size())
                    return static_cast<int>(NTV2_ERR_IOERR);
            }
        }
        // "END" padded with blanks to 8 characters; the value bytes are zero.
        unsigned char end[NTV2_REC_LEN] = {'E', 'N', 'D', ' ', ' ', ' ', ' ', ' '};
        if (std::fwrite(end, 1, sizeof end, f) != sizeof end)
            return static_cast<int>(NTV2_ERR_IOERR);
        return static_cast<int>(NTV2_OK);
    });
}

// Writes the same grids in the same order as the binary writer: 11 lines "KEYWORD value" per
// header, then one line of four right-aligned numbers per node, in file units. Opened in text mode
// "w", so line ends follow the platform.
int NTv2WriteAscii(NTv2GridFile *handle, const std::string &path)
{
    int rc = PrepareWrite(handle, path);
    if (rc != NTV2_OK)
        return rc;
    const std::vector<const NTv2SubGrid *> order = WriteOrder(*handle);

    return WriteThroughTemporary(path, "w", [&](std::FILE *f) {
        std::string out;
        // The keyword as its 8 stored characters, a blank, then the value.
        auto put = [&](const unsigned char *rec, const std::string &value) {
            out.append(reinterpret_cast<const char *>(rec), NTV2_NAME_LEN);
            out.push_back(' ');
            out += value;
            out.push_back('\n');
        };
        auto flush = [&]() {
            const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
            out.clear();
            return ok;
        };
        auto intValue = [](const unsigned char *rec) {
            std::int32_t v = 0;
            std::memcpy(&v, rec + 8, 4);
            return std::to_string(v);
        };
        auto doubleValue = [](const unsigned char *rec) {
            double v = 0;
            std::memcpy(&v, rec + 8, 8);
            return NTv2FormatNumber(v);
        };

        const unsigned char *ov = handle->overviewHeader.data();
        for (int r = 0; r < NTV2_NUM_OREC; ++r) {
            const unsigned char *rec = ov + r * NTV2_REC_LEN;
            // NUM_FILE counts the grids written, as in the binary writer.
            if (r == OREC_NUM_FILE)
                put(rec, std::to_string(order.size()));
            else if (r < OREC_GS_TYPE)
                put(rec, intValue(rec));
            else if (r < OREC_MAJOR_F)
                put(rec, Trimmed8(rec + 8));
            else
                put(rec, doubleValue(rec));
        }
        for (const NTv2SubGrid *g : order) {
            const unsigned char *hd =
                handle->subFileHeaders[static_cast<std::size_t>(g->index)].data();
            for (int r = 0; r < NTV2_NUM_SREC; ++r) {
                const unsigned char *rec = hd + r * NTV2_REC_LEN;
                // Name and parent come from the grid, trimmed, as in the binary writer; GS_COUNT
                // comes from the grid too, since clipping may have changed it.
                if (r == SREC_SUB_NAME)
                    put(rec, NTv2Trim(std::string(g->name, NTV2_NAME_LEN)));
                else if (r == SREC_PARENT)
                    put(rec, NTv2Trim(std::string(g->parent, NTV2_NAME_LEN)));
                else if (r < SREC_S_LAT)
                    put(rec, Trimmed8(rec + 8));
                else if (r < SREC_GS_COUNT)
                    put(rec, doubleValue(rec));
                else
                    put(rec, std::to_string(g->gsCount));
            }
            for (int r = 0; r < g->rows; ++r) {
                for (int c = 0; c < g->columns; ++c) {
                    float values[4];
                    NodeValues(*handle, *g, r, c, values);
                    for (int k = 0; k < 4; ++k) {
                        // Right-aligned in 16 characters; a longer number still gets a blank
                        // before it so that the columns never run together.
                        const std::string number = NTv2FormatNumber(values[k]);
                        out.append(number.size() < 16 ? 16 - number.size() : 1, ' ');
                        out += number;
                    }
                    out.push_back('\n');
                }
                // The text is written out whenever it passes 64 KiB, after a whole row, so memory
                // stays bounded for large grids.
                if (out.size() > (1u << 16) && !flush())
                    return static_cast<int>(NTV2_ERR_IOERR);
            }
        }
        out += "END\n";
        return static_cast<int>(flush() ? NTV2_OK : NTV2_ERR_IOERR);
    });
}

// --- Dump -------------------------------------------------------------------------------------

namespace {

// printf's "%W.Pf" with "." whatever the locale.
std::string Fixed(double value, int width, int precision)
{
    char buf[400];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    // Falls back to NTv2FormatNumber when the fixed form does not fit the buffer. Example:
    // Fixed(1.5, 8, 3) gives "   1.500".
    std::string text = res.ec == std::errc() ? std::string(buf, res.ptr) : NTv2FormatNumber(value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

// Right-aligns the number in width characters; a longer number is not cut.
std::string Int(long long value, int width)
{
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

// One line per record: the keyword, then the value as an integer when its record is in ints, as
// quoted text in the text range, otherwise as a double; sub-file headers are walked with the same
// record count.
void DumpHeader(std::ostream &s, const unsigned char *header, int textFirst, int textLast,
                const std::vector<int> &ints)
{
    for (int r = 0; r < NTV2_NUM_OREC; ++r) {
        const unsigned char *rec = header + r * NTV2_REC_LEN;
        s << "  " << NTv2Printable(std::string(reinterpret_cast<const char *>(rec), 8).c_str())
          << "  ";
        if (std::find(ints.begin(), ints.end(), r) != ints.end()) {
            std::int32_t v = 0;
            std::memcpy(&v, rec + 8, 4);
            s << v;
        } else if (r >= textFirst && r <= textLast) {
            s << '"' << NTv2Printable(std::string(reinterpret_cast<const char *>(rec + 8), 8).c_str())
              << '"';
        } else {
            double v = 0;
            std::memcpy(&v, rec + 8, 8);
            s << NTv2FormatNumber(v);
        }
        s << '\n';
    }
}

} // namespace

// Prints the path, the overview copy when kept, the counts and the tree; then, for a valid subGrid
// index, that grid's header copy and its limits in degrees, and with dumpNodes every node as four
// values in file units.
int NTv2Dump(const NTv2GridFile *handle, std::ostream &s, int subGrid, bool dumpNodes)
{
    if (!handle)
        return NTV2_ERR_NULL_HDR;
    s << "file: " << handle->path << '\n';
    if (handle->keepOriginal) {
        s << "overview header\n";
        DumpHeader(s, handle->overviewHeader.data(), OREC_GS_TYPE, OREC_GS_TYPE + 3, {0, 1, 2});
    }
    // num-recs is the count read from the file, dropped grids included.
    s << "num-recs    " << Int(handle->numFiles, 6) << '\n';
    s << "num-parents " << Int(handle->numTopLevel, 6) << '\n';
    // The tree, one line per active grid, indented by its depth.
    for (const NTv2SubGrid *g : WriteOrder(*handle)) {
        // Depth is the number of parent steps, which sets the indentation.
        int depth = 0;
        for (const NTv2SubGrid *p = g->parentGrid; p; p = p->parentGrid)
            ++depth;
        s << std::string(2 + 2 * static_cast<std::size_t>(depth), ' ') << Int(g->index, 4) << "  \""
          << NTv2Printable(g->name) << "\"  children " << g->numChildren << '\n';
    }
    // A negative or too large index stops after the tree without error.
    if (subGrid < 0 || subGrid >= static_cast<int>(handle->subGrids.size()))
        return NTV2_OK;

    // Inactive grids can be dumped too; their limits show the last values set.
    const NTv2SubGrid &g = handle->subGrids[static_cast<std::size_t>(subGrid)];
    s << "sub-grid " << subGrid << " \"" << NTv2Printable(g.name) << "\" parent \""
      << NTv2Printable(g.parent) << "\"\n";
    if (handle->keepOriginal && subGrid < static_cast<int>(handle->subFileHeaders.size()))
        DumpHeader(s, handle->subFileHeaders[static_cast<std::size_t>(subGrid)].data(),
                   SREC_SUB_NAME, SREC_SUB_NAME + 3, {SREC_GS_COUNT});
    s << "  lat-min " << NTv2FormatNumber(g.latMin) << "  lat-max " << NTv2FormatNumber(g.latMax)
      << "  lat-inc " << NTv2FormatNumber(g.latInc) << '\n';
    s << "  lon-min " << NTv2FormatNumber(g.lonMin) << "  lon-max " << NTv2FormatNumber(g.lonMax)
      << "  lon-inc " << NTv2FormatNumber(g.lonInc) << '\n';
    s << "  rows " << g.rows << "  columns " << g.columns << "  count " << g.gsCount << '\n';
    if (!dumpNodes)
        return NTV2_OK;
    // Nodes of an ASCII grid whose shifts were not loaded print as zeros.
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c) {
            float v[4];
            NodeValues(*handle, g, r, c, v);
            s << Int(r, 6) << "  " << Int(c, 6) << "  " << Fixed(v[0], 14, 8) << "  "
              << Fixed(v[1], 14, 8) << "  " << Fixed(v[2], 14, 8) << "  " << Fixed(v[3], 14, 8)
              << '\n';
        }
    return NTV2_OK;
}
