#pragma once

// Delimited text as spreadsheets write it, for the clipboard and for CSV
// files alike:
//
//  - a field whose first non-blank character is a double quote is quoted: it
//    runs to the next lone quote, may hold the separator and line breaks, and
//    "" in it is one quote; text after its closing quote joins the field,
//    blanks there are dropped;
//  - a quote anywhere else is an ordinary character (Repeater "North");
//  - a line ends in CR LF, LF or a lone CR, inside a quoted field too;
//  - unquoted fields lose their surrounding blanks (spaces and tabs).

#include <string>
#include <string_view>
#include <vector>

namespace rv47 {

/// One record of the text: its fields and the line it starts on (1-based).
struct TextRecord {
    std::vector<std::string> fields;
    int line = 0;

    bool operator==(const TextRecord&) const = default;
};

struct SplitText {
    std::vector<TextRecord> records; ///< records whose fields are all empty left out
    /// Line of the record whose quoted field runs to the end of the text
    /// without its closing quote (the last record); 0 when none.
    int unterminatedQuoteLine = 0;
};

/// Splits text into records at separator and line ends.
SplitText splitDelimitedText(std::string_view text, char separator);

} // namespace rv47
