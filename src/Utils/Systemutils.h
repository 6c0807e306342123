// The desktop shell and the application-level helpers: opening documents, folders and web
// addresses, the main window caption and the program-file backup.
#pragma once

#include <string>

// Hands the file, folder, web address or "mailto:" address to the desktop shell (through the
// hook the windows install). The desktop's "open" takes no parameters, so `parameters` is not
// passed on. Returns a value above 32 when the shell took it, else 0.
int ShellOpen(const std::string &file, const std::string &parameters);
// ShellOpen(file, "") and ShellOpen(folder, ""); true when the shell took it.
bool ShellOpenFile(const std::string &file);
bool ShellOpenFolder(const std::string &folder);

// "ZELQ - Kelvarin", then " " + extraText when that is not empty, then " - " + the version text.
std::string GetMainWindowCaption(const std::string &extraText);

// Keeps a copy of the program file of every version that ever ran. Installed packages own the
// program file on this platform, so there is nothing to copy: does nothing.
void BackupProgramFile(const std::string &programName, const std::string &versionText);

// Gives the memory that was freed back to the system, as far as the allocator holds it as whole
// pages (glibc keeps what many small blocks freed for later use otherwise). Call after a large
// structure made of many small pieces has gone.
void ReleaseFreedMemory();

// Keeps the allocator's thresholds fixed (blocks of 1 MiB and more mapped on their own, free
// memory beyond 2 MiB at an arena's end given back), so that what a thread frees goes back to
// the system whatever was freed before. glibc otherwise raises them each time it frees a large
// block, after which the arena of a thread other than the main one keeps up to twice that
// block's size of freed memory at its end, where ReleaseFreedMemory cannot reach it. Call
// before a thread of its own makes a large structure of many small pieces.
void KeepAllocatorThresholds();
