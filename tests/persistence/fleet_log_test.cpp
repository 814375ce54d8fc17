// The fleet log: the header once, one row per radio appended as CSV, the
// checksum of the image written, and what it refuses to append to.

#include "persistence/csv_text.h"
#include "persistence/fleet_log.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace rv47 {
namespace {

namespace fs = std::filesystem;

FleetLogRow row(const std::string& port, const std::string& outcome) {
    FleetLogRow r;
    r.time = 1800000000;
    r.port = port;
    r.adapter = "A5C3F1";
    r.model = "QP-V47";
    r.channels = 16;
    r.document = "shop, spring.tw"; // a comma: the field is quoted
    r.checksum = "0000ABCD";
    r.outcome = outcome;
    r.backup = "/b/2027-01-03_051022_400-480.tw";
    r.seconds = 9.216;
    return r;
}

TEST(FleetLog, RowsAreAppendedUnderOneHeader) {
    test::TempDir dir;
    const fs::path log = dir / "fleet.csv";
    FleetLogRow failed = row("COM34", "verify-failed");
    failed.differingRows = {2, 103};
    failed.channels = -1;
    ASSERT_EQ(appendFleetLog(log, row("COM33", "verified")), "");
    ASSERT_EQ(appendFleetLog(log, failed), "");

    const CsvText csv = parseCsvText(test::readText(log));
    ASSERT_EQ(csv.records.size(), 3u);
    EXPECT_EQ(csv.records[0].fields, fleetLogHeader());
    const std::vector<std::string>& f = csv.records[2].fields;
    ASSERT_EQ(f.size(), fleetLogHeader().size());
    EXPECT_EQ(f[1], "COM34");
    EXPECT_EQ(f[4], ""); // no identification came
    EXPECT_EQ(f[5], "shop, spring.tw");
    EXPECT_EQ(f[7], "verify-failed");
    EXPECT_EQ(f[8], "2 103");
    EXPECT_EQ(f[10], "9.22");
    EXPECT_EQ(csv.records[1].fields[4], "16");
}

TEST(FleetLog, ChecksumIsTheCrc32OfTheWholeImage) {
    RadioImage image;
    image.fill(0x00);
    // CRC-32 of 1792 zero bytes, as zlib and "cksum -a crc32b" give it.
    EXPECT_EQ(imageChecksum(image), "7E3B6108");
    image.at(1791) = 0x01;
    EXPECT_NE(imageChecksum(image), "7E3B6108");
}

TEST(FleetLog, WhatIsNoRegularFileIsRefused) {
    test::TempDir dir;
    const fs::path fifo = dir / "log.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    for (const fs::path& target : {fifo, dir / "folder", dir / "missing" / "fleet.csv"})
        EXPECT_NE(appendFleetLog(target, row("COM33", "verified")), "") << target;
    EXPECT_TRUE(fs::is_fifo(fifo));
}

} // namespace
} // namespace rv47
