#include "persistence/data_file.h"

#include "model/app_state.h"
#include "model/document.h"
#include "model/strings.h"
#include "persistence/eliminator.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rv47 {

namespace fs = std::filesystem;

std::vector<std::uint8_t> BuildDataRecord(const RadioImage& image) {
    std::vector<std::uint8_t> record;
    record.reserve(kDataRecordSize);
    record.insert(record.end(), kDataFileSignature.begin(), kDataFileSignature.end());
    record.resize(kDataRecordHeader, 0xFF);
    record.insert(record.end(), image.bytes().begin(), image.bytes().end());
    return record;
}

std::vector<std::uint8_t> EncodeDataFile(const RadioImage& image) {
    std::vector<std::uint8_t> bytes = BuildDataRecord(image);
    EliminatorEncode(bytes);
    return bytes;
}

DataFileContent DecodeDataFile(std::span<const std::uint8_t> fileBytes) {
    DataFileContent result;
    if (fileBytes.size() > kMaxDataFileSize) {
        result.status = DataFileStatus::WrongType;
        return result;
    }
    std::vector<std::uint8_t> record(fileBytes.begin(), fileBytes.end());
    if (!EliminatorDecode(record)) {
        result.status = DataFileStatus::Damaged;
        return result;
    }
    if (record.size() != kDataRecordSize ||
        !std::equal(kDataFileSignature.begin(), kDataFileSignature.end(), record.begin())) {
        result.status = DataFileStatus::WrongType;
        return result;
    }
    // Bytes 6..15 are reserved and may hold anything.
    std::copy(record.begin() + kDataRecordHeader, record.end(), result.image.bytes().begin());
    result.status = DataFileStatus::Ok;
    return result;
}

DataFileContent ReadDataFile(const fs::path& path) {
    DataFileContent unreadable;
    unreadable.status = DataFileStatus::Unreadable;

    std::error_code ec;
    // A folder, a device or a pipe is nothing to read whole.
    if (!fs::is_regular_file(path, ec)) {
        return unreadable;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return unreadable;
    }
    // One byte beyond the limit tells an oversized file without reading all of it.
    std::vector<std::uint8_t> bytes(kMaxDataFileSize + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) {
        return unreadable;
    }
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return DecodeDataFile(bytes);
}

std::optional<DataFileMessage> DataFileReadMessage(DataFileStatus status, int languageIndex) {
    switch (status) {
    case DataFileStatus::WrongType:
        return DataFileMessage{resString(str::kIncorrectFileType, languageIndex),
                               text(FixedText::ModelName, languageIndex)};
    case DataFileStatus::Damaged:
        return DataFileMessage{resString(str::kIncorrectFileType, languageIndex),
                               text(FixedText::TitleError, languageIndex)};
    case DataFileStatus::Ok:
    case DataFileStatus::Unreadable:
        break;
    }
    return std::nullopt;
}

namespace {

std::string systemError(int error) {
    return std::error_code(error, std::generic_category()).message();
}

#ifdef _WIN32
constexpr int kCreateFlags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY;
constexpr int kCreateMode = _S_IREAD | _S_IWRITE;
int openFile(const fs::path& p) {
    return _wopen(p.c_str(), kCreateFlags, kCreateMode);
}
long writeSome(int fd, const std::uint8_t* data, std::size_t size) {
    return _write(fd, data, static_cast<unsigned>(size));
}
int flushToDisk(int fd) {
    return _commit(fd);
}
int closeFile(int fd) {
    return _close(fd);
}
void flushFolder(const fs::path&) {}
#else
int openFile(const fs::path& p) {
    // 0666 less the user's umask, as for any new file.
    return ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
#endif

// Writes everything, retrying short writes; returns 0 or the error number.
int writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long n = writeSome(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return EIO;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace

WriteResult ReplaceFileContent(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::error_code ec;
    fs::path target = path;
    // Replace the file a link points to, not the link.
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        const fs::path resolved = fs::weakly_canonical(path, ec);
        if (!ec) {
            target = resolved;
        }
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

    // A fresh name beside the target, so the rename never crosses file systems.
    std::random_device rd;
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder / ("." + target.filename().string() + "." + std::to_string(rd()) + ".tmp");
        fd = openFile(temp);
        if (fd < 0 && errno != EEXIST) {
            return {false, systemError(errno)};
        }
    }
    if (fd < 0) {
        return {false, systemError(EEXIST)};
    }

    int error = writeAll(fd, bytes);
    if (error == 0 && flushToDisk(fd) != 0) {
        error = errno;
    }
    if (closeFile(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0) {
        // Keep the permissions of the file being replaced.
        const fs::file_status old = fs::status(target, ec);
        if (!ec && fs::is_regular_file(old)) {
            fs::permissions(temp, old.permissions(), ec);
        }
        fs::rename(temp, target, ec);
        if (ec) {
            std::error_code ignored;
            fs::remove(temp, ignored);
            return {false, ec.message()};
        }
    }
    if (error != 0) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return {false, systemError(error)};
    }
    flushFolder(folder);
    return {true, {}};
}

WriteResult WriteDataFile(const fs::path& path, const RadioImage& image) {
    return ReplaceFileContent(path, EncodeDataFile(image));
}

void ApplyDataFileImage(const RadioImage& image, AppState& state) {
    state.Image = image;
    TakeSnapshot(state);
    RefreshFromImage(state);
}

DataFileStatus LoadDataFile(const fs::path& path, AppState& state) {
    const DataFileContent content = ReadDataFile(path);
    if (content.status == DataFileStatus::Ok) {
        ApplyDataFileImage(content.image, state);
    }
    return content.status;
}

} // namespace rv47
