/*
 * Replaces a file's content by writing a temporary file in the same folder and renaming it over
 * the target, so the old content stays until the new bytes are complete on disk.
 * replaceFileContent and probeWritable both start with checkWriteTarget, which resolves links and
 * either names the real file to replace or gives a refusal. Temporary names carry the writer's
 * process id, which lets a later save remove what a dead process left behind. The Windows and
 * POSIX helpers share one set of signatures and report errno numbers, so the code after them is
 * the same on both platforms.
 */
#include "persistence/safe_file.h"

#include "model/strings.h"
#include "model/text_format.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <cwctype>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rv47 {

namespace fs = std::filesystem;

namespace {

// temporaryFileName builds names from these two and temporaryOwner takes them apart again, so a
// change to the pattern must be made in both.
constexpr std::string_view kTempPrefix = ".rv47-";
constexpr std::string_view kTempSuffix = ".tmp";

std::string systemError(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Keeps the error number beside the text, so that writeFailureReason can phrase it in the user's
// language.
WriteResult failure(int error, WriteRefusal refusal = WriteRefusal::None) {
    return {false, systemError(error), refusal, error};
}

WriteResult refusal(WriteRefusal why, std::string text) {
    return {false, std::move(text), why};
}

#ifdef _WIN32
long currentPid() {
    return static_cast<long>(::GetCurrentProcessId());
}
// An open that fails for another reason, such as denied access, counts as a running process, so
// its temporaries are kept.
bool processGone(long pid) {
    const HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!h)
        return ::GetLastError() == ERROR_INVALID_PARAMETER; // no such process
    // The zero timeout only polls. A process object can outlive its process while someone holds a
    // handle to it, so opening it proves nothing yet.
    const bool ended = ::WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
    ::CloseHandle(h);
    return ended;
}
// _O_EXCL makes an existing name fail with EEXIST, which createTemporary answers with another
// name.
int openNew(const fs::path& p) {
    return _wopen(p.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}
long writeSome(int fd, const std::uint8_t* data, std::size_t size) {
    return _write(fd, data, static_cast<unsigned>(size));
}
int flushToDisk(int fd) {
    return _commit(fd); // FlushFileBuffers
}
int closeFile(int fd) {
    return _close(fd);
}
void flushFolder(const fs::path&) {} // MOVEFILE_WRITE_THROUGH below
// A file with the read-only attribute is refused; so is a folder that has it
// (Windows itself ignores that attribute on folders, but a user who set it
// meant it).
int writeAccess(const fs::path& path, bool) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return ENOENT;
    return (attributes & FILE_ATTRIBUTE_READONLY) ? EACCES : 0;
}
bool ownedByUs(const fs::path&) {
    return true; // a user's own profile folder
}
// Device names (CON, NUL, COM1, LPT1, ...) name no file in any folder.
bool deviceName(const fs::path& p) {
    // The name is cut at its first dot because an extension does not stop it from meaning the
    // device: "nul.tar.gz" becomes "NUL" and matches.
    std::wstring stem = p.filename().wstring();
    stem = stem.substr(0, stem.find(L'.'));
    for (wchar_t& c : stem)
        c = static_cast<wchar_t>(std::towupper(c));
    static const wchar_t* const names[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* n : names)
        if (stem == n)
            return true;
    // Exactly four characters with a digit from 1 to 9: "COM1" matches, "COM0" and "COM10" do not.
    return stem.size() == 4 && (stem.rfind(L"COM", 0) == 0 || stem.rfind(L"LPT", 0) == 0) &&
           stem[3] >= L'1' && stem[3] <= L'9';
}
// The temporary file takes the target's place in one step, written through
// to the disk before the call returns.
int replaceTarget(const fs::path& temp, const fs::path& target) {
    if (::MoveFileExW(temp.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    // Callers expect errno numbers, so the Windows code is mapped: denied access to EACCES,
    // everything else to EIO.
    return ::GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
}
#else
long currentPid() {
    return static_cast<long>(::getpid());
}
// Signal 0 only tests for existence. Zero and negative ids would address process groups, hence the
// guard; EPERM means the process exists under another user, so only ESRCH counts as gone.
bool processGone(long pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}
int openNew(const fs::path& p) {
    // 0666 less the user's umask, as for any new file.
    return ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
}
long writeSome(int fd, const std::uint8_t* data, std::size_t size) {
    return static_cast<long>(::write(fd, data, size));
}
int flushToDisk(int fd) {
    return ::fsync(fd);
}
int closeFile(int fd) {
    return ::close(fd);
}
void flushFolder(const fs::path& folder) {
    // Makes the rename itself durable; a failure here loses nothing written.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
// 0 or the error number of "may not write". For a file, a mode without any
// write bit refuses root as well.
int writeAccess(const fs::path& path, bool isFile) {
    // AT_EACCESS tests the effective ids, the ones a later open is judged by, not the real ids.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    if (!isFile)
        return 0;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? EACCES : 0;
}
// lstat does not follow links, so a symbolic link that bears a temporary's name is not taken for
// one of ours.
bool ownedByUs(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}
bool deviceName(const fs::path&) {
    return false; // devices are found by their type
}
int replaceTarget(const fs::path& temp, const fs::path& target) {
    std::error_code ec;
    fs::rename(temp, target, ec);
    return ec.value();
}
#endif

// Writes everything, retrying short writes; returns 0 or the error number.
int writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long n = writeSome(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // Interrupted before any byte was written: try again from the same offset.
            if (errno == EINTR)
                continue;
            return errno;
        }
        // No progress and no error would repeat forever, so it ends as an I/O error.
        if (n == 0)
            return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// The process id in one of our temporary names, or nullopt for any other name.
std::optional<long> temporaryOwner(std::string_view name) {
    // The strict comparison leaves at least one character between prefix and suffix and keeps the
    // two from overlapping. ".rv47-123-0000abcd.tmp" leaves "123-0000abcd", whose dash at 3 gives
    // process id 123.
    if (name.size() <= kTempPrefix.size() + kTempSuffix.size() ||
        name.substr(0, kTempPrefix.size()) != kTempPrefix ||
        name.substr(name.size() - kTempSuffix.size()) != kTempSuffix)
        return std::nullopt;
    std::string_view rest = name.substr(kTempPrefix.size());
    rest.remove_suffix(kTempSuffix.size());
    const std::size_t dash = rest.find('-');
    // Both parts must be present, and the process id may have at most ten digits.
    if (dash == 0 || dash == std::string_view::npos || dash > 10 || dash + 1 == rest.size())
        return std::nullopt;
    long pid = 0;
    for (char c : rest.substr(0, dash)) {
        if (!isDigit(c))
            return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    for (char c : rest.substr(dash + 1)) {
        // Lower case only, as the %08x in temporaryFileName writes it.
        if (!(isDigit(c) || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    }
    return pid;
}

// A fresh temporary file in folder; its path and descriptor, or the error.
struct Temporary {
    // Either fd is valid and error is 0, or fd is -1 and error says why. The caller closes the
    // descriptor and removes or renames the file.
    fs::path path;
    int fd = -1;
    int error = 0;
};
Temporary createTemporary(const fs::path& folder) {
    static std::mt19937 tags{std::random_device{}()};
    Temporary t;
    for (int attempt = 0; attempt < 100; ++attempt) {
        t.path = folder / temporaryFileName(currentPid(), static_cast<std::uint32_t>(tags()));
        t.fd = openNew(t.path);
        if (t.fd >= 0)
            return t;
        // Only a name already taken is worth another try; a missing folder or a full disk would
        // fail the same way each time.
        if (errno != EEXIST) {
            t.error = errno;
            return t;
        }
    }
    t.error = EEXIST;
    return t;
}

} // namespace

std::string temporaryFileName(long pid, std::uint32_t tag) {
    // Eight hex digits and the terminating zero.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", tag);
    return std::string(kTempPrefix) + std::to_string(pid) + "-" + hex + std::string(kTempSuffix);
}

int removeStaleTemporaries(const fs::path& folder) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::optional<long> owner = temporaryOwner(name);
        // A name that does not parse is not ours to delete. A live owner may be in the middle of
        // its own save, and that includes this process.
        if (!owner || *owner == currentPid() || !processGone(*owner) || !ownedByUs(it->path()))
            continue;
        std::error_code ignored;
        if (fs::remove(it->path(), ignored))
            ++removed;
    }
    return removed;
}

std::string writeFailureReason(const WriteResult& result, int languageIndex) {
    if (result.refusal == WriteRefusal::LinkLoop)
        return text(FixedText::SysLinkLoop, languageIndex);
    if (result.errorNumber != 0)
        return systemErrorText(result.errorNumber, languageIndex);
    return result.error;
}

// On return either refused is set, or file is the path to replace with all links resolved. Nothing
// on disk is changed.
WriteTarget checkWriteTarget(const fs::path& path) {
    WriteTarget t;
    t.file = path;
    std::error_code ec;
    const fs::file_status link = fs::symlink_status(path, ec);
    // A path that does not exist yet is no failure: it is a new file, and the folder checks below
    // decide.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        t.refused = failure(ec.value());
        return t;
    }
    if (fs::is_symlink(link)) {
        // Replace the file the link leads to, never the link itself.
        const fs::path resolved = fs::canonical(path, ec);
        if (ec == std::errc::too_many_symbolic_link_levels) {
            t.refused = refusal(WriteRefusal::LinkLoop,
                                "a symbolic link loop: the links lead back to themselves");
            return t;
        }
        // canonical needs the end of the chain to exist, so a dangling link lands here.
        if (ec) {
            t.refused = refusal(WriteRefusal::BrokenLink, "a symbolic link that leads to no file");
            return t;
        }
        t.file = resolved;
    }
    if (deviceName(t.file)) {
        t.refused =
            refusal(WriteRefusal::NotRegular, "not a regular file (a device, a pipe or a socket)");
        return t;
    }
    const fs::file_status st = fs::status(t.file, ec);
    if (fs::exists(st)) {
        if (fs::is_directory(st)) {
            t.refused = failure(EISDIR, WriteRefusal::Folder);
            return t;
        }
        if (!fs::is_regular_file(st)) {
            t.refused = refusal(WriteRefusal::NotRegular,
                                "not a regular file (a device, a pipe or a socket)");
            return t;
        }
        // On POSIX a rename needs write permission on the folder only, so without this test a
        // read-only file would be replaced.
        if (const int error = writeAccess(t.file, true)) {
            t.refused = failure(error, WriteRefusal::ReadOnly);
            return t;
        }
    }
    // A bare name such as "a.dat" has an empty parent path; "." stands for the current folder.
    const fs::path folder = t.file.has_parent_path() ? t.file.parent_path() : fs::path(".");
    const fs::file_status folderStatus = fs::status(folder, ec);
    if (!fs::exists(folderStatus)) {
        t.refused = failure(ENOENT);
        return t;
    }
    if (!fs::is_directory(folderStatus)) {
        t.refused = failure(ENOTDIR);
        return t;
    }
#ifdef _WIN32
    // On POSIX a folder that may not be written shows up when createTemporary fails in it.
    if (const int error = writeAccess(folder, false)) {
        t.refused = failure(error, WriteRefusal::ReadOnly);
        return t;
    }
#endif
    return t;
}

// Goes beyond the checks by creating and removing a real temporary beside the target, which itself
// stays untouched. The answer holds for this moment only.
WriteResult probeWritable(const fs::path& path) {
    const WriteTarget target = checkWriteTarget(path);
    if (target.refused)
        return *target.refused;
    const fs::path folder =
        target.file.has_parent_path() ? target.file.parent_path() : fs::path(".");
    Temporary probe = createTemporary(folder);
    if (probe.fd < 0)
        return failure(probe.error);
    closeFile(probe.fd);
    std::error_code ignored;
    fs::remove(probe.path, ignored);
    return {true, {}, WriteRefusal::None};
}

WriteResult replaceFileContent(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const WriteTarget target = checkWriteTarget(path);
    if (target.refused)
        return *target.refused;
    const fs::path folder =
        target.file.has_parent_path() ? target.file.parent_path() : fs::path(".");
    removeStaleTemporaries(folder);

    // A fresh name beside the target, so the rename never crosses file systems.
    Temporary temp = createTemporary(folder);
    if (temp.fd < 0)
        return failure(temp.error);

    int error = writeAll(temp.fd, bytes);
    // The data must reach the disk before the rename; otherwise a power loss could leave the
    // target's name on incomplete content.
    if (error == 0 && flushToDisk(temp.fd) != 0)
        error = errno;
    // Closes even after a failed write, but keeps the first error. It must come before the rename,
    // since Windows does not move a file that is open this way.
    if (closeFile(temp.fd) != 0 && error == 0)
        error = errno;
    std::error_code ec;
    if (error == 0) {
        // Keep the permissions of the file being replaced.
        const fs::file_status old = fs::status(target.file, ec);
        // Done before the rename, so the target does not appear with other permissions first. A
        // new file keeps the mode openNew gave it.
        if (!ec && fs::is_regular_file(old))
            fs::permissions(temp.path, old.permissions(), ec);
        error = replaceTarget(temp.path, target.file);
    }
    if (error != 0) {
        std::error_code ignored;
        fs::remove(temp.path, ignored);
        return failure(error);
    }
    flushFolder(folder);
    return {true, {}, WriteRefusal::None};
}

// Follows links, so a link to a regular file counts. Only the type is tested, without opening the
// file; a missing path gives false.
bool isReadableRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::status(path, ec));
}

} // namespace rv47
