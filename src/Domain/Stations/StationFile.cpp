#include "Domain/Stations/StationFile.h"

#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/Stations/StationFields.h"
#include "Domain/Stations/StationIdentity.h"
#include "Utils/Fileutils.h"
#include "Utils/FolderLock.h"
#include "Utils/Pathutils.h"
#include "Utils/Stringutils.h"
#include "Utils/UiHooks.h"
#include "Utils/UndoGuard.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <set>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Closes a descriptor when the scope ends.
struct FdCloser {
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads exactly `size` bytes; false on an error or an early end of file.
bool ReadExactly(int fd, char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, data, size);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0) {
            errno = 0;
            return false;
        }
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

std::string ErrnoText()
{
    return errno != 0 ? std::string(std::strerror(errno)) : std::string("the file ended early");
}

// Why a file could not be opened or made, in words: a missing folder is named as such.
std::string OpenFailure(const std::string &path, int error)
{
    if (error == ENOENT) {
        const std::string folder = GetDirectoryName(path);
        struct stat info {};
        if (!folder.empty() && ::stat(folder.c_str(), &info) != 0)
            return "the folder " + folder + " does not exist";
    }
    if (error == EACCES)
        return "no permission to read it (" + std::string(std::strerror(error)) + ")";
    return std::strerror(error);
}

// What reading a station file found.
struct FileContent {
    // NoMemory: the records could not be held; says nothing of the file itself.
    enum Outcome { Whole, Missing, Failed, NoMemory, Partial, NotStations } outcome = Failed;
    std::vector<KelvarinStation> records; // names normalised; empty for NotStations
    FileVersion version;                  // of what was read
    std::size_t partial = 0;              // bytes after the whole records
    std::string error;                    // why, for every outcome but Whole and Missing
};

// Reads the whole station file; `room` reserves space for stations added later.
FileContent ReadStationFile(const std::string &path, bool room)
{
    FileContent c;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT && ::access(GetDirectoryName(path).empty() ? "." : GetDirectoryName(path).c_str(),
                                        F_OK) == 0) {
            c.outcome = FileContent::Missing;
            return c;
        }
        c.error = "unable to open station file " + path + ": " + OpenFailure(path, errno);
        return c;
    }
    FdCloser closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !c.version.Take(fd)) {
        c.error = "unable to read station file " + path + ": " + std::strerror(errno);
        return c;
    }
    if (S_ISDIR(info.st_mode)) {
        c.error = "unable to read station file " + path + ": it is a folder";
        return c;
    }
    const auto length = static_cast<std::uint64_t>(info.st_size);
    const std::size_t count = length / StationRecordSize;
    c.partial = length % StationRecordSize;
    try {
        // Room for the stations added later, so that an append to a large file does not move
        // every record (pages that are never touched cost no memory).
        ReserveStationRecords(c.records, room ? count + count / 4 + 64 : count);
        c.records.resize(count);
    } catch (const std::bad_alloc &) {
        c.records = {};
        c.outcome = FileContent::NoMemory;
        c.error = "not enough memory to read station file " + path;
        return c;
    }
    if (!ReadExactly(fd, reinterpret_cast<char *>(c.records.data()), count * StationRecordSize)) {
        c.records = {};
        c.error = "unable to read station file " + path + ": " + ErrnoText();
        return c;
    }
    // Bytes of another kind of file are not shown as stations.
    std::size_t faulty = 0;
    std::string first;
    for (std::size_t i = 0; i < c.records.size(); ++i) {
        const std::string fault = StationRecordFault(c.records[i]);
        if (fault.empty())
            continue;
        if (faulty++ == 0)
            first = "record " + std::to_string(i + 1) + ": " + fault;
    }
    if (faulty > 0) {
        const std::size_t total = c.records.size();
        std::string counted;
        if (total == 1)
            counted = "its record does not read as a station";
        else if (faulty == total)
            counted = "none of its " + std::to_string(total) + " records reads as a station";
        else
            counted = std::to_string(faulty) + " of its " + std::to_string(total) + " records " +
                      (faulty == 1 ? "does not read as a station" : "do not read as stations");
        c.error = path + " is not a station file: " + counted + " (" + first + ")";
        c.records = {};
        c.outcome = FileContent::NotStations;
        return c;
    }
    for (KelvarinStation &record : c.records)
        NormaliseStationName(record.name);
    if (c.partial != 0) {
        c.error = "station file " + path + " ends in " + std::to_string(c.partial) +
                  " bytes that are not a whole station record; it is opened read-only so that they are kept";
        c.outcome = FileContent::Partial;
        return c;
    }
    c.outcome = FileContent::Whole;
    return c;
}

// A station's key in a merge: its code, and which of the stations with that code it is.
using StationKey = std::pair<int, int>;

std::vector<StationKey> KeysOf(const std::vector<KelvarinStation> &records)
{
    std::vector<StationKey> keys;
    keys.reserve(records.size());
    std::map<int, int> seen;
    for (const KelvarinStation &record : records)
        keys.emplace_back(record.code, seen[record.code]++);
    return keys;
}

std::map<StationKey, std::size_t> IndexOf(const std::vector<StationKey> &keys)
{
    std::map<StationKey, std::size_t> index;
    for (std::size_t i = 0; i < keys.size(); ++i)
        index.emplace(keys[i], i);
    return index;
}

bool SameRecord(const KelvarinStation &a, const KelvarinStation &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string StationText(const KelvarinStation &record)
{
    std::string text = "station " + std::to_string(record.code);
    if (const std::string name = record.GetName(); !name.empty())
        text += " \"" + name + "\"";
    return text;
}

// Puts the changes from `base` to `ours` on `theirs`, station by station (see the head of the
// header). The stations that both changed are named in `conflicts`, and nothing is merged then.
//
// A code is given again once its station is deleted, so the record the other copy holds under a
// code may be another station than the one this copy read there: the other copy deleted that one
// and gave its code to a station it added. Such a record is taken as added there, never as a
// change of the station read here, so that a change made here is not written over it.
std::vector<KelvarinStation> MergeStations(const std::vector<KelvarinStation> &base,
                                           const std::vector<KelvarinStation> &ours,
                                           const std::vector<KelvarinStation> &theirs,
                                           const Domain::StationLookup &lookup,
                                           std::vector<std::string> &conflicts)
{
    const std::vector<StationKey> ourKeys = KeysOf(ours), theirKeys = KeysOf(theirs);
    const auto baseIndex = IndexOf(KeysOf(base)), ourIndex = IndexOf(ourKeys);
    std::vector<bool> taken(ours.size(), false);
    std::vector<KelvarinStation> merged;
    merged.reserve(theirs.size() + ours.size());
    // In the other copy's order, each of its stations as this copy leaves it.
    for (std::size_t i = 0; i < theirs.size(); ++i) {
        const KelvarinStation &t = theirs[i];
        const auto b = baseIndex.find(theirKeys[i]);
        if (b == baseIndex.end()) {
            merged.push_back(t); // added there (one added here with its code is appended below)
            continue;
        }
        const KelvarinStation &was = base[b->second];
        // Deleted there, its code given to `t` (a record left as it was is the same station).
        const bool replaced = !SameRecord(t, was) && !Domain::IsSameStation(was, t);
        const auto o = ourIndex.find(theirKeys[i]);
        if (o == ourIndex.end()) { // deleted here
            // Only the station as it was read here is deleted: a delete never takes a record
            // that the user was not shown, whether it is that station changed or another one.
            if (replaced)
                conflicts.push_back(StationText(was) + " was deleted here, and " + std::to_string(t.code) +
                                    " there is now " + Domain::StationDescription(t) +
                                    ", which may be that station changed or another station given its code");
            else if (!SameRecord(t, was))
                conflicts.push_back(StationText(t) + " was deleted here and changed there");
            continue;
        }
        taken[o->second] = true;
        const KelvarinStation &mine = ours[o->second];
        if (SameRecord(mine, was) || SameRecord(mine, t)) {
            merged.push_back(t);
            continue;
        }
        if (replaced) {
            conflicts.push_back(StationText(was) + " was changed here and deleted there, and " +
                                std::to_string(t.code) + " is now another station: " +
                                Domain::StationDescription(t));
            continue;
        }
        // Changed by both: each group of fields as the copy that changed it left it. Where the
        // station window would ask, the save is refused, with the texts of that question.
        std::vector<Domain::StationFieldConflict> groups;
        const KelvarinStation both = Domain::MergeStationFields(was, mine, t, groups, lookup);
        if (groups.empty()) {
            merged.push_back(both);
            continue;
        }
        conflicts.push_back(StationText(was) + " was changed here and there (there it is now " +
                            Domain::StationDescription(t) + "); both changed:\n" +
                            Domain::StationFieldConflictsText(groups));
    }
    // What is left of this copy's: stations added here, and those the other copy deleted.
    std::set<int> codes;
    for (const KelvarinStation &record : merged)
        codes.insert(record.code);
    int nextCode = FirstStationCode;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        if (taken[i])
            continue;
        const KelvarinStation &mine = ours[i];
        const auto b = baseIndex.find(ourKeys[i]);
        if (b != baseIndex.end()) { // deleted there
            if (!SameRecord(mine, base[b->second]))
                conflicts.push_back(StationText(mine) + " was changed here and deleted there");
            continue;
        }
        KelvarinStation added = mine;
        if (codes.count(added.code) != 0) {
            while (codes.count(nextCode) != 0)
                ++nextCode;
            added.code = nextCode;
        }
        codes.insert(added.code);
        merged.push_back(added);
    }
    return merged;
}

std::string ConflictText(const std::string &path, const std::vector<std::string> &conflicts)
{
    std::string text = "station file " + path +
                       " was changed by another copy of the program since it was read here, and nothing was saved: ";
    const std::size_t shown = std::min<std::size_t>(conflicts.size(), 5);
    for (std::size_t i = 0; i < shown; ++i)
        text += (i == 0 ? "" : "; ") + conflicts[i];
    if (conflicts.size() > shown)
        text += "; and " + std::to_string(conflicts.size() - shown) + " more";
    return text;
}

// Why a change of the station file at `path` threw, in `text`: what it was `doing` ("save") and
// the reason, "not enough memory" for an allocation that failed.
void FailureText(std::string &text, const std::exception &e, const char *doing, const std::string &path) noexcept
{
    SetFailureText(text, [&] {
        return std::string("unable to ") + doing + " station file " + path + ": " + ExceptionText(e);
    });
}

// The code index of the records: each code's position, the last record wins.
std::map<int, int> CodeIndexOf(const std::vector<KelvarinStation> &records)
{
    std::map<int, int> index;
    for (std::size_t i = 0; i < records.size(); ++i)
        index.insert_or_assign(index.end(), records[i].code, static_cast<int>(i));
    return index;
}

// Tells the monitor that a write has ended. What it does to show that (a window's status bar)
// cannot change the write: a throw of it is dropped, as the file is then in place or not.
void TellWriteEnded(StationFileWriteMonitor *monitor) noexcept
{
    if (monitor == nullptr)
        return;
    try {
        monitor->WriteEnded();
    } catch (...) {
    }
}

// Writes the records through a temporary file renamed into place, telling the monitor (when there
// is one) as it goes.
bool WriteRecordsTold(const std::string &path, const std::vector<KelvarinStation> &records, std::string &error,
                      StationFileWriteMonitor *monitor)
{
    constexpr std::size_t kRecordsPerStep = 4096; // some 7 MB
    if (monitor)
        monitor->WriteStarted(path, static_cast<std::uint64_t>(records.size()) * StationRecordSize);
    AtomicFileWriter writer(path);
    if (!writer.Open(error))
        return false;
    for (std::size_t done = 0; done < records.size();) {
        const std::size_t step = std::min(kRecordsPerStep, records.size() - done);
        if (!writer.Write(records.data() + done, step * StationRecordSize))
            break; // Commit says why
        done += step;
        if (monitor)
            monitor->WriteProgress(static_cast<std::uint64_t>(done) * StationRecordSize);
    }
    return writer.Commit(error);
}

// WriteRecordsTold, and the end of the write told however it ends (a throw included).
bool WriteRecords(const std::string &path, const std::vector<KelvarinStation> &records, std::string &error,
                  StationFileWriteMonitor *monitor)
{
    bool written = false;
    try {
        written = WriteRecordsTold(path, records, error, monitor);
    } catch (...) {
        TellWriteEnded(monitor);
        throw;
    }
    TellWriteEnded(monitor);
    return written;
}

// Reads the file that another program saved, telling the monitor (when there is one) as it
// begins and ends.
FileContent ReadOtherVersion(const std::string &path, StationFileWriteMonitor *monitor)
{
    if (monitor == nullptr)
        return ReadStationFile(path, false);
    monitor->ReadStarted(path);
    struct Ended {
        StationFileWriteMonitor *monitor;
        ~Ended()
        {
            try {
                monitor->ReadEnded();
            } catch (...) {
            }
        }
    } ended{monitor};
    return ReadStationFile(path, false);
}

} // namespace

StationFile::StationFile(const std::string &fileName, Domain::EPSG::CoordRefSys *defaultCRS)
    : m_FileName(fileName), m_DefaultCRS(defaultCRS)
{
}

StationFile::~StationFile()
{
    if (m_Unsaved && !m_ReadOnly)
        Write();
}

void StationFile::SetReadOnly(const std::string &reason)
{
    std::string text = reason, kept = reason;
    m_ErrorText.swap(text);
    m_ReadOnlyReason.swap(kept);
    m_ReadOnly = true;
}

bool StationFile::Read()
{
    try {
        // What a save killed half-way left beside the file is of no use to anyone.
        AtomicFileWriter::RemoveStaleTemporaryFiles(m_FileName);
        return Load(true);
    } catch (const std::exception &e) {
        return Threw(e, "read");
    }
}

bool StationFile::Load(bool create)
{
    FileContent c = ReadStationFile(m_FileName, true);
    if (c.outcome == FileContent::Missing && create) {
        // Without O_EXCL, so that a symbolic link to a file not made yet gets its file; a file
        // made meanwhile by someone else is only opened, never truncated.
        const int created = ::open(m_FileName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (created < 0) {
            SetReadOnly("unable to create station file " + m_FileName + ": " + OpenFailure(m_FileName, errno));
            return false;
        }
        ::close(created);
        c = ReadStationFile(m_FileName, true);
    }
    switch (c.outcome) {
    case FileContent::Missing:
        m_ErrorText = "station file " + m_FileName + " no longer exists";
        return false;
    case FileContent::Failed:
        SetReadOnly(c.error);
        return false;
    case FileContent::NoMemory:
        // A lack of memory passes; the file is as writable as it was, and the records stay.
        m_ErrorText.swap(c.error);
        return false;
    default: break;
    }
    // Everything that can fail is made before the records are taken: their index, and the texts
    // of a file that is read-only (a file kept read-only must never be taken as writable).
    std::map<int, int> index = CodeIndexOf(c.records);
    std::string reason = c.error, errorText = c.error;
    m_Records.swap(c.records);
    m_CodeIndex.swap(index);
    m_Unsaved = false;
    m_EditedBase.clear();
    m_Version = std::move(c.version);
    m_Synced = true;
    ++m_Changes;
    m_ReadOnly = c.outcome != FileContent::Whole;
    m_ReadOnlyReason.swap(reason);
    m_ErrorText.swap(errorText);
    return !m_ReadOnly;
}

bool StationFile::IsCurrent() const { return m_Version.Matches(m_FileName); }

bool StationFile::Refresh()
{
    // Not from inside a save: one that waits for the lock or shows its progress may let the
    // program serve its events, and a read then would pull the records from under it.
    if (m_Saving || !m_Synced || IsCurrent())
        return false;
    for (const auto &[position, base] : m_EditedBase)
        if (position < GetCount() && !SameRecord(m_Records[static_cast<std::size_t>(position)], base))
            return false; // written, and merged, with the edit
    // A file that can no longer be used replaces the records too (by none, or by its whole ones),
    // and the windows must hear of that as much as of a file read whole.
    const unsigned before = m_Changes;
    bool read = false;
    try {
        read = Load(false);
    } catch (const std::exception &e) {
        read = Threw(e, "read");
    }
    if (m_Changes != before)
        NotifyObservers(AllStations);
    return read;
}

bool StationFile::CheckWritable()
{
    if (!m_ReadOnly)
        return true;
    m_ErrorText = m_ReadOnlyReason.empty() ? "station file " + m_FileName + " is read-only" : m_ReadOnlyReason;
    return false;
}

std::vector<KelvarinStation> StationFile::BaseRecords(const Pending &pending) const
{
    if (!m_Synced)
        return {}; // never read: nothing of the file is known
    std::vector<KelvarinStation> base(m_Records.begin(), m_Records.end() - pending.appended);
    if (pending.deletedAt >= 0)
        base.insert(base.begin() + pending.deletedAt, pending.deleted);
    for (const auto &[position, record] : m_EditedBase)
        if (position < static_cast<int>(base.size()))
            base[static_cast<std::size_t>(position)] = record;
    return base;
}

bool StationFile::Save(const Pending &pending)
{
    m_Merged = false;
    if (!CheckWritable())
        return false;
    for (KelvarinStation &record : m_Records)
        NormaliseStationName(record.name);
    std::string error;
    FolderLock lock;
    if (!lock.Acquire(m_FileName, error)) {
        m_ErrorText = "unable to save station file " + m_FileName + ": " + error;
        return false;
    }
    if (m_Version.Matches(m_FileName)) {
        // The index of the records as written is made before they are: once the file is in place
        // nothing may fail. A change of codes needs a new one (an added or deleted station, a code
        // changed in place).
        const bool reindex =
            pending.appended > 0 || pending.deletedAt >= 0 ||
            std::any_of(m_EditedBase.begin(), m_EditedBase.end(), [this](const auto &edited) {
                return edited.first < GetCount() &&
                       m_Records[static_cast<std::size_t>(edited.first)].code != edited.second.code;
            });
        std::map<int, int> index;
        if (reindex)
            index = CodeIndexOf(m_Records);
        if (!WriteRecords(m_FileName, m_Records, error, m_WriteMonitor)) {
            m_ErrorText = error;
            return false;
        }
        m_Version.Capture(m_FileName);
        if (reindex)
            m_CodeIndex.swap(index);
    } else {
        // Another program wrote the file since: this object's changes are made on what it holds.
        FileContent now = ReadOtherVersion(m_FileName, m_WriteMonitor);
        if (now.outcome == FileContent::Missing && m_Synced) {
            m_ErrorText = "station file " + m_FileName +
                          " no longer exists (it was deleted or moved since it was read here); nothing was saved";
            return false;
        }
        if (now.outcome == FileContent::NoMemory) {
            m_ErrorText = "not enough memory to save station file " + m_FileName;
            return false;
        }
        if (now.outcome != FileContent::Whole && now.outcome != FileContent::Missing) {
            m_ErrorText = "station file " + m_FileName +
                          " was changed by another program since it was read here and can no longer be read: " +
                          now.error + "; nothing was saved";
            return false;
        }
        std::vector<std::string> conflicts;
        std::vector<KelvarinStation> merged;
        try {
            merged = MergeStations(BaseRecords(pending), m_Records, now.records, m_Lookup, conflicts);
        } catch (const std::bad_alloc &) {
            m_ErrorText = "not enough memory to save station file " + m_FileName;
            return false;
        }
        if (!conflicts.empty()) {
            m_ErrorText = ConflictText(m_FileName, conflicts);
            return false;
        }
        // Room for the stations added later, and the index, before the write.
        try {
            ReserveStationRecords(merged, merged.size() + merged.size() / 4 + 64);
        } catch (const std::bad_alloc &) {
        }
        std::map<int, int> index = CodeIndexOf(merged);
        if (!WriteRecords(m_FileName, merged, error, m_WriteMonitor)) {
            m_ErrorText = error;
            return false;
        }
        m_Version.Capture(m_FileName);
        m_Records.swap(merged);
        m_CodeIndex.swap(index);
        m_Merged = true;
    }
    m_EditedBase.clear();
    m_Unsaved = false;
    m_Synced = true;
    ++m_Changes;
    m_ErrorText.clear();
    return true;
}

bool StationFile::Threw(const std::exception &e, const char *doing) noexcept
{
    FailureText(m_ErrorText, e, doing, m_FileName);
    return false;
}

bool StationFile::SaveOrUndo(const Pending &pending) noexcept
{
    const bool wasSaving = m_Saving;
    m_Saving = true;
    UndoGuard saving([this, wasSaving]() noexcept { m_Saving = wasSaving; });
    try {
        return Save(pending);
    } catch (const std::exception &e) {
        // Save changes nothing before the file is in place, and nothing after it can throw.
        m_Merged = false;
        return Threw(e, "save");
    }
}

bool StationFile::Write() noexcept
{
    if (!SaveOrUndo(Pending{}))
        return false;
    if (m_Merged)
        NotifyObservers(AllStations);
    return true;
}

bool StationFile::WriteEdits(int position, std::vector<int> &others)
{
    // Every station changed in place since the last write is told, not only the one named.
    try {
        others.reserve(m_EditedBase.size());
    } catch (const std::exception &e) {
        return Threw(e, "save");
    }
    for (const auto &[at, before] : m_EditedBase)
        if (at != position)
            others.push_back(at);
    return SaveOrUndo(Pending{});
}

void StationFile::TellEdits(int position, const std::vector<int> &others) noexcept
{
    if (m_Merged) {
        NotifyObservers(AllStations);
        return;
    }
    for (const int other : others)
        NotifyObservers(other);
    NotifyObservers(position);
}

bool StationFile::WriteAndNotify(int position)
{
    std::vector<int> others;
    if (!WriteEdits(position, others))
        return false;
    TellEdits(position, others);
    return true;
}

int StationFile::Append(const KelvarinStation &record)
{
    try {
        m_Records.push_back(record);
    } catch (const std::exception &e) {
        Threw(e, "save");
        return -1;
    }
    const bool wasUnsaved = m_Unsaved;
    UndoGuard undo([this, wasUnsaved]() noexcept {
        m_Records.pop_back();
        m_Unsaved = wasUnsaved;
    });
    Pending pending;
    pending.appended = 1;
    if (!SaveOrUndo(pending))
        return -1;
    undo.Dismiss();
    const int position = GetCount() - 1;
    NotifyObservers(m_Merged ? AllStations : position);
    return position;
}

int StationFile::AddNewStation()
{
    KelvarinStation record;
    SetDefaultCRS(record);
    record.geog_uom_code = 9108;
    record.height_uom_code = 9001;
    record.geocen_uom_code = 9001;
    record.grid_uom_code = 9001;
    record.elevation_uom_code = 9001;
    record.code = GetNextFreeCode(FirstStationCode);
    record.SetDataSource("USER");
    return Append(record);
}

int StationFile::AddStation(KelvarinStation &record)
{
    const KelvarinStation before = record;
    record.code = GetNextFreeCode(FirstStationCode);
    if (record.geog_crs_code == 0)
        SetDefaultCRS(record);
    const int position = Append(record);
    if (position < 0)
        record = before;
    else
        record.code = m_Records[static_cast<std::size_t>(position)].code; // another copy may have taken it
    return position;
}

int StationFile::CopyStation(int code)
{
    const int source = IndexOfCode(code);
    if (source < 0)
        return -1;
    KelvarinStation copy = m_Records[source];
    copy.code = GetNextFreeCode(FirstStationCode);
    copy.SetDataSource("USER");
    return Append(copy);
}

bool StationFile::ReplaceStation(int position, const KelvarinStation &record)
{
    if (position < 0 || position >= GetCount())
        return false;
    const auto at = static_cast<std::size_t>(position);
    const KelvarinStation before = m_Records[at];
    const bool wasUnsaved = m_Unsaved;
    bool baseAdded = false;
    try {
        baseAdded = m_EditedBase.try_emplace(position, before).second;
    } catch (const std::exception &e) {
        return Threw(e, "save");
    }
    m_Records[at] = record;
    m_Unsaved = true;
    ++m_Changes;
    // Runs only while the save has not been made: the records are then still those it changed
    // (a merge replaces them only once the file is in place).
    UndoGuard undo([this, at, position, &before, wasUnsaved, baseAdded]() noexcept {
        m_Records[at] = before;
        m_Unsaved = wasUnsaved;
        if (baseAdded)
            m_EditedBase.erase(position);
    });
    std::vector<int> others;
    if (!WriteEdits(position, others))
        return false;
    // On disk: from here on nothing is undone, whatever the observers do.
    undo.Dismiss();
    TellEdits(position, others);
    return true;
}

bool StationFile::DeleteStation(int position)
{
    if (position < 0 || position >= GetCount())
        return false;
    const bool wasUnsaved = m_Unsaved;
    Pending pending;
    pending.deletedAt = position;
    pending.deleted = m_Records[position];
    m_Records.erase(m_Records.begin() + position);
    // The room the station leaves takes it back: the undo makes no allocation.
    UndoGuard undo([this, position, &pending, wasUnsaved]() noexcept {
        m_Records.insert(m_Records.begin() + position, pending.deleted);
        m_Unsaved = wasUnsaved;
    });
    if (!SaveOrUndo(pending))
        return false;
    undo.Dismiss();
    NotifyObservers(m_Merged ? AllStations : position);
    return true;
}

int StationFile::IndexOfCode(int code) const
{
    const auto it = m_CodeIndex.find(code);
    return it == m_CodeIndex.end() ? -1 : it->second;
}

int StationFile::GetNextFreeCode(int start) const
{
    int code = start;
    for (auto it = m_CodeIndex.lower_bound(start); it != m_CodeIndex.end() && it->first == code; ++it)
        ++code;
    return code;
}

void StationFile::SetDefaultCRS(KelvarinStation &record) const
{
    record.geog_crs_code = 0;
    record.grid_crs_code = 0;
    if (m_DefaultCRS == nullptr)
        return;
    Domain::EPSG::CoordRefSys *base = m_DefaultCRS->IsProjected() ? m_DefaultCRS->GetProjectedBaseCRS() : nullptr;
    if (base != nullptr) {
        record.grid_crs_code = m_DefaultCRS->GetCode();
        record.geog_crs_code = base->GetCode();
    } else {
        record.geog_crs_code = m_DefaultCRS->GetCode();
    }
}

void StationFile::BuildIndex() { m_CodeIndex = CodeIndexOf(m_Records); }

void StationFile::AttachObserver(StationFileObserver *observer)
{
    m_Observers.push_back({m_NextObserverSerial, observer});
    ++m_NextObserverSerial;
}

void StationFile::DetachObserver(StationFileObserver *observer)
{
    const auto it = std::find_if(m_Observers.begin(), m_Observers.end(),
                                 [observer](const Attached &attached) { return attached.observer == observer; });
    if (it != m_Observers.end())
        m_Observers.erase(it);
}

bool StationFile::HasObserver(const StationFileObserver *observer) const
{
    return std::any_of(m_Observers.begin(), m_Observers.end(),
                       [observer](const Attached &attached) { return attached.observer == observer; });
}

void StationFile::NotifyObservers(int position) noexcept
{
    // Those attached now, in their order, each while it is still attached: an observer may
    // detach itself or another, or attach one, while it is told. Found again by serial number
    // each time, as a change is told after it was made, where nothing may fail.
    const std::uint64_t end = m_NextObserverSerial;
    bool failed = false;
    std::string reason;
    for (std::uint64_t next = 0;;) {
        const auto it = std::lower_bound(m_Observers.begin(), m_Observers.end(), next,
                                         [](const Attached &attached, std::uint64_t serial) {
                                             return attached.serial < serial;
                                         });
        if (it == m_Observers.end() || it->serial >= end)
            break;
        next = it->serial + 1;
        // The change is made: an observer that cannot follow it (a window that runs out of
        // memory as it redraws) undoes nothing, and the others are still told.
        try {
            it->observer->StationFileChanged(position);
        } catch (const std::exception &e) {
            if (!failed)
                SetFailureText(reason, [&] { return ExceptionText(e); });
            failed = true;
        } catch (...) {
            failed = true;
        }
    }
    if (failed)
        ReportObserverFailure(reason);
}

void StationFile::ReportObserverFailure(const std::string &reason) noexcept
{
    // Said as well as memory allows; a text that cannot be made leaves the window as it is.
    try {
        Utils::CallErrorBox("Station file " + m_FileName + ": a window could not show the latest change (" +
                                (reason.empty() ? std::string("unknown error") : reason) +
                                "); the change itself is in the file.\n\nClose the window and open it again "
                                "to see the stations as they are.",
                            1);
    } catch (...) {
    }
}

KelvarinStation &StationFile::EditStation(int position)
{
    // The record as the file holds it, until the edit is written; first, as it may fail.
    m_EditedBase.try_emplace(position, m_Records[static_cast<std::size_t>(position)]);
    m_Unsaved = true;
    ++m_Changes;
    return m_Records[static_cast<std::size_t>(position)];
}

// Has the system provide the memory of a large room for records on a thread of its own, a piece
// at a time ahead of the stations being made in it: providing it is most of the cost of a large
// batch, and it then runs beside the reading, converting and writing of the stations.
struct StationFile::Batch::Prefault {
    static constexpr std::size_t kPiece = std::size_t{2} << 20;

    Prefault(char *begin, std::size_t size) : thread([this, begin, size] { Run(begin, size); }) {}
    ~Prefault()
    {
        stop = true;
        thread.join();
    }
    void Run(char *begin, std::size_t size)
    {
#ifdef MADV_POPULATE_WRITE
        for (std::size_t done = 0; done < size && !stop; done += kPiece)
            if (::madvise(begin + done, std::min(kPiece, size - done), MADV_POPULATE_WRITE) != 0)
                return; // not on this system: each page comes when it is first written
#else
        (void)begin;
        (void)size;
#endif
    }

    std::atomic<bool> stop{false};
    std::thread thread; // last: starts once the rest is made
};

StationFile::Batch::Batch(StationFile &file, std::size_t expected) : m_File(file)
{
    try {
        Begin(expected);
    } catch (const std::exception &e) {
        // Nothing is added to a batch that could not begin: Commit reports why.
        m_Refused = true;
        m_Writer.reset();
        m_Prefault.reset();
        FailureText(m_Error, e, "write", file.GetFileName());
    }
}

void StationFile::Batch::Begin(std::size_t expected)
{
    StationFile &file = m_File;
    if (file.IsReadOnly()) {
        m_Refused = true;
        m_Error = file.GetErrorText().empty() ? "station file " + file.GetFileName() + " is read-only"
                                              : file.GetErrorText();
        return;
    }
    m_Writer.emplace(file.GetFileName());
    if (!m_Writer->Open(m_Error)) {
        m_Refused = true;
        return;
    }
    // The room is a help, not a need: the expected count comes from the input's lines, and a file
    // that is not what it seems may ask for more than there is.
    try {
        ReserveStationRecords(m_Records, expected);
    } catch (const std::bad_alloc &) {
    }
    // The whole pages of the room, when it is worth a thread.
    const std::uintptr_t pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(m_Records.data()) + pageSize - 1) & ~(pageSize - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(m_Records.data() + m_Records.capacity()) & ~(pageSize - 1);
    if (end > begin && end - begin >= 4 * Prefault::kPiece) {
        // A help too: without a thread (at the user's process limit) or the memory for one, each
        // page comes when it is first written.
        try {
            m_Prefault = std::make_unique<Prefault>(reinterpret_cast<char *>(begin), end - begin);
        } catch (const std::exception &) {
        }
    }
    for (KelvarinStation &record : file.m_Records)
        NormaliseStationName(record.name);
    m_Writer->Write(file.m_Records.data(), file.m_Records.size() * StationRecordSize);
    m_FileChanges = file.m_Changes;
}

StationFile::Batch::~Batch() = default;

void StationFile::Batch::Add(const KelvarinStation &record)
{
    if (m_Lost)
        return;
    try {
        if (m_Prefault && m_Records.size() == m_Records.capacity())
            m_Prefault.reset(); // the records are about to move to a larger room
        KelvarinStation added = record;
        m_NextCode = m_File.GetNextFreeCode(m_NextCode);
        added.code = m_NextCode;
        if (added.geog_crs_code == 0)
            m_File.SetDefaultCRS(added);
        NormaliseStationName(added.name);
        m_Records.push_back(added);
        ++m_NextCode;
        if (m_Writer)
            m_Writer->Write(&added, StationRecordSize);
    } catch (const std::exception &e) {
        // A batch that lost a station is not committed: the file never takes part of an input.
        m_Lost = true;
        FailureText(m_Error, e, "write", m_File.GetFileName());
    }
}

const std::string &StationFile::Batch::GetError() const { return m_Error; }

int StationFile::Batch::Commit()
{
    StationFile &file = m_File;
    m_Prefault.reset();
    // Known by the flags: the words of the failure may be all that memory allowed.
    if (Failed()) {
        SetFailureText(file.m_ErrorText, [this] { return m_Error; });
        return -1;
    }
    if (m_Records.empty()) {
        m_Writer.reset();
        return file.GetCount();
    }
    int first = -1, told = -1;
    try {
        first = Put(told);
    } catch (const std::exception &e) {
        // Put changes the file's records and index only once nothing more can fail.
        file.Threw(e, "save");
        return -1;
    }
    // Told once the batch is in the file: whatever an observer does, the batch is made.
    if (first >= 0)
        file.NotifyObservers(told);
    return first;
}

int StationFile::Batch::Put(int &told)
{
    StationFile &file = m_File;
    const int first = file.GetCount();
    // The room in memory first: once the file is in place the stations must fit there too.
    if (!file.m_Records.empty()) {
        const std::size_t total = file.m_Records.size() + m_Records.size();
        try {
            ReserveStationRecords(file.m_Records, total + total / 4);
        } catch (const std::bad_alloc &) {
            file.m_ErrorText = "not enough memory for the stations of " + file.GetFileName();
            return -1;
        }
    }
    std::string error;
    FolderLock lock;
    if (!lock.Acquire(file.GetFileName(), error)) {
        file.m_ErrorText = "unable to save station file " + file.GetFileName() + ": " + error;
        return -1;
    }
    if (file.m_Changes != m_FileChanges || !file.m_Version.Matches(file.GetFileName())) {
        // The temporary file no longer holds the file's stations as they are (another program
        // wrote the file since the batch began, or this object read or changed it): the batch's
        // stations go after what the file holds now, with the codes free now.
        m_Writer.reset();
        lock.Release();
        int next = FirstStationCode;
        for (KelvarinStation &record : m_Records) {
            next = file.GetNextFreeCode(next);
            record.code = next++;
        }
        const std::size_t added = m_Records.size();
        file.m_Records.insert(file.m_Records.end(), m_Records.begin(), m_Records.end());
        UndoGuard undo([&file, added]() noexcept { file.m_Records.resize(file.m_Records.size() - added); });
        Pending pending;
        pending.appended = static_cast<int>(added);
        if (!file.SaveOrUndo(pending))
            return -1;
        undo.Dismiss();
        m_Records.clear();
        told = AllStations;
        return file.GetCount() - static_cast<int>(added);
    }
    // The index with the added codes, before the file is put in place.
    std::map<int, int> index = file.m_CodeIndex;
    for (std::size_t i = 0; i < m_Records.size(); ++i)
        index.insert_or_assign(m_Records[i].code, first + static_cast<int>(i));
    if (!m_Writer->Commit(error)) {
        file.m_ErrorText = error;
        return -1;
    }
    // From here on nothing can fail: the room and the index were made above.
    file.m_Version.Capture(file.GetFileName());
    lock.Release();
    file.m_EditedBase.clear();
    file.m_Synced = true;
    if (file.m_Records.empty())
        file.m_Records.swap(m_Records);
    else
        file.m_Records.insert(file.m_Records.end(), m_Records.begin(), m_Records.end());
    m_Records.clear();
    file.m_CodeIndex.swap(index);
    file.m_Unsaved = false;
    file.m_ErrorText.clear();
    ++file.m_Changes;
    told = first;
    return first;
}
