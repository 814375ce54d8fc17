#pragma once

// Channel lists in the generic CSV of CHIRP, the open radio programmer in
// whose form published repeater lists and preset lists travel:
//
//   Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,
//   DtcsPolarity,RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,
//   RPT1CALL,RPT2CALL,DVCODE
//   1,,145.650000,-,0.600000,Tone,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,High,,,,,
//
// Columns are found by their header name: older files (no RxDtcsCode,
// CrossMode, Power or DVCODE) read as well, unknown columns are ignored.
// Every row carries placeholder tones; only Tone (and CrossMode) says which
// ones count. A channel and a row meet like this:
//
//   CH.        Location, the channel number (a list numbered from 0 moves up
//              by one; Locations that are no distinct channel numbers give
//              file order)
//   Rx Freq    Frequency, MHz
//   Tx Freq    Duplex "" the same, "+"/"-" Frequency +/- Offset,
//              "split" Offset itself, "off" none (receive only)
//   Dec, Enc   Tone ""      none
//              "Tone"  Enc rToneFreq
//              "TSQL"  both cToneFreq
//              "DTCS"  both DtcsCode
//              "Cross" CrossMode "transmit->receive", each side "", Tone or
//                      DTCS: rToneFreq / DtcsCode transmit, cToneFreq /
//                      RxDtcsCode receive
//              DtcsPolarity: two letters, transmit then receive; N normal, R our I
//   W/N        Mode FM / NFM
//   TX Power   Power High / Low (Mid and Med High), or watts: below 2 W Low,
//              from 2 W High; any other text gives High and is reported
//   Scan Add   Skip "" yes, "S" no
//
// BCL, Option and the scrambler number have no column. Name, Comment, TStep
// and the D-STAR columns have no place in the radio.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rv47 {

struct AppState;
class RadioImage;

/// The columns, in the order they are written.
std::span<const std::string_view> chirpCsvColumns();

/// Why a row of a file does not become a channel.
enum class CsvRefusal {
    NoFrequency,
    BadFrequency,
    FrequencyOutsideLimits, ///< outside 130..490 MHz, where no channel can be
    BadDuplex,
    BadOffset,
    TxOutsideLimits,
    BadToneMode,
    BadCrossMode,
    BadTone,
    BadDtcsCode,
    BadPolarity,
    BadMode,
    BadSkip,
    UnterminatedQuote,  ///< a quote opened in the row is never closed
    BeyondChannelCount, ///< the user kept the channel count
    NoChannelLeft,      ///< past channel 99
};

struct CsvRefusedRow {
    std::string location; ///< the row's Location; "" when it has none
    int line = 0;         ///< where the row starts in the file
    CsvRefusal reason = CsvRefusal::NoFrequency;
    std::string value; ///< the value refused, as the file has it
};

/// A row as a channel: the grid texts that typing its values gives, in the
/// language of the state it was read for.
struct CsvChannel {
    std::string location;
    int line = 0;
    int channel = 0;    ///< where it goes (1-based), set by placeCsvChannels
    std::string rxFreq; ///< as checkFrequency corrects it
    std::string txFreq; ///< "" for a receive-only channel
    std::string decodeTone;
    std::string encodeTone; ///< meaningless when txFreq is ""
    bool wide = true;
    bool highPower = true;
    bool scanAdd = true;

    // What typing did to the file's values, for the summary.
    std::string rxFile; ///< the frequencies as read from the file, MHz ("154.452500")
    std::string txFile;
    bool rxMoved = false; ///< moved onto the raster
    bool txMoved = false;
    bool rxOutOfBand = false; ///< outside the band of the document
    bool txOutOfBand = false;
    std::string unknownPower; ///< a Power text not understood (the channel got High)

    bool outOfBand() const { return rxOutOfBand || txOutOfBand; }
    bool moved() const { return rxMoved || txMoved; }
};

/// Where the rows of a file go.
enum class CsvPlacement {
    AtLocation,       ///< each at its Location
    InOrderChosen,    ///< rows were chosen: in file order from the first of them
    InOrderLocations, ///< the Locations are no distinct channel numbers: in file order
};

struct CsvImport {
    bool isChannelList = false; ///< false: the text has no Frequency column
    char separator = ',';
    std::vector<CsvChannel> channels; ///< rows accepted, in file order
    std::vector<CsvRefusedRow> refused;
    int outOfBand = 0;         ///< accepted channels with a frequency outside the band
    int movedToRaster = 0;     ///< accepted channels with a frequency moved onto the raster
    bool namesDropped = false; ///< some row had a Name or a Comment
    double bandLow = 0;        ///< the band the frequencies were checked against
    double bandHigh = 0;

    // Filled by placeCsvChannels.
    CsvPlacement placement = CsvPlacement::InOrderLocations;
    bool locationsFromZero = false; ///< AtLocation with a file numbered from 0
    int firstRow = 0;               ///< first channel of an import in file order

    // Filled by leaveOutOutsideBand.
    std::vector<CsvChannel> leftOut; ///< channels outside the band, not imported

    // Filled by applyCsvImport.
    int written = 0; ///< channels written into the grid
};

/// Reads the text of a file and checks every row as typing its values would:
/// frequencies through checkFrequency against the band of state (outside the band
/// counts once per channel, no warning is shown), tones by the typed-tone rule
/// (normaliseToneText), the options against the grid's choices.
CsvImport readChirpCsv(std::string_view text, const AppState& state);

/// Gives every accepted channel its place. Without chosen rows
/// (chosenFirstRow 0) each goes to its Location when every row's Location is
/// a distinct whole number that fits the radio (a file numbered from 0 moves
/// up by one); otherwise, or from the first chosen row, they go in file order.
void placeCsvChannels(CsvImport& import, int chosenFirstRow);
/// The channel count that holds every placed channel (at most 99).
int csvChannelCountNeeded(const CsvImport& import);
/// Moves the channels with a frequency outside the band into leftOut; in an
/// import in file order the rest close up.
void leaveOutOutsideBand(CsvImport& import);
/// Sets the channel count as choosing it in the panel does: the grid is
/// encoded, resized and decoded again, so no channel loses its data.
void setChannelCount(AppState& state, int channels);

/// Writes the placed channels into the grid, each as typing it would (the
/// receive frequency first, so a row that held no channel gets the
/// new-channel defaults in BCL, Option and Scrambler No. and a channel that
/// was there keeps its own). Channels past the channel count join the refused
/// rows (BeyondChannelCount, or NoChannelLeft past channel 99).
void applyCsvImport(AppState& state, CsvImport& import);

struct CsvExport {
    std::string text;
    int channels = 0; ///< rows written
};

/// The used channels among the first channelCount of image as CSV, Location
/// the channel number, written with "," and ".".
CsvExport writeChirpCsv(const RadioImage& image, int channelCount);

/// Reading a file of at most kMaxCsvFileSize bytes.
inline constexpr std::size_t kMaxCsvFileSize = 4 * 1024 * 1024;
struct CsvFileText {
    bool ok = false;
    std::string text;
    std::string error;   ///< the system's error text (English), or why the file was refused
    int errorNumber = 0; ///< its errno value
};
CsvFileText readCsvFile(const std::filesystem::path& path);
/// "The file could not be read:", the file's name and the system's reason,
/// in the given language.
std::string csvFileErrorText(const std::string& name, const CsvFileText& file, int languageIndex);

// ---- Texts, in a language ------------------------------------------------------

/// "Location 7: Mode "AM" is not FM or NFM" (or "Line 9: ..." without a Location).
std::string csvRefusalText(const CsvRefusedRow& row, int languageIndex);
/// The refused rows, one a line, at most maxLines and a line for the rest.
std::string csvRefusalList(const std::vector<CsvRefusedRow>& rows, int languageIndex,
                           std::size_t maxLines);
/// What an import did: channels written and where, how they were placed,
/// the frequencies moved onto the raster, the channels outside the band (kept
/// or left out) and the powers not understood, by channel (each list at most
/// kCsvListedChannels lines and a count), the refused rows (at most
/// maxRefusedLines of them). A leftOutNote stands right after the list of
/// channels left out, when there is one.
std::string csvImportSummary(const CsvImport& import, int languageIndex,
                             std::size_t maxRefusedLines, const std::string& leftOutNote = {});
inline constexpr std::size_t kCsvListedChannels = 20;
/// The question before an import with channels outside the band, listing them.
std::string csvOutOfBandQuestion(const CsvImport& import, int languageIndex);
/// The captions of its first two buttons: "Import them", "Leave them out".
std::string csvKeepOutsideBandButton(int languageIndex);
std::string csvLeaveOutOutsideBandButton(int languageIndex);
/// The channels outside the band, one a line, as the question and the summary list them.
std::string csvOutOfBandList(const CsvImport& import, int languageIndex);
/// The question when the file holds more channels than the count shows.
std::string csvRaiseCountQuestion(int fileChannels, int firstRow, int channelCount, int newCount,
                                  int languageIndex);
/// The same when the channels go to their Locations.
std::string csvRaiseCountAtLocationQuestion(int channelCount, int newCount, int languageIndex);
/// What an export wrote and what it left out.
std::string csvExportSummary(const CsvExport& exported, const std::string& fileName,
                             int languageIndex);
/// A text without a Frequency column.
std::string csvNotChannelListText(int languageIndex);

} // namespace rv47
