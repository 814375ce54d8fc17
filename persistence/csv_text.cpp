#include "persistence/csv_text.h"

#include "model/delimited_text.h"

#include <algorithm>

namespace rv47 {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The separator of the file, from its first non-blank line.
char detectSeparator(std::string_view text) {
    int commas = 0;
    int semicolons = 0;
    bool quoted = false;
    bool seenText = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '\n' || c == '\r')) {
            if (seenText)
                break;
        } else if (!quoted && c == ',') {
            ++commas;
        } else if (!quoted && c == ';') {
            ++semicolons;
        }
        if (!isBlank(c) && c != '\n' && c != '\r')
            seenText = true;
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
