#pragma once

// Crash recovery: a modified document is kept in the user's state folder
// ($XDG_STATE_HOME/rv47/, else ~/.local/state/rv47/) while the program runs,
// so that a run that ends abnormally can give it back at the next start.
//
//   recovery file, little-endian lengths:
//   "RV47REC1"                      signature and format
//   u32 n, n bytes                  the document's file name (UTF-8), "Untitled" if never saved
//   u32 n, n bytes                  a data file of the snapshot (the image as last saved or opened)
//   u32 n, n bytes                  a data file of the document as the next commit would store it
//   u32                             FNV-1a of every byte before it
//
// Each running program holds one slot of the folder: a lock file
// "recovery-<k>.lock" with its process id, held with an advisory lock for as
// long as the program runs, and the slot's recovery file "recovery-<k>.rv47".
// The kernel drops the lock of a process that dies, however it dies; where
// the file system has no advisory locks, the process id in the file decides
// whether its owner is still running. A second program therefore never takes
// a slot whose owner is alive, and the slot of a program that died (with
// its recovery file) goes to the next one that starts.

#include "model/radio_image.h"
#include "persistence/safe_file.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rv47 {

/// What a recovery file gives back.
struct RecoveredDocument {
    std::string fileName;
    RadioImage snapshot;
    RadioImage image;

    bool operator==(const RecoveredDocument&) const = default;
};

/// The bytes of a recovery file.
std::vector<std::uint8_t> encodeRecovery(const RecoveredDocument& document);
/// A recovery file's content, or nullopt when it is damaged in any way.
std::optional<RecoveredDocument> decodeRecovery(std::span<const std::uint8_t> bytes);

/// $XDG_STATE_HOME/rv47 when XDG_STATE_HOME is an absolute path, else
/// $HOME/.local/state/rv47.
std::filesystem::path defaultRecoveryFolder();

class RecoveryStore {
public:
    /// Slots a folder offers; a program that finds them all taken runs without recovery.
    static constexpr int kSlots = 8;

    explicit RecoveryStore(std::filesystem::path folder);
    /// Lets the slot go; the recovery file stays unless discard() removed it.
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    /// Creates the folder (owner only) and takes a free slot, preferring one
    /// that holds a recovery file. False when no slot could be taken.
    bool acquire();
    bool holdsSlot() const { return slot_ >= 0; }
    int slot() const { return slot_; }

    /// The document left in the slot by a run that did not end normally.
    std::optional<RecoveredDocument> leftOver() const;
    /// Writes the slot's recovery file through the safe write.
    WriteResult save(const RecoveredDocument& document);
    /// Removes the slot's recovery file.
    void discard();
    /// Removes the recovery file and lets the slot go (a clean exit).
    void release();

    std::filesystem::path recoveryFile() const;
    std::filesystem::path lockFile() const;
    const std::filesystem::path& folder() const { return folder_; }

    /// The process id recorded in a lock file, or 0.
    static long recordedOwner(const std::filesystem::path& lockFile);

private:
    std::filesystem::path slotPath(int slot, const char* extension) const;
    int tryLock(int slot);
    void unlock();

    std::filesystem::path folder_;
    int slot_ = -1;
    int lockFd_ = -1;
};

} // namespace rv47
