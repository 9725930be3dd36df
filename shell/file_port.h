#pragma once
// Every file the program opens goes through here: reading the genre file, the scratch files and
// the icons, and storing a download. Paths to read are Windows-1251 bytes; a download's file is
// named as the system names files (SystemStringFromCp1251 makes that of the program's own
// names, and a command's argument is one as it stands). On Linux names reach the system as
// UTF-8, on Windows as UTF-16 through the "W" calls, converted from code page 1251 itself and
// never through the system's own code page. Handles are plain integers; nothing here throws.
// Single-threaded use: one scratch file at a time; no other state is kept between calls.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/cp1251.h"

using FileHandle = intptr_t;
inline constexpr FileHandle NoFile = -1;

// An existing regular (disk) file, opened for reading only; never creates and never blocks.
// NoFile when it is missing, access is denied, it is not a regular file (a directory, a FIFO, a
// device, a pipe; a symlink counts as what it points to), or another program holds it open for
// writing. On Windows that last test is the share mode (FILE_SHARE_READ only, so nobody can start
// writing while it stays open); on Linux a read lease is taken and dropped at once, so a writer
// that opens it later is not held back.
FileHandle OpenFileForReading(const std::string& path);

// Up to size bytes from the current position; 0 at the end of the file and on any error.
size_t ReadFromFile(FileHandle file, void* buffer, size_t size);

// Moves the read position to offset bytes from the start. False on error.
bool SeekFile(FileHandle file, uint64_t offset);

// The size of the open file in bytes; 0 on error.
uint64_t FileSize(FileHandle file);

void CloseFile(FileHandle file);

// A new file that will replace the file at path once complete. It is made beside path under a
// name of its own that did not exist before (ScratchName, shell/scratch_name.h), so nothing
// already there is written: not the file at path, not the target of a symlink, not another name
// of a hard-linked file, not a device or a FIFO. path itself is untouched until
// ReplaceWithScratchFile.
struct ScratchFile {
  FileHandle handle = NoFile;  // open for writing while the scratch file exists
  SystemString scratchPath;    // beside target
  SystemString targetPath;     // as given
  bool removedOnEnd = false;   // the one that RemoveScratchFileOnEnd's handlers remove
};

// False when no scratch file could be made; then nothing on disk has changed.
bool CreateScratchFile(ScratchFile& scratch, const SystemString& path);

// Appends every byte; false when a write failed (what went before stays written).
bool WriteToScratchFile(ScratchFile& scratch, std::string_view bytes);

// Puts the scratch file in the place of targetPath in one step and closes it: whatever stood at
// that name (a file, a symlink, a FIFO) is replaced as a directory entry, never written, and a
// symlink's target or another hard link keeps its bytes. The scratch file stays held until it is
// in place, so that no RemoveLeftScratchFiles elsewhere takes it meanwhile. False when that
// failed (on Linux a close that reported a lost write, a directory at that name, a regular file
// there that we may not write, no right to replace it, on Windows another program holding the
// file open without sharing delete); then the scratch file is removed and targetPath is as it
// was.
bool ReplaceWithScratchFile(ScratchFile& scratch);

// Closes and removes the scratch file; targetPath is as it was.
void DiscardScratchFile(ScratchFile& scratch);

// Removes the scratch files of path that runs which have ended left behind (killed while they
// wrote one): only regular files beside path whose name is exactly one that ScratchName makes of
// path's own name, and that nobody writes any more. A scratch file is held from its creation
// until its name is gone or in its place (on Linux by a lock of the open file, on Windows by a
// handle that shares no delete), and what is held stays, whichever process holds it: one of
// this program, one in another PID namespace or container sharing the folder. The process id in
// the name plays no part, since ids are taken again and differ between namespaces. Never
// anything else: not a symlink, a folder or a name of another form, and on a Linux file system
// without locks nothing at all.
void RemoveLeftScratchFiles(const SystemString& path);

// Makes an end of the process by SIGTERM, SIGINT or SIGHUP (on Windows the console's Ctrl+C,
// Ctrl+Break or closing) remove the scratch file being written first, then end the process as
// that signal would have. A signal that was ignored stays ignored, and one whose handling the
// program set already keeps it. Called once at start-up. What cannot be caught (SIGKILL, on
// Windows TerminateProcess) leaves the scratch file to RemoveLeftScratchFiles.
void RemoveScratchFileOnEnd();
