/*
 * Checks the number helpers for rounding, reading and writing. The lenient reader takes a number
 * from the start of a text and ignores the rest, while the strict one needs the whole text to be a
 * number in the user's format. The writers give either the shortest decimal text or a fixed count
 * of decimals.
 */
#include "model/numbers.h"

#include <gtest/gtest.h>

#include <cmath>

#include <optional>
#include <string>

namespace rv47 {
namespace {

// A value halfway between two integers goes to the even one, so 136.5 falls to 136 and 137.5 rises
// to 138.
TEST(Numbers, RoundsHalvesToEven) {
    const struct {
        double in, out;
    } cases[] = {{136.5, 136}, {137.5, 138}, {0.5, 0}, {-2.5, -2}, {2.4, 2}, {2.6, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(Numbers, ReadsTheLeadingNumber) {
    const struct {
        const char* text;
        char point;
        double value;
        bool number;
    } cases[] = {
        {"136.5MHz", '.', 136.5, true}, {"", '.', 0, false},        {"abc", '.', 0, false},
        {"  42", '.', 42, true},        {"-3.5x", '.', -3.5, true}, {"+7", '.', 7, true},
        {"1.2.3", '.', 1.2, true},      {".5", '.', 0.5, true},     {"7.", '.', 7, true},
        {".", '.', 0, false},           {"145,5", '.', 145, true},  {"145,5", ',', 145.5, true},
        {"-", '.', 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(leadingNumber(c.text, c.point), c.value) << c.text;
        // A text without a number gives the value 0, just like a real zero, so this second
        // function is needed to tell them apart.
        EXPECT_EQ(startsWithNumber(c.text, c.point), c.number) << c.text;
    }
}

TEST(Numbers, AHugeRunOfDigitsStaysFinite) {
    // As a number, 1024 nines exceed the largest double, about 1.8e308, and would plainly overflow
    // to infinity.
    const std::string digits(1024, '9');
    EXPECT_TRUE(std::isfinite(leadingNumber(digits)));
}

// 1.2.3 is refused here, although leadingNumber takes 1.2 from it.
TEST(Numbers, ParsesTheUserNumberFormat) {
    const NumberFormat dot{'.'};
    const NumberFormat comma{','};
    const struct {
        const char* text;
        NumberFormat format;
        std::optional<double> value;
    } cases[] = {
        {"145.5", dot, 145.5},           {"145,5", dot, 1455.0}, // a comma groups digits there
        {"1,450.5", dot, 1450.5},        {" 145.5 ", dot, 145.5},
        {"145,5", comma, 145.5},         {"1.450,5", comma, 1450.5},
        {"abc", dot, std::nullopt},      {"", comma, std::nullopt},
        {"1.2.3", dot, std::nullopt},    {"145,5,5", comma, std::nullopt},
        {"145,5x", comma, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseUserNumber(c.text, c.format), c.value) << c.text;
}

// The sum 0.1 + 0.2 is stored as slightly more than 0.3, which the text must not show, and 1e20
// must come out without an exponent.
TEST(Numbers, WritesTheShortestDecimalText) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {400, "400"},
        {433.5, "433.5"},
        {136, "136"},
        {1362.5, "1362.5"},
        {433.3 * 10, "4333"},
        {0.1 + 0.2, "0.3"},
        {0, "0"},
        {-0.0, "0"},
        {-12.25, "-12.25"},
        {1e20, "100000000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortestDecimal(c.value), c.text) << c.value;
}

// At five decimals -0.000001 rounds to zero, and the minus sign must go with it.
TEST(Numbers, WritesFixedPatterns) {
    const struct {
        double value;
        int decimals;
        char point;
        const char* text;
    } cases[] = {
        {145.00625, 5, '.', "145.00625"}, {145.00625, 5, ',', "145,00625"},
        {88.5, 1, '.', "88.5"},           {100, 1, '.', "100.0"},
        {130, 5, '.', "130.00000"},       {-0.000001, 5, '.', "0.00000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixedDecimals(c.value, c.decimals, c.point), c.text) << c.value;
}

} // namespace
} // namespace rv47
