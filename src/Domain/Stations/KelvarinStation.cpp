/*
 * Moves the fixed-size byte fields of a station record between Windows-1252 text and UTF-8
 * strings, and checks stored records. Setters go through Utf8ToAnsiField, which cuts the text to
 * one byte less than the field and zero-fills the rest, so a set field always ends in a NUL.
 * Getters read up to the first NUL, or the whole width when there is none. StationNameAsStored
 * sends a name down the same store-and-normalise path to report how storing would change it.
 */
#include "Domain/Stations/KelvarinStation.h"

#include <cstdint>
#include <cstring>
#include <sys/mman.h>

#include "Utils/Cp1252.h"

namespace {

// A field filled to its full width with no NUL counts as `width` bytes long, so reads never run
// past it.
std::size_t FieldLength(const char *field, std::size_t width)
{
    const void *nul = std::memchr(field, 0, width);
    return nul == nullptr ? width : static_cast<std::size_t>(static_cast<const char *>(nul) - field);
}

} // namespace

KelvarinStation::KelvarinStation() { std::memset(static_cast<void *>(this), 0, sizeof *this); }

void ReserveStationRecords(std::vector<KelvarinStation> &records, std::size_t count)
{
    // Only grows the vector; a count within capacity changes nothing and gives no advice.
    if (count <= records.capacity())
        return;
    records.reserve(count);
#ifdef MADV_HUGEPAGE
    // The advice covers the whole large pages inside the block; a block too small for one is left.
    constexpr std::uintptr_t kLargePage = std::uintptr_t{1} << 21;
    const auto begin = reinterpret_cast<std::uintptr_t>(records.data());
    const auto end = reinterpret_cast<std::uintptr_t>(records.data() + records.capacity());
    // The advice covers only the 2 MiB-aligned span inside the block: begin 0x1F0000 rounds up to
    // 0x200000, end 0x5F0000 rounds down to 0x400000, which is one large page.
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = end & ~(kLargePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#endif
}

std::string AnsiToUtf8(const std::string &text) { return Cp1252ToUtf8(text); }

std::string AnsiFieldToUtf8(const char *field, std::size_t width)
{
    return AnsiToUtf8(std::string(field, FieldLength(field, width)));
}

std::string Utf8ToAnsi(const std::string &text) { return Utf8ToCp1252(text); }

void Utf8ToAnsiField(char *field, std::size_t width, const std::string &text)
{
    if (width == 0)
        return;
    const std::string ansi = Utf8ToAnsi(text);
    // Leaves room for at least one NUL: with width 4, "abcdef" is stored as "abc" followed by a
    // zero byte.
    const std::size_t n = ansi.size() < width - 1 ? ansi.size() : width - 1;
    std::memcpy(field, ansi.data(), n);
    std::memset(field + n, 0, width - n);
}

std::string StationRecordFault(const KelvarinStation &record)
{
    if (std::memchr(record.name, 0, KelvarinStation::NameSize) == nullptr)
        return "its name does not end within its " + std::to_string(KelvarinStation::NameSize) + " bytes";
    // An empty string means neither check found a fault.
    if (record.deprecated > 1)
        return "its deprecated flag is " + std::to_string(record.deprecated) + ", not 0 or 1";
    return std::string();
}

void CopyToStationName(char *field, const std::string &text)
{
    Utf8ToAnsiField(field, KelvarinStation::NameSize, text);
}

StoredStationName StationNameAsStored(const std::string &name)
{
    char field[KelvarinStation::NameSize];
    CopyToStationName(field, name);
    // Trims the stored form before comparing, so a name that only loses its end blanks still
    // differs from the input and gets a reason.
    NormaliseStationName(field);
    StoredStationName result{AnsiFieldToUtf8(field, KelvarinStation::NameSize), {}};
    if (result.stored == name)
        return result;
    const std::string ansi = Utf8ToAnsi(name);
    // A round trip that does not give back the name shows that characters were lost in the
    // conversion to Windows-1252.
    if (AnsiToUtf8(ansi) != name)
        result.change = "characters outside Windows-1252 stored as \"?\"";
    if (ansi.size() > KelvarinStation::NameSize - 1) {
        if (!result.change.empty())
            result.change += ", and ";
        result.change += "cut from " + std::to_string(ansi.size()) + " characters to the field's " +
                         std::to_string(KelvarinStation::NameSize - 1);
    }
    if (result.change.empty())
        result.change = "blanks at its ends dropped";
    return result;
}

void NormaliseStationName(char *field)
{
    constexpr std::size_t width = KelvarinStation::NameSize;
    // Reads at most NameSize-1 bytes. With "  AB ", begin is 2 and end is 4, so "AB" moves to the
    // front and the remaining bytes are zeroed.
    std::size_t end = FieldLength(field, width - 1);
    std::size_t begin = 0;
    while (begin < end && static_cast<unsigned char>(field[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(field[end - 1]) <= ' ')
        --end;
    const std::size_t n = end - begin;
    if (begin > 0)
        std::memmove(field, field + begin, n);
    std::memset(field + n, 0, width - n);
}

// Each getter reads its field at that field's own size constant.
std::string KelvarinStation::GetName() const { return AnsiFieldToUtf8(name, NameSize); }
std::string KelvarinStation::GetRemarks() const { return AnsiFieldToUtf8(remarks, RemarksSize); }
std::string KelvarinStation::GetInformationSource() const
{
    return AnsiFieldToUtf8(information_source, InformationSourceSize);
}
std::string KelvarinStation::GetDataSource() const { return AnsiFieldToUtf8(data_source, DataSourceSize); }
std::string KelvarinStation::GetRevisionDate() const
{
    return AnsiFieldToUtf8(revision_date, RevisionDateSize);
}

// The name goes through CopyToStationName, the same path that StationNameAsStored checks.
void KelvarinStation::SetName(const std::string &text) { CopyToStationName(name, text); }
void KelvarinStation::SetRemarks(const std::string &text) { Utf8ToAnsiField(remarks, RemarksSize, text); }
void KelvarinStation::SetInformationSource(const std::string &text)
{
    Utf8ToAnsiField(information_source, InformationSourceSize, text);
}
void KelvarinStation::SetDataSource(const std::string &text)
{
    Utf8ToAnsiField(data_source, DataSourceSize, text);
}
void KelvarinStation::SetRevisionDate(const std::string &text)
{
    Utf8ToAnsiField(revision_date, RevisionDateSize, text);
}
