#include "model/delimited_text.h"

#include "model/text_format.h"

#include <algorithm>

namespace rv47 {

namespace {} // namespace

SplitText splitDelimitedText(std::string_view text, char separator) {
    SplitText out;
    std::vector<TextRecord>& records = out.records;
    TextRecord record;
    std::string field;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the current field began with a quote
    bool fieldStarted = false;
    int line = 1;
    record.line = line;

    auto endField = [&] {
        record.fields.push_back(wasQuoted ? std::move(field) : std::string(trimmed(field)));
        field.clear();
        wasQuoted = false;
        fieldStarted = false;
    };
    auto endRecord = [&] {
        endField();
        const bool empty = std::all_of(record.fields.begin(), record.fields.end(),
                                       [](const std::string& f) { return f.empty(); });
        if (!empty)
            records.push_back(std::move(record));
        record = TextRecord{};
    };
    // A line break at i: CR LF counts once. Returns the index of its last character.
    auto lineBreakEnd = [&](std::size_t i) {
        return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? i + 1 : i;
    };

    // Every turn consumes text[i] (and at most the one character after it),
    // so the loop ends on every input.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else if (c == '\r' || c == '\n') {
                const std::size_t end = lineBreakEnd(i);
                field.append(text.substr(i, end - i + 1));
                i = end;
                ++line;
            } else {
                field += c;
            }
            continue;
        }
        if (c == separator) {
            endField();
        } else if (c == '\r' || c == '\n') {
            i = lineBreakEnd(i);
            endRecord();
            record.line = ++line;
        } else if (c == '"' && !fieldStarted) {
            quoted = true;
            wasQuoted = true;
            fieldStarted = true;
            field.clear(); // the blanks before the opening quote
        } else if (wasQuoted && isBlank(c)) {
            // Blanks after a closing quote are layout.
        } else {
            if (!isBlank(c))
                fieldStarted = true;
            field += c;
        }
    }
    if (quoted)
        out.unterminatedQuoteLine = record.line;
    endRecord(); // the last line may lack its line break
    return out;
}

} // namespace rv47
