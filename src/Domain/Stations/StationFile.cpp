#include "Domain/Stations/StationFile.h"

#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Utils/Fileutils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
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

bool StationFile::Read()
{
    // What a save killed half-way left beside the file is of no use to anyone.
    AtomicFileWriter::RemoveStaleTemporaryFiles(m_FileName);
    int fd = ::open(m_FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // Without O_EXCL, so that a symbolic link to a file not made yet gets its file; a file
        // made meanwhile by someone else is only opened, never truncated.
        const int created = ::open(m_FileName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (created < 0) {
            m_ErrorText = "unable to create station file " + m_FileName + ": " + std::strerror(errno);
            m_ReadOnly = true;
            return false;
        }
        ::close(created);
        fd = ::open(m_FileName.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        m_ErrorText = "unable to open station file " + m_FileName + ": " + std::strerror(errno);
        m_ReadOnly = true;
        return false;
    }
    FdCloser closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        m_ErrorText = "unable to read station file " + m_FileName + ": " + std::strerror(errno);
        m_ReadOnly = true;
        return false;
    }
    const auto length = static_cast<std::uint64_t>(info.st_size);
    const std::size_t count = length / StationRecordSize;
    const std::size_t partial = length % StationRecordSize;

    std::vector<KelvarinStation> records;
    try {
        // Room for the stations added later, so that an append to a large file does not move
        // every record (pages that are never touched cost no memory).
        ReserveStationRecords(records, count + count / 4 + 64);
        records.resize(count);
    } catch (const std::bad_alloc &) {
        m_ErrorText = "not enough memory to read station file " + m_FileName;
        m_ReadOnly = true;
        return false;
    }
    if (!ReadExactly(fd, reinterpret_cast<char *>(records.data()), count * StationRecordSize)) {
        m_ErrorText = "unable to read station file " + m_FileName + ": " + ErrnoText();
        m_ReadOnly = true;
        return false;
    }
    for (KelvarinStation &record : records)
        NormaliseStationName(record.name);

    m_Records.swap(records);
    records = {};
    BuildIndex();
    m_Unsaved = false;
    if (partial != 0) {
        m_ErrorText = "station file " + m_FileName + " ends in " + std::to_string(partial) +
                      " bytes that are not a whole station record; it is opened read-only so that they are kept";
        m_ReadOnly = true;
        return false;
    }
    m_ReadOnly = false;
    m_ErrorText.clear();
    return true;
}

bool StationFile::CheckWritable()
{
    if (!m_ReadOnly)
        return true;
    if (m_ErrorText.empty())
        m_ErrorText = "station file " + m_FileName + " is read-only";
    return false;
}

bool StationFile::Write()
{
    if (!CheckWritable())
        return false;
    for (KelvarinStation &record : m_Records)
        NormaliseStationName(record.name);
    std::string error;
    AtomicFileWriter writer(m_FileName);
    if (!writer.Open(error)) {
        m_ErrorText = error;
        return false;
    }
    writer.Write(m_Records.data(), m_Records.size() * StationRecordSize);
    if (!writer.Commit(error)) {
        m_ErrorText = error;
        return false;
    }
    m_Unsaved = false;
    m_ErrorText.clear();
    return true;
}

bool StationFile::WriteAndNotify(int position)
{
    if (!Write())
        return false;
    NotifyObservers(position);
    return true;
}

int StationFile::Append(const KelvarinStation &record)
{
    const bool wasUnsaved = m_Unsaved;
    m_Records.push_back(record);
    if (!Write()) {
        m_Records.pop_back();
        m_Unsaved = wasUnsaved;
        return -1;
    }
    const int position = GetCount() - 1;
    m_CodeIndex[m_Records.back().code] = position; // the last record wins, as in BuildIndex
    NotifyObservers(position);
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

bool StationFile::DeleteStation(int position)
{
    if (position < 0 || position >= GetCount())
        return false;
    const bool wasUnsaved = m_Unsaved;
    const KelvarinStation removed = m_Records[position];
    m_Records.erase(m_Records.begin() + position);
    if (!Write()) {
        m_Records.insert(m_Records.begin() + position, removed);
        m_Unsaved = wasUnsaved;
        return false;
    }
    BuildIndex();
    NotifyObservers(position);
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

void StationFile::BuildIndex()
{
    m_CodeIndex.clear();
    for (std::size_t i = 0; i < m_Records.size(); ++i)
        m_CodeIndex[m_Records[i].code] = static_cast<int>(i);
}

void StationFile::AttachObserver(StationFileObserver *observer) { m_Observers.push_back(observer); }

void StationFile::DetachObserver(StationFileObserver *observer)
{
    const auto it = std::find(m_Observers.begin(), m_Observers.end(), observer);
    if (it != m_Observers.end())
        m_Observers.erase(it);
}

void StationFile::NotifyObservers(int position)
{
    // A copy, so that an observer may detach itself (or another) while it is told.
    const std::vector<StationFileObserver *> observers = m_Observers;
    for (StationFileObserver *observer : observers)
        if (std::find(m_Observers.begin(), m_Observers.end(), observer) != m_Observers.end())
            observer->StationFileChanged(position);
}

KelvarinStation &StationFile::EditStation(int position)
{
    m_Unsaved = true;
    return m_Records[position];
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

StationFile::Batch::Batch(StationFile &file, std::size_t expected) : m_File(file), m_Writer(file.GetFileName())
{
    if (file.IsReadOnly()) {
        m_Error = file.GetErrorText().empty() ? "station file " + file.GetFileName() + " is read-only"
                                              : file.GetErrorText();
        return;
    }
    if (!m_Writer.Open(m_Error))
        return;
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
    if (end > begin && end - begin >= 4 * Prefault::kPiece)
        m_Prefault = std::make_unique<Prefault>(reinterpret_cast<char *>(begin), end - begin);
    for (KelvarinStation &record : file.m_Records)
        NormaliseStationName(record.name);
    m_Writer.Write(file.m_Records.data(), file.m_Records.size() * StationRecordSize);
}

StationFile::Batch::~Batch() = default;

void StationFile::Batch::Add(const KelvarinStation &record)
{
    if (m_Prefault && m_Records.size() == m_Records.capacity())
        m_Prefault.reset(); // the records are about to move to a larger room
    KelvarinStation &added = m_Records.emplace_back(record);
    m_NextCode = m_File.GetNextFreeCode(m_NextCode);
    added.code = m_NextCode++;
    if (added.geog_crs_code == 0)
        m_File.SetDefaultCRS(added);
    NormaliseStationName(added.name);
    m_Writer.Write(&added, StationRecordSize);
}

const std::string &StationFile::Batch::GetError() const { return m_Error; }

int StationFile::Batch::Commit()
{
    m_Prefault.reset();
    StationFile &file = m_File;
    const int first = file.GetCount();
    if (m_Records.empty()) {
        m_Writer.Discard();
        return first;
    }
    if (!m_Error.empty()) {
        file.m_ErrorText = m_Error;
        return -1;
    }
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
    if (!m_Writer.Commit(error)) {
        file.m_ErrorText = error;
        return -1;
    }
    if (file.m_Records.empty())
        file.m_Records = std::move(m_Records);
    else
        file.m_Records.insert(file.m_Records.end(), m_Records.begin(), m_Records.end());
    m_Records.clear();
    for (std::size_t i = static_cast<std::size_t>(first); i < file.m_Records.size(); ++i)
        file.m_CodeIndex[file.m_Records[i].code] = static_cast<int>(i);
    file.m_Unsaved = false;
    file.m_ErrorText.clear();
    file.NotifyObservers(first);
    return first;
}
