#pragma once

// Every text the user sees, in English and Chinese. Two kinds:
//  - numbered entries of the string table, looked up by id = n + 1000 x language
//    (plus the two odd numbers of the custom range dialog);
//  - fixed pairs, named by FixedText, Chinese for language 1 and English otherwise.
// The data lives in resources/string_table.inc.

#include <string>

namespace rv47 {

/// Numbers (English ids) of the string table entries.
namespace str {
inline constexpr int kGridChannel = 1120;       // "CH."
inline constexpr int kGridRxFreq = 1121;        // "Rx Freq"
inline constexpr int kGridTxFreq = 1122;        // "Tx Freq"
inline constexpr int kGridDecode = 1123;        // "Dec"
inline constexpr int kGridEncode = 1124;        // "Enc"
inline constexpr int kGridBandwidth = 1128;     // "W/N"
inline constexpr int kGridBcl = 1129;           // "BCL"
inline constexpr int kGridScanAdd = 1132;       // "Scan Add"
inline constexpr int kNoTone = 1137;            // "None"
inline constexpr int kCarrier = 1139;           // "Carrier"
inline constexpr int kWide = 1145;              // "Wide"
inline constexpr int kNarrow = 1146;            // "Narrow"
inline constexpr int kHigh = 1147;              // "High"
inline constexpr int kLow = 1148;               // "Low"
inline constexpr int kOff = 1150;               // "Off"
inline constexpr int kEnglish = 1181;           // "English"
inline constexpr int kChinese = 1182;           // "Chinese"
inline constexpr int kIncorrectFileType = 1319; // "Incorrect File Type."
inline constexpr int kFileModified = 1320;      // "File has been modified, save it now?"
inline constexpr int kAllDataCleared = 1322;    // "All data will be cleared."
inline constexpr int kFrequency = 1370;         // "Frequency"
inline constexpr int kCompander = 1384;         // "Compander"
inline constexpr int kAlert = 1495;             // "Alert!"
inline constexpr int kScrambler = 1533;         // "Scrambler"
inline constexpr int kTxPower = 1631;           // "TX Power"
inline constexpr int kFreqOutOfRange = 1654;    // "Frequency is out of range"
inline constexpr int kCaution = 1655;           // "Caution"
inline constexpr int kWriteQuestion = 1880;     // "Write data to radio."
inline constexpr int kReadQuestion = 1881;      // "Read data from radio."
inline constexpr int kContinueQuestion = 1882;  // "Do you wish to continue?"
inline constexpr int kYes = 1890;               // "Yes"
inline constexpr int kNo = 1891;                // "No"

// The custom range dialog's two entries are numbered apart from the rest.
inline constexpr int kCustomClearQuestion = 10000; // id 10000 + 1000 x language
inline constexpr int kCustomRangeMessage = 13030;  // id 13030 + language
} // namespace str

/// The entry with this id, or the empty text when there is none.
std::string loadResString(int id);

/// Entry n (an English id 1000..1999) in the given language: id n + 1000 x language.
/// Any language other than 1 gives English.
std::string resString(int n, int languageIndex);

/// The custom range dialog's clearing question (id 10000 + 1000 x language).
std::string customClearQuestion(int languageIndex);

/// The custom range dialog's range message (id 13030 + language).
std::string customRangeMessage(int languageIndex);

/// Names of the fixed text pairs.
enum class FixedText {
#define RV47_STRING(id, en, zh)
#define RV47_FIXED(name, en, zh) name,
#include "resources/string_table.inc"
#undef RV47_FIXED
#undef RV47_STRING
};

/// The fixed pair in the given language: Chinese for 1, English for anything else.
std::string text(FixedText which, int languageIndex);

/// The system's reason for a failed file operation (an errno value) in the
/// given language: the common ones in both languages, any other as the
/// system words it in English for 0, or by its number in Chinese.
std::string systemErrorText(int error, int languageIndex);

/// A text of either kind, as the descriptor tables name their texts: an entry
/// number of the string table or a fixed pair.
struct TextId {
    constexpr TextId(int entry) : number(entry) {}
    constexpr TextId(FixedText pair) : fixed(pair) {}

    int number = 0; ///< string table entry (English id); 0 for a fixed pair
    FixedText fixed{};
};

/// The text in the given language.
std::string textOf(TextId id, int languageIndex);

} // namespace rv47
