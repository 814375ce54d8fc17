/*
 * Checks the exchange of channel lists as CSV, from raw text up to the radio image. An import goes
 * through readChirpCsv, which parses and judges rows, placeCsvChannels, which gives them channels,
 * and applyCsvImport, which types them into the grid; leaveOutOutsideBand may come between the
 * last two. Only commitEdits carries the grid into the image, and the export reads the image, so
 * tests commit before they export or compare bytes. The ChirpCsv fixture holds one AppState that
 * the tests edit and sometimes replace with a fresh one.
 */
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
#include <cctype>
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
    // A quote opens a quoted field only at the field's start. In 5" mast and 439" it comes later,
    // so the commas after it still separate and no quote is left open.
    ASSERT_EQ(names.records.size(), 3u);
    EXPECT_EQ(names.records[1].fields,
              (std::vector<std::string>{"1", "Repeater \"North\"", "438.5"}));
    EXPECT_EQ(names.records[2].fields, (std::vector<std::string>{"2", "5\" mast", "439\""}));
}

TEST(CsvText, TellsSemicolonFilesByTheirHeader) {
    // The blank lines before the header are skipped when the separator is chosen. The data row has
    // as many commas as semicolons, so it could not decide the matter; the header does.
    EXPECT_EQ(parseCsvText("\n\nLocation;Name;Frequency\n1;a,b;146,52\n").separator, ';');
    const CsvText csv = parseCsvText("Location;Name;Frequency\n1;a,b;146,52\n");
    ASSERT_EQ(csv.records.size(), 2u);
    EXPECT_EQ(csv.records[1].fields, (std::vector<std::string>{"1", "a,b", "146,52"}));
    // A comma inside a quoted header name does not make a comma file of it.
    EXPECT_EQ(parseCsvText("\"a,b,c\";x;y\n").separator, ';');
    // A quote inside a header name is a character and hides nothing after it.
    EXPECT_EQ(parseCsvText("Name 5\";Location;Frequency\n").separator, ';');
    // The doubled quote does not close the field, so the semicolon after it is still inside and
    // only the comma counts.
    EXPECT_EQ(parseCsvText("\"a\"\";b\",c\n").separator, ',');
}

TEST(CsvText, WritesFieldsThatReadBackTheSame) {
    // The padded text must be written in quotes, since the reader strips blanks from unquoted
    // fields. The empty last field leaves a comma right before the line end, and reading back must
    // still give six fields.
    const std::vector<std::string> fields = {"plain",      "with, comma", "say \"hi\"",
                                             "two\nlines", " padded ",    ""};
    const std::string line = csvLine(fields);
    EXPECT_EQ(line, "plain,\"with, comma\",\"say \"\"hi\"\"\",\"two\nlines\",\" padded \",\r\n");
    const CsvText back = parseCsvText(line);
    ASSERT_EQ(back.records.size(), 1u);
    EXPECT_EQ(back.records[0].fields, fields);
}

TEST(CsvText, ReadsUnicodeTextAsUtf8) {
    // The UTF-16 inputs give their length because they hold zero bytes, at which a plain literal
    // would end. The pair D834 DD1E makes U+1D11E, four bytes in UTF-8. A lone surrogate becomes
    // U+FFFD, and a last byte without a partner is dropped.
    const struct {
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {std::string("\xFF\xFE"
                     "A\0,\0\xE9\0\x35\x75",
                     10),
         "A,é电"},                                                        // little endian
        {std::string("\xFE\xFF\0A\0,\0\xE9\x75\x35", 10), "A,é电"},       // big endian
        {std::string("\xFF\xFE\x34\xD8\x1E\xDD", 6), "\xF0\x9D\x84\x9E"}, // a surrogate pair
        {std::string("\xFF\xFE\x1E\xDDx\0", 6), "\xEF\xBF\xBDx"},         // a lone surrogate
        {std::string("\xFF\xFEx\0y", 5), "x"},                            // an odd last byte
        {"plain,text", "plain,text"},
        {"\xEF\xBB\xBFutf-8", "\xEF\xBB\xBFutf-8"}, // UTF-8 is left to the reader
    };
    for (const auto& c : cases)
        EXPECT_EQ(unicodeTextAsUtf8(c.bytes), c.utf8) << c.utf8;
}

// The value is the line on which the open quote starts, not the line where the text ran out; 0
// means that every quote was closed, even one that spans lines.
TEST(CsvText, SaysWhereAQuoteThatIsNeverClosedStarts) {
    EXPECT_EQ(parseCsvText("A,B\n1,x\n2,\"open\n3,y\n").unterminatedQuoteLine, 3);
    EXPECT_EQ(parseCsvText("A,B\n1,\"closed\nacross\"\n").unterminatedQuoteLine, 0);
}

// ---- Channels ------------------------------------------------------------------

// A channel as the grid holds it, English texts.
struct Shape {
    const char* name;
    const char* rx;
    // With an empty tx the enc text must be empty too: type() leaves that cell alone, and a
    // receive-only channel reads back without a transmit tone.
    const char* tx; // "" receive only
    // dec is the tone the receiver waits for and enc the one sent. The cross modes in the names
    // below put sending first, so "tone->dtcs" has 67.0 in enc and D411I in dec.
    const char* dec;
    const char* enc;
    // The three flags come last and default to true, so a shape in the table names them only up to
    // the last one it turns off.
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
        // The 40 grid rows include the heading in row 0, which leaves channels 1 to 39. The band
        // is wide enough for all shapes, from 136.00000 to 446.04375 MHz, so none of them counts
        // as outside it.
        AppState state = test::startedState(0, 40);
        state.bandLow = 136.0;
        state.bandHigh = 480.0;
        return state;
    }

    // A shape typed into grid row `row`.
    static void type(AppState& state, int row, const Shape& shape) {
        // The texts are those of the English grid and go with language 0 in fresh(); in another
        // language the cells would need that language's words.
        setChannelRx(state, row, shape.rx);
        setChannelTx(state, row, shape.tx);
        ChannelTable& t = state.channels;
        t.setCell(row, col::kDecTone, shape.dec);
        // A receive-only channel has no transmit tone, not even "None", so the cell is left as
        // setChannelTx made it.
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
        // writeChirpCsv reads the image, where the typed shapes arrive only with this commit.
        // Shape i goes to channel i + 1, which is image row i.
        commitEdits(s);
        return writeChirpCsv(s.image, s.channelCount()).text;
    }

    // A file read, placed (from the chosen row chosenFirstRow, 0: none chosen)
    // and written into the grid.
    CsvImport import(const std::string& text, int chosenFirstRow = 0) {
        // Each step works on the result of the one before: reading collects channels and refusals,
        // placing assigns grid rows, and applying writes them and sets the count in written. The
        // image is still unchanged afterwards, so callers that look at bytes call commitEdits
        // first.
        CsvImport result = readChirpCsv(text, s);
        placeCsvChannels(result, chosenFirstRow);
        applyCsvImport(s, result);
        return result;
    }

    AppState s;
};

// Splits text at LF and drops a CR before it, so expected rows can be written without line ends. A
// final line break adds no empty line, which lets the row counts below be exact.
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
    // Byte offsets in a channel's record: the receive and transmit frequencies and both tone
    // words. Fields a CSV file cannot hold are left out, so two channels that differ only there
    // compare equal.
    std::array<std::uint8_t, 12> record{}; // offsets 0..11
    std::uint8_t options = 0;              // bits 4, 5, 6 of offset 12
    bool empty = false;
    bool skipped = false;

    bool operator==(const CarriedFields&) const = default;
};

// k counts image rows from 0, so channel 1 of the grid is k = 0.
CarriedFields carried(const AppState& state, int k) {
    CarriedFields f;
    for (int c = 0; c < 12; ++c)
        f.record[static_cast<std::size_t>(c)] = state.image.at(k, c);
    // The mask 0x70 keeps bits 4 to 6. The other bits of this byte are not carried by a CSV row
    // and may differ without harm.
    f.options = state.image.at(k, layout::kOptions) & 0x70;
    f.empty = state.image.emptyMap().test(k);
    f.skipped = state.image.scanSkipMap().test(k);
    return f;
}

TEST_F(ChirpCsv, ExportWritesEachShapeInTheFileForm) {
    // The offset is the distance between the two frequencies, 145.65 - 145.05 = 0.6, but for
    // "split" it is the transmit frequency itself. The first polarity letter belongs to sending
    // and the second to receiving, so D023N sent and D023I received gives NR. TStep is 6.25 where
    // 5 kHz does not divide the frequency: 145.6125 MHz is 29122.5 steps of 5 kHz. Tone columns
    // that the mode does not use hold 88.5 or 023.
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
    // The copy is taken before s is replaced, so that the image the file came from is still there
    // to compare with.
    const AppState exported = s;

    s = fresh();
    const CsvImport imported = import(text);
    EXPECT_TRUE(imported.refused.empty()) << csvImportSummary(imported, 0, 50);
    EXPECT_EQ(imported.written, kShapeCount);
    // All shapes lie on the tuning raster already, so a frequency moved here would mean that
    // export or import had changed it.
    EXPECT_EQ(imported.movedToRaster, 0);
    commitEdits(s);
    for (int k = 0; k < kShapeCount; ++k)
        EXPECT_EQ(carried(s, k), carried(exported, k)) << kShapes[k].name;
    // The rows after the shapes must still be marked empty, up to the end of the image and past
    // the 39 channels the grid shows.
    for (int k = kShapeCount; k < layout::kChannelRows; ++k)
        EXPECT_TRUE(s.image.emptyMap().test(k)) << k;
}

TEST_F(ChirpCsv, ExportLeavesEmptyChannelsOutAndWritesTheChannelNumber) {
    type(s, 3, kShapes[0]);
    type(s, 7, kShapes[5]);
    // This channel has to be committed while the count still reaches it. After the count drops to
    // 10 it remains in the image, which is how the test shows that the export goes by the count
    // and not by the used marks alone.
    type(s, 20, kShapes[9]); // within the count of 39
    commitEdits(s);
    // Channels above the count stay in the image but are not shown, nor exported.
    setChannelCount(s, 10);
    commitEdits(s);
    const CsvExport out = writeChirpCsv(s.image, s.channelCount());
    EXPECT_EQ(out.channels, 2);
    const std::vector<std::string> rows = lines(out.text);
    ASSERT_EQ(rows.size(), 3u);
    // Fifteen characters reach through the duplex column: location, empty name, ten characters of
    // frequency, then the sign or nothing.
    EXPECT_EQ(rows[1].substr(0, 15), "3,,146.520000,,");
    EXPECT_EQ(rows[2].substr(0, 15), "7,,145.750000,-");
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
    // Semicolons separate and commas are decimal points, also within the quoted "146,520000".
    // Columns are found by their heading, so their order does not matter. Missing columns fall
    // back: no Power gives High, and without RxDtcsCode row 4 uses 754 both ways, its RN giving
    // D754I sent and D754N received.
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
    // The order must match the eight texts of each expected row, since the two are compared by
    // position.
    const int columns[] = {col::kRxFreq, col::kTxFreq,    col::kDecTone, col::kEncTone,
                           col::kPower,  col::kBandwidth, col::kBcl,     col::kScanAdd};
    for (int row = 1; row <= 6; ++row) {
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(s.channels.cell(row, columns[i]),
                      expected[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(i)])
                << "row " << row << " column " << columns[i];
        // A channel new to the row gets the new-channel options.
        EXPECT_EQ(s.channels.cell(row, col::kOption), "Off");
        EXPECT_EQ(s.channels.cell(row, col::kScramblerNo), "1");
    }
    // Tones travel as tenths: 162.2 Hz is stored as 1622, not 1621.
    commitEdits(s);
    // 1622 is 0x0656 and the low byte is stored first, hence 0x56 and then 0x06. Image row 2 is
    // the file's third channel.
    EXPECT_EQ(s.image.at(2, layout::kRxTone), 0x56);
    EXPECT_EQ(s.image.at(2, layout::kRxTone + 1), 0x06);
}

TEST_F(ChirpCsv, RefusesRowsThatTypingWouldNotTakeAndNamesThem) {
    const std::string head = "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,"
                             "DtcsCode,DtcsPolarity,RxDtcsCode,CrossMode,Mode,TStep,Skip,Power\n";
    struct Case {
        const char* row; // Location through Power
        CsvRefusal reason;
        // Mostly the text as the file has it. A frequency beyond the limits is shown as the number
        // understood, so 1296.0 comes back as 1296.000000.
        const char* value;
    };
    // The Locations run from 1 in table order, which the loop below relies on when it expects i +
    // 1. Each row has one fault, in a column its tone mode really uses: row 9 has 88.55 in
    // cToneFreq, which TSQL reads, and row 16 has the code 8 in RxDtcsCode, which ->DTCS reads.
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
        {"14,,146.52,-,0.6.1,,88.5,88.5,023,NN,023,Tone->Tone,FM,5,,High", CsvRefusal::BadOffset,
         "0.6.1"},
        {"15,,146.52,,0,,88.5,88.5,023,NN,023,Tone->Tone,FM,5,P,High", CsvRefusal::BadSkip, "P"},
        {"16,,146.52,,0,Cross,88.5,88.5,023,NN,8,->DTCS,FM,5,,High", CsvRefusal::BadDtcsCode, "8"},
    };
    std::string file = head;
    for (const Case& c : cases)
        file += std::string(c.row) + "\n";
    // Placeholders that do not count are not checked.
    file += "17,,145.5,,0,,bad,bad,999,??,999,??,FM,5,,High\n";

    // Refusals are collected row by row and do not stop the import: the sixteen faulty rows are
    // listed in file order and the seventeenth is still written.
    const CsvImport result = import(file);
    ASSERT_EQ(result.refused.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(result.refused[i].location, std::to_string(i + 1));
        EXPECT_EQ(result.refused[i].reason, cases[i].reason) << cases[i].row;
        EXPECT_EQ(result.refused[i].value, cases[i].value) << cases[i].row;
    }
    EXPECT_EQ(result.written, 1);
    // The refused rows leave their channels empty. The good row keeps channel 17 and does not move
    // up to channel 1.
    EXPECT_EQ(s.channels.cell(17, col::kRxFreq), "145.50000"); // at its Location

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
    // Of 40 rows the first 30 are shown and a line for the other 10 follows, 31 lines in all. With
    // 31 rows that last line would take the place of the single row it stands for, so the row
    // itself is shown.
    std::vector<CsvRefusedRow> rows(40, CsvRefusedRow{"1", 2, CsvRefusal::NoFrequency, {}});
    const std::vector<std::string> shown = lines(csvRefusalList(rows, 0, 30));
    ASSERT_EQ(shown.size(), 31u);
    EXPECT_EQ(shown.back(), "... and 10 more.");
    rows.resize(31); // one over: all of them, no count line
    EXPECT_EQ(lines(csvRefusalList(rows, 0, 30)).size(), 31u);
}

TEST_F(ChirpCsv, FrequenciesOutsideTheBandAreCountedOncePerChannelAndListed) {
    // The band is narrowed before reading. Channel 1 is outside on both frequencies and counts
    // once; channel 3 receives inside at 439.0 but sends at 439.0 - 300.0 = 139.0. With channel 4
    // that makes three, and all four are still written because nothing asked to leave them out.
    s.bandLow = 400.0;
    s.bandHigh = 480.0;
    const CsvImport result = import("Location,Frequency,Duplex,Offset\n"
                                    "1,146.52,,0\n"
                                    "2,435.0,,0\n"
                                    "3,439.0,-,300.0\n" // transmit outside
                                    "4,145.5213,,0\n"); // off the raster as well
    EXPECT_EQ(result.written, 4);
    EXPECT_EQ(result.outOfBand, 3);
    EXPECT_EQ(result.movedToRaster, 1);
    EXPECT_EQ(s.channels.cell(1, col::kRxFreq), "146.52000");
    EXPECT_EQ(s.channels.cell(4, col::kRxFreq), "145.52000");
    // The question quotes the frequencies as the file has them, so channel 4 reads 145.521300 here
    // although the grid got 145.52000. Only the frequencies that are outside are named, hence Tx
    // alone for channel 3.
    EXPECT_EQ(csvOutOfBandQuestion(result, 0),
              "The file holds 3 channels outside the band 400 - 480 MHz of this document:\n"
              "CH. 1: Rx Freq 146.520000, Tx Freq 146.520000\n"
              "CH. 3: Tx Freq 139.000000\n"
              "CH. 4: Rx Freq 145.521300, Tx Freq 145.521300\n"
              "\n"
              "Import them all the same, or leave them out?");
}

TEST_F(ChirpCsv, AnExistingChannelKeepsWhatTheFileDoesNotCarry) {
    type(s, 2, kShapes[0]);
    // These three columns have no counterpart in the file. Row 2 holds a channel and must keep
    // them, while row 1 was empty and gets the options of a new channel.
    s.channels.setCell(2, col::kBcl, "QT/DQT");
    s.channels.setCell(2, col::kOption, "Compander");
    s.channels.setCell(2, col::kScramblerNo, "5");
    import("Location,Frequency,Duplex,Offset,Tone,rToneFreq,Mode,Power,Skip\n"
           "1,145.5,,0,,88.5,FM,High,\n"
           "2,145.6,,0,Tone,94.8,NFM,Low,S\n",
           1);
    EXPECT_EQ(s.channels.cell(1, col::kBcl), "Off");
    EXPECT_EQ(s.channels.cell(2, col::kRxFreq), "145.60000");
    EXPECT_EQ(s.channels.cell(2, col::kEncTone), "94.8");
    EXPECT_EQ(s.channels.cell(2, col::kPower), "Low");
    EXPECT_EQ(s.channels.cell(2, col::kBcl), "QT/DQT");
    EXPECT_EQ(s.channels.cell(2, col::kOption), "Compander");
    EXPECT_EQ(s.channels.cell(2, col::kScramblerNo), "5");
}

TEST_F(ChirpCsv, RowsPastTheChannelCountAreLeftOutUnlessTheCountIsRaised) {
    // Row i has the frequency 146.100 MHz plus i times 5 kHz, from 146.105 to 146.250. A frequency
    // found in the grid therefore tells which row of the file it came from.
    std::string file = "Location,Frequency\n";
    for (int i = 1; i <= 30; ++i)
        file += std::to_string(i) + ",146." + std::to_string(100 + i * 5) + "\n";

    setChannelCount(s, 16);
    // Rows 5 to 16 take twelve channels, so the thirteenth row of the file is the first one
    // refused. The import does not raise the count by itself, and the grid stays at 16 channels
    // and the heading.
    CsvImport kept = import(file, 5);
    EXPECT_EQ(kept.written, 12);
    ASSERT_EQ(kept.refused.size(), 18u);
    EXPECT_EQ(kept.refused.front().location, "13");
    EXPECT_EQ(kept.refused.front().reason, CsvRefusal::BeyondChannelCount);
    EXPECT_EQ(s.gridRows, 17);

    // Raised, from channel 80: 20 fit, the rest have no channel left.
    CsvImport raised = readChirpCsv(file, s);
    placeCsvChannels(raised, 80);
    // The count needed is known only after placing, and it must be raised before applying, or the
    // rows above the old count would be refused again. From channel 80 the list would end at 109,
    // but 99 is the highest channel, so 20 rows fit.
    const int count = csvChannelCountNeeded(raised);
    EXPECT_EQ(count, 99);
    setChannelCount(s, count);
    EXPECT_EQ(s.gridRows, 100);
    EXPECT_EQ(s.channels.cell(5, col::kRxFreq), "146.10500"); // the grid kept its rows
    applyCsvImport(s, raised);
    EXPECT_EQ(raised.written, 20);
    ASSERT_EQ(raised.refused.size(), 10u);
    EXPECT_EQ(raised.refused.front().reason, CsvRefusal::NoChannelLeft);
    // The twentieth row of the file, 146.100 plus 20 times 5 kHz, lands on the last channel.
    EXPECT_EQ(s.channels.cell(99, col::kRxFreq), "146.20000");
}

// Without a Frequency heading the text is not taken for a channel list at all, and "Freq" does not
// pass for it. A heading with no rows is a list that happens to be empty, so callers can tell the
// two apart.
TEST_F(ChirpCsv, TextWithoutAFrequencyColumnIsNoChannelList) {
    EXPECT_FALSE(readChirpCsv("", s).isChannelList);
    EXPECT_FALSE(readChirpCsv("Name,Freq\nA,146.52\n", s).isChannelList);
    const CsvImport headerOnly = readChirpCsv("frequency\n", s); // names match in any case
    EXPECT_TRUE(headerOnly.isChannelList);
    EXPECT_TRUE(headerOnly.channels.empty());
}

TEST_F(ChirpCsv, ImportedChannelsAreTypedInTheCurrentLanguage) {
    // Both settings must be in place before the import, which types the texts a user would type:
    // the file's 146.52 becomes 146,52000, and the words are Chinese. The commit then has to read
    // those same texts back.
    s.languageIndex = 1;
    s.numberFormat.decimalPoint = ',';
    import("Location,Frequency,Duplex,Offset,Tone,Mode,Power,Skip\n1,146.52,-,0.6,,NFM,Low,S\n");
    EXPECT_EQ(s.channels.cell(1, col::kRxFreq), "146,52000");
    EXPECT_EQ(s.channels.cell(1, col::kTxFreq), "145,92000");
    EXPECT_EQ(s.channels.cell(1, col::kDecTone), "无");
    EXPECT_EQ(s.channels.cell(1, col::kBandwidth), "窄带");
    EXPECT_EQ(s.channels.cell(1, col::kPower), "低");
    EXPECT_EQ(s.channels.cell(1, col::kScanAdd), "无");
    commitEdits(s);
    EXPECT_EQ(s.image.at(0, 0), 0x00);
    // Two decimal digits go in each byte, the lowest pair first: 146.52000 MHz is 14652000 in
    // units of 10 Hz, so byte 0 is 0x00 and byte 3 is 0x14.
    EXPECT_EQ(s.image.at(0, 3), 0x14);
    EXPECT_EQ(s.image.at(0, layout::kOptions) & 0x70, 0x00);
}

// ---- Lists as people have them -----------------------------------------------------

// Text as a spreadsheet saves it as "Unicode text": UTF-16 behind a byte order mark.
std::string utf16(std::string_view utf8, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Appends one 16-bit unit, with its two bytes in the order that the mark at the start
    // announced.
    auto unit = [&](char32_t u) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three and
        // 0x07 for four. For é, C3 A9, that gives 3, then 3 << 6 | 0x29 = 0xE9. The text passed in
        // must be well-formed UTF-8.
        char32_t c = length == 1 ? b : b & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k)
            c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += static_cast<std::size_t>(length);
        // Characters past U+FFFF need a surrogate pair. For U+1D11E the remainder is 0xD11E; its
        // upper bits give D834 and its lower ten give DD1E.
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

struct Cell {
    int channel;
    int column;
    const char* text;
};

// One import from start to end: the file's text, the choices a user would make, and what grid,
// summary and refusals look like afterwards. Fields left out ask for the usual case, with no
// chosen row, channels outside the band kept and a band of 400 - 480 MHz.
struct ImportCase {
    // Also becomes part of the test's name, with everything but letters and digits turned into
    // underscores, so names must differ in more than punctuation.
    const char* name;
    std::string file;
    std::vector<std::pair<int, const char*>> rx; ///< every channel with a receive frequency
    std::vector<Cell> cells = {};                ///< other cells worth a look
    // Pieces that must occur somewhere in the English summary. Several span a line break, which
    // also fixes what follows what.
    std::vector<std::string> summaryHas = {};
    std::vector<std::string> refused = {}; ///< the refused rows' texts, all of them
    int chosenRow = 0;
    bool keepOutsideBand = true;
    double bandLow = 400.0;
    double bandHigh = 480.0;
};

// Must stand before the table, which adds to it while being built; objects in one source file are
// initialized in the order they appear.
const std::string kPowerHead = "Location,Frequency,Power\n";

// Powers in watts count as High from 2 W up: "2.0 w" is High and "1,9W" is Low. Frequencies
// between raster points move, 154.4525 to 154.45000. Locations are used when they are distinct
// numbers 1 - 99, or moved up by one when they count from 0. When one is doubled, missing, not a
// number or above 99, or when rows were chosen in the grid, the whole list goes in file order.
const ImportCase kImportCases[] = {
    {"watts",
     kPowerHead + "1,440.0,5.0W\n2,440.1,50W\n3,440.2,1.0W\n4,440.3,4.0W\n5,440.4,8.0W\n"
                  "6,440.5,25W\n7,440.6,0.5W\n8,440.7,2W\n9,440.8,\"1,9W\"\n10,440.9,2.0 w\n",
     {{1, "440.00000"},
      {2, "440.10000"},
      {3, "440.20000"},
      {4, "440.30000"},
      {5, "440.40000"},
      {6, "440.50000"},
      {7, "440.60000"},
      {8, "440.70000"},
      {9, "440.80000"},
      {10, "440.90000"}},
     {{1, col::kPower, "High"},
      {2, col::kPower, "High"},
      {3, col::kPower, "Low"},
      {4, col::kPower, "High"},
      {5, col::kPower, "High"},
      {6, col::kPower, "High"},
      {7, col::kPower, "Low"},
      {8, col::kPower, "High"},
      {9, col::kPower, "Low"},
      {10, col::kPower, "High"}}},
    {"named powers",
     kPowerHead + "1,440.0,High\n2,440.1,Low\n3,440.2,Mid\n4,440.3,Med\n5,440.4,\n6,440.5,low\n",
     {{1, "440.00000"},
      {2, "440.10000"},
      {3, "440.20000"},
      {4, "440.30000"},
      {5, "440.40000"},
      {6, "440.50000"}},
     {{1, col::kPower, "High"},
      {2, col::kPower, "Low"},
      {3, col::kPower, "High"},
      {4, col::kPower, "High"},
      {5, col::kPower, "High"},
      {6, col::kPower, "Low"}},
     {"Channels imported: 6, each at its Location (channels 1 - 6)."}},
    {"unknown power",
     kPowerHead + "1,440.0,Turbo\n2,440.1,L3\n3,440.2,Low\n",
     {{1, "440.00000"}, {2, "440.10000"}, {3, "440.20000"}},
     {{1, col::kPower, "High"}, {2, col::kPower, "High"}, {3, col::kPower, "Low"}},
     {"Power not understood, the channel got High:\nCH. 1: \"Turbo\"\nCH. 2: \"L3\""}},
    {"2.5 kHz channels",
     "Location,Frequency,Duplex,Offset\n1,154.4525,,0\n2,159.4725,,0\n3,156.1725,-,0.6\n"
     "4,155.5200,,0\n",
     {{1, "154.45000"}, {2, "159.47000"}, {3, "156.17000"}, {4, "155.52000"}},
     {{3, col::kTxFreq, "155.57000"}},
     {"Frequencies moved onto the 5 kHz / 6.25 kHz raster:\n"
      "CH. 1: Rx Freq 154.452500 → 154.45000, Tx Freq 154.452500 → 154.45000\n"
      "CH. 2: Rx Freq 159.472500 → 159.47000, Tx Freq 159.472500 → 159.47000\n"
      "CH. 3: Rx Freq 156.172500 → 156.17000, Tx Freq 155.572500 → 155.57000"},
     {},
     0,
     true,
     136.0,
     174.0},
    {"outside the band, left out",
     "Location,Frequency,Duplex,Offset\n1,146.52,,0\n2,435.0,,0\n3,439.0,-,300.0\n",
     {{2, "435.00000"}},
     {},
     {"Channels imported: 1, each at its Location (channels 2 - 2).",
      "Channels outside the band 400 - 480 MHz, left out:\n"
      "CH. 1: Rx Freq 146.520000, Tx Freq 146.520000\n"
      "CH. 3: Tx Freq 139.000000"},
     {},
     0,
     false},
    {"outside the band, left out of a list in file order",
     "Location,Frequency\nA,440.0\nB,146.52\n,145.5\nD,441.0\n",
     {{1, "440.00000"}, {2, "441.00000"}}, // the rows after them close up
     {},
     {"Channels imported: 2, into channels 1 - 2.",
      "Channels outside the band 400 - 480 MHz, left out:\n"
      "Location B: Rx Freq 146.520000, Tx Freq 146.520000\n"
      "Line 4: Rx Freq 145.500000, Tx Freq 145.500000"},
     {},
     0,
     false},
    {"outside the band, kept",
     "Location,Frequency\n1,146.52\n2,435.0\n",
     {{1, "146.52000"}, {2, "435.00000"}},
     {},
     {"Channels outside the band 400 - 480 MHz, imported all the same:\n"
      "CH. 1: Rx Freq 146.520000 → 146.52000, Tx Freq 146.520000 → 146.52000"}},
    {"Location from 0",
     "Location,Frequency\n0,440.0\n1,440.1\n2,440.2\n",
     {{1, "440.00000"}, {2, "440.10000"}, {3, "440.20000"}},
     {},
     {"each at its Location (channels 1 - 3).\nThe Locations count from 0: each channel went "
      "to its Location plus one."}},
    {"Location from 1",
     "Location,Frequency\n1,440.0\n2,440.1\n3,440.2\n",
     {{1, "440.00000"}, {2, "440.10000"}, {3, "440.20000"}},
     {},
     {"Channels imported: 3, each at its Location (channels 1 - 3).\nBCL"}},
    {"Locations with gaps",
     "Location,Frequency\n2,440.0\n7,440.1\n39,440.2\n",
     {{2, "440.00000"}, {7, "440.10000"}, {39, "440.20000"}},
     {},
     {"Channels imported: 3, each at its Location (channels 2 - 39)."}},
    {"Locations with gaps, a row refused",
     "Location,Frequency,Mode\n2,440.0,FM\n5,440.1,AM\n9,440.2,NFM\n",
     {{2, "440.00000"}, {9, "440.20000"}},
     {{9, col::kBandwidth, "Narrow"}},
     {},
     {"Location 5: Mode \"AM\" is not FM or NFM"}},
    {"Locations duplicated",
     "Location,Frequency\n1,440.0\n1,440.1\n2,440.2\n",
     {{1, "440.00000"}, {2, "440.10000"}, {3, "440.20000"}},
     {},
     {"Channels imported: 3, into channels 1 - 3.\nThe Locations are not distinct channel "
      "numbers 1 - 99: the channels went in file order from channel 1."}},
    {"Locations not numbers",
     "Location,Frequency\nA,440.0\nB,440.1\n3,440.2\n",
     {{1, "440.00000"}, {2, "440.10000"}, {3, "440.20000"}},
     {},
     {"The Locations are not distinct channel numbers 1 - 99"}},
    {"Locations missing",
     "Frequency\n440.0\n440.1\n",
     {{1, "440.00000"}, {2, "440.10000"}},
     {},
     {"The Locations are not distinct channel numbers 1 - 99"}},
    {"Location beyond the radio",
     "Location,Frequency\n5,440.0\n100,440.1\n",
     {{1, "440.00000"}, {2, "440.10000"}},
     {},
     {"went in file order from channel 1."}},
    {"rows chosen",
     "Location,Frequency\n1,440.0\n5,440.1\n",
     {{10, "440.00000"}, {11, "440.10000"}},
     {},
     {"Channels imported: 2, into channels 10 - 11.\nRows were chosen in the grid: the channels "
      "went in file order from channel 10."},
     {},
     10},
    {"decimal comma in a tone, comma file",
     "Location,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq\n"
     "1,\"438,5\",-,\"7,6\",Tone,\"88,5\",\"88,5\"\n"
     "2,439.0,,0,TSQL,\"88,5\",\"162,2\"\n",
     {{1, "438.50000"}, {2, "439.00000"}},
     {{1, col::kTxFreq, "430.90000"},
      {1, col::kEncTone, "88.5"},
      {1, col::kDecTone, "None"},
      {2, col::kEncTone, "162.2"},
      {2, col::kDecTone, "162.2"}}},
    {"decimal comma in a tone, semicolon file",
     "Location;Frequency;Tone;rToneFreq;cToneFreq;Power\n1;438,5;Tone;67,0;88,5;4,0W\n",
     {{1, "438.50000"}},
     {{1, col::kEncTone, "67.0"}, {1, col::kPower, "High"}}},
    {"UTF-16 little endian",
     utf16("Location,Name,Frequency,Tone,rToneFreq,Power\r\n1,Café 电台 𝄞,439.125,Tone,"
           "\"88,5\",1.0W\r\n2,,439.15,,,5.0W\r\n",
           false),
     {{1, "439.12500"}, {2, "439.15000"}},
     {{1, col::kEncTone, "88.5"}, {1, col::kPower, "Low"}, {2, col::kPower, "High"}},
     {"Names and comments"}},
    {"UTF-16 big endian",
     utf16("Location;Frequency;Power\n3;439,125;1,0W\n", true),
     {{3, "439.12500"}},
     {{3, col::kPower, "Low"}}},
    {"unterminated quote",
     "Location,Name,Frequency\n1,Town,440.0\n2,\"Hall,440.1\n3,Park,440.2\n4,,440.3\n",
     {{1, "440.00000"}, {3, "440.20000"}, {4, "440.30000"}},
     {},
     {"Channels imported: 3, each at its Location (channels 1 - 4)."},
     {"Location 2: a quote opened in this row is never closed"}},
    {"unterminated quote before the Location",
     "Name,Location,Frequency\nTown,1,440.0\n\"Hall,2,440.1\nPark,3,440.2\n",
     {{1, "440.00000"}, {3, "440.20000"}},
     {},
     {},
     {"Line 3: a quote opened in this row is never closed"}},
    {"control characters are not echoed",
     "Location,Frequency,Mode\n1,440.0,\"\x1b[2J\x07\"\n",
     {},
     {},
     {},
     {"Location 1: Mode \"\\x1B[2J\\x07\" is not FM or NFM"}},
};

// Deriving from the fixture gives each case a fresh state and the same helpers, so cases cannot
// affect one another.
class ImportCases : public ChirpCsv, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(ImportCases, PutEachRowWhereItBelongsAndSayWhatChanged) {
    const ImportCase& c = GetParam();
    // The band goes into the state before the file is read, since reading receives that state.
    s.bandLow = c.bandLow;
    s.bandHigh = c.bandHigh;
    CsvImport result = readChirpCsv(c.file, s);
    ASSERT_TRUE(result.isChannelList);
    placeCsvChannels(result, c.chosenRow);
    // Leaving out comes after placing and before writing. A list in file order closes up again
    // over the gaps, so the rows it drops do not leave empty channels, while rows placed by
    // Location stay where they are.
    if (!c.keepOutsideBand)
        leaveOutOutsideBand(result);
    applyCsvImport(s, result);
    // Taken after applying, because the number of channels written and the refusals for lack of
    // room are known only then.
    const std::string summary = csvImportSummary(result, 0, 50);

    // Every channel of the grid is checked, not just those listed. One that the case does not name
    // must be empty, which catches a row written to a wrong place.
    for (int channel = 1; channel < s.gridRows; ++channel) {
        std::string expected;
        for (const auto& [ch, rx] : c.rx)
            if (ch == channel)
                expected = rx;
        EXPECT_EQ(s.channels.cell(channel, col::kRxFreq), expected) << "channel " << channel;
    }
    for (const Cell& cell : c.cells)
        EXPECT_EQ(s.channels.cell(cell.channel, cell.column), cell.text)
            << "channel " << cell.channel << " column " << cell.column;
    for (const std::string& part : c.summaryHas)
        EXPECT_NE(summary.find(part), std::string::npos) << summary;
    std::vector<std::string> refused;
    for (const CsvRefusedRow& row : result.refused)
        refused.push_back(csvRefusalText(row, 0));
    // The whole list is compared in order, so a case that names no refusals also demands that
    // there were none.
    EXPECT_EQ(refused, c.refused) << summary;
}

INSTANTIATE_TEST_SUITE_P(Lists, ImportCases, ::testing::ValuesIn(kImportCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // Test names may hold only letters, digits and underscores. The cast
                             // is needed because isalnum is undefined for negative values other
                             // than EOF, which a plain char can have.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST_F(ChirpCsv, ListsOfChangedChannelsStopAtTwentyWithACount) {
    std::string file = "Location,Frequency,Power\n";
    // The final 1 puts each frequency off the raster: row 20 gives 440.12001, 10 Hz above
    // 440.12000. The unknown power makes every row appear in a second list as well, so both lists
    // have 25 entries to cut.
    for (int i = 1; i <= 25; ++i)
        file +=
            std::to_string(i) + ",440." + std::to_string(1000 + i * 10) + "1,?\n"; // off the raster
    const CsvImport result = import(file);
    EXPECT_EQ(result.written, 25);
    const std::string summary = csvImportSummary(result, 0, 50);
    EXPECT_NE(summary.find("CH. 20: Rx Freq 440.120010 → 440.12000, Tx Freq 440.120010 → "
                           "440.12000\n... and 5 more.\n\nPower not understood"),
              std::string::npos)
        << summary;
    // The colon ends the number, and the search covers the raster list and the power list
    // together, so neither may go past channel 20.
    EXPECT_EQ(summary.find("CH. 21:"), std::string::npos) << summary;
    EXPECT_NE(summary.find("CH. 20: \"?\"\n... and 5 more."), std::string::npos) << summary;
    // The same in Chinese, by channel.
    EXPECT_NE(csvImportSummary(result, 1, 50).find("信道 20：接收频率 440.120010 → 440.12000"),
              std::string::npos)
        << csvImportSummary(result, 1, 50);
}

// Images with gaps, exported and imported again into a new document.
class RoundTrip : public ChirpCsv, public ::testing::WithParamInterface<std::vector<int>> {};

TEST_P(RoundTrip, GivesTheSameImage) {
    // Shapes are dealt out in turn and start again after the last: the 27 channels of the longest
    // case use the first three twice.
    for (std::size_t i = 0; i < GetParam().size(); ++i)
        type(s, GetParam()[i], kShapes[i % kShapeCount]);
    commitEdits(s);
    const AppState exported = s;
    const std::string text = writeChirpCsv(s.image, s.channelCount()).text;

    s = fresh();
    const CsvImport imported = import(text);
    EXPECT_TRUE(imported.refused.empty()) << csvImportSummary(imported, 0, 50);
    // Gaps and a first Location above 1 must not make the import fall back to file order, which
    // would close the gaps.
    EXPECT_EQ(imported.placement, CsvPlacement::AtLocation);
    commitEdits(s);
    // The whole image is compared here, also the fields a CSV file does not carry. They agree
    // because both documents began fresh and a channel new to its row gets the same options as one
    // typed in.
    EXPECT_EQ(s.image, exported.image) << text;
}

// The cases are small gaps near the start, a list that begins at 2 and ends on 39, the last
// channel of the grid, and a long run followed by scattered channels.
INSTANTIATE_TEST_SUITE_P(Gaps, RoundTrip,
                         ::testing::Values(std::vector<int>{1, 3, 6}, std::vector<int>{2, 39},
                                           std::vector<int>{5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                            14, 15, 16, 17, 18, 19, 20, 21, 22,
                                                            23, 24, 25, 26, 27, 28, 30, 33, 36}));

TEST(ChirpCsvFile, ReadsAFileAndRefusesWhatIsNoFile) {
    test::TempDir dir;
    test::writeBytes(dir / "list.csv", {'F', 'r', 'e', 'q', 'u', 'e', 'n', 'c', 'y', '\n'});
    const CsvFileText ok = readCsvFile(dir / "list.csv");
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.text, "Frequency\n");
    EXPECT_FALSE(readCsvFile(dir / "missing.csv").ok);
    // A folder can exist and even be opened on some systems, but it is refused just as a missing
    // file is.
    EXPECT_FALSE(readCsvFile(dir.path()).ok);
    // One byte over the limit, so the size alone is the reason for the refusal. The error text
    // must then be filled in for the user.
    std::vector<std::uint8_t> big(kMaxCsvFileSize + 1, 'x');
    test::writeBytes(dir / "big.csv", big);
    const CsvFileText tooBig = readCsvFile(dir / "big.csv");
    EXPECT_FALSE(tooBig.ok);
    EXPECT_FALSE(tooBig.error.empty());
}

} // namespace
} // namespace rv47
