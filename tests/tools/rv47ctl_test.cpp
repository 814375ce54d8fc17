// rv47ctl as a user runs it: the built program, its output and exit status.

#include "model/radio_image.h"
#include "persistence/data_file.h"
#include "persistence/eliminator.h"
#include "rv47/version.h"
#include "sample_image.h"
#include "test_data.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace rv47 {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::readText;
using test::sampleImage;
using test::writeBytes;
using Bytes = std::vector<std::uint8_t>;

using test::ToolRun;

// Copies the image's bytes into a vector, the form that writeBytes takes and that readBytes
// results are compared with.
Bytes imageBytes(const RadioImage& image) {
    return {image.bytes().begin(), image.bytes().end()};
}

// The fixed seed makes the generator's sequence repeatable, so a failing case can be run again.
// The distribution draws int because the standard does not define it for 8-bit types; both ends of
// 0 to 255 can occur, so the cast loses nothing.
Bytes randomBytes(unsigned seed, std::size_t size) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> value(0, 255);
    Bytes out(size);
    for (auto& b : out) {
        b = static_cast<std::uint8_t>(value(rng));
    }
    return out;
}

// Takes the record by value because the encoder works in place, so the caller's copy stays
// uncompressed. Tests alter a record first and compress it afterwards, which puts the damage in
// the record and not in the compression around it.
Bytes compressed(Bytes record) {
    eliminatorEncode(record);
    return record;
}

// A final newline adds no empty element: "a\nb\n" gives two lines. The row counts checked below
// depend on that. Blank lines in the middle are kept as empty strings.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// Terminal column at which a UTF-8 text starts within a line, counting CJK
// characters (3-byte UTF-8 here) as two columns.
std::size_t displayColumn(const std::string& line, const std::string& what) {
    const std::size_t at = line.find(what);
    // A value-returning function cannot use ASSERT, so the scan still runs when the text is
    // absent; the bound on line.size() then ends it at the line's full width.
    EXPECT_NE(at, std::string::npos) << what << " not in: " << line;
    std::size_t column = 0;
    for (std::size_t i = 0; i < at && i < line.size();) {
        // Plain char may be signed, which would make every byte from 0x80 up negative and let it
        // pass as ASCII. The lead byte gives the length to skip, so the loop does not stop on a
        // continuation byte. For a text after "信道 " the result is column 5, although its byte
        // offset is 7.
        const auto c = static_cast<unsigned char>(line[i]);
        if (c < 0x80) {
            ++i;
            ++column;
        } else if (c >= 0xE0) {
            i += 3;
            column += 2;
        } else {
            i += 2;
            ++column;
        }
    }
    return column;
}

// Runs the built program inside a temporary folder. GoogleTest constructs a new fixture for each
// test, so fixed names such as radio.tw cannot clash between tests, while files made earlier in
// the same test stay available to later runs.
class Rv47ctl : public ::testing::Test {
protected:
    test::TempDir dir;

    ToolRun run(const std::vector<std::string>& args) const {
        return test::runTool(RV47CTL_PATH, args, dir.path());
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Packs an image through the tool and returns the data file's path.
    std::string packed(const RadioImage& image, const std::string& name = "radio.tw") const {
        // The raw input stays beside the result: "base.tw" also leaves "base.tw.bin". A second
        // call with the same name replaces both. A failed pack is recorded but the path is still
        // returned, so the caller's own checks may fail after it.
        writeBytes(dir / (name + ".bin"), imageBytes(image));
        const ToolRun r = run({"pack", path(name + ".bin"), path(name)});
        EXPECT_EQ(r.status, 0) << r.err;
        return path(name);
    }
};

// One line on stderr, saying what went wrong.
void expectOneLineError(const ToolRun& r, const std::string& contains) {
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(contains), std::string::npos) << r.err;
    // Exactly one newline means that the message must end its line and must not spread over a
    // second one. Searching backwards from position 0, as the next check does, can match only at
    // the very start, so it is a prefix test.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("rv47ctl", 0), 0u) << r.err;
}

TEST_F(Rv47ctl, PackThenUnpackGivesTheImageBack) {
    // The constant images are one long run of a single value, the random one has hardly any runs,
    // and the sample lies between. The file names are the same in each round, so from the second
    // round on both commands also replace existing files.
    for (const Bytes& image : {imageBytes(sampleImage()), randomBytes(3, kImageSize),
                               Bytes(kImageSize, 0x00), Bytes(kImageSize, 0xFF)}) {
        writeBytes(dir / "in.bin", image);
        const ToolRun pack = run({"pack", path("in.bin"), path("radio.tw")});
        ASSERT_EQ(pack.status, 0) << pack.err;
        EXPECT_TRUE(pack.out.empty() && pack.err.empty());

        // The file is exactly what the program itself would write.
        RadioImage expected;
        std::copy(image.begin(), image.end(), expected.bytes().begin());
        EXPECT_EQ(readBytes(dir / "radio.tw"), encodeDataFile(expected));

        const ToolRun unpack = run({"unpack", path("radio.tw"), path("out.bin")});
        ASSERT_EQ(unpack.status, 0) << unpack.err;
        EXPECT_EQ(readBytes(dir / "out.bin"), image);
    }
}

TEST_F(Rv47ctl, PackReplacesAnOlderLongerFile) {
    // If pack wrote over the old content without cutting it off, 0x5A bytes would remain after the
    // new data and the comparison would fail.
    writeBytes(dir / "radio.tw", Bytes(4000, 0x5A));
    const std::string file = packed(sampleImage());
    EXPECT_EQ(readBytes(file), encodeDataFile(sampleImage()));
}

TEST_F(Rv47ctl, ShowPrintsSettingsAndChannelsInEnglish) {
    const ToolRun r = run({"show", packed(sampleImage())});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> out = lines(r.out);

    for (const char* expected :
         {"136 - 174 MHz", "Working CH", "Squelch Level", "Voice Annunciation", "Battery Save",
          "1:4", "Freq Band", "CTCSS/DCS Dec", "Scrambler No.", "D023N", "D754I", "88.5"}) {
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected;
    }

    // The header, then one row per channel of the count (3).
    const auto header = std::find_if(out.begin(), out.end(),
                                     [](const std::string& l) { return l.rfind("CH.", 0) == 0; });
    ASSERT_NE(header, out.end());
    // Three rows after the header also means that nothing is printed below the table. It has to be
    // an ASSERT, since the lines after it read up to header + 3.
    ASSERT_EQ(out.end() - header, 4);
    const std::string& ch1 = *(header + 1);
    const std::string& ch2 = *(header + 2);
    const std::string& ch3 = *(header + 3);
    // The space after the number matters: a row for channel 10 would start with "1" as well.
    EXPECT_EQ(ch1.rfind("1 ", 0), 0u);
    EXPECT_NE(ch1.find("400.12500"), std::string::npos);
    EXPECT_NE(ch1.find("400.25000"), std::string::npos);
    EXPECT_EQ(ch2, "2"); // an empty channel shows only its number
    EXPECT_NE(ch3.find("144.56250"), std::string::npos);
    EXPECT_NE(ch3.find("Narrow"), std::string::npos);

    // Columns line up under their headers.
    EXPECT_EQ(displayColumn(ch1, "400.12500"), displayColumn(*header, "Rx Freq"));
    EXPECT_EQ(displayColumn(ch3, "D754I"), displayColumn(*header, "CTCSS/DCS Dec"));
}

TEST_F(Rv47ctl, ShowInChineseAlignsWideCharacters) {
    const ToolRun r = run({"show", packed(sampleImage()), "--lang", "zh"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> out = lines(r.out);
    const auto header = std::find_if(out.begin(), out.end(), [](const std::string& l) {
        // The first column's title alone could also begin another line, so the header must contain
        // the receive frequency title too.
        return l.rfind("信道", 0) == 0 && l.find("接收频率") != std::string::npos;
    });
    ASSERT_NE(header, out.end()) << r.out;
    ASSERT_EQ(out.end() - header, 4);
    const std::string& ch3 = *(header + 3);
    EXPECT_EQ(displayColumn(ch3, "144.56250"), displayColumn(*header, "接收频率"));
    EXPECT_EQ(displayColumn(ch3, "窄带"), displayColumn(*header, "宽/窄"));
    EXPECT_NE(r.out.find("工作信道"), std::string::npos);

    // The same request with the option ahead of the file and its value joined by "=". The file is
    // the one packed above under the default name.
    const ToolRun same = run({"show", "--lang=zh", path("radio.tw")});
    EXPECT_EQ(same.out, r.out);
}

// The record before compression, which the refusal cases alter. Each call builds a new one, so a
// change in one case does not reach another.
Bytes sampleRecord() {
    return buildDataRecord(sampleImage());
}

TEST_F(Rv47ctl, RefusedDataFilesLeaveTheTargetAlone) {
    // One byte too many: the sound record is 1808 bytes long, this one 1809.
    Bytes longer = sampleRecord();
    longer.push_back(0xFF);
    Bytes signature = sampleRecord();
    signature[4] = 'Y';
    Bytes truncated = encodeDataFile(sampleImage());
    // Keeps the first 20 bytes and the very last one, 21 in all. The file still ends in the byte
    // the encoder put there, so the refusal has to come from what is lost in between.
    truncated.erase(truncated.begin() + 20, truncated.end() - 1);

    struct Case {
        std::string name;
        Bytes file;
    };
    const Bytes oldTarget{'o', 'l', 'd'};
    for (const Case& c :
         {Case{"record of 1809 bytes", compressed(longer)},
          Case{"signature letter changed", compressed(signature)}, Case{"truncated", truncated},
          Case{"random bytes", randomBytes(8, 700)}, Case{"empty", {}}}) {
        SCOPED_TRACE(c.name);
        writeBytes(dir / "bad.tw", c.file);
        // Written again in each round, so that damage done by one case cannot show up as a failure
        // of the next.
        writeBytes(dir / "target.bin", oldTarget);
        const ToolRun unpack = run({"unpack", path("bad.tw"), path("target.bin")});
        EXPECT_EQ(unpack.status, 1);
        expectOneLineError(unpack, "Incorrect File Type.");
        EXPECT_EQ(readBytes(dir / "target.bin"), oldTarget);

        const ToolRun show = run({"show", path("bad.tw")});
        EXPECT_EQ(show.status, 1);
        expectOneLineError(show, "Incorrect File Type.");
    }
}

TEST_F(Rv47ctl, ErrorsSayWhatWentWrong) {
    // These sizes are the 1791 and 1793 in the messages below, so kImageSize is 1792 here; a
    // change to it means changing those texts too.
    writeBytes(dir / "short.bin", Bytes(kImageSize - 1, 0));
    writeBytes(dir / "long.bin", Bytes(kImageSize + 1, 0));
    writeBytes(dir / "empty.bin", {});
    writeBytes(dir / "image.bin", imageBytes(sampleImage()));
    writeBytes(dir / "radio.tw", encodeDataFile(sampleImage()));

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
        std::string mustNotExist; // nothing written on refusal
    };
    // Status 1 stands for work that was refused or failed, 2 for a command line that could not be
    // understood. Several cases share a.tw as the target that must not appear, so one that wrongly
    // creates it makes the later ones fail as well.
    const Case cases[] = {
        {{"unpack", path("missing.tw"), path("a.bin")}, 1, "no such file", "a.bin"},
        {{"show", path("missing.tw")}, 1, "no such file", ""},
        {{"show", dir.path().string()}, 1, "folder", ""},
        {{"pack", path("short.bin"), path("a.tw")}, 1, "wrong size: 1791 bytes", "a.tw"},
        {{"pack", path("long.bin"), path("a.tw")}, 1, "wrong size: 1793 bytes", "a.tw"},
        {{"pack", path("empty.bin"), path("a.tw")}, 1, "wrong size: 0 bytes", "a.tw"},
        {{"pack", path("missing.bin"), path("a.tw")}, 1, "no such file", "a.tw"},
        {{"pack", path("image.bin"), path("nofolder/a.tw")}, 1, "cannot write", ""},
        {{"unpack", path("radio.tw"), path("nofolder/a.bin")}, 1, "cannot write", ""},
        {{"pack", path("image.bin")}, 2, "missing argument", "a.tw"},
        {{"pack", path("image.bin"), path("a.tw"), path("b.tw")}, 2, "unexpected argument", "a.tw"},
        {{"unpack"}, 2, "missing argument", ""},
        {{"show", path("radio.tw"), "--lang", "fr"}, 2, "--lang", ""},
        {{"show", path("radio.tw"), "--lang"}, 2, "needs a value", ""},
        {{"show", path("radio.tw"), "--colour"}, 2, "unknown option --colour", ""},
        {{"frobnicate"}, 2, "unknown command 'frobnicate'", ""},
        {{"help", "frobnicate"}, 2, "unknown command 'frobnicate'", ""},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) {
            joined += a + " ";
        }
        SCOPED_TRACE(joined);
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        expectOneLineError(r, c.message);
        // An empty name has to be skipped: joined to the folder it would name the folder itself,
        // which exists.
        if (!c.mustNotExist.empty()) {
            EXPECT_FALSE(fs::exists(dir / c.mustNotExist));
        }
    }
    // No temporary files are left beside the targets.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

// A target that is no regular file, or one the user may not write, is
// refused and stays what it was (unpack onto a device or a pipe once exited 0
// and left a regular file in its place).
TEST_F(Rv47ctl, PackAndUnpackReplaceOnlyARegularFileTheUserMayWrite) {
    writeBytes(dir / "image.bin", imageBytes(sampleImage()));
    writeBytes(dir / "radio.tw", encodeDataFile(sampleImage()));
    // Opening a pipe for writing normally waits for a reader, and there is none here. A tool that
    // opened the target before looking at its type would hang instead of reporting an error.
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    writeBytes(dir / "read-only", {7, 7});
    // The default mode of fs::permissions replaces the bits, so the file ends up with exactly
    // these two and no write permission for its owner.
    fs::permissions(dir / "read-only", fs::perms::owner_read | fs::perms::others_read);
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    // A symbolic link may be made before its target exists, which is what allows two links to
    // point at each other.
    fs::create_symlink(dir / "loop-a", dir / "loop-b");
    fs::create_symlink(dir / "loop-b", dir / "loop-a");
    // A device node like /dev/full, made here (root may; elsewhere it is skipped).
    const bool device = mknod(path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    // Reached through a link, the pipe must be judged by what the link leads to, not by the link
    // itself.
    fs::create_symlink(dir / "pipe", dir / "link-to-pipe");

    struct Case {
        std::string target;
        std::string message;
    };
    std::vector<Case> cases = {
        {"pipe", "not a regular file"},     {"link-to-pipe", "not a regular file"},
        {"read-only", "Permission denied"}, {"dangling", "symbolic link that leads to no file"},
        {"loop-a", "symbolic link loop"},
    };
    if (device)
        cases.push_back({"full", "not a regular file"});
    for (const Case& c : cases) {
        // The first element names its type because the list's element type is deduced from it;
        // bare braces alone would give the compiler nothing to deduce from.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"unpack", path("radio.tw"), path(c.target)},
              {"pack", path("image.bin"), path(c.target)}}) {
            SCOPED_TRACE(args[0] + " " + c.target);
            const ToolRun r = run(args);
            EXPECT_EQ(r.status, 1);
            expectOneLineError(r, c.message);
        }
    }
    EXPECT_EQ(fs::status(dir / "pipe").type(), fs::file_type::fifo);
    EXPECT_EQ(readBytes(dir / "read-only"), (Bytes{7, 7}));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    // The link's missing target must not have been created by writing through the link.
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    if (device) {
        EXPECT_EQ(fs::status(dir / "full").type(), fs::file_type::character);
    }
    // A link to a regular file replaces the file it leads to, and stays a link.
    writeBytes(dir / "real.bin", {1});
    fs::create_symlink(dir / "real.bin", dir / "link.bin");
    ASSERT_EQ(run({"unpack", path("radio.tw"), path("link.bin")}).status, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link.bin"));
    EXPECT_EQ(readBytes(dir / "real.bin"), imageBytes(sampleImage()));
}

// A bare call is an error, so the usage text goes to stderr with status 2; asked for with --help,
// the help goes to stdout with status 0.
TEST_F(Rv47ctl, WithoutArgumentsPrintsUsageAndFails) {
    const ToolRun r = run({});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("Usage: rv47ctl"), std::string::npos);
}

TEST_F(Rv47ctl, HelpForTheToolAndEachCommand) {
    const ToolRun tool = run({"--help"});
    ASSERT_EQ(tool.status, 0);
    EXPECT_EQ(run({"help"}).out, tool.out);
    for (const std::string command : {"show", "pack", "unpack", "diff", "backups", "ports"}) {
        SCOPED_TRACE(command);
        // The line break, indent and closing space tie the match to the command's own row. Without
        // them "pack" would also be found inside "unpack".
        EXPECT_NE(tool.out.find("\n  " + command + " "), std::string::npos);
        const ToolRun help = run({"help", command});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("Usage: rv47ctl " + command + " ", 0), 0u) << help.out;
        EXPECT_EQ(run({command, "--help"}).out, help.out);
        EXPECT_EQ(run({command, "-h"}).out, help.out);
    }
}

TEST_F(Rv47ctl, DiffComparesTwoFilesByMeaning) {
    const std::string base = packed(sampleImage(), "base.tw");
    RadioImage squelch = sampleImage();
    squelch.at(layout::kSquelch) = 3;
    RadioImage channels = sampleImage();
    // In tenths of a hertz, 100.0 is 1000 or 0x03E8 and the sample's 88.5 is 885 or 0x0375. The
    // high byte is the same, so changing the low one is enough.
    channels.at(0, layout::kRxTone) = 0xE8; // 100.0 Hz
    std::fill(channels.row(2).begin(), channels.row(2).end(), std::uint8_t{0xFF});
    // Channel 3 is row 2, hence bit 2 (0x04) of the map, where a set bit marks an empty channel.
    // The row is blanked and the bit set together so that the channel counts as cleared.
    channels.at(layout::kEmptyMap) |= 0x04;
    RadioImage service = sampleImage();
    // A value without a name for the user: diff reports it only in a count of other bytes.
    service.at(layout::kNoiseTuning) = 0x51;
    writeBytes(dir / "notes.tw", Bytes{'n', 'o', 't', 'e', 's'});
    fs::create_symlink(dir / "loop-b.tw", dir / "loop-a.tw");
    fs::create_symlink(dir / "loop-a.tw", dir / "loop-b.tw");
    fs::create_directory(dir / "folder.tw");

    // The packed() calls run while this table is built, so all files exist before the first diff
    // starts. For diff, status 0 means the same, 1 means different and 2 means no comparison was
    // possible, so a missing or damaged file gives 2 here but 1 with show. The value left of the
    // arrow comes from the first file, as the swapped squelch case shows.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string errContains;
    } cases[] = {
        {{base, packed(sampleImage(), "copy.tw")}, 0, "The two hold the same.\n", ""},
        {{base, packed(squelch, "squelch.tw")}, 1, "Squelch Level: 7 → 3\n", ""},
        {{packed(squelch, "squelch.tw"), base}, 1, "Squelch Level: 3 → 7\n", ""},
        {{base, packed(channels, "channels.tw")},
         1,
         "CH. 1: CTCSS/DCS Dec 88.5 → 100.0\nCH. 3 cleared: Rx Freq 144.56250\n",
         ""},
        {{base, packed(squelch, "squelch.tw"), "--lang", "zh"}, 1, "静噪等级：7 → 3\n", ""},
        {{base, packed(service, "service.tw")}, 1, "1 other byte (service values) changes\n", ""},
        {{base, path("missing.tw")}, 2, "", "missing.tw: no such file"},
        {{base, path("missing.tw"), "--lang", "zh"}, 2, "", "missing.tw: 没有这个文件"},
        {{base, path("loop-a.tw")}, 2, "", "loop-a.tw: a symbolic link loop"},
        {{base, path("folder.tw"), "--lang", "zh"}, 2, "", "folder.tw: 是一个文件夹"},
        {{base, packed(channels, "channels.tw"), "--lang", "zh"},
         1,
         "信道 1：CTCSS/DCS 解码 88.5 → 100.0\n信道 3 清除：接收频率 144.56250\n",
         ""},
        {{path("notes.tw"), base}, 2, "", "notes.tw: Incorrect File Type."},
        {{base}, 2, "", "missing argument"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"diff"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun r = run(args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        // Without an expected message stderr must be empty, so differences alone may not produce a
        // warning there.
        if (c.errContains.empty())
            EXPECT_TRUE(r.err.empty()) << r.err;
        else
            EXPECT_NE(r.err.find(c.errContains), std::string::npos) << r.err;
    }
}

TEST_F(Rv47ctl, BackupsListsTheFolderNewestFirst) {
    const fs::path folder = dir / "backups";
    fs::create_directories(folder);
    RadioImage older = sampleImage();
    // A count other than the sample's 3 shows that each row is filled from its own file.
    older.at(layout::kChannelCount) = 2;
    ASSERT_TRUE(writeDataFile(folder / "2026-12-18_181530_136-174.tw", older).ok);
    ASSERT_TRUE(writeDataFile(folder / "2026-12-19_090000_136-174.tw", sampleImage()).ok);
    writeBytes(folder / "2026-12-20_090000_136-174.tw", Bytes{1, 2, 3}); // damaged
    writeBytes(folder / "notes.txt", Bytes{1});

    const ToolRun r = run({"backups", "--folder", folder.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> out = lines(r.out);
    // The header and three rows: the damaged backup is listed with its reason in place of its
    // contents, while notes.txt is left out.
    ASSERT_EQ(out.size(), 4u) << r.out;
    EXPECT_EQ(out[0].rfind("Date", 0), 0u);
    EXPECT_EQ(out[1].rfind("2026-12-20 09:00:00", 0), 0u);
    EXPECT_NE(out[1].find("Incorrect File Type."), std::string::npos);
    // The time comes from the file name, where 090000 reads as 09:00:00. The 3 is the channel
    // count, yet only two frequencies follow because channel 2 of the sample is empty.
    EXPECT_EQ(out[2].rfind("2026-12-19 09:00:00  136 - 174 MHz  3", 0), 0u) << out[2];
    EXPECT_NE(out[2].find("400.12500 144.56250"), std::string::npos);
    EXPECT_EQ(out[3].rfind("2026-12-18 18:15:30  136 - 174 MHz  2", 0), 0u) << out[3];
    EXPECT_EQ(displayColumn(out[3], "2026-12-18_181530_136-174.tw"), displayColumn(out[0], "File"));

    // This folder was never created; that counts as having no backups and is not an error.
    const ToolRun none = run({"backups", "--folder", path("empty"), "--lang", "zh"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, path("empty") + " 中没有备份。\n");
}

TEST_F(Rv47ctl, PortsShowsTheAdapterAndWhatIsWrong) {
    // A pseudo-terminal mapped as COM9 in a private settings folder, and a
    // mapped device that is not there.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // The terminal's other end can be opened only after it has been granted and unlocked, so both
    // calls come before its name is handed to the tool.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // ptsname may return a pointer to a static buffer that a later call overwrites, so the name is
    // copied at once.
    const std::string slave = ptsname(master);
    fs::create_directories(dir / "config" / "rv47");
    // The stream is a temporary, destroyed at the end of this statement, so the settings are
    // flushed and closed before the tool reads them.
    std::ofstream(dir / "config" / "rv47" / "rv47.ini")
        << "[Ports]\nCOM9=" << slave << "\nCOM10=" << path("gone") << "\n";
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // setenv may invalidate the pointer from getenv, so the text is copied first. After that the
    // pointer serves only to tell an unset variable from an empty one.
    const std::string oldValue = old ? old : "";
    setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);

    // Both runs come before any check of their results: a failed ASSERT leaves the test at once
    // and would skip restoring the variable, which later tests in this process would then inherit.
    const ToolRun all = run({"ports"});
    const ToolRun gone = run({"ports", "--port", "COM10"});
    if (old)
        setenv("XDG_CONFIG_HOME", oldValue.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    // Kept open until both runs are over, because the terminal's other end goes away once this
    // side is closed.
    close(master);

    ASSERT_EQ(all.status, 0) << all.err;
    const std::vector<std::string> out = lines(all.out);
    const auto com9 = std::find_if(out.begin(), out.end(),
                                   [](const std::string& l) { return l.rfind("COM9 ", 0) == 0; });
    // The search includes the space after the name, so it matches the whole port name in the first
    // column.
    ASSERT_NE(com9, out.end()) << all.out;
    EXPECT_NE(com9->find(slave), std::string::npos);
    EXPECT_NE(com9->find("pseudo-terminal"), std::string::npos);
    EXPECT_EQ(displayColumn(*com9, "pseudo-terminal"), displayColumn(out[0], "Chip"));
    // A mapped port whose device is gone is listed and explained, as the window does.
    const auto com10 = std::find_if(out.begin(), out.end(),
                                    [](const std::string& l) { return l.rfind("COM10 ", 0) == 0; });
    ASSERT_NE(com10, out.end()) << all.out;
    EXPECT_NE(com10->find(path("gone")), std::string::npos) << *com10;
    EXPECT_NE(all.out.find(path("gone") + " is not there: the cable may be unplugged."),
              std::string::npos)
        << all.out;

    // A device that is gone is a finding of this command, not a failure of it, hence status 0.
    ASSERT_EQ(gone.status, 0) << gone.err;
    EXPECT_NE(gone.out.find("not there"), std::string::npos) << gone.out;
    EXPECT_NE(gone.out.find(path("gone") + " is not there: the cable may be unplugged."),
              std::string::npos)
        << gone.out;
}

TEST_F(Rv47ctl, VersionComesFromTheBuild) {
    const ToolRun r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("rv47ctl ") + kVersion + "\n");
    // Fixes the number itself, since the line above would pass with any version; raising the
    // version means changing this line as well.
    EXPECT_EQ(std::string(kVersion), "1.01");
}

} // namespace
} // namespace rv47
