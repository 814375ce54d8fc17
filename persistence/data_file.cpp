#include "persistence/data_file.h"

#include "model/app_state.h"
#include "model/document.h"
#include "model/strings.h"
#include "persistence/eliminator.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace rv47 {

namespace fs = std::filesystem;

std::vector<std::uint8_t> buildDataRecord(const RadioImage& image) {
    std::vector<std::uint8_t> record;
    record.reserve(kDataRecordSize);
    record.insert(record.end(), kDataFileSignature.begin(), kDataFileSignature.end());
    record.resize(kDataRecordHeader, 0xFF);
    record.insert(record.end(), image.bytes().begin(), image.bytes().end());
    return record;
}

std::vector<std::uint8_t> encodeDataFile(const RadioImage& image) {
    std::vector<std::uint8_t> bytes = buildDataRecord(image);
    eliminatorEncode(bytes);
    return bytes;
}

DataFileContent decodeDataFile(std::span<const std::uint8_t> fileBytes) {
    DataFileContent result;
    if (fileBytes.size() > kMaxDataFileSize) {
        result.status = DataFileStatus::WrongType;
        return result;
    }
    std::vector<std::uint8_t> record(fileBytes.begin(), fileBytes.end());
    if (!eliminatorDecode(record)) {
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

DataFileContent readDataFile(const fs::path& path) {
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
    return decodeDataFile(bytes);
}

std::optional<DataFileMessage> dataFileReadMessage(DataFileStatus status, int languageIndex) {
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

WriteResult writeDataFile(const fs::path& path, const RadioImage& image) {
    return replaceFileContent(path, encodeDataFile(image));
}

void applyDataFileImage(const RadioImage& image, AppState& state) {
    state.image = image;
    // The snapshot comes after the refresh: what the refresh puts right (a
    // band or a channel count the program cannot use) is part of the opened
    // document, not an edit of the user's.
    loadImage(state);
    takeSnapshot(state);
}

DataFileStatus loadDataFile(const fs::path& path, AppState& state) {
    const DataFileContent content = readDataFile(path);
    if (content.status == DataFileStatus::Ok) {
        applyDataFileImage(content.image, state);
    }
    return content.status;
}

} // namespace rv47
