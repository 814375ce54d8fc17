#include "persistence/csv_text.h"

#include "model/delimited_text.h"

#include <algorithm>

namespace rv47 {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The separator of the file, from its first non-blank line. Quotes count as
// the splitter reads them: only at the start of a field do they open one.
char detectSeparator(std::string_view text) {
    int commas = 0;
    int semicolons = 0;
    bool quoted = false;
    bool fieldStart = true;
    bool seenText = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                ++i;
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '\n' || c == '\r') {
            if (seenText)
                break;
            fieldStart = true;
            continue;
        }
        if (!isBlank(c))
            seenText = true;
        if (c == '"' && fieldStart) {
            quoted = true;
            fieldStart = false;
        } else if (c == ',' || c == ';') {
            ++(c == ',' ? commas : semicolons);
            fieldStart = true;
        } else if (!isBlank(c)) {
            fieldStart = false;
        }
    }
    return semicolons > commas ? ';' : ',';
}

} // namespace

CsvText parseCsvText(std::string_view text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.substr(0, kBom.size()) == kBom)
        text.remove_prefix(kBom.size());
    CsvText out;
    out.separator = detectSeparator(text);
    out.records = splitDelimitedText(text, out.separator);
    return out;
}

std::string csvField(std::string_view value, char separator) {
    const bool needsQuotes =
        value.find_first_of(std::string{'"', '\r', '\n', separator}) != std::string_view::npos ||
        (!value.empty() && (isBlank(value.front()) || isBlank(value.back())));
    if (!needsQuotes)
        return std::string(value);
    std::string out = "\"";
    for (char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string csvLine(const std::vector<std::string>& fields, char separator) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += separator;
        out += csvField(fields[i], separator);
    }
    out += "\r\n";
    return out;
}

} // namespace rv47
