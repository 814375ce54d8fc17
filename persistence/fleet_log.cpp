/*
 * Turns the result of one radio in a run into a CSV row and appends it to a log file.
 * appendFleetLog gets the row's texts from fleetLogFields, joins them with csvLine and puts
 * fleetLogHeader in front only when the file is still empty. Header and fields are matched by
 * position alone, so a column added to one must be added at the same place in the other. The
 * checksum is written as the row holds it; imageChecksum is not called from here.
 */
#include "persistence/fleet_log.h"

#include "persistence/backups.h"
#include "persistence/csv_text.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#else
#include <fstream>
#endif

namespace rv47 {

namespace fs = std::filesystem;

std::vector<std::string> fleetLogHeader() {
    return {"time",     "port",    "adapter",        "model",  "channels", "document",
            "checksum", "outcome", "differing rows", "backup", "seconds"};
}

std::vector<std::string> fleetLogFields(const FleetLogRow& row) {
    char stamp[40] = {};
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &row.time);
#else
    localtime_r(&row.time, &tm);
#endif
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S%z", &tm);
    std::string rows;
    // Row numbers share one CSV field: {3, 7, 12} becomes "3 7 12", and an empty list leaves the
    // field empty.
    for (const int r : row.differingRows)
        rows += (rows.empty() ? "" : " ") + std::to_string(r);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", row.seconds);
    return {stamp,
            row.port,
            row.adapter,
            row.model,
            row.channels < 0 ? std::string() : std::to_string(row.channels),
            row.document,
            row.checksum,
            row.outcome,
            rows,
            row.backup,
            seconds};
}

std::string imageChecksum(const RadioImage& image) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            // Eight shifts with the reflected polynomial per entry: for n = 128, seven shifts
            // leave 1 and the eighth gives 0xEDB88320.
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t b : image.bytes())
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", crc ^ 0xFFFFFFFFu);
    return hex;
}

fs::path defaultFleetLogFile() {
    const fs::path backups = defaultBackupFolder();
    return backups.empty() ? fs::path() : backups.parent_path() / "fleet-log.csv";
}

std::string appendFleetLog(const fs::path& file, const FleetLogRow& row) {
    std::error_code ec;
    // The paths are compared as spelled, so another spelling of the default file does not get its
    // folder created.
    if (file == defaultFleetLogFile())
        fs::create_directories(file.parent_path(), ec);
    const fs::file_status status = fs::status(file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status))
        return file.string() + ": not a regular file";
#ifdef _WIN32
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (!out)
        return file.string() + ": cannot be opened";
    std::string text;
    if (fs::file_size(file, ec) == 0 || ec)
        text = csvLine(fleetLogHeader());
    text += csvLine(fleetLogFields(row));
    out << text;
    // Closing flushes the buffered text, so a failure at that point still shows in the stream
    // state tested next.
    out.close();
    return out ? std::string() : file.string() + ": cannot be written";
#else
    // O_NONBLOCK: a FIFO put there meanwhile must not hang the run.
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return file.string() + ": " + std::strerror(errno);
    struct stat st {};
    std::string text;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return file.string() + ": not a regular file";
    }
    if (st.st_size == 0)
        text = csvLine(fleetLogHeader());
    text += csvLine(fleetLogFields(row));
    // One write per row: two runs appending to one log never mix their lines.
    const ssize_t n = ::write(fd, text.data(), text.size());
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(fd);
    // A short write sets no errno, so it is reported as a full disk.
    if (n != static_cast<ssize_t>(text.size()))
        return file.string() + ": " + std::strerror(n < 0 ? error : ENOSPC);
    return {};
#endif
}

} // namespace rv47
