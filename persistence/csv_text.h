#pragma once

// Comma-separated text as spreadsheets and other radio tools write it, split
// into records as a paste is (model/delimited_text.h): fields in double
// quotes may hold the separator, line breaks and doubled quotes (""); lines
// end in CR LF, LF or CR. Some tools write ";" between fields (where the
// decimal separator is a comma); the reader tells the two apart by the
// header line.

#include "model/delimited_text.h"

#include <string>
#include <string_view>
#include <vector>

namespace rv47 {

/// One record of a file: its fields and the line it starts on (1-based).
using CsvRecord = TextRecord;

struct CsvText {
    char separator = ',';
    std::vector<CsvRecord> records; ///< every non-blank record, the header first
    /// Line of the record whose quoted field runs to the end of the text
    /// without its closing quote (that record is the last one); 0 when none.
    int unterminatedQuoteLine = 0;
};

/// Splits text into records. The separator is ";" when the first non-blank
/// line holds more semicolons than commas outside quotes, otherwise ",".
/// A UTF-8 byte order mark is dropped; unquoted fields lose surrounding blanks;
/// records whose fields are all empty are left out.
CsvText parseCsvText(std::string_view text);

/// Text a spreadsheet saved as "Unicode text" (UTF-16 behind a byte order
/// mark, little or big endian) as UTF-8; any other text as it is. A lone
/// surrogate becomes U+FFFD.
std::string unicodeTextAsUtf8(std::string_view bytes);

/// One field as written: quoted when it holds the separator, a quote, a line
/// break or surrounding blanks.
std::string csvField(std::string_view value, char separator = ',');

/// One record with its CR LF.
std::string csvLine(const std::vector<std::string>& fields, char separator = ',');

} // namespace rv47
