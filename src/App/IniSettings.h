// One access to one ini file.
//
// The store loads the whole file into an in-memory ini document when it is made, offers typed
// reads and writes, and writes the document back (to a temporary file renamed into place) when
// it is destroyed, if anything changed: an unchanged document is not rewritten, so a store that
// only read never undoes what another writer did meanwhile. Section and key names are compared without regard to ASCII case, as Windows
// ini files are; values are read without their leading and trailing blanks; the order of
// sections, keys, comments and blank lines is kept.
//
// Nothing here throws. A failure clears the ok flag and keeps the reason in the error text;
// reads on a store that could not be opened return their defaults and writes are dropped.
//
// Files are UTF-8; a byte-order mark at the start is skipped when reading and not written.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "App/ApplicationConstants.h"
#include "Utils/DateTime.h"

namespace App {

class IniDocument;

class IniSettings {
public:
    // The bound of the integer lists that every user passes.
    static constexpr int DefaultListLimit = 100;

    // Opens the ini file `fileName`; an empty name means the program's settings file
    // (SettingsFilePath). A missing file reads as empty and is created at once, together with
    // its folder.
    explicit IniSettings(const std::string &fileName = std::string(), int listLimit = DefaultListLimit);
    // As above; a read-only store never creates or writes anything.
    IniSettings(const std::string &fileName, bool readOnly, int listLimit);
    // Guards against IniSettings(path, true) silently meaning a list limit of 1.
    IniSettings(const std::string &fileName, bool readOnly) = delete;
    // Writable, but a missing file is not created at once: it comes into being with the first
    // write of the document, whole, so that a write that fails (a full disk) leaves no empty
    // file behind. For documents that are only worth keeping with their values (project files).
    struct MadeByFirstWrite {};
    IniSettings(const std::string &fileName, int listLimit, MadeByFirstWrite);

    virtual ~IniSettings();
    IniSettings(const IniSettings &) = delete;
    IniSettings &operator=(const IniSettings &) = delete;

    // The program's settings file: per user, $XDG_CONFIG_HOME (default ~/.config) + "/ZELQ/" +
    // the program file's base name + ".ini".
    static std::string SettingsFilePath();

    // A value meant for the program's settings file that cannot be stored (its folder cannot be
    // made, the disk is full) is said when it happens, once in a run for each settings file, in
    // an error box (Utils::CallErrorBox) that names the file and the reason; the run goes on. The
    // text of that box for `file` and `reason`:
    static std::string LostSettingsText(const std::string &file, const std::string &reason);

    bool Ok() const { return ok_; }
    const std::string &ErrorText() const { return errorText_; }
    const std::string &FilePath() const { return filePath_; }
    bool IsReadOnly() const { return readOnly_; }
    int ListLimit() const { return listLimit_; }

    // Writes the whole document to the file now (temporary file renamed into place). Returns
    // false, clears ok and keeps the reason when that fails; the document stays in memory.
    bool UpdateFile();

    // A wrapped string is stored between "<<" and ">>" so that its outer blanks survive; a
    // wrapped read removes one pair of them again.
    void WriteString(const std::string &section, const std::string &key, const std::string &value,
                     bool wrapped = false);
    std::string ReadString(const std::string &section, const std::string &key,
                           const std::string &defaultValue, bool wrapped = false) const;

    void WriteChar(const std::string &section, const std::string &key, char value);
    char ReadChar(const std::string &section, const std::string &key, char defaultValue) const;

    void WriteInteger(const std::string &section, const std::string &key, int value);
    int ReadInteger(const std::string &section, const std::string &key, int defaultValue) const;

    void WriteBool(const std::string &section, const std::string &key, bool value);
    bool ReadBool(const std::string &section, const std::string &key, bool defaultValue) const;

    // Stores the number with exactly `decimals` decimals and "." as separator ("0.00" style).
    void WriteFloat(const std::string &section, const std::string &key, double value, int decimals);
    // Reads a number written with "." as separator; the default when missing or unreadable.
    double ReadFloat(const std::string &section, const std::string &key, double defaultValue) const;

    // ISO 8601 with milliseconds and "Z", written from the value itself (no zone conversion).
    void WriteDateTime(const std::string &section, const std::string &key, DateTime value);
    DateTime ReadDateTime(const std::string &section, const std::string &key,
                          DateTime defaultValue) const;

    // Counted lists: name + "_Count" and one key name + "_" + i per item.
    void WriteIntegerList(const std::string &section, const std::string &name,
                          const std::vector<int> &values);
    std::vector<int> ReadIntegerList(const std::string &section, const std::string &name) const;

    // Window placements: name + "_Top", "_Left", "_Height", "_Width", "_State", "_Visible".
    void WriteWindowParms(const std::string &section, const std::string &name, int top, int left,
                          int height, int width, int state, bool visible);
    void WriteWindowParms(const std::string &section, const std::string &name,
                          const WindowParms &parms);
    WindowParms ReadWindowParms(const std::string &section, const std::string &name, int top,
                                int left, int height, int width, int state, bool visible) const;
    WindowParms ReadWindowParms(const std::string &section, const std::string &name,
                                const WindowParms &defaults = WindowParms()) const;
    bool WindowParmsExist(const std::string &section, const std::string &name) const;

    // Plain document access, for callers that manage their own keys.
    bool SectionExists(const std::string &section) const;
    bool ValueExists(const std::string &section, const std::string &key) const;
    void DeleteKey(const std::string &section, const std::string &key);
    void EraseSection(const std::string &section);
    // Key names of a section in file order (empty when the section is missing).
    std::vector<std::string> ReadSection(const std::string &section) const;
    std::vector<std::string> ReadSections() const;

private:
    void Open(const std::string &fileName);
    void Fail(const std::string &text) const;
    // A write to the program's settings file was lost: said once (LostSettingsText).
    void WriteLost() const;
    // Looks a value up without trimming; null when missing, when there is no document, or when
    // the value holds a line break between its outer blanks (it reads as missing).
    const std::string *Find(const std::string &section, const std::string &key) const;
    bool Put(const std::string &section, const std::string &key, const std::string &value);

    std::string filePath_;
    std::unique_ptr<IniDocument> document_;
    // Reads are const but may still meet a fault worth recording; hence mutable.
    mutable bool ok_ = true;
    mutable std::string errorText_;
    int listLimit_ = DefaultListLimit;
    bool readOnly_ = false;
    // The document differs from the file; the destructor writes only then.
    bool dirty_ = false;
    // A missing file is created when the store is opened (else by the first write).
    bool createAtOnce_ = true;
    // The store is on the program's settings file.
    bool programSettings_ = false;
};

// Text of a date-time as the store writes it: "2025-01-01T12:30:15.250Z".
std::string FormatIsoDateTime(DateTime value);
// Reads an ISO 8601 date or date-time ("Z" read as written, offsets turned into UTC).
bool TryParseIsoDateTime(const std::string &text, DateTime &out);

} // namespace App
