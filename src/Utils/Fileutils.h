// File helpers: the error message of a failed file access, path stripping in C buffers, the
// length of an open C stream, folder listing and reading a text file into lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Shows the error box for a file that could not be opened, with the OK and Cancel buttons:
// "File: <path> - <C library message>" when errno is set, else "Unable to access file - <path>".
// Returns the pressed button (1 OK, 2 Cancel).
int ShowFileAccessError(const std::string &path);

// Replaces the path in place by its file name without folder and extension; returns the buffer
// (nullptr stays nullptr). The result is never longer than the input.
char *StripToBaseFileName(char *path);
// Replaces the path in place by its folder including the closing separator ("/a/b.txt" ->
// "/a/"; "" for a bare name); returns the buffer. Never longer than the input.
char *StripToFolder(char *path);
// std::string forms of the two above.
std::string StripToBaseFileName(const std::string &path);
std::string StripToFolder(const std::string &path);

// Length in bytes of an open stream; its position is restored. -1 for a null stream or when the
// stream cannot seek.
std::int64_t GetFileLength(std::FILE *stream);

// Names (not paths) of every entry of `folder`, folders included, whose name matches the
// wildcard `mask` ("*" any run, "?" one character; "*.*" matches every name as it always has),
// in the order the directory gives them, without "." and "..". Empty when the folder cannot be
// read.
std::vector<std::string> ListFolder(const std::string &folder, const std::string &mask);

// Appends every line of the text file to `lines` (line feeds end lines; a carriage return before
// a line feed is dropped; a last line without a line feed is read; the empty text after the last
// line feed is not). Lines of any length are read. False when the file cannot be opened or a
// read error occurs; on false `lines` is left as it was, so a part of a file never passes for
// the whole.
bool ReadTextFileLines(const std::string &path, std::vector<std::string> &lines);

// Writes `content` to a temporary file beside `path` and renames it into place, so the old file
// survives a failed write. False (and `error` set) on failure.
bool WriteFileAtomically(const std::string &path, const std::string &content, std::string &error);
