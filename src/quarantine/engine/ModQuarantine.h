// The file routines that quarantining and deleting share: titles, ending the programs
// that run a file, forced deletes, and the names of quarantine items.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace quarantine {

/// The file's name as the shell shows it (see platform::Files::DisplayTitle).
std::string FileTitleOf(platform::Platform& platform, std::string_view path);

/// True when something exists at the path and it is not a folder.
bool IsExistingFile(platform::Platform& platform, std::string_view path);

/// True when two paths name the same file as the platform compares them: ignoring
/// ASCII letter case where paths are Windows paths, exactly elsewhere.
bool SamePath(platform::Platform& platform, std::string_view a, std::string_view b);

/// The process `id` opened to be ended, when it is neither pid 0 nor this program and,
/// looked at through that handle, runs the executable `path` (SamePath); none otherwise
/// (gone, refused, or running another file). Ending it through this handle ends the
/// program that was checked, even when the id has been given to another meanwhile.
std::unique_ptr<platform::ProcessHandle> OpenProcessRunning(platform::Platform& platform, uint32_t id,
                                                            std::string_view path);

/// Ends every running program whose main executable is the file at `path` (SamePath),
/// with exit code 0. A program of another file with the same name is left alone; the
/// calling program and pid 0 are never ended; a program that cannot be opened or
/// ended is skipped. Returns how many were ended.
size_t KillProcessesByPath(platform::Platform& platform, std::string_view path);

/// Ends the programs running the file and deletes it, read-only or not (see
/// platform::Files::ForceDelete: the entry itself, a link never followed). For the
/// quarantine's own items; a file found by a scan is removed through its folder's
/// handle instead. True when no file is there afterwards.
bool ForceDeleteFile(platform::Platform& platform, std::string_view path);

/// The quarantine folder: ApplicationFolder, "Quarantine".
std::string QuarantineFolder(platform::Platform& platform);

/// The last `count` characters (not bytes) of a UTF-8 text, the whole text when shorter.
std::string_view LastCharacters(std::string_view text, size_t count);

/// The name of the n-th item (n ≥ 1) made from a source: its title, " (n)" from the
/// second on, ".", the last three characters of the source's name, ".zeq". For
/// C:\dir\tool.exe: tool.exe.exe.zeq, then tool.exe (2).exe.zeq.
std::string ItemName(std::string_view title, std::string_view lastThree, int n);

/// The n-th choice (n ≥ 1) of a restored file's name: the name itself, then with
/// " (n)" put where ItemName puts it (before ".", and the last three characters, when
/// the name ends that way; else before its last dot; else at its end): tool.exe.exe,
/// tool.exe (2).exe.
std::string RestoredName(std::string_view name, int n);

}  // namespace quarantine
