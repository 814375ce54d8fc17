#pragma once

// Replacing a file's whole content without ever losing the old one: the new
// bytes go to a temporary file beside the target, are flushed to the disk
// and renamed over it. Only a regular file the user may write is replaced;
// a device, a pipe, a socket, a folder, a link that leads nowhere or a
// read-only file is refused and left exactly as it was.
//
// "May write" is the system's own answer (access with the effective ids),
// except that a file whose mode has no write bit at all counts as read-only
// for root too: root could write it, but a file nobody may write was made
// read-only on purpose.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace rv47 {

/// Why a file was not replaced, where the system has no word of its own.
enum class WriteRefusal {
    None,       ///< written, or a failure of the system (its text in error)
    NotRegular, ///< a device, a pipe or a socket
    Folder,     ///< a folder
    BrokenLink, ///< a symbolic link that leads to no file
    LinkLoop,   ///< symbolic links that lead back to themselves
    ReadOnly,   ///< a file the user may not write (error: the system's "Permission denied")
};

struct WriteResult {
    bool ok = false;
    std::string error; ///< why not, in the system's words where it has some
    WriteRefusal refusal = WriteRefusal::None;
    int errorNumber = 0; ///< the system's errno value behind error, 0 for a refusal
};

/// Where a save to path would write (the file a link leads to), or why it
/// may not: the rules above, and the folder must exist.
struct WriteTarget {
    std::filesystem::path file; ///< the file to replace or create
    std::optional<WriteResult> refused;
};
WriteTarget checkWriteTarget(const std::filesystem::path& path);

/// checkWriteTarget, then a temporary file really created and removed in
/// the target's folder: true answer to "could a save go there now?".
WriteResult probeWritable(const std::filesystem::path& path);

/// Writes bytes as the whole new content of a file, the safe way above. The
/// replaced file keeps its permissions. Leftovers of earlier saves that were
/// killed part-way (our temporary names, their process gone) are removed
/// from the folder first.
/// The system's reason of a failed write in the given language (a link loop
/// called so); for a refusal of our own its text as it stands.
std::string writeFailureReason(const WriteResult& result, int languageIndex);

WriteResult replaceFileContent(const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes);

/// The temporary name a save of process pid uses; short, whatever the
/// target's name, so a name close to the 255-byte limit still saves.
std::string temporaryFileName(long pid, std::uint32_t tag);

/// Removes the temporary files of our pattern from folder whose process is
/// gone; returns how many went.
int removeStaleTemporaries(const std::filesystem::path& folder);

/// True when a regular file may be read without blocking or reading a
/// device: an existing regular file (through links). False for anything else,
/// a missing file included.
bool isReadableRegularFile(const std::filesystem::path& path);

} // namespace rv47
