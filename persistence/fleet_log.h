#pragma once

// The record a fleet manager keeps: one CSV row per radio of every run of
// several radios, appended to a file of the user's choosing.
//
//   time,port,adapter,model,channels,document,checksum,outcome,differing rows,backup,seconds
//   2027-01-03T05:10:22+0000,COM33,A5C3F1,QP-V47,16,shop.tw,1C291CA3,verified,,/…/2027-….tw,9.41
//
// checksum: CRC-32 (as zlib and cksum -a crc32b compute it) of the 1792-byte
// image the write sent, in 8 hex digits; differing rows: the rows of the
// memory, blank-separated.

#include "model/radio_image.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace rv47 {

struct FleetLogRow {
    std::time_t time = 0;
    std::string port;
    std::string adapter;
    std::string model;
    int channels = -1; ///< from the identification; -1 when it never came
    std::string document;
    std::string checksum;
    std::string outcome;
    std::vector<int> differingRows;
    std::string backup;
    double seconds = 0;
};

/// The header line's fields.
std::vector<std::string> fleetLogHeader();

/// The fields of one row, as written.
std::vector<std::string> fleetLogFields(const FleetLogRow& row);

/// CRC-32 of the image's bytes, 8 upper-case hex digits.
std::string imageChecksum(const RadioImage& image);

/// $XDG_DATA_HOME/rv47/fleet-log.csv (~/.local/share/rv47/ without it).
std::filesystem::path defaultFleetLogFile();

/// Appends one row, the header first when the file is new or empty; creates
/// the file (not its folder, unless it is the default one). Refuses what is
/// not a regular file. Empty on success, else why not.
std::string appendFleetLog(const std::filesystem::path& file, const FleetLogRow& row);

} // namespace rv47
