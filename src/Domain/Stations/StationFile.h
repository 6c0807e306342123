// The open station file of a project: all its station records in memory, an index from station
// code to position, and the observers that want to hear of changes.
//
// Every change is written through at once: the whole file is rewritten through a temporary file
// beside it that is renamed into place, so a failed write leaves the old file whole. A change
// whose write fails is undone in memory, answered with failure and notified to nobody; so is a
// change inside which anything throws (an allocation, a thread that cannot start): the records,
// their code index and the file then agree as before, and the error text says why ("not enough
// memory ..."). What a change does once its file is in place cannot fail. The helper threads of
// large writes are optional: without them the write is made all the same. Positions are not
// stable: deleting a station moves every later one up.
//
// Another copy of the program may work on the same file. Each write holds the lock of the file's
// folder (FolderLock) while it checks that the file is still the version this object last read
// or wrote (FileVersion) and puts the new one in place. When another program changed it
// meanwhile, the file is read again and this object's change is made on what it holds now: its
// added stations are appended (with new codes where the other copy took theirs), a station
// deleted here is deleted only when the other copy left it as it was, and a station edited here
// is written group by group on the other copy's version (Domain::MergeStationFields): a value
// with its unit, a position with all its forms, each taken whole from the copy that changed it.
// A station whose value or position both changed, or changed there and deleted here, refuses the
// save with the station, both versions of what both changed (as the station window would ask
// about them) and the file named. Units are compared through the lookup the file is given
// (SetLookup); without one, two values in different units are never taken for the same. A code is given again once its station is deleted: a record the other copy holds under a
// code that is not known to be the station read there (Domain::IsSameStation) may be the other
// copy's new station, and a change or a delete made here of the station read there is refused,
// naming both. After such a save the records are those of the file, and the observers hear of
// AllStations.
//
// A file that ends in a partial record (fewer than 1,788 bytes) is read, reported by Read and kept
// read-only, so that no rewrite drops those bytes; a file whose records do not read as stations
// (a text file) shows none and stays as it is. After a failed Read nothing is ever written.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Domain/Stations/KelvarinStation.h"
#include "Domain/Stations/StationFields.h"
#include "Utils/Fileutils.h"

namespace Domain::EPSG {
class CoordRefSys;
}

// Hears of changes to a station file.
class StationFileObserver {
public:
    virtual ~StationFileObserver() = default;
    // The station at `position` was added, changed or deleted (for a deletion, the position the
    // deleted station had). Told once the change is made (in the file, for a save): an observer
    // that throws (a window that runs out of memory as it redraws) undoes nothing of it; the
    // other observers are still told, the change still reports success, and the user is told
    // through the error box that a window could not show it.
    virtual void StationFileChanged(int position) = 0;
};

// Hears how a write of the whole station file goes, so that a long one can be shown.
class StationFileWriteMonitor {
public:
    virtual ~StationFileWriteMonitor() = default;
    // A write of `bytes` bytes to `path` begins.
    virtual void WriteStarted(const std::string &path, std::uint64_t bytes) = 0;
    // `written` bytes of it are written (told every few megabytes).
    virtual void WriteProgress(std::uint64_t written) = 0;
    // It has ended, well or not. A throw of it is dropped: it cannot change the write.
    virtual void WriteEnded() = 0;
    // A save reads the version of `path` that another program saved, to make its change on it
    // (a large file takes a while), and has read it, well or not (a throw of the end is dropped).
    virtual void ReadStarted(const std::string &path) { (void)path; }
    virtual void ReadEnded() {}
};

class StationFile {
public:
    class Batch;

    // The position told to the observers when the file was read again: any station may have
    // moved, changed, come or gone.
    static constexpr int AllStations = -1;

    // Touches no file. The default CRS is not owned and may be null.
    StationFile(const std::string &fileName, Domain::EPSG::CoordRefSys *defaultCRS);
    // Writes the file once more when records were changed in place and not written since (never
    // after a failed Read, never a read-only file).
    ~StationFile();
    StationFile(const StationFile &) = delete;
    StationFile &operator=(const StationFile &) = delete;

    // Loads the whole file, creating an empty file when none exists, and removes the temporary
    // files that killed saves left beside it. False with the error text set (naming the file and
    // why: a missing folder, no permission) when the file cannot be created, opened or read whole
    // (the records are then as they were), when it ends in a partial record (the whole records are
    // then loaded and the file is read-only), or when its records do not read as stations (none
    // is loaded and the file is read-only). A read that fails for want of memory says so ("not
    // enough memory"), keeps the records and leaves the file as writable as it was: the lack
    // passes, and a save made meanwhile is made on what the file holds. Does not notify.
    bool Read();
    // Reads the file again when another program changed it since this object last read or wrote
    // it, and tells the observers (AllStations); true then. A file that can no longer be used is
    // taken as Read takes it (read-only, its whole records or none) and told too, but false, with
    // the reason. Nothing happens while an in-place edit waits for its write, or when the file is
    // gone or cannot be read (the records stay; the error text says why), nor while a save of
    // this object is under way (one waiting for the lock may let the program serve its events).
    bool Refresh();
    // Whether the file on disk is still the one this object last read or wrote.
    bool IsCurrent() const;
    // Writes every record. False with the error text set when the file is read-only or the write
    // failed (the file on disk is then as it was). Notifies only after a merge (AllStations).
    bool Write() noexcept;
    // Write, and when it succeeds tell the observers of the station at `position`, after each
    // other station changed in place since the last write.
    bool WriteAndNotify(int position);

    // Append a blank station with the next free code and the default CRS; its position, or -1
    // when the write failed (nothing changed, nobody notified).
    int AddNewStation();
    // Append a filled record: it gets the next free code (and, when its geographic CRS code is 0,
    // the default CRS codes), also in the caller's record. Its position, or -1 when the write
    // failed (the caller's record and the file are then as they were).
    int AddStation(KelvarinStation &record);
    // Append a copy of the station with that code, with a new code and data source "USER". Its
    // position, or -1 for a code that no station bears or a failed write (nothing changed).
    int CopyStation(int code);
    // Replace the station at that position by `record` and write it, telling the observers as
    // WriteAndNotify does. False for a position outside the file or a failed write: the station,
    // and what else waits to be written, are then as they were.
    bool ReplaceStation(int position, const KelvarinStation &record);
    // Remove the station at that position. False for a position outside the file or a failed
    // write (the station is then kept).
    bool DeleteStation(int position);

    int GetCount() const { return static_cast<int>(m_Records.size()); }
    // Position of the (last) station with that code; -1 when no station bears it.
    int IndexOfCode(int code) const;
    // The smallest code at or above `start` that no station bears.
    int GetNextFreeCode(int start) const;
    // Sets the record's two CRS codes from the default CRS: a projected default CRS gives its own
    // code as grid CRS and its base CRS as geographic CRS; any other its code as geographic CRS
    // and grid 0; none gives 0 and 0.
    void SetDefaultCRS(KelvarinStation &record) const;
    // Rebuilds the code index from the records (a later duplicate code wins).
    void BuildIndex();

    // Where a save made on another copy's version looks up units and CRSs (see the head of this
    // file); the functions it holds must stay usable while the file is open.
    void SetLookup(Domain::StationLookup lookup) { m_Lookup = std::move(lookup); }

    // Who hears how each whole-file write goes (not owned; null for none).
    void SetWriteMonitor(StationFileWriteMonitor *monitor) { m_WriteMonitor = monitor; }

    void AttachObserver(StationFileObserver *observer);
    void DetachObserver(StationFileObserver *observer);
    // Tells the observers attached now, each while it is still attached; allocates nothing, so
    // that a change made can always be told. An observer's throw is reported (the error box) and
    // goes no further.
    void NotifyObservers(int position) noexcept;
    bool HasObserver(const StationFileObserver *observer) const;

    // The record at a position (0 <= position < GetCount()).
    const KelvarinStation &GetStation(int position) const { return m_Records[position]; }
    // The record at a position for a change in place; the change reaches the disk with
    // WriteAndNotify (or at the latest when the file object is destroyed).
    KelvarinStation &EditStation(int position);
    const std::vector<KelvarinStation> &GetRecords() const { return m_Records; }

    const std::string &GetFileName() const { return m_FileName; }
    Domain::EPSG::CoordRefSys *GetDefaultCRS() const { return m_DefaultCRS; }
    // The CRS that new stations get from now on (not owned, may be null): the file's project
    // may change while the file stays open.
    void ChangeDefaultCRS(Domain::EPSG::CoordRefSys *defaultCRS) { m_DefaultCRS = defaultCRS; }
    bool IsReadOnly() const { return m_ReadOnly; }
    bool HasUnsavedChanges() const { return m_Unsaved; }
    // Why the last Read or Write failed.
    const std::string &GetErrorText() const { return m_ErrorText; }
    // Why the file cannot be changed (what its Read found); empty while it can.
    const std::string &GetReadOnlyReason() const { return m_ReadOnlyReason; }

private:
    // What a change did to the records beyond their in-place edits, so that the records as they
    // were last read or written can be told from those in memory.
    struct Pending {
        int appended = 0;          // records added at the end
        int deletedAt = -1;        // position of a record removed, else -1
        KelvarinStation deleted;   // the record removed
    };

    // True when the file may be written; else false with the error text set.
    bool CheckWritable();
    // Writes the records, which hold `pending` and the in-place edits: at once while the file is
    // the version this object knows, else on what the file holds now (see the head of this
    // file). True with m_Merged telling which; false with the error text set and nothing
    // changed, in memory or on disk.
    bool Save(const Pending &pending);
    // The records as they were last read or written.
    std::vector<KelvarinStation> BaseRecords(const Pending &pending) const;
    // Save, with a throw answered as a failure: the error text says why, nothing changed.
    bool SaveOrUndo(const Pending &pending) noexcept;
    // Sets the error text for a change that threw while `doing` ("save") the file; false.
    bool Threw(const std::exception &e, const char *doing) noexcept;
    // Appends the record, writes, and indexes and notifies it; undoes the append when the write
    // fails. Its position or -1.
    int Append(const KelvarinStation &record);
    // The write of WriteAndNotify: `others` gets the positions edited in place besides `position`.
    bool WriteEdits(int position, std::vector<int> &others);
    // The telling of WriteAndNotify, once WriteEdits has written them.
    void TellEdits(int position, const std::vector<int> &others) noexcept;
    // Tells the user that an observer could not follow a change (why: `reason`).
    void ReportObserverFailure(const std::string &reason) noexcept;
    // The load of Read; `create` makes an empty file when none exists.
    bool Load(bool create);
    void SetReadOnly(const std::string &reason);

    std::vector<KelvarinStation> m_Records;
    std::string m_FileName;
    Domain::EPSG::CoordRefSys *m_DefaultCRS = nullptr;
    std::map<int, int> m_CodeIndex;
    // In the order they were attached, which their serial numbers keep.
    struct Attached {
        std::uint64_t serial;
        StationFileObserver *observer;
    };
    std::vector<Attached> m_Observers;
    std::uint64_t m_NextObserverSerial = 0;
    StationFileWriteMonitor *m_WriteMonitor = nullptr;
    Domain::StationLookup m_Lookup;
    bool m_ReadOnly = false;
    bool m_Unsaved = false;
    std::string m_ErrorText;
    std::string m_ReadOnlyReason;
    // The records are those of the file as this object last read or wrote it (but for the
    // changes waiting to be written), and the file's version then (which may be unknown: the
    // file is then taken as changed).
    bool m_Synced = false;
    FileVersion m_Version;
    // The records before their in-place edits that wait for a write, by position.
    std::map<int, KelvarinStation> m_EditedBase;
    // The last save was made on a file another program had changed: the records were replaced.
    bool m_Merged = false;
    // A save is under way: the records are not read again until it ends.
    bool m_Saving = false;
    // Counts the changes of the records and of the version they were read or written as (a read,
    // a save, an edit in place), so that a batch tells whether its copy of them is still theirs.
    unsigned m_Changes = 0;
};

// Stations added to a station file as one batch, as an import adds those of an input file: the
// file's own stations and then each added one are written at once to a temporary file beside the
// station file, so that the disk works while the next ones are made. Commit puts the file in
// place and the stations after the file's own, and tells the observers once; a batch dropped
// without Commit, or whose write fails, leaves the file and its stations as they were. When
// another program changed the file meanwhile, Commit writes the batch's stations after what the
// file holds then, as AddStation would: also when this object read the file again or saved a
// change of its own meanwhile, the batch's stations go after its records as they are then, with
// the codes free then.
class StationFile::Batch {
public:
    // Opens the temporary file and writes the file's stations into it; `expected` is the number
    // of stations to make room for. A file that cannot be written is reported by Commit.
    explicit Batch(StationFile &file, std::size_t expected = 0);
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

    // Keeps and writes a copy of the record, with the next free code (and, when its geographic
    // CRS code is 0, the default CRS codes).
    void Add(const KelvarinStation &record);
    std::size_t GetCount() const { return m_Records.size(); }
    // Whether the batch cannot be written: the file could not be opened for it (a read-only
    // file, no temporary file), or a station could not be added. Commit then refuses, also a
    // batch that holds no stations.
    bool Failed() const { return m_Refused || m_Lost; }
    // Why the batch failed, never empty then (in the fewest words when memory ran out); empty
    // while it has not.
    const std::string &GetError() const;
    // The position of the first added station, or -1 when the batch failed or the write failed
    // (the file's error text says why), and the file is as it was. An empty batch that did not
    // fail writes nothing and gives the file's count. The added stations are the last ones of
    // the file, with the codes they were given (GetStation).
    int Commit();

private:
    struct Prefault;

    // The constructor's work: a throw is kept as the batch's error.
    void Begin(std::size_t expected);
    // Commit's work, but for telling the observers (of `told`); a throw leaves the file's
    // records, index and file as they were.
    int Put(int &told);

    StationFile &m_File;
    std::optional<AtomicFileWriter> m_Writer; // made by Begin, so that no constructor throws
    std::string m_Error;    // why the temporary file could not be opened, or a station was lost
    bool m_Refused = false; // the temporary file could not be opened: the batch is not committed
    bool m_Lost = false;    // a station could not be added: the batch is not committed
    std::vector<KelvarinStation> m_Records;
    std::unique_ptr<Prefault> m_Prefault; // after m_Records: ends before its memory goes
    int m_NextCode = FirstStationCode;
    unsigned m_FileChanges = 0; // the file's change count when the temporary file was begun
};
