// The file routines that quarantining and deleting share: titles, ending the programs
// that run a file, forced deletes, and the names of quarantine items.
#pragma once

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

/// Ends the programs running the file (as processes::ProcessControl::EndAllRunning
/// finds them) and deletes it, read-only or not (see platform::Files::ForceDelete: the
/// entry itself, a link never followed). For the quarantine's own items; a file found
/// by a scan is removed through its folder's handle instead. True when no file is
/// there afterwards.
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
