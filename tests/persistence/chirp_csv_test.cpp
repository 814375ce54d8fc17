#include "persistence/chirp_csv.h"

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/frequency.h"
#include "model/settings.h"
#include "persistence/csv_text.h"
#include "started_state.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace rv47 {
namespace {

// ---- CSV text ------------------------------------------------------------------

TEST(CsvText, ReadsQuotedFieldsLineEndingsAndTheSeparator) {
    const CsvText csv = parseCsvText("\xEF\xBB\xBF"
                                     "A,B,C\r\n"
                                     "1, plain ,\"with, comma\"\n"
                                     "\n"
                                     ",,\n"
                                     "2,\"say \"\"hi\"\"\",\"two\nlines\"\r"
                                     "3,last,no line break");
    EXPECT_EQ(csv.separator, ',');
    ASSERT_EQ(csv.records.size(), 4u); // blank and all-empty records are left out
    EXPECT_EQ(csv.records[0].fields, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(csv.records[1].fields, (std::vector<std::string>{"1", "plain", "with, comma"}));
    EXPECT_EQ(csv.records[2].fields, (std::vector<std::string>{"2", "say \"hi\"", "two\nlines"}));
    EXPECT_EQ(csv.records[3].fields, (std::vector<std::string>{"3", "last", "no line break"}));
    EXPECT_EQ(csv.records[1].line, 2);
    EXPECT_EQ(csv.records[2].line, 5);
    EXPECT_EQ(csv.records[3].line, 7); // the quoted line break counts

    // A quote inside a field is a character, as a spreadsheet reads it.
    const CsvText names = parseCsvText("Location,Name,Frequency\r\n"
                                       "1,Repeater \"North\",438.5\r\n"
                                       "2,5\" mast,439\"\r\n");
    ASSERT_EQ(names.records.size(), 3u);
    EXPECT_EQ(names.records[1].fields,
              (std::vector<std::string>{"1", "Repeater \"North\"", "438.5"}));
    EXPECT_EQ(names.records[2].fields, (std::vector<std::string>{"2", "5\" mast", "439\""}));
}

TEST(CsvText, TellsSemicolonFilesByTheirHeader) {
    EXPECT_EQ(parseCsvText("\n\nLocation;Name;Frequency\n1;a,b;146,52\n").separator, ';');
    const CsvText csv = parseCsvText("Location;Name;Frequency\n1;a,b;146,52\n");
    ASSERT_EQ(csv.records.size(), 2u);
    EXPECT_EQ(csv.records[1].fields, (std::vector<std::string>{"1", "a,b", "146,52"}));
    // A comma inside a quoted header name does not make a comma file of it.
    EXPECT_EQ(parseCsvText("\"a,b,c\";x;y\n").separator, ';');
    // A quote inside a header name is a character and hides nothing after it.
    EXPECT_EQ(parseCsvText("Name 5\";Location;Frequency\n").separator, ';');
    EXPECT_EQ(parseCsvText("\"a\"\";b\",c\n").separator, ',');
}

TEST(CsvText, WritesFieldsThatReadBackTheSame) {
    const std::vector<std::string> fields = {"plain",      "with, comma", "say \"hi\"",
                                             "two\nlines", " padded ",    ""};
    const std::string line = csvLine(fields);
    EXPECT_EQ(line, "plain,\"with, comma\",\"say \"\"hi\"\"\",\"two\nlines\",\" padded \",\r\n");
    const CsvText back = parseCsvText(line);
    ASSERT_EQ(back.records.size(), 1u);
    EXPECT_EQ(back.records[0].fields, fields);
}

// ---- Channels ------------------------------------------------------------------

// A channel as the grid holds it, English texts.
struct Shape {
    const char* name;
    const char* rx;
    const char* tx; // "" receive only
    const char* dec;
    const char* enc;
    bool wide = true;
    bool high = true;
    bool scan = true;
};

// Every shape a channel list carries, each tone mode and cross mode among them.
const Shape kShapes[] = {
    {"simplex", "146.52000", "146.52000", "None", "None"},
    {"plus offset", "146.34000", "146.94000", "None", "None"},
    {"minus offset", "145.65000", "145.05000", "None", "None"},
    {"split", "145.80000", "435.00000", "None", "None"},
    {"tx off", "162.55000", "", "None", ""},
    {"tone", "145.75000", "145.15000", "None", "88.5"},
    {"tsql", "438.50000", "431.10000", "100.0", "100.0"},
    {"dtcs NN", "439.00000", "431.40000", "D023N", "D023N"},
    {"dtcs NR", "439.02500", "431.42500", "D023I", "D023N"},
    {"dtcs RN", "439.05000", "431.45000", "D754N", "D754I"},
    {"dtcs RR", "439.07500", "431.47500", "D754I", "D754I"},
    {"tone->tone", "145.61250", "145.01250", "123.0", "88.5"},
    {"tone->dtcs", "145.62500", "145.02500", "D411I", "67.0"},
    {"dtcs->tone", "145.63750", "145.03750", "254.1", "D031N"},
    {"->tone", "145.66250", "145.06250", "162.2", "None"},
    {"->dtcs", "145.67500", "145.07500", "D606I", "None"},
    {"dtcs->", "145.68750", "145.08750", "None", "D131I"},
    {"dtcs->dtcs", "145.70000", "145.10000", "D754I", "D023N"},
    {"tx off decode", "162.40000", "", "71.9", ""},
    {"odd tones", "446.00625", "446.00625", "123.4", "D777N"},
    {"narrow", "446.01875", "446.01875", "None", "None", false},
    {"low power", "446.03125", "446.03125", "None", "None", true, false},
    {"skip", "446.04375", "446.04375", "None", "None", true, true, false},
    {"all three", "136.00000", "174.00000", "None", "None", false, false, false},
};
constexpr int kShapeCount = static_cast<int>(std::size(kShapes));

class ChirpCsv : public ::testing::Test {
protected:
    void SetUp() override { s = fresh(); }

    // A started program in English with room for every shape, band 136-480 MHz.
    static AppState fresh() {
        AppState state = test::startedState(0, 40);
        state.BandLow = 136.0;
        state.BandHigh = 480.0;
        return state;
    }

    // A shape typed into grid row `row`.
    static void type(AppState& state, int row, const Shape& shape) {
        setChannelRx(state, row, shape.rx);
        setChannelTx(state, row, shape.tx);
        ChannelTable& t = state.Channels;
        t.setCell(row, col::kDecTone, shape.dec);
        if (*shape.tx)
            t.setCell(row, col::kEncTone, shape.enc);
        t.setCell(row, col::kBandwidth, shape.wide ? "Wide" : "Narrow");
        t.setCell(row, col::kPower, shape.high ? "High" : "Low");
        t.setCell(row, col::kScanAdd, shape.scan ? "Yes" : "No");
    }

    // The export of the shapes, typed into channels 1.. and committed.
    std::string exportShapes() {
        for (int i = 0; i < kShapeCount; ++i)
            type(s, i + 1, kShapes[i]);
        CommitEdits(s);
        return writeChirpCsv(s.Image, s.GridRows - 1).text;
    }

    CsvImport import(const std::string& text, int firstRow = 1) {
        CsvImport result = readChirpCsv(text, s);
        applyCsvImport(s, result, firstRow);
        return result;
    }

    AppState s;
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The fields a CSV row carries: frequencies, tone words, bandwidth, power,
// scan add (in the record and in ScanSkipMap) and the used mark.
struct CarriedFields {
    std::array<std::uint8_t, 12> record{}; // offsets 0..11
    std::uint8_t options = 0;              // bits 4, 5, 6 of offset 12
    bool empty = false;
    bool skipped = false;

    bool operator==(const CarriedFields&) const = default;
};

CarriedFields carried(const AppState& state, int k) {
    CarriedFields f;
    for (int c = 0; c < 12; ++c)
        f.record[static_cast<std::size_t>(c)] = state.Image.at(k, c);
    f.options = state.Image.at(k, layout::kOptions) & 0x70;
    f.empty = state.Image.emptyMap().test(k);
    f.skipped = state.Image.scanSkipMap().test(k);
    return f;
}

TEST_F(ChirpCsv, ExportWritesEachShapeInTheFileForm) {
    const std::vector<std::string> rows = lines(exportShapes());
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kShapeCount) + 1);
    EXPECT_EQ(rows[0], "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,"
                       "DtcsPolarity,RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,"
                       "RPT1CALL,RPT2CALL,DVCODE");
    // Location, Frequency .. TStep, Skip, Power; the rest stays empty.
    const char* expected[] = {
        "1,,146.520000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,High,,,,,",
        "2,,146.340000,+,0.600000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,High,,,,,",
        "3,,145.650000,-,0.600000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,High,,,,,",
        "4,,145.800000,split,435.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,High,,,,,",
        "5,,162.550000,off,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,High,,,,,",
        "6,,145.750000,-,0.600000,Tone,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,High,,,,,",
        "7,,438.500000,-,7.400000,TSQL,100.0,100.0,023,NN,023,Tone->Tone,FM,5.00,,High,,,,,",
        "8,,439.000000,-,7.600000,DTCS,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,High,,,,,",
        "9,,439.025000,-,7.600000,DTCS,88.5,88.5,023,NR,023,Tone->Tone,FM,5.00,,High,,,,,",
        "10,,439.050000,-,7.600000,DTCS,88.5,88.5,754,RN,754,Tone->Tone,FM,5.00,,High,,,,,",
        "11,,439.075000,-,7.600000,DTCS,88.5,88.5,754,RR,754,Tone->Tone,FM,5.00,,High,,,,,",
        "12,,145.612500,-,0.600000,Cross,88.5,123.0,023,NN,023,Tone->Tone,FM,6.25,,High,,,,,",
        "13,,145.625000,-,0.600000,Cross,67.0,88.5,023,NR,411,Tone->DTCS,FM,5.00,,High,,,,,",
        "14,,145.637500,-,0.600000,Cross,88.5,254.1,031,NN,023,DTCS->Tone,FM,6.25,,High,,,,,",
        "15,,145.662500,-,0.600000,Cross,88.5,162.2,023,NN,023,->Tone,FM,6.25,,High,,,,,",
        "16,,145.675000,-,0.600000,Cross,88.5,88.5,023,NR,606,->DTCS,FM,5.00,,High,,,,,",
        "17,,145.687500,-,0.600000,Cross,88.5,88.5,131,RN,023,DTCS->,FM,6.25,,High,,,,,",
        "18,,145.700000,-,0.600000,Cross,88.5,88.5,023,NR,754,DTCS->DTCS,FM,5.00,,High,,,,,",
        "19,,162.400000,off,0.000000,Cross,88.5,71.9,023,NN,023,->Tone,FM,5.00,,High,,,,,",
        "20,,446.006250,,0.000000,Cross,88.5,123.4,777,NN,023,DTCS->Tone,FM,6.25,,High,,,,,",
        "21,,446.018750,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,NFM,6.25,,High,,,,,",
        "22,,446.031250,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,6.25,,Low,,,,,",
        "23,,446.043750,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,6.25,S,High,,,,,",
        "24,,136.000000,split,174.000000,,88.5,88.5,023,NN,023,Tone->Tone,NFM,5.00,S,Low,,,,,",
    };
    for (int i = 0; i < kShapeCount; ++i)
        EXPECT_EQ(rows[static_cast<std::size_t>(i) + 1], expected[i]) << kShapes[i].name;
}

TEST_F(ChirpCsv, ExportThenImportGivesTheSameChannels) {
    const std::string text = exportShapes();
    const AppState exported = s;

    s = fresh();
    const CsvImport imported = import(text);
    EXPECT_TRUE(imported.refused.empty()) << csvImportSummary(imported, 0, 50);
    EXPECT_EQ(imported.written, kShapeCount);
    EXPECT_EQ(imported.movedToRaster, 0);
    CommitEdits(s);
    for (int k = 0; k < kShapeCount; ++k)
        EXPECT_EQ(carried(s, k), carried(exported, k)) << kShapes[k].name;
    for (int k = kShapeCount; k < layout::kChannelRows; ++k)
        EXPECT_TRUE(s.Image.emptyMap().test(k)) << k;
}

TEST_F(ChirpCsv, ExportLeavesEmptyChannelsOutAndCountsLocationsFromOne) {
    type(s, 3, kShapes[0]);
    type(s, 7, kShapes[5]);
    type(s, 20, kShapes[9]); // within the count of 39
    CommitEdits(s);
    // Channels above the count stay in the image but are not shown, nor exported.
    setChannelCount(s, 10);
    CommitEdits(s);
    const CsvExport out = writeChirpCsv(s.Image, s.GridRows - 1);
    EXPECT_EQ(out.channels, 2);
    const std::vector<std::string> rows = lines(out.text);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].substr(0, 15), "1,,146.520000,,");
    EXPECT_EQ(rows[2].substr(0, 15), "2,,145.750000,-");
}

TEST_F(ChirpCsv, ImportsAnOlderColumnSetWithSemicolonsAndDecimalCommas) {
    // No RxDtcsCode, CrossMode, Power or DVCODE; columns in another order and
    // one the program does not know.
    const std::string file =
        "Location;Frequency;Name;Duplex;Offset;Tone;rToneFreq;cToneFreq;DtcsCode;DtcsPolarity;"
        "Mode;TStep;Skip;Comment;Owner\r\n"
        "1;145,650000;GB3AA;-;0,600000;Tone;88,5;88,5;023;NN;FM;12,50;;Town hall;club\r\n"
        "2;\"146,520000\";;;0,000000;;88,5;88,5;023;NN;NFM;12,50;S;;\r\n"
        "3;439,125000;;-;7,600000;TSQL;88,5;162,2;023;NN;FM;12,50;;;\r\n"
        "4;446,006250;;;0,000000;DTCS;88,5;88,5;754;RN;NFM;6,25;;;\r\n"
        "5;162,550000;;off;0,000000;;88,5;88,5;023;NN;FM;5,00;;;\r\n"
        "6;145,700000;;-;0,600000;Cross;67,0;88,5;023;NN;FM;12,50;;;\r\n";
    const CsvImport result = import(file);
    EXPECT_EQ(result.separator, ';');
    EXPECT_TRUE(result.refused.empty()) << csvImportSummary(result, 0, 50);
    EXPECT_TRUE(result.namesDropped);
    EXPECT_EQ(result.written, 6);

    const std::array<std::array<const char*, 8>, 6> expected = {{
        {"145.65000", "145.05000", "None", "88.5", "High", "Wide", "Off", "Yes"},
        {"146.52000", "146.52000", "None", "None", "High", "Narrow", "Off", "No"},
        {"439.12500", "431.52500", "162.2", "162.2", "High", "Wide", "Off", "Yes"},
        {"446.00625", "446.00625", "D754N", "D754I", "High", "Narrow", "Off", "Yes"},
        {"162.55000", "", "None", "", "High", "Wide", "Off", "Yes"},
        // An older file's Cross without CrossMode is tone to tone.
        {"145.70000", "145.10000", "88.5", "67.0", "High", "Wide", "Off", "Yes"},
    }};
    const int columns[] = {col::kRxFreq, col::kTxFreq,    col::kDecTone, col::kEncTone,
                           col::kPower,  col::kBandwidth, col::kBcl,     col::kScanAdd};
    for (int row = 1; row <= 6; ++row) {
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(s.Channels.cell(row, columns[i]),
                      expected[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(i)])
                << "row " << row << " column " << columns[i];
        // A channel new to the row gets the new-channel options.
        EXPECT_EQ(s.Channels.cell(row, col::kOption), "Off");
        EXPECT_EQ(s.Channels.cell(row, col::kScramblerNo), "1");
    }
    // Tones travel as tenths: 162.2 Hz is stored as 1622, not 1621.
    CommitEdits(s);
    EXPECT_EQ(s.Image.at(2, layout::kRxTone), 0x56);
    EXPECT_EQ(s.Image.at(2, layout::kRxTone + 1), 0x06);
}

TEST_F(ChirpCsv, RefusesRowsThatTypingWouldNotTakeAndNamesThem) {
    const std::string head = "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,"
                             "DtcsCode,DtcsPolarity,RxDtcsCode,CrossMode,Mode,TStep,Skip,Power\n";
    struct Case {
        const char* row; // Location through Power
        CsvRefusal reason;
        const char* value;
    };
    const Case cases[] = {
        {"1,,146.52,,0,,88.5,88.5,023,NN,023,Tone->Tone,AM,5,,High", CsvRefusal::BadMode, "AM"},
        {"2,,abc,,0,,88.5,88.5,023,NN,023,Tone->Tone,FM,5,,High", CsvRefusal::BadFrequency, "abc"},
        {"3,,,,0,,88.5,88.5,023,NN,023,Tone->Tone,FM,5,,High", CsvRefusal::NoFrequency, ""},
        {"4,,1296.0,,0,,88.5,88.5,023,NN,023,Tone->Tone,FM,5,,High",
         CsvRefusal::FrequencyOutsideLimits, "1296.000000"},
        {"5,,146.52,x,0,,88.5,88.5,023,NN,023,Tone->Tone,FM,5,,High", CsvRefusal::BadDuplex, "x"},
        {"6,,146.52,+,,,88.5,88.5,023,NN,023,Tone->Tone,FM,5,,High", CsvRefusal::BadOffset, ""},
        {"7,,146.52,split,900.0,,88.5,88.5,023,NN,023,Tone->Tone,FM,5,,High",
         CsvRefusal::TxOutsideLimits, "900.000000"},
        {"8,,146.52,,0,Tone,300.0,88.5,023,NN,023,Tone->Tone,FM,5,,High", CsvRefusal::BadTone,
         "300.0"},
        {"9,,146.52,,0,TSQL,88.5,88.55,023,NN,023,Tone->Tone,FM,5,,High", CsvRefusal::BadTone,
         "88.55"},
        {"10,,146.52,,0,DTCS,88.5,88.5,089,NN,023,Tone->Tone,FM,5,,High", CsvRefusal::BadDtcsCode,
         "089"},
        {"11,,146.52,,0,DTCS,88.5,88.5,023,NX,023,Tone->Tone,FM,5,,High", CsvRefusal::BadPolarity,
         "NX"},
        {"12,,146.52,,0,Cross,88.5,88.5,023,NN,023,Tone->DV,FM,5,,High", CsvRefusal::BadCrossMode,
         "Tone->DV"},
        {"13,,146.52,,0,DTCS-R,88.5,88.5,023,NN,023,Tone->Tone,FM,5,,High", CsvRefusal::BadToneMode,
         "DTCS-R"},
        {"14,,146.52,,0,,88.5,88.5,023,NN,023,Tone->Tone,FM,5,,5W", CsvRefusal::BadPower, "5W"},
        {"15,,146.52,,0,,88.5,88.5,023,NN,023,Tone->Tone,FM,5,P,High", CsvRefusal::BadSkip, "P"},
        {"16,,146.52,,0,Cross,88.5,88.5,023,NN,8,->DTCS,FM,5,,High", CsvRefusal::BadDtcsCode, "8"},
    };
    std::string file = head;
    for (const Case& c : cases)
        file += std::string(c.row) + "\n";
    // Placeholders that do not count are not checked.
    file += "17,,145.5,,0,,bad,bad,999,??,999,??,FM,5,,High\n";

    const CsvImport result = import(file);
    ASSERT_EQ(result.refused.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(result.refused[i].location, std::to_string(i + 1));
        EXPECT_EQ(result.refused[i].reason, cases[i].reason) << cases[i].row;
        EXPECT_EQ(result.refused[i].value, cases[i].value) << cases[i].row;
    }
    EXPECT_EQ(result.written, 1);
    EXPECT_EQ(s.Channels.cell(1, col::kRxFreq), "145.50000");

    const std::string summary = csvImportSummary(result, 0, 50);
    EXPECT_NE(summary.find("Location 1: Mode \"AM\" is not FM or NFM"), std::string::npos)
        << summary;
    EXPECT_NE(summary.find("Location 10: DTCS code \"089\" is not three octal digits"),
              std::string::npos)
        << summary;
    EXPECT_NE(csvImportSummary(result, 1, 50).find("位置 14："), std::string::npos);
}

TEST_F(ChirpCsv, NamesRowsWithoutALocationByTheirLine) {
    const CsvImport result = import("Frequency,Mode\n146.52,FM\n\n146.52,WFM\n");
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(csvRefusalText(result.refused[0], 0), "Line 4: Mode \"WFM\" is not FM or NFM");
}

TEST_F(ChirpCsv, RefusedListsAreCutShortWithACount) {
    std::vector<CsvRefusedRow> rows(40, CsvRefusedRow{"1", 2, CsvRefusal::NoFrequency, {}});
    const std::vector<std::string> shown = lines(csvRefusalList(rows, 0, 30));
    ASSERT_EQ(shown.size(), 31u);
    EXPECT_EQ(shown.back(), "... and 10 more.");
    rows.resize(31); // one over: all of them, no count line
    EXPECT_EQ(lines(csvRefusalList(rows, 0, 30)).size(), 31u);
}

TEST_F(ChirpCsv, FrequenciesOutsideTheBandAreKeptAndCountedOncePerChannel) {
    s.BandLow = 400.0;
    s.BandHigh = 480.0;
    const CsvImport result = import("Location,Frequency,Duplex,Offset\n"
                                    "1,146.52,,0\n"
                                    "2,435.0,,0\n"
                                    "3,439.0,-,300.0\n" // transmit outside
                                    "4,145.5213,,0\n"); // off the raster as well
    EXPECT_EQ(result.written, 4);
    EXPECT_EQ(result.outOfBand, 3);
    EXPECT_EQ(result.movedToRaster, 1);
    EXPECT_EQ(s.Channels.cell(1, col::kRxFreq), "146.52000");
    EXPECT_EQ(s.Channels.cell(4, col::kRxFreq), "145.52000");
    EXPECT_EQ(csvOutOfBandWarning(result, s.BandLow, s.BandHigh, 0),
              "Imported channels with a frequency outside the band 400 - 480 MHz: 3. They were "
              "kept.");
}

TEST_F(ChirpCsv, AnExistingChannelKeepsWhatTheFileDoesNotCarry) {
    type(s, 2, kShapes[0]);
    s.Channels.setCell(2, col::kBcl, "QT/DQT");
    s.Channels.setCell(2, col::kOption, "Compander");
    s.Channels.setCell(2, col::kScramblerNo, "5");
    import("Location,Frequency,Duplex,Offset,Tone,rToneFreq,Mode,Power,Skip\n"
           "1,145.5,,0,,88.5,FM,High,\n"
           "2,145.6,,0,Tone,94.8,NFM,Low,S\n",
           1);
    EXPECT_EQ(s.Channels.cell(1, col::kBcl), "Off");
    EXPECT_EQ(s.Channels.cell(2, col::kRxFreq), "145.60000");
    EXPECT_EQ(s.Channels.cell(2, col::kEncTone), "94.8");
    EXPECT_EQ(s.Channels.cell(2, col::kPower), "Low");
    EXPECT_EQ(s.Channels.cell(2, col::kBcl), "QT/DQT");
    EXPECT_EQ(s.Channels.cell(2, col::kOption), "Compander");
    EXPECT_EQ(s.Channels.cell(2, col::kScramblerNo), "5");
}

TEST_F(ChirpCsv, RowsPastTheChannelCountAreLeftOutUnlessTheCountIsRaised) {
    std::string file = "Location,Frequency\n";
    for (int i = 1; i <= 30; ++i)
        file += std::to_string(i) + ",146." + std::to_string(100 + i * 5) + "\n";

    setChannelCount(s, 16);
    CsvImport kept = import(file, 5);
    EXPECT_EQ(kept.written, 12);
    ASSERT_EQ(kept.refused.size(), 18u);
    EXPECT_EQ(kept.refused.front().location, "13");
    EXPECT_EQ(kept.refused.front().reason, CsvRefusal::BeyondChannelCount);
    EXPECT_EQ(s.GridRows, 17);

    // Raised, from channel 80: 20 fit, the rest have no channel left.
    CsvImport raised = readChirpCsv(file, s);
    const int count = csvChannelCountFor(80, static_cast<int>(raised.channels.size()));
    EXPECT_EQ(count, 99);
    setChannelCount(s, count);
    EXPECT_EQ(s.GridRows, 100);
    EXPECT_EQ(s.Channels.cell(5, col::kRxFreq), "146.10500"); // the grid kept its rows
    applyCsvImport(s, raised, 80);
    EXPECT_EQ(raised.written, 20);
    ASSERT_EQ(raised.refused.size(), 10u);
    EXPECT_EQ(raised.refused.front().reason, CsvRefusal::NoChannelLeft);
    EXPECT_EQ(s.Channels.cell(99, col::kRxFreq), "146.20000");
}

TEST_F(ChirpCsv, TextWithoutAFrequencyColumnIsNoChannelList) {
    EXPECT_FALSE(readChirpCsv("", s).isChannelList);
    EXPECT_FALSE(readChirpCsv("Name,Freq\nA,146.52\n", s).isChannelList);
    const CsvImport headerOnly = readChirpCsv("frequency\n", s); // names match in any case
    EXPECT_TRUE(headerOnly.isChannelList);
    EXPECT_TRUE(headerOnly.channels.empty());
}

TEST_F(ChirpCsv, ImportedChannelsAreTypedInTheCurrentLanguage) {
    s.LanguageIndex = 1;
    s.UserNumberFormat.decimalPoint = ',';
    import("Location,Frequency,Duplex,Offset,Tone,Mode,Power,Skip\n1,146.52,-,0.6,,NFM,Low,S\n");
    EXPECT_EQ(s.Channels.cell(1, col::kRxFreq), "146,52000");
    EXPECT_EQ(s.Channels.cell(1, col::kTxFreq), "145,92000");
    EXPECT_EQ(s.Channels.cell(1, col::kDecTone), "无");
    EXPECT_EQ(s.Channels.cell(1, col::kBandwidth), "窄带");
    EXPECT_EQ(s.Channels.cell(1, col::kPower), "低");
    EXPECT_EQ(s.Channels.cell(1, col::kScanAdd), "无");
    CommitEdits(s);
    EXPECT_EQ(s.Image.at(0, 0), 0x00);
    EXPECT_EQ(s.Image.at(0, 3), 0x14);
    EXPECT_EQ(s.Image.at(0, layout::kOptions) & 0x70, 0x00);
}

TEST(ChirpCsvFile, ReadsAFileAndRefusesWhatIsNoFile) {
    test::TempDir dir;
    test::writeBytes(dir / "list.csv", {'F', 'r', 'e', 'q', 'u', 'e', 'n', 'c', 'y', '\n'});
    const CsvFileText ok = readCsvFile(dir / "list.csv");
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.text, "Frequency\n");
    EXPECT_FALSE(readCsvFile(dir / "missing.csv").ok);
    EXPECT_FALSE(readCsvFile(dir.path()).ok);
    std::vector<std::uint8_t> big(kMaxCsvFileSize + 1, 'x');
    test::writeBytes(dir / "big.csv", big);
    const CsvFileText tooBig = readCsvFile(dir / "big.csv");
    EXPECT_FALSE(tooBig.ok);
    EXPECT_FALSE(tooBig.error.empty());
}

} // namespace
} // namespace rv47
