/*
 * Turns CSV text into records and values back into CSV lines. Reading drops a UTF-8 byte order
 * mark, guesses the separator from the first line with text, and hands both to splitDelimitedText.
 * UTF-16 bytes must pass through unicodeTextAsUtf8 before parseCsvText, which does no such
 * conversion itself. Writing goes from csvLine through csvField, which quotes a value only where
 * needed. The functions share no state.
 */
#include "persistence/csv_text.h"

#include "model/delimited_text.h"
#include "model/text_format.h"

#include <algorithm>

namespace rv47 {

namespace {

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
        // Separators and line breaks inside quotes are data, so they are neither counted nor
        // allowed to end the scan. A doubled quote is one literal quote and leaves the field open.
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
        // Blanks leave fieldStart set, so a quote after leading blanks still opens a field.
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
    // A tie, including a line with neither character, gives the comma; "a;b,c;d" has two
    // semicolons to one comma and gives ';'.
    return semicolons > commas ? ';' : ',';
}

} // namespace

CsvText parseCsvText(std::string_view text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    // Left in place, the mark would become part of the first field and its header name would not
    // match.
    if (text.substr(0, kBom.size()) == kBom)
        text.remove_prefix(kBom.size());
    CsvText out;
    out.separator = detectSeparator(text);
    SplitText split = splitDelimitedText(text, out.separator);
    out.records = std::move(split.records);
    out.unterminatedQuoteLine = split.unterminatedQuoteLine;
    return out;
}

namespace {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

// Bytes without a UTF-16 mark come back unchanged.
std::string unicodeTextAsUtf8(std::string_view bytes) {
    if (bytes.size() < 2)
        return std::string(bytes);
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    const bool little = b0 == 0xFF && b1 == 0xFE;
    const bool big = b0 == 0xFE && b1 == 0xFF;
    if (!little && !big)
        return std::string(bytes);
    auto unit = [&](std::size_t i) -> char32_t {
        const auto lo = static_cast<unsigned char>(bytes[little ? i : i + 1]);
        const auto hi = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
        return static_cast<char32_t>(hi << 8 | lo);
    };
    constexpr char32_t kReplacement = 0xFFFD;
    std::string out;
    out.reserve(bytes.size());
    // The byte order mark itself is dropped; an odd last byte is no character.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const char32_t u = unit(i);
        // Characters above 0xFFFF take two units: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600. The bound i + 3 keeps the second unit inside the text.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t next = unit(i + 2);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A surrogate without its partner has no valid UTF-8 form, so it becomes U+FFFD; the unit
        // after it is then read on its own.
        appendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
    }
    return out;
}

std::string csvField(std::string_view value, char separator) {
    // Blanks at either end are quoted too, so that a reader that trims bare fields keeps them.
    // Only the separator in use forces quotes: "1,5" stays bare with ';'.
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

// An empty list gives just the line end.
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
