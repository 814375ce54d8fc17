#include "persistence/recovery.h"

#include "persistence/data_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rv47 {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSignature = "RV47REC1";
constexpr std::size_t kMaxNameLength = 64 * 1024;

// The start value, the multiplier and the order (xor, then multiply) are part of the file format:
// changing any of them makes existing recovery files unreadable. The product wraps modulo 2^32,
// which is well defined for unsigned arithmetic.
std::uint32_t fnv1a(std::span<const std::uint8_t> bytes) {
    std::uint32_t h = 2166136261u;
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 16777619u;
    }
    return h;
}

// Lowest byte first, whatever the machine's byte order: 261 becomes 05 01 00 00. Only the low 32
// bits of n are stored.
void putLength(std::vector<std::uint8_t>& out, std::size_t n) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
}

void putBlock(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> block) {
    putLength(out, block.size());
    out.insert(out.end(), block.begin(), block.end());
}

// Reads one length-prefixed block; nullopt when it runs past the end or past limit.
std::optional<std::span<const std::uint8_t>> takeBlock(std::span<const std::uint8_t>& in,
                                                       std::size_t limit) {
    // Fewer than four bytes cannot hold a length, and the indexing below relies on this check.
    if (in.size() < 4)
        return std::nullopt;
    std::size_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<std::size_t>(in[static_cast<std::size_t>(i)]) << (8 * i);
    in = in.subspan(4);
    // Checked before first(n), which has undefined behaviour when n exceeds the span.
    if (n > limit || n > in.size())
        return std::nullopt;
    // The block is a view into the caller's bytes, not a copy, so it is valid only as long as they
    // are. Moving in past it lets the next call start at the following block.
    const auto block = in.first(n);
    in = in.subspan(n);
    return block;
}

std::optional<RadioImage> takeImage(std::span<const std::uint8_t>& in) {
    const auto block = takeBlock(in, kMaxDataFileSize);
    if (!block)
        return std::nullopt;
    const DataFileContent content = decodeDataFile(*block);
    if (content.status != DataFileStatus::Ok)
        return std::nullopt;
    return content.image;
}

#ifdef _WIN32
void closeFd(int fd) {
    _close(fd); // closes the handle and so ends its lock
}
long ownPid() {
    return static_cast<long>(::GetCurrentProcessId());
}
bool processAlive(long pid) {
    if (pid <= 0)
        return false;
    const HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!h)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    ::CloseHandle(h);
    return running;
}
// Puts our process id into the lock file, the lock itself aside.
bool recordOwner(int fd, const std::string& pid) {
    return _chsize(fd, 0) == 0 && _lseek(fd, 0, SEEK_SET) == 0 &&
           _write(fd, pid.data(), static_cast<unsigned>(pid.size())) ==
               static_cast<int>(pid.size());
}
// The byte locked: far past the process id, so others can still read that.
constexpr DWORD kLockedByte = 0x40000000;
#else
void closeFd(int fd) {
    ::close(fd);
}
long ownPid() {
    return static_cast<long>(::getpid());
}
bool processAlive(long pid) {
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}
#endif

} // namespace

std::vector<std::uint8_t> encodeRecovery(const RecoveredDocument& document) {
    std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
    putBlock(out, {reinterpret_cast<const std::uint8_t*>(document.fileName.data()),
                   document.fileName.size()});
    putBlock(out, encodeDataFile(document.snapshot));
    putBlock(out, encodeDataFile(document.image));
    putLength(out, fnv1a(out));
    return out;
}

std::optional<RecoveredDocument> decodeRecovery(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kSignature.size() + 4 ||
        !std::equal(kSignature.begin(), kSignature.end(), bytes.begin()))
        return std::nullopt;
    // A file cut short or changed by a single bit is no document to give back.
    const std::span<const std::uint8_t> body = bytes.first(bytes.size() - 4);
    std::uint32_t check = 0;
    for (int i = 0; i < 4; ++i)
        check |= static_cast<std::uint32_t>(bytes[body.size() + static_cast<std::size_t>(i)])
                 << (8 * i);
    if (check != fnv1a(body))
        return std::nullopt;
    std::span<const std::uint8_t> in = body.subspan(kSignature.size());
    RecoveredDocument document;
    const auto name = takeBlock(in, kMaxNameLength);
    if (!name)
        return std::nullopt;
    document.fileName.assign(name->begin(), name->end());
    const auto snapshot = takeImage(in);
    const auto image = takeImage(in);
    if (!snapshot || !image || !in.empty())
        return std::nullopt;
    document.snapshot = *snapshot;
    document.image = *image;
    return document;
}

fs::path defaultRecoveryFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, since it would make the folder depend on the current
    // directory.
    if (state && *state && fs::path(state).is_absolute())
        return fs::path(state) / "rv47";
#ifdef _WIN32
    if (const char* local = std::getenv("LOCALAPPDATA"))
        return fs::path(local) / "rv47";
#endif
    const char* home = std::getenv("HOME");
    // With HOME unset or empty the result is ./.local/state/rv47, relative to the current
    // directory.
    return fs::path(home && *home ? home : ".") / ".local" / "state" / "rv47";
}

RecoveryStore::RecoveryStore(fs::path folder) : folder_(std::move(folder)) {}

RecoveryStore::~RecoveryStore() {
    unlock();
}

fs::path RecoveryStore::slotPath(int slot, const char* extension) const {
    return folder_ / ("recovery-" + std::to_string(slot) + extension);
}

fs::path RecoveryStore::recoveryFile() const {
    return slot_ >= 0 ? slotPath(slot_, ".rv47") : fs::path();
}

fs::path RecoveryStore::lockFile() const {
    return slot_ >= 0 ? slotPath(slot_, ".lock") : fs::path();
}

// An empty lock file, as unlock() leaves it, gives 0, as does text that does not start with a
// number. The type check comes first because opening a pipe could block.
long RecoveryStore::recordedOwner(const fs::path& lockFile) {
    if (!isReadableRegularFile(lockFile))
        return 0;
    std::ifstream in(lockFile);
    long pid = 0;
    if (!(in >> pid))
        return 0;
    return pid;
}

// The slot's lock file descriptor, locked, when this program may have the
// slot; else -1.
int RecoveryStore::tryLock(int slot) {
#ifdef _WIN32
    const fs::path path = slotPath(slot, ".lock");
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    OVERLAPPED at{};
    at.Offset = kLockedByte;
    // Held while its owner runs; Windows ends the lock when a process dies.
    if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        ::CloseHandle(h);
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd < 0)
        ::CloseHandle(h);
    return fd;
#else
    const fs::path path = slotPath(slot, ".lock");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        // Held: its owner is running. Without advisory locks on this file
        // system, the recorded process decides: a stale one is taken over.
        const long owner = recordedOwner(path);
        const bool held =
            error == EWOULDBLOCK || error == EINTR || (owner != ownPid() && processAlive(owner));
        if (held) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
#endif
}

bool RecoveryStore::acquire() {
    if (slot_ >= 0)
        return true;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (!fs::is_directory(folder_, ec))
        return false;
    // The folder holds the user's unsaved channels: theirs alone.
    fs::permissions(folder_, fs::perms::owner_all, ec);

    // A slot with a recovery file first (its owner may have died), then the
    // lowest free one.
    std::vector<int> order;
    for (int k = 0; k < kSlots; ++k)
        if (isReadableRegularFile(slotPath(k, ".rv47")))
            order.push_back(k);
    for (int k = 0; k < kSlots; ++k)
        if (std::find(order.begin(), order.end(), k) == order.end())
            order.push_back(k);
    for (int k : order) {
        const int fd = tryLock(k);
        if (fd < 0)
            continue;
        // Ours: record who holds it.
        const std::string pid = std::to_string(ownPid()) + "\n";
#ifdef _WIN32
        if (!recordOwner(fd, pid)) {
            closeFd(fd);
            continue;
        }
#else
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
            closeFd(fd);
            continue;
        }
#endif
        slot_ = k;
        lockFd_ = fd;
        return true;
    }
    return false;
}

std::optional<RecoveredDocument> RecoveryStore::leftOver() const {
    if (slot_ < 0 || !isReadableRegularFile(recoveryFile()))
        return std::nullopt;
    std::ifstream in(recoveryFile(), std::ios::binary);
    std::vector<std::uint8_t> bytes;
    // A recovery file is a few kilobytes; anything far larger is not one.
    constexpr std::size_t kLimit = kMaxNameLength + 3 * kMaxDataFileSize;
    char c;
    while (bytes.size() <= kLimit && in.get(c))
        bytes.push_back(static_cast<std::uint8_t>(c));
    return decodeRecovery(bytes);
}

WriteResult RecoveryStore::save(const RecoveredDocument& document) {
    if (slot_ < 0)
        return {false, "no recovery slot", WriteRefusal::None};
    return replaceFileContent(recoveryFile(), encodeRecovery(document));
}

// The slot stays held, so a later save() can write a new file. A file that is already missing is
// no error.
void RecoveryStore::discard() {
    if (slot_ < 0)
        return;
    std::error_code ec;
    fs::remove(recoveryFile(), ec);
}

void RecoveryStore::release() {
    // This order matters: unlock() resets slot_, after which discard() would do nothing, and the
    // file must be gone before another program can take the slot.
    discard();
    unlock();
}

void RecoveryStore::unlock() {
    if (slot_ < 0)
        return;
    // The lock file stays (removing it could let two later programs lock two
    // different files of one name); our process id leaves it while we still
    // hold the lock.
    if (lockFd_ >= 0) {
#ifdef _WIN32
        [[maybe_unused]] const int ignored = _chsize(lockFd_, 0);
#else
        [[maybe_unused]] const int ignored = ::ftruncate(lockFd_, 0);
#endif
        closeFd(lockFd_);
    }
    lockFd_ = -1;
    slot_ = -1;
}

} // namespace rv47
