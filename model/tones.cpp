/*
 * Converts tones between three forms: the text people see and type, the Tone value, and the 16-bit
 * word in a channel record. Typed text first passes normaliseToneText, which yields a canonical
 * text; toneFromText parses such a text into a Tone, and encodeToneWord makes the word. Reading
 * runs the other way through decodeToneWord and toneText. The no-tone text depends on the
 * language, so a text must be parsed with the same language index it was made with.
 */
#include "model/tones.h"

#include "model/app_state.h"
#include "model/numbers.h"
#include "model/strings.h"
#include "model/text_format.h"

#include <algorithm>
#include <cstdio>

namespace rv47 {

namespace {

bool validChannel(int k) {
    return k >= 0 && k < layout::kChannelRows;
}

// A missing or non-digit position counts as 0, so a short text is never read past its end: "D2"
// gives the digits 2, 0, 0.
int digitValue(std::string_view text, std::size_t i) {
    if (i >= text.size() || !isDigit(text[i]))
        return 0;
    return text[i] - '0';
}

// The largest value of three octal digits, written as a decimal number because typed codes are
// clamped in that form.
constexpr int kHighestDcs = 777;

// Digits with at most one point: what the editor's key filter can produce.
// A pasted text such as "12a" is not a tone.
bool isPlainDecimal(std::string_view text) {
    int points = 0;
    for (char c : text) {
        if (c == '.')
            ++points;
        else if (!isDigit(c))
            return false;
    }
    // An empty text would pass too; normaliseToneText comes here only with a leading digit.
    return points <= 1;
}

std::string typedCtcssText(std::string_view text, int languageIndex) {
    if (!isPlainDecimal(text))
        return resString(str::kNoTone, languageIndex);
    // The limits are in tenths and the typed number is in Hz, hence the division: "300" becomes
    // "260.0" and "5" becomes "60.0".
    const double v =
        std::clamp(leadingNumber(text), kLowestCtcssTenths / 10.0, kHighestCtcssTenths / 10.0);
    return fixedDecimals(v, 1);
}

std::string typedDcsText(std::string_view text) {
    // Needs at least the leading "D", which substr(1) drops. The value is clamped before the cast
    // to int, so a huge typed number cannot overflow it.
    double n = roundHalfEven(leadingNumber(text.substr(1)));
    n = std::clamp(n, 0.0, static_cast<double>(kHighestDcs));
    const int code = static_cast<int>(n);
    std::string digits = {static_cast<char>('0' + code / 100),
                          static_cast<char>('0' + code / 10 % 10),
                          static_cast<char>('0' + code % 10)};
    // Octal digits only; the first one cannot pass 7 after the clamp.
    for (std::size_t i = 1; i < digits.size(); ++i) {
        // Each digit is lowered by itself, without a carry: "D89" is padded to 089 and ends as
        // 077, and "D190" becomes 170.
        if (digits[i] == '8' || digits[i] == '9')
            digits[i] = '7';
    }
    // Only a capital "N" or "I" at the very end counts; a text ending in a digit, or a bare "D",
    // gets "N".
    const char last = text.back();
    const char suffix = (last == 'N' || last == 'I') ? last : 'N';
    return "D" + digits + suffix;
}

// The menu's codes are their octal digits read as a decimal number (23);
// a Tone's code is the octal number itself (023).
std::string dcsText(int code, char suffix, bool octal) {
    char buf[16];
    // Both branches can give the same text: the menu's 23 through %03d and a Tone's 19 through
    // %03o are each "D023N".
    if (octal)
        std::snprintf(buf, sizeof buf, "D%03o%c", static_cast<unsigned>(code), suffix);
    else
        std::snprintf(buf, sizeof buf, "D%03d%c", code, suffix);
    return buf;
}

} // namespace

// The match is exact, so "rx" in lower case gives Tx.
Side sideFromText(std::string_view side) {
    return side == "Rx" ? Side::Rx : Side::Tx;
}

const std::vector<int>& ctcssTones() {
    static const std::vector<int> tones = {
        670,  693,  719,  744,  770,  797,  825,  854,  885,  915,  948,  974,  1000,
        1035, 1072, 1109, 1148, 1188, 1230, 1273, 1318, 1365, 1413, 1462, 1514, 1567,
        1598, 1622, 1655, 1679, 1713, 1738, 1773, 1799, 1835, 1862, 1899, 1928, 1966,
        1995, 2035, 2065, 2107, 2181, 2257, 2291, 2336, 2418, 2503, 2541};
    return tones;
}

const std::vector<int>& dcsCodes() {
    static const std::vector<int> codes = {
        23,  25,  26,  31,  32,  36,  43,  47,  51,  53,  54,  65,  71,  72,  73,  74,  114, 115,
        116, 122, 125, 131, 132, 134, 143, 145, 152, 155, 156, 162, 165, 172, 174, 205, 212, 223,
        225, 226, 243, 244, 245, 246, 251, 252, 255, 261, 263, 265, 266, 271, 274, 306, 311, 315,
        325, 331, 332, 343, 346, 351, 356, 364, 365, 371, 411, 412, 413, 423, 431, 432, 445, 446,
        452, 454, 455, 462, 464, 465, 466, 503, 506, 516, 523, 526, 532, 546, 565, 606, 612, 624,
        627, 631, 632, 645, 654, 662, 664, 703, 712, 723, 731, 732, 734, 743, 754};
    return codes;
}

// The order fixes each tone's index in the menu: 1 no-tone entry, 50 CTCSS, 105 codes with "N" and
// the same 105 with "I" add up to kToneCodeCount, 261. A tone added to either table shifts the
// entries after it, and that constant must follow.
std::vector<std::string> makeToneTexts(int languageIndex) {
    std::vector<std::string> list;
    list.reserve(kToneCodeCount);
    list.push_back(resString(str::kNoTone, languageIndex));
    for (int tone : ctcssTones())
        list.push_back(fixedDecimals(tone / 10.0, 1));
    for (int code : dcsCodes())
        list.push_back(dcsText(code, 'N', false));
    for (int code : dcsCodes())
        list.push_back(dcsText(code, 'I', false));
    return list;
}

std::string toneText(const Tone& tone, int languageIndex) {
    switch (tone.kind) {
    case Tone::Kind::Ctcss:
        // Whole-number arithmetic keeps the tenths exact: 885 gives 88 and 5, "88.5".
        return std::to_string(tone.tenths / 10) + "." + std::to_string(tone.tenths % 10);
    case Tone::Kind::Dcs:
        return dcsText(tone.code, tone.inverted ? 'I' : 'N', true);
    case Tone::Kind::None:
        return resString(str::kNoTone, languageIndex);
    // The empty text is the mark toneFromCell looks for when the cell is stored again.
    case Tone::Kind::Undecodable:
        break;
    }
    return {};
}

Tone toneFromText(std::string_view text, int languageIndex) {
    // The no-tone text is compared first, before the text is tried as a code or a number.
    if (text.empty() || text == resString(str::kNoTone, languageIndex))
        return Tone::none();
    if (text.front() == 'D') {
        // The digits as octal digits; the typed-tone rule keeps them below 8.
        const int code = 64 * digitValue(text, 1) + 8 * digitValue(text, 2) + digitValue(text, 3);
        // The three digits are weighted 64, 8 and 1: "D023I" gives 0 + 16 + 3 = 19, inverted.
        return Tone::dcs(code, text.back() == 'I');
    }
    if (!startsWithNumber(text))
        return Tone::none();
    // Rounding after the multiplication absorbs binary fractions, so "88.5" gives exactly 885.
    const double r = roundHalfEven(leadingNumber(text) * 10.0);
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too, and
    // the cast below sees only values that fit.
    if (!(r >= 0.0 && r <= layout::kToneValueMask))
        return Tone::none();
    return Tone::ctcss(static_cast<int>(r));
}

Tone toneFromCell(std::string_view text, int languageIndex, const Tone& stored) {
    // An undecodable word is shown as an empty cell; that cell gives the
    // word back as it was.
    if (text.empty() && stored.kind == Tone::Kind::Undecodable)
        return stored;
    return toneFromText(text, languageIndex);
}

std::string toneText(std::uint16_t word, int languageIndex) {
    return toneText(decodeToneWord(word), languageIndex);
}

std::uint16_t toneWord(std::string_view text, int languageIndex) {
    return encodeToneWord(toneFromText(text, languageIndex));
}

std::string normaliseToneText(std::string_view text, int languageIndex) {
    // The first character alone picks the form, so ".5" and a lower-case "d023" both become the
    // no-tone text.
    if (!text.empty() && isDigit(text.front()))
        return typedCtcssText(text, languageIndex);
    if (!text.empty() && text.front() == 'D')
        return typedDcsText(text);
    return resString(str::kNoTone, languageIndex);
}

std::string toneCellText(const AppState& state, Side side, int k) {
    if (!validChannel(k))
        return {};
    return toneText(state.image.channel(k).tone(side), state.languageIndex);
}

void storeToneText(AppState& state, Side side, int k, std::string_view text) {
    if (!validChannel(k))
        return;
    // The word already in the record is decoded before setTone replaces it, since an empty cell
    // can be resolved only against what was stored. An index outside the channel rows changes
    // nothing.
    ChannelRecord record = state.image.channel(k);
    record.setTone(side, encodeToneWord(toneFromCell(text, state.languageIndex,
                                                     decodeToneWord(record.tone(side)))));
}

} // namespace rv47
