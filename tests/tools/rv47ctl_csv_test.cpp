// rv47ctl export-csv and import-csv as a user runs them.

#include "model/radio_image.h"
#include "persistence/data_file.h"
#include "sample_image.h"
#include "test_data.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Runs the command-line tool on channel lists and radio data files in a temporary folder, then
// checks its exit status, its printed text and the bytes it stored. The fixture turns an image or
// a string into an input file, starts the tool and reads a data file back. Files stay in the
// folder for the whole test, and some tests depend on that: a later run takes the list or the
// image an earlier run left there. The tests expect status 0 for a finished command, 1 for input
// or output that could not be used, and 2 for wrong arguments.
extern char** environ;

namespace rv47 {
namespace {

namespace fs = std::filesystem;

using test::ToolRun;

// Ends in CR LF like the rows below it. Exports are compared as whole files, so column order and
// line ends have to match the tool's output exactly.
const std::string kHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
    "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";

// The sample image with channel 1 a repeater: D023N encode and 162.2
// decode, BCL 3 and the scrambler option; 3 receive only with D754I decode,
// narrow, low power, not scanned.
RadioImage sampleImage() {
    RadioImage image = test::sampleImage();
    // Frequencies are packed decimal, lowest digits first: 00 50 62 14 read backwards is 146.25000
    // MHz. The next four bytes give 145.65000 MHz, which the export shows as Duplex - with Offset
    // 0.600000. The pair 56 06 is 0x0656 = 1622, the tone 162.2, and 0x13 is octal 23, the code
    // 023.
    const std::uint8_t channel1[16] = {0x00, 0x50, 0x62, 0x14, 0x00, 0x50, 0x56, 0x14,
                                       0x56, 0x06, 0x13, 0x28, 0x77, 0x05, 0xFF, 0xFF};
    std::copy(std::begin(channel1), std::end(channel1), image.row(0).begin());
    return image;
}

// gtest builds a new fixture for each test, so no test sees another's files.
class Rv47ctlCsv : public ::testing::Test {
protected:
    test::TempDir dir;

    // Returns after the tool has ended. The next run truncates the same two output files, which is
    // why the text is copied into the result.
    ToolRun run(const std::vector<std::string>& args) const {
        return test::runTool(RV47CTL_PATH, args, dir.path());
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Uses EXPECT because gtest's ASSERT macros need a function returning void; after a failed
    // write the path is returned all the same.
    std::string dataFile(const RadioImage& image, const std::string& name) const {
        EXPECT_TRUE(writeDataFile(dir / name, image).ok);
        return path(name);
    }

    std::string textFile(const std::string& text, const std::string& name) const {
        test::writeBytes(dir / name, std::vector<std::uint8_t>(text.begin(), text.end()));
        return path(name);
    }

    // A status other than Ok is recorded as a failure but the image is still returned, so byte
    // checks that follow may fail only as a consequence.
    RadioImage imageOf(const std::string& file) const {
        const DataFileContent content = readDataFile(file);
        EXPECT_EQ(content.status, DataFileStatus::Ok) << file;
        return content.image;
    }
};

TEST_F(Rv47ctlCsv, ExportWritesTheUsedChannels) {
    const ToolRun r = run({"export-csv", dataFile(sampleImage(), "radio.tw"), path("out.csv")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::readText(dir / "out.csv"),
              kHeader +
                  "1,,146.250000,-,0.600000,Cross,88.5,162.2,023,NN,023,DTCS->Tone,FM,5.00,,High,"
                  ",,,,\r\n"
                  "3,,144.562500,off,0.000000,Cross,88.5,88.5,023,NR,754,->DTCS,NFM,6.25,S,Low,,,"
                  ",,\r\n");
    EXPECT_NE(r.out.find("Channels exported: 2"), std::string::npos) << r.out;
    // The CSV header has no column for these three, so the tool has to say so; channel 1 carries
    // BCL 3 and scrambler number 5.
    EXPECT_NE(r.out.find("BCL, Option and Scrambler No."), std::string::npos) << r.out;
}

TEST_F(Rv47ctlCsv, ExportRefusesAFileThatIsNoDataFile) {
    const std::string bad = textFile("not a data file", "bad.tw");
    const ToolRun r = run({"export-csv", bad, path("out.csv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Incorrect File Type."), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out.csv"));
}

TEST_F(Rv47ctlCsv, ImportThenExportGivesTheListBack) {
    // Row 1 transmits at 439.125 - 7.6 = 431.525 MHz, so both its frequencies lie within 400 - 480
    // MHz. Row 3 has Duplex off, hence no Tx Freq in its report line.
    const std::string list =
        kHeader +
        "1,,439.125000,-,7.600000,Tone,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,High,,,,,\r\n"
        "2,,145.500000,,0.000000,DTCS,88.5,88.5,754,RN,754,Tone->Tone,NFM,5.00,S,Low,,,,,\r\n"
        "3,,162.550000,off,0.000000,Cross,88.5,162.2,023,NN,023,->Tone,FM,5.00,,High,,,,,\r\n";
    // A new document, band 400-480 MHz in its band bytes: the two channels
    // outside it are left out and named.
    const ToolRun leftOut = run({"import-csv", textFile(list, "in.csv"), path("radio.tw")});
    ASSERT_EQ(leftOut.status, 0) << leftOut.err;
    EXPECT_TRUE(leftOut.err.empty()) << leftOut.err;
    EXPECT_NE(leftOut.out.find("Channels imported: 1, each at its Location (channels 1 - 1).\n"),
              std::string::npos)
        << leftOut.out;
    EXPECT_NE(leftOut.out.find("Channels outside the band 400 - 480 MHz, left out:\n"
                               "CH. 2: Rx Freq 145.500000, Tx Freq 145.500000\n"
                               "CH. 3: Rx Freq 162.550000\n"),
              std::string::npos)
        << leftOut.out;
    // The map counts from 0, so bit 1 is channel 2; a set bit marks an empty channel.
    EXPECT_TRUE(imageOf(path("radio.tw")).emptyMap().test(1));

    // Takes in.csv from the first run and replaces that run's radio.tw. There is no --base, so the
    // result does not build on the earlier import.
    const ToolRun in = run({"import-csv", path("in.csv"), path("radio.tw"), "--keep-outside-band"});
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_NE(in.out.find("Channels imported: 3, each at its Location (channels 1 - 3)."),
              std::string::npos)
        << in.out;
    EXPECT_NE(in.out.find("Channels outside the band 400 - 480 MHz, imported all the same:\n"
                          "CH. 2: Rx Freq 145.500000 → 145.50000, Tx Freq 145.500000 → "
                          "145.50000\n"),
              std::string::npos)
        << in.out;
    const RadioImage image = imageOf(path("radio.tw"));
    // Packed decimal in tens of MHz: 0x40 is 400 and 0x48 is 480. Channels imported from outside
    // the band do not widen it.
    EXPECT_EQ(image.at(layout::kBandLow), 0x40);
    EXPECT_EQ(image.at(layout::kBandHigh), 0x48);

    const ToolRun out = run({"export-csv", path("radio.tw"), path("out.csv")});
    ASSERT_EQ(out.status, 0) << out.err;
    // The comparison is byte for byte, so the list above has to keep the export's own form, such
    // as six decimals and 88.5 or 023 in unused tone columns.
    EXPECT_EQ(test::readText(dir / "out.csv"), list);
}

// The hint on the channels left out stands beside their list, not after
// the list of powers that follows it.
TEST_F(Rv47ctlCsv, KeepOutsideBandHintFollowsTheChannelsLeftOut) {
    const std::string list = kHeader +
                             "1,,145.500000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,"
                             "High,,,,,\r\n"
                             "2,,439.125000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,"
                             "Strong,,,,,\r\n";
    const ToolRun r = run({"import-csv", textFile(list, "in.csv"), path("radio.tw")});
    ASSERT_EQ(r.status, 0) << r.err;
    // One search text spans the end of the first list and the start of the second, so anything
    // printed between them fails the test.
    EXPECT_NE(r.out.find("CH. 1: Rx Freq 145.500000, Tx Freq 145.500000\n"
                         "(--keep-outside-band imports them as well.)\n\n"
                         "Power not understood, the channel got High:\nCH. 2: \"Strong\"\n"),
              std::string::npos)
        << r.out;
}

// --lang zh speaks Chinese in the CSV commands as in the others: the
// summary, the refused rows and the tool's own lines.
TEST_F(Rv47ctlCsv, CsvCommandsSpeakTheLanguageAsked) {
    // Each row meets a different message: 1 lies outside the band, 2 has an unknown power, and 30
    // has a frequency that is no number.
    const std::string list =
        textFile(kHeader + "1,,145.500000,,0.000000,,88.5,88.5,023,NN,023,Tone->"
                           "Tone,FM,5.00,,High,,,,,\r\n"
                           "2,,439.125000,,0.000000,,88.5,88.5,023,NN,023,Tone->"
                           "Tone,FM,5.00,,Strong,,,,,\r\n"
                           "30,,abc,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,"
                           "5.00,,High,,,,,\r\n",
                 "in.csv");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> says; // each somewhere in the output
    };
    // The order matters. The second case writes the radio.tw that the last one exports: row 1 is
    // left out and row 30 skipped, so one channel remains.
    const std::vector<Case> cases{
        {{"import-csv", list, path("radio.tw"), "--lang", "zh"},
         1,
         {"位置 30：", "拒绝的行：1；未写入任何文件（--skip-bad 写入其余的行）"}},
        {{"import-csv", list, path("radio.tw"), "--skip-bad", "--lang", "zh"},
         0,
         {"已导入 1 个信道", "超出频段 400 - 480 MHz 而略去的信道：",
          "（--keep-outside-band 也会导入这些信道。）", "信道 2：\"Strong\""}},
        {{"import-csv", list, path("no-folder/radio.tw"), "--skip-bad", "--lang", "zh"},
         1,
         {"无法写入："}},
        {{"import-csv", path("missing.csv"), path("radio.tw"), "--lang", "zh"}, 1, {"missing.csv"}},
        {{"export-csv", path("radio.tw"), path("out.csv"), "--lang", "zh"}, 0, {"已导出 1 个信道"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        for (const std::string& say : c.says)
            EXPECT_NE((r.out + r.err).find(say), std::string::npos) << say << "\n"
                                                                    << r.out << r.err;
        // Catches a line left untranslated, which the searches for Chinese text alone would miss.
        for (const char* english :
             {"Channel", "rows refused", "cannot", "imports them", "Location"})
            EXPECT_EQ((r.out + r.err).find(english), std::string::npos) << english << "\n"
                                                                        << r.out << r.err;
    }
}

TEST_F(Rv47ctlCsv, RefusedRowsWriteNothingUnlessSkipped) {
    // Semicolons separate the fields here because the comma is the decimal sign: 146,52 is 146.52
    // MHz.
    const std::string list = textFile("Location;Frequency;Mode\n"
                                      "1;146,52;FM\n"
                                      "7;146,54;AM\n"
                                      "8;abc;FM\n",
                                      "in.csv");
    const ToolRun refused = run({"import-csv", list, path("radio.tw")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_FALSE(fs::exists(dir / "radio.tw"));
    EXPECT_NE(refused.err.find("Location 7: Mode \"AM\" is not FM or NFM"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("Location 8: Frequency \"abc\" is not a number of MHz"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("nothing written"), std::string::npos) << refused.err;

    // Only row 1 is left after skipping, and at 146.52 MHz it needs --keep-outside-band to get
    // into a new document.
    const ToolRun skipped =
        run({"import-csv", "--skip-bad", "--keep-outside-band", list, path("radio.tw")});
    ASSERT_EQ(skipped.status, 0) << skipped.err;
    EXPECT_NE(skipped.err.find("Location 7"), std::string::npos) << skipped.err;
    const RadioImage image = imageOf(path("radio.tw"));
    EXPECT_EQ(image.at(0, 3), 0x14); // 146.52 MHz in channel 1
    // Of the two lowest bits only bit 1 is set: channel 1 is used, channel 2 is empty.
    EXPECT_EQ(image.at(layout::kEmptyMap) & 0x03, 0x02);
}

TEST_F(Rv47ctlCsv, ImportIntoABaseKeepsItsSettingsAndRaisesTheCount) {
    const std::string base = dataFile(sampleImage(), "base.tw");
    std::string text = "Location,Frequency\n";
    // Gives channels 1 to 5 the frequencies 140.5 to 144.5 MHz, two more channels than the base
    // counts.
    for (int i = 0; i < 5; ++i)
        text += std::to_string(i + 1) + ",14" + std::to_string(i) + ".500000\n";
    const ToolRun r =
        run({"import-csv", textFile(text, "in.csv"), path("radio.tw"), "--base", base});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Channel count raised from 3 to 5."), std::string::npos) << r.out;
    const RadioImage image = imageOf(path("radio.tw"));
    const RadioImage original = sampleImage();
    EXPECT_EQ(image.at(layout::kChannelCount), 5);
    for (std::size_t a : {layout::kVolume, layout::kVoice, layout::kTimeOut, layout::kSquelch,
                          layout::kBandLow, layout::kBandHigh + 1})
        EXPECT_EQ(image.at(a), original.at(a)) << a;
    // Channel 1 existed: it keeps its option and scrambler number (its BCL
    // value 3 showed as "Off" and is stored so).
    EXPECT_EQ(image.at(0, layout::kOptions) & 0x0F, 0x04);
    // The options byte checked above began as 0x77. Its low half, 7, is BCL 3 plus 4 for the
    // option; with BCL back at 0 the 4 remains.
    EXPECT_EQ(image.at(0, layout::kScramblerNo), 0x05);
    // Channel 5 is 144.50000 MHz: byte 3 holds the leading digits 14 and byte 2 the next two, 45.
    EXPECT_EQ(image.at(4, 3), 0x14);
    EXPECT_EQ(image.at(4, 2), 0x45);
    // The base file itself is not touched.
    EXPECT_EQ(imageOf(base), original);
}

TEST_F(Rv47ctlCsv, ImportRefusesWhatIsNoChannelList) {
    const ToolRun r = run({"import-csv", textFile("Name,Freq\nA,1\n", "in.csv"), path("radio.tw")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no Frequency column"), std::string::npos) << r.err;
    const ToolRun missing = run({"import-csv", path("none.csv"), path("radio.tw")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.csv: cannot read"), std::string::npos) << missing.err;
    // A name that would steer the terminal is shown, not obeyed.
    const ToolRun steering = run({"import-csv", path("\x1b[2Jnone.csv"), path("radio.tw")});
    EXPECT_EQ(steering.status, 1);
    // The expected text holds a backslash, x1B and the rest as plain characters, while the name
    // passed in begins with a real escape byte.
    EXPECT_NE(steering.err.find("\\x1B[2Jnone.csv: cannot read"), std::string::npos)
        << steering.err;
    EXPECT_EQ(steering.err.find('\x1b'), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "radio.tw"));
    // A missing output name and a shortened option are argument errors and end with 2, unlike the
    // unusable files above, which end with 1.
    EXPECT_EQ(run({"import-csv", path("in.csv")}).status, 2);
    EXPECT_EQ(run({"import-csv", path("in.csv"), path("radio.tw"), "--skip"}).status, 2);
}

} // namespace
} // namespace rv47
