/*
 * Loads the tool's two kinds of input, data files and raw memory images, into a RadioImage. Both
 * loaders return nothing on success and a finished error text otherwise, and they assign the
 * caller's image as their last step, so a refusal leaves it unchanged. When a file cannot be read,
 * both turn to one helper that looks at the path again to find the reason.
 */
#include "input_files.h"

#include "model/strings.h"
#include "model/text_format.h"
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
std::string unreadableReason(const std::string& path, int lang) {
    const std::string name = visibleText(path) + ": ";
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    // Tested first, because a link loop also sets ec and would otherwise be reported as a missing
    // file.
    if (ec == std::errc::too_many_symbolic_link_levels)
        return name + text(FixedText::ToolLinkLoop, lang);
    if (ec || !fs::exists(st))
        return name + text(FixedText::ToolNoSuchFile, lang);
    // A folder is not a regular file either, so its clearer text has to come before the general
    // one.
    if (fs::is_directory(st))
        return name + text(FixedText::ToolIsFolder, lang);
    if (!fs::is_regular_file(st))
        return name + text(FixedText::ToolNotRegular, lang);
    // Opened just to learn the system's reason. If it opens this time, the text below goes without
    // one.
    std::ifstream probe(path, std::ios::binary);
    if (!probe)
        return name + text(FixedText::ToolCannotRead, lang) + ": " + systemErrorText(errno, lang);
    return name + text(FixedText::ToolCannotRead, lang);
}

} // namespace

std::optional<std::string> loadDataFileImage(const std::string& path, RadioImage& image,
                                             int languageIndex) {
    const int lang = languageIndex;
    const DataFileContent content = readDataFile(path);
    // Each case returns; the text after the switch covers a status outside the listed ones.
    switch (content.status) {
    case DataFileStatus::Ok:
        image = content.image;
        return std::nullopt;
    case DataFileStatus::Unreadable:
        return unreadableReason(path, lang);
    case DataFileStatus::WrongType:
        return visibleText(path) + ": " + resString(str::kIncorrectFileType, lang);
    case DataFileStatus::Damaged:
        return visibleText(path) + ": " + resString(str::kIncorrectFileType, lang) +
               text(FixedText::ToolDamaged, lang);
    }
    return visibleText(path) + ": " + text(FixedText::ToolCannotRead, lang);
}

// Looks at type and size before opening, since opening a pipe could block. Its texts use language
// 0.
std::optional<std::string> loadRawImage(const std::string& path, RadioImage& image) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::is_regular_file(st)) {
        return unreadableReason(path, 0);
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        return unreadableReason(path, 0);
    }
    // A file of 1800 bytes is refused here with both numbers in the text, before anything is read.
    if (size != kImageSize) {
        return visibleText(path) + ": wrong size: " + std::to_string(size) +
               " bytes, a memory image has " + std::to_string(kImageSize);
    }
    std::ifstream in(path, std::ios::binary);
    RadioImage::Bytes bytes{};
    // One byte more than needed tells a file that grew since its size was taken.
    std::vector<char> buffer(kImageSize + 1);
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // Asks bad() and not fail(): a file of the right size ends one byte before the buffer is full,
    // which sets the fail bit on every good read.
    if (!in.is_open() || in.bad()) {
        return unreadableReason(path, 0);
    }
    // 1793 means the file grew after its size was taken, less than 1792 that it shrank.
    if (static_cast<std::size_t>(in.gcount()) != kImageSize) {
        return visibleText(path) + ": wrong size: " + std::to_string(in.gcount()) +
               " bytes, a memory image has " + std::to_string(kImageSize);
    }
    for (std::size_t i = 0; i < kImageSize; ++i) {
        bytes[i] = static_cast<std::uint8_t>(buffer[i]);
    }
    image.bytes() = bytes;
    return std::nullopt;
}

} // namespace rv47::ctl
