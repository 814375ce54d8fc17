#pragma once

// ".tw" data files: one complete RadioImage in a signed record, compressed
// by the elimination codec; nothing else is in the file.
//
//   plain record, 1808 bytes:
//   offset  0   "RIDIZI"                signature
//   offset  6   FF FF FF FF FF FF FF FF FF FF   reserved, not examined
//   offset 16   image bytes 0x000..0x6FF (row 0 column 0 first)
//
//   file:   eliminatorEncode(plain record)

#include "model/radio_image.h"
#include "persistence/safe_file.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rv47 {

struct AppState;

inline constexpr std::string_view kDataFileSignature = "RIDIZI";
inline constexpr std::size_t kDataRecordHeader = 16;
inline constexpr std::size_t kDataRecordSize = kDataRecordHeader + kImageSize; // 1808

/// Files larger than this are not read at all: no data file comes near it.
inline constexpr std::size_t kMaxDataFileSize = 64 * 1024;

/// The plain record of an image: signature, ten 0xFF, the image.
std::vector<std::uint8_t> buildDataRecord(const RadioImage& image);

/// The bytes of a data file holding the image (the compressed record).
std::vector<std::uint8_t> encodeDataFile(const RadioImage& image);

enum class DataFileStatus {
    Ok,
    Unreadable, ///< the file cannot be read: the command ends without a message
    WrongType,  ///< decoded record not 1808 bytes or not signed "RIDIZI"
    Damaged,    ///< the compressed data cannot be decoded
};

struct DataFileContent {
    DataFileStatus status = DataFileStatus::Unreadable;
    RadioImage image; ///< meaningful only when status is Ok
};

/// Checks the bytes of a data file and takes the image out of them.
DataFileContent decodeDataFile(std::span<const std::uint8_t> fileBytes);

/// Reads a whole data file and decodes it.
DataFileContent readDataFile(const std::filesystem::path& path);

/// What the program shows for a refused file (none for Ok and Unreadable):
/// "Incorrect File Type." with the error icon, titled "RV47" for a wrong record
/// and "Error" for damaged compressed data.
struct DataFileMessage {
    std::string text;
    std::string title;
};
std::optional<DataFileMessage> dataFileReadMessage(DataFileStatus status, int languageIndex);

/// Writes the image as a data file through replaceFileContent: a refused
/// or failed write keeps the old file as it was and leaves no temporary file.
WriteResult writeDataFile(const std::filesystem::path& path, const RadioImage& image);

/// The image of an accepted file becomes the document: the state refreshed
/// from the image (loadImage), then the snapshot.
void applyDataFileImage(const RadioImage& image, AppState& state);

/// The loading steps of the Open command after the file was chosen: on
/// success the image takes the file's content, the snapshot is taken and the
/// state is refreshed from the image (band limits, channel count, grid,
/// settings). On any refusal the state stays exactly as it was.
DataFileStatus loadDataFile(const std::filesystem::path& path, AppState& state);

} // namespace rv47
