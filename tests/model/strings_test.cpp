/*
 * Checks the program's texts and small text helpers against tables of input and expected output.
 * The string lookups come first: by numeric id, by id with a language index, and by FixedText
 * entry, where index 1 gives Chinese. Later tests take system error texts, control characters
 * written out, the filling of numbered blanks, and trimming and comparing. The tests share no
 * state, and the tables hold literal UTF-8, so full-width punctuation and trailing blanks count in
 * a comparison.
 */
#include "model/strings.h"
#include "model/text_format.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include <cerrno>
#include <string>
#include <system_error>

namespace rv47 {
namespace {

// An English text with an id in the 1000s has its Chinese text 1000 higher: 1137 is "None" and
// 2137 is "无". The ids from 10000 up do not all keep that distance: 10000 pairs with 11000, but
// 13030 with 13031. An id without a text gives an empty string.
TEST(StringTable, LooksUpByIdInBothLanguages) {
    const struct {
        int id;
        const char* text;
    } cases[] = {
        {1137, "None"},
        {2137, "无"},
        {1654, "Frequency is out of range"},
        {2654, "频率超出范围."},
        {1882, "Do you wish to continue?"},
        {2882, "是否继续？"},
        {10000, "Datas will be Cleared,continue?"},
        {11000, "数据将被清除，继续？"},
        {13030, "Frequency is out of range，Please reset."},
        {13031, "频段超出范围，请重新设定."},
        {999, ""},
        {3137, ""},  // only the 1xxx and 2xxx ranges exist
        {14030, ""}, // the range message's Chinese text is 13031, not 14030
    };
    for (const auto& c : cases)
        EXPECT_EQ(loadResString(c.id), c.text) << c.id;
}

TEST(StringTable, LanguageOtherThanChineseGivesEnglish) {
    EXPECT_EQ(resString(str::kNoTone, 0), "None");
    EXPECT_EQ(resString(str::kNoTone, 1), "无");
    EXPECT_EQ(resString(str::kNoTone, 7), "None");
    EXPECT_EQ(customClearQuestion(1), "数据将被清除，继续？");
    EXPECT_EQ(customRangeMessage(0), "Frequency is out of range，Please reset.");
    EXPECT_EQ(customRangeMessage(1), "频段超出范围，请重新设定.");
}

TEST(FixedTexts, PickTheLanguage) {
    const struct {
        FixedText which;
        const char* english;
        const char* chinese;
    } cases[] = {
        {FixedText::ReadingCompleted, "Reading completed!", "成功读完！"},
        {FixedText::MenuAdvanced, "&Advanded", "高级(&A)"},
        {FixedText::LabelChannelCount, "CHT", "信道数"},
        {FixedText::CaptionFileLabel, "FileName:", "文件名: "},
        {FixedText::AboutTitle, "About  ", "关于  "},
        {FixedText::BandWrongMessage, "Frequency is wrong，Please reset.", "频段错误,请重新设置"},
        {FixedText::MemoryMapInitialAddress, "0000", "0000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.which, 0), c.english);
        EXPECT_EQ(text(c.which, 1), c.chinese);
        EXPECT_EQ(text(c.which, 2), c.english);
    }
}

TEST(StringTable, EveryNumberedEntryHasOneTextPerLanguage) {
    // Only emptiness is compared, n from 1000 to 1999 against n + 1000, such as 1137 against 2137.
    // A text added in one language alone fails here and prints its English id.
    for (int n = 1000; n < 2000; ++n)
        EXPECT_EQ(loadResString(n).empty(), loadResString(n + 1000).empty()) << n;
}

TEST(SystemErrors, SpeakTheLanguageInForce) {
    const struct {
        int error;
        int lang;
        const char* text;
    } cases[] = {
        {ENOENT, 0, "No such file or directory"},
        {ENOENT, 1, "没有那个文件或目录"},
        {EFBIG, 1, "文件过大"},
        {EINVAL, 1, "无效的参数"},
        {ELOOP, 0, "Symbolic link loop: the links lead back to themselves"},
        {ELOOP, 1, "符号链接循环：链接最终指回自身"},
        {EXDEV, 1, "系统错误 18"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(systemErrorText(c.error, c.lang), c.text) << c.error;
    // For EXDEV, Chinese falls back to the bare number while English passes on the C++ library's
    // message. The expected text is asked of the library because its wording belongs to the
    // platform.
    EXPECT_EQ(systemErrorText(EXDEV, 0), std::error_code(EXDEV, std::generic_category()).message());
}

TEST(VisibleText, WritesControlCharactersOut) {
    // A hex escape takes in every hex digit that follows it, so "\x9b" and "31m" are separate
    // literals; joined, the escape would swallow the 3 and the 1.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain 146.52", "plain 146.52"},
        {"信道 5：无", "信道 5：无"},
        {"\x1b[2Jclear", "\\x1B[2Jclear"},
        {"bell\x07 tab\t nl\n", "bell\\x07 tab\\x09 nl\\x0A"},
        {"del\x7f", "del\\x7F"},
        {"csi \xc2\x9b"
         "31m",
         "csi \\x9B"
         "31m"},                          // U+009B, the one-byte CSI
        {"\xc2\xa0nbsp", "\xc2\xa0nbsp"}, // U+00A0 stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(visibleText(c.in), c.out) << c.in;
    // The first pass turns the one escape byte into four printable characters, and the second pass
    // finds nothing left to replace.
    EXPECT_EQ(visibleText(visibleText("\x1b")), "\\x1B"); // once is enough
}

// Every blank is filled in one pass: a value that holds a blank's mark (a
// folder named "{2}") is never filled again, and a blank without a value stays.
TEST(FillIn, FillsEveryBlankOnceFromTheValues) {
    const struct {
        const char* pattern;
        std::vector<std::string_view> values;
        const char* out;
    } cases[] = {
        {"Location {1}: {2}", {"12", "bad"}, "Location 12: bad"},
        {"channel {1}, again {1}", {"7"}, "channel 7, again 7"},
        {"No backup in {1}: {2}", {"/tmp/{2}", "full"}, "No backup in /tmp/{2}: full"},
        {"{2} (pid {3}) has {1}", {"COM3", "minicom"}, "minicom (pid {3}) has COM3"},
        {"{0} and {x} and {", {"a"}, "{0} and {x} and {"},
    };
    for (const auto& c : cases) {
        const auto& v = c.values;
        // A braced list has its length fixed where it is written, so the row's value count picks
        // the call. Rows may hold one or two values; a longer row would land in the last branch
        // and be filled from an empty list.
        const std::string out = v.size() == 1   ? fillIn(c.pattern, {v[0]})
                                : v.size() == 2 ? fillIn(c.pattern, {v[0], v[1]})
                                                : fillIn(c.pattern, {});
        EXPECT_EQ(out, c.out) << c.pattern;
    }
}

TEST(TextToolkit, DigitsCaseAndBlanks) {
    EXPECT_TRUE(allDigits("0123456789"));
    for (std::string_view s : {"", "12a", " 12", "١٢"}) // Arabic-Indic digits are no digits here
        EXPECT_FALSE(allDigits(s)) << s;
    EXPECT_TRUE(sameIgnoringCase("Tone->DTCS", "tone->dtcs"));
    EXPECT_FALSE(sameIgnoringCase("TSQL", "TSQ"));
    EXPECT_FALSE(sameIgnoringCase("无", "Off"));
    EXPECT_EQ(trimmed(" \t433.125\t "), "433.125");
    EXPECT_EQ(trimmed("433.125\r\n"), "433.125\r\n"); // a field keeps a line end
    EXPECT_EQ(trimmed(" 433.125\r\n", kBlanksAndLineEnds), "433.125");
    EXPECT_EQ(trimmed(" \t "), "");
}

} // namespace
} // namespace rv47
