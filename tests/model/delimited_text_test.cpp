// Splitting pasted text and CSV files into records: quotes where a
// spreadsheet puts them and where a person types them, every line end, and
// an end on every input.

#include "model/delimited_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rv47 {
namespace {

struct SplitCase {
    const char* name;
    std::string text;
    char separator;
    std::vector<TextRecord> records;
    int unterminatedQuoteLine = 0;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, GivesTheFieldsASpreadsheetWould) {
    const SplitText split = splitDelimitedText(GetParam().text, GetParam().separator);
    EXPECT_EQ(split.records, GetParam().records);
    EXPECT_EQ(split.unterminatedQuoteLine, GetParam().unterminatedQuoteLine);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Split,
    ::testing::Values(
        // A quote after a field has started is a character.
        SplitCase{"QuoteAfterText", "a\"", '\t', {{{"a\""}, 1}}},
        SplitCase{"QuoteAfterANumber", "438.5\t439\"", '\t', {{{"438.5", "439\""}, 1}}},
        SplitCase{"QuotesInAName", "Repeater \"North\"\n", '\t', {{{"Repeater \"North\""}, 1}}},
        SplitCase{"QuoteInTheMiddle", "a\"b,c\"d,\"e\"", ',', {{{"a\"b", "c\"d", "e"}, 1}}},
        SplitCase{"QuoteThenSeparatorThenQuote",
                  "x\";\"y;z\"\n2",
                  ';',
                  {{{"x\"", "y;z"}, 1}, {{"2"}, 2}}},
        // A field that begins with a quote runs to the next lone one.
        SplitCase{"BlanksAroundAQuotedField", "  \" 435 \"  ,b", ',', {{{" 435 ", "b"}, 1}}},
        SplitCase{"TextAfterTheClosingQuoteJoins", "\"ab\" cd\"e,f", ',', {{{"abcd\"e", "f"}, 1}}},
        SplitCase{"DoubledQuotes", "\"say \"\"hi\"\"\",\"\"\"\"", ',', {{{"say \"hi\"", "\""}, 1}}},
        SplitCase{
            "SeparatorsAndTabsInQuotes", "\"a\tb\"\tc\t\"d;e\"", '\t', {{{"a\tb", "c", "d;e"}, 1}}},
        SplitCase{"AnOpenQuoteRunsToTheEnd",
                  "a\nx,\"open\nrest",
                  ',',
                  {{{"a"}, 1}, {{"x", "open\nrest"}, 2}},
                  2},
        SplitCase{"ALoneQuote", "\"", ',', {}, 1},
        SplitCase{"AQuoteInsideAFieldOpensNothing",
                  "2,5\" mast\n3,y",
                  ',',
                  {{{"2", "5\" mast"}, 1}, {{"3", "y"}, 2}}},
        // CR LF, LF and a lone CR each end a line, in a quoted field too.
        SplitCase{
            "LineEnds", "a\r\nb\rc\nd", ',', {{{"a"}, 1}, {{"b"}, 2}, {{"c"}, 3}, {{"d"}, 4}}},
        SplitCase{
            "LineBreaksInQuotesCount",
            "\"a,b\",c\n\"two\r\nlines\",d\n\"x\ry\",e\nlast",
            ',',
            {{{"a,b", "c"}, 1}, {{"two\r\nlines", "d"}, 2}, {{"x\ry", "e"}, 4}, {{"last"}, 6}}},
        // Unquoted fields lose their blanks; records of empty fields go.
        SplitCase{"BlankAndEmptyRecordsAreLeftOut",
                  "a\n\n , \t\n\"\"\n b ,\" \"",
                  ',',
                  {{{"a"}, 1}, {{"b", " "}, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every text of up to seven characters made of the ones that matter: the
// split ends, never makes text up, and numbers its records in order.
TEST(SplitEveryShortText, EndsAndKeepsItsCharacters) {
    constexpr char kAlphabet[] = {'"', ',', '\r', '\n', ' ', 'a'};
    std::vector<std::string> texts = {""};
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i].size() < 7)
            for (char c : kAlphabet)
                texts.push_back(texts[i] + c);
    for (const std::string& text : texts) {
        const std::vector<TextRecord> records = splitDelimitedText(text, ',').records;
        std::size_t kept = 0;
        int line = 0;
        for (const TextRecord& r : records) {
            ASSERT_GT(r.line, line) << text;
            line = r.line;
            for (const std::string& f : r.fields)
                kept += f.size();
        }
        ASSERT_LE(kept, text.size()) << text;
    }
}

} // namespace
} // namespace rv47
