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
//   TX Power   Power High / Low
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
    BadPower,
    BadSkip,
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
    std::string rxFreq; ///< as CheckFreq corrects it
    std::string txFreq; ///< "" for a receive-only channel
    std::string decodeTone;
    std::string encodeTone; ///< meaningless when txFreq is ""
    bool wide = true;
    bool highPower = true;
    bool scanAdd = true;
};

struct CsvImport {
    bool isChannelList = false; ///< false: the text has no Frequency column
    char separator = ',';
    std::vector<CsvChannel> channels; ///< rows accepted, in file order
    std::vector<CsvRefusedRow> refused;
    int outOfBand = 0;         ///< accepted channels with a frequency outside the band
    int movedToRaster = 0;     ///< accepted channels with a frequency moved onto the raster
    bool namesDropped = false; ///< some row had a Name or a Comment

    // Filled by applyCsvImport.
    int firstRow = 0; ///< grid row of the first channel written
    int written = 0;  ///< channels written into the grid
};

/// Reads the text of a file and checks every row as typing its values would:
/// frequencies through CheckFreq against the band of state (outside the band
/// counts once per channel, no warning is shown), tones by the typed-tone rule
/// (normaliseToneText), the options against the grid's choices.
CsvImport readChirpCsv(std::string_view text, const AppState& state);

/// How many of count channels fit from grid row firstRow up to the channel count.
int csvChannelsFitting(const AppState& state, int firstRow, int count);
/// The channel count that holds count channels from grid row firstRow (at most 99).
int csvChannelCountFor(int firstRow, int count);
/// Sets the channel count as choosing it in the panel does: the grid is
/// encoded, resized and decoded again, so no channel loses its data.
void setChannelCount(AppState& state, int channels);

/// Writes the accepted channels into the grid from firstRow on, each as typing
/// it would (the receive frequency first, so a row that held no channel gets
/// the new-channel defaults in BCL, Option and Scrambler No. and a channel
/// that was there keeps its own). Channels past the channel count join the
/// refused rows (BeyondChannelCount, or NoChannelLeft past channel 99).
void applyCsvImport(AppState& state, CsvImport& import, int firstRow);

struct CsvExport {
    std::string text;
    int channels = 0; ///< rows written
};

/// The used channels among the first channelCount of image as CSV, Location
/// from 1, written with "," and ".".
CsvExport writeChirpCsv(const RadioImage& image, int channelCount);

/// Reading a file of at most kMaxCsvFileSize bytes.
inline constexpr std::size_t kMaxCsvFileSize = 4 * 1024 * 1024;
struct CsvFileText {
    bool ok = false;
    std::string text;
    std::string error; ///< the system's error text, or why the file was refused
};
CsvFileText readCsvFile(const std::filesystem::path& path);

// ---- Texts, in a language ------------------------------------------------------

/// "Location 7: Mode "AM" is not FM or NFM" (or "Line 9: ..." without a Location).
std::string csvRefusalText(const CsvRefusedRow& row, int languageIndex);
/// The refused rows, one a line, at most maxLines and a line for the rest.
std::string csvRefusalList(const std::vector<CsvRefusedRow>& rows, int languageIndex,
                           std::size_t maxLines);
/// What an import did: channels written and where, what it dropped and why,
/// the refused rows (at most maxRefusedLines of them).
std::string csvImportSummary(const CsvImport& import, int languageIndex,
                             std::size_t maxRefusedLines);
/// The one warning about accepted frequencies outside the band.
std::string csvOutOfBandWarning(const CsvImport& import, double bandLow, double bandHigh,
                                int languageIndex);
/// The question when the file holds more channels than the count shows.
std::string csvRaiseCountQuestion(int fileChannels, int firstRow, int channelCount, int newCount,
                                  int languageIndex);
/// What an export wrote and what it left out.
std::string csvExportSummary(const CsvExport& exported, const std::string& fileName,
                             int languageIndex);
/// A text without a Frequency column.
std::string csvNotChannelListText(int languageIndex);

} // namespace rv47
