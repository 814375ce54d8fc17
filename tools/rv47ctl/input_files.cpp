/*
 * Loads data files and raw memory images into a RadioImage, reporting failure as a one-line text
 * instead of an exception. Both loaders assign the caller's image only once everything has
 * succeeded, so it keeps its old content on an error. When the system is the obstacle they share
 * one helper, which examines the path again to word the reason.
 */
#include "input_files.h"

#include "model/strings.h"
#include "persistence/data_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace rv47::ctl {

namespace fs = std::filesystem;

namespace {

// Why a file cannot be read, in the system's words where there are some.
std::string unreadableReason(const std::string& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) {
        return path + ": no such file";
    }
    if (fs::is_directory(st)) {
        return path + ": is a folder";
    }
    if (!fs::is_regular_file(st)) {
        return path + ": not a regular file";
    }
    // Opened only to learn the system's reason. errno has to be read straight after the failed
    // open, before another call can change it; if this open succeeds, the general text below is
    // used.
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        return path + ": cannot read: " + std::strerror(errno);
    }
    return path + ": cannot read";
}

} // namespace

std::optional<std::string> loadDataFileImage(const std::string& path, RadioImage& image) {
    const DataFileContent content = ReadDataFile(path);
    switch (content.status) {
    case DataFileStatus::Ok:
        image = content.image;
        return std::nullopt;
    case DataFileStatus::Unreadable:
        return unreadableReason(path);
    case DataFileStatus::WrongType:
        return path + ": " + resString(str::kIncorrectFileType, 0);
    case DataFileStatus::Damaged:
        return path + ": " + resString(str::kIncorrectFileType, 0) +
               " (the compressed data is damaged)";
    }
    // Reached only by a status outside the cases above.
    return path + ": cannot read";
}

std::optional<std::string> loadRawImage(const std::string& path, RadioImage& image) {
    // The error_code overloads report through ec, where the plain ones would throw
    // filesystem_error.
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    // Checked before opening, since opening a pipe for reading could block until a writer appears.
    if (ec || !fs::is_regular_file(st)) {
        return unreadableReason(path);
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        return unreadableReason(path);
    }
    if (size != kImageSize) {
        return path + ": wrong size: " + std::to_string(size) + " bytes, a memory image has " +
               std::to_string(kImageSize);
    }
    std::ifstream in(path, std::ios::binary);
    RadioImage::Bytes bytes{};
    // One byte more than needed tells a file that grew since its size was taken.
    std::vector<char> buffer(kImageSize + 1);
    // Asking for 1793 bytes makes the good case a short read that sets eofbit and failbit. The
    // test below therefore uses bad() and the count, as "!in" would refuse each correct file.
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (!in.is_open() || in.bad()) {
        return unreadableReason(path);
    }
    // A count of 1793 means the file grew after its size was taken, a smaller one that it shrank.
    if (static_cast<std::size_t>(in.gcount()) != kImageSize) {
        return path + ": wrong size: " + std::to_string(in.gcount()) +
               " bytes, a memory image has " + std::to_string(kImageSize);
    }
    for (std::size_t i = 0; i < kImageSize; ++i) {
        bytes[i] = static_cast<std::uint8_t>(buffer[i]);
    }
    image.bytes() = bytes;
    return std::nullopt;
}

} // namespace rv47::ctl
