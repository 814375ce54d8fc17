/*
 * Converts between channel lists in CHIRP's CSV layout and the radio's channels. An import runs in
 * steps that share one CsvImport: readChirpCsv checks each row and sorts it into channels or
 * refusals, placeCsvChannels assigns channel numbers, leaveOutOutsideBand can drop channels
 * outside the band, and applyCsvImport writes the rest to the grid. Placement has to come before
 * the last two, which rely on its numbers. Export is a separate path, from the image straight to
 * text in writeChirpCsv. The remaining functions word the questions, lists and summaries from
 * these results.
 */
#include "persistence/chirp_csv.h"

#include "model/app_state.h"
#include "model/channel.h"
#include "model/channel_table.h"
#include "model/frequency.h"
#include "model/numbers.h"
#include "model/strings.h"
#include "model/text_format.h"
#include "model/tones.h"
#include "persistence/csv_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>

namespace rv47 {

namespace {

// The order serves as the export header and as the index space of Column, so a name moved here
// without its enumerator would put values under the wrong heading.
constexpr std::array<std::string_view, 21> kColumns = {
    "Location",  "Name",     "Frequency",    "Duplex",     "Offset",    "Tone",     "rToneFreq",
    "cToneFreq", "DtcsCode", "DtcsPolarity", "RxDtcsCode", "CrossMode", "Mode",     "TStep",
    "Skip",      "Power",    "Comment",      "URCALL",     "RPT1CALL",  "RPT2CALL", "DVCODE"};

// Enumerators follow kColumns one for one up to kComment. The last four columns have none, as no
// code here reads or fills them, so kColumnCount is set by hand and must equal the size of
// kColumns.
enum Column {
    kLocation,
    kName,
    kFrequency,
    kDuplex,
    kOffset,
    kTone,
    kRToneFreq,
    kCToneFreq,
    kDtcsCode,
    kDtcsPolarity,
    kRxDtcsCode,
    kCrossMode,
    kMode,
    kTStep,
    kSkip,
    kPower,
    kComment,
    kColumnCount = 21
};

constexpr long long kHzPerMHz = 1000000;
constexpr long long kHardLowHz = static_cast<long long>(kHardLowMHz) * kHzPerMHz;
constexpr long long kHardHighHz = static_cast<long long>(kHardHighMHz) * kHzPerMHz;
constexpr int kUnitsPer5kHz = 500; // 10 Hz units
// Offsets up to this are written as +/-, larger ones as split.
constexpr long long kLargestShiftUnits = 10 * 100000;

// Placeholders every row carries for the tones that do not count.
constexpr std::string_view kPlaceholderTone = "88.5";
constexpr std::string_view kPlaceholderCode = "023";

// A decimal text ("146.52", "146,520000", "0.6") as a whole number of
// 10^-decimals units, without binary floating point. One "." or "," is the
// decimal separator; further decimals must be zeros. No sign, no exponent.
std::optional<long long> decimalUnits(std::string_view text, int decimals) {
    long long whole = 0;
    long long fraction = 0;
    int fractionDigits = 0;
    int digits = 0;
    bool point = false;
    for (char c : text) {
        if (c == '.' || c == ',') {
            if (point)
                return std::nullopt;
            point = true;
        } else if (!isDigit(c)) {
            return std::nullopt;
        } else if (!point) {
            // Nine whole digits at most, so even scaled by a million the value stays below 10^15
            // and fits a long long.
            if (++digits > 9) // far beyond any radio frequency
                return std::nullopt;
            whole = whole * 10 + (c - '0');
        } else if (fractionDigits < decimals) {
            fraction = fraction * 10 + (c - '0');
            ++fractionDigits;
            // Counted only so that a text such as ".5" is seen to hold a digit; the cap above
            // looks at whole digits alone.
            ++digits;
        } else if (c != '0') {
            // Extra decimals are refused rather than rounded: with six decimals "146.5200000"
            // passes and "146.5200005" does not.
            return std::nullopt;
        }
    }
    // Catches the empty text and a lone separator.
    if (digits == 0)
        return std::nullopt;
    long long scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Pads the fraction to full scale. "146.52" with six decimals has fraction 52 after two
    // digits, four more tens make it 520000, and the result is 146 * 1000000 + 520000 = 146520000.
    for (int i = fractionDigits; i < decimals; ++i)
        fraction *= 10;
    return whole * scale + fraction;
}

// "146.520000" from 146520000 Hz.
std::string mhzText(long long hz) {
    // The sign is printed apart from the digits because -600000 Hz has a whole part of 0, which
    // would lose it. Negative values do arise: a "-" offset larger than the receive frequency is
    // reported through here.
    const long long magnitude = hz < 0 ? -hz : hz;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%lld.%06lld", hz < 0 ? "-" : "", magnitude / kHzPerMHz,
                  magnitude % kHzPerMHz);
    return buf;
}

// Where the header put each known column; -1 when the file lacks it.
std::array<int, kColumnCount> columnPositions(const std::vector<std::string>& header) {
    std::array<int, kColumnCount> at{};
    at.fill(-1);
    // Columns are found by name in any order and any letter case. Where the header repeats a name,
    // the first one counts.
    for (int c = 0; c < kColumnCount; ++c) {
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (sameIgnoringCase(header[i], kColumns[static_cast<std::size_t>(c)])) {
                at[static_cast<std::size_t>(c)] = static_cast<int>(i);
                break;
            }
        }
    }
    return at;
}

// A view of one record by column name. It holds references and hands out views into the record's
// strings, so the record and the position table must outlive it.
struct Row {
    const std::vector<std::string>& fields;
    const std::array<int, kColumnCount>& at;

    // Tells a column the file lacks from one that is merely blank, which operator[] does not.
    bool has(Column c) const { return at[c] >= 0; }
    std::string_view operator[](Column c) const {
        // A missing column and a row too short to reach it both read as empty, so callers need no
        // bounds checks of their own.
        const int i = at[c];
        if (i < 0 || static_cast<std::size_t>(i) >= fields.size())
            return {};
        return fields[static_cast<std::size_t>(i)];
    }
};

struct Refused {
    CsvRefusal reason;
    std::string value;
};

// One tone side as a grid text, or the reason it cannot be one.
struct ToneResult {
    std::string text;
    std::optional<Refused> refused;
};

// No tone is a word in the user's language, not an empty cell, so tone texts hold only for the
// language they were read in.
ToneResult noTone(int lang) {
    return {resString(str::kNoTone, lang), std::nullopt};
}

// A CTCSS tone in tenths of a hertz, held to the typed-tone range.
ToneResult ctcssTone(std::string_view value, int lang) {
    const std::optional<long long> tenths = decimalUnits(value, 1);
    // "88.5" becomes 885, and so does "88.50"; "88.55" is refused because a tenth is the finest
    // step.
    if (!tenths || *tenths < kLowestCtcssTenths || *tenths > kHighestCtcssTenths)
        return {{}, Refused{CsvRefusal::BadTone, std::string(value)}};
    const std::string text = std::to_string(*tenths / 10) + "." + std::to_string(*tenths % 10);
    // The typed-tone rule must keep it as it is.
    if (normaliseToneText(text, lang) != text)
        return {{}, Refused{CsvRefusal::BadTone, std::string(value)}};
    return {text, std::nullopt};
}

ToneResult dcsTone(std::string_view code, char polarity, int lang) {
    // The length check also guards the padding below, where 3 - code.size() is unsigned and would
    // wrap for a longer code.
    const bool octal =
        !code.empty() && code.size() <= 3 &&
        std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '7'; });
    if (!octal)
        return {{}, Refused{CsvRefusal::BadDtcsCode, std::string(code)}};
    // Pads to three digits and adds the polarity: code "23" with 'R' becomes "D023I". A letter
    // other than 'R' gives 'N', so the caller checks the polarity first.
    std::string text = "D" + std::string(3 - code.size(), '0') + std::string(code);
    text += polarity == 'R' ? 'I' : 'N';
    // A code the grid's own rule would reject or rewrite is refused here, so what is imported is
    // what the grid would accept when typed.
    if (normaliseToneText(text, lang) != text)
        return {{}, Refused{CsvRefusal::BadDtcsCode, std::string(code)}};
    return {text, std::nullopt};
}

// The checked receive and transmit texts of a row.
struct FreqResult {
    std::string rx;
    std::string tx;
    // The file's own values in MHz, kept beside the checked texts so the summary can show both.
    // The transmit texts stay empty for a channel that does not transmit.
    std::string rxFile;
    std::string txFile;
    bool rxOutOfBand = false;
    bool txOutOfBand = false;
    // Set when the checked text stands for another frequency than the file gave.
    bool rxMoved = false;
    bool txMoved = false;
    std::optional<Refused> refused;
};

// checkFrequency against the band of the state read for, on a frequency in Hz.
class FreqChecker {
public:
    // Keeps a reference only, so the state must outlive the checker.
    explicit FreqChecker(const AppState& state) : state_(state) {}
    // Six decimals carry each whole hertz into the check, so a difference in the answer comes from
    // the check and not from the conversion.
    CheckedFreq check(long long hz) const { return checkFrequency(state_, mhzText(hz)); }

private:
    const AppState& state_;
};

FreqResult refusedFreq(CsvRefusal reason, std::string value) {
    FreqResult r;
    r.refused = Refused{reason, std::move(value)};
    return r;
}

// Two kinds of limit apply. Outside the hard limits the row is refused; outside the band it is
// accepted and flagged, and the user decides later.
FreqResult frequencies(const Row& row, const FreqChecker& checker) {
    const std::string_view freq = row[kFrequency];
    if (freq.empty())
        return refusedFreq(CsvRefusal::NoFrequency, {});
    const std::optional<long long> parsed = decimalUnits(freq, 6);
    // Zero is a number but no frequency, so it is reported as unreadable and not as outside the
    // limits.
    if (!parsed || *parsed == 0)
        return refusedFreq(CsvRefusal::BadFrequency, std::string(freq));
    const long long rxHz = *parsed;
    if (rxHz < kHardLowHz || rxHz > kHardHighHz)
        return refusedFreq(CsvRefusal::FrequencyOutsideLimits, mhzText(rxHz));

    const std::string_view duplex = row[kDuplex];
    long long txHz = rxHz;
    bool transmits = true;
    if (duplex == "+" || duplex == "-" || sameIgnoringCase(duplex, "split")) {
        // The offset is read only for these three duplex values; in other rows its content is
        // ignored and cannot cause a refusal.
        const std::optional<long long> offset = decimalUnits(row[kOffset], 6);
        if (!offset)
            return refusedFreq(CsvRefusal::BadOffset, std::string(row[kOffset]));
        // For split the offset column holds the transmit frequency itself. With receive 433.5 and
        // offset 7.6, "+" gives 441.1 and "-" gives 425.9.
        txHz = duplex == "+" ? rxHz + *offset : duplex == "-" ? rxHz - *offset : *offset;
        if (txHz < kHardLowHz || txHz > kHardHighHz)
            return refusedFreq(CsvRefusal::TxOutsideLimits, mhzText(txHz));
    } else if (sameIgnoringCase(duplex, "off")) {
        // Leaves the transmit text empty, which makeChannel and applyCsvImport take as the mark of
        // a receive-only channel.
        transmits = false;
    } else if (!duplex.empty()) {
        return refusedFreq(CsvRefusal::BadDuplex, std::string(duplex));
    }

    FreqResult r;
    const CheckedFreq rx = checker.check(rxHz);
    r.rx = rx.text;
    r.rxFile = mhzText(rxHz);
    r.rxOutOfBand = rx.outOfRange;
    // The checked text is turned back into hertz before comparing, since the two texts may differ
    // only in their number of decimals.
    r.rxMoved = frequencyFromText(rx.text) != rxHz;
    if (transmits) {
        const CheckedFreq tx = checker.check(txHz);
        r.tx = tx.text;
        r.txFile = mhzText(txHz);
        r.txOutOfBand = tx.outOfRange;
        r.txMoved = frequencyFromText(tx.text) != txHz;
    }
    return r;
}

// The decode and encode tones of a row.
struct TonesResult {
    ToneResult decode;
    ToneResult encode;
};

// One side of a cross mode: "", "Tone" or "DTCS".
enum class CrossSide { None, Tone, Dtcs, Bad };

CrossSide crossSide(std::string_view s) {
    // An empty side is valid: "->DTCS" means no transmit tone and a DCS tone on receive.
    if (s.empty())
        return CrossSide::None;
    if (sameIgnoringCase(s, "Tone"))
        return CrossSide::Tone;
    if (sameIgnoringCase(s, "DTCS"))
        return CrossSide::Dtcs;
    return CrossSide::Bad;
}

std::optional<Refused> firstRefusal(const TonesResult& t) {
    // When both sides fail only one reason can be shown, and the transmit side goes first.
    return t.encode.refused ? t.encode.refused : t.decode.refused;
}

// Transmit is the first polarity letter and the left side of a cross mode, receive the second
// letter and the right side. When refused is set the returned tones are unfinished and must not be
// used.
TonesResult tones(const Row& row, int lang, std::optional<Refused>& refused) {
    const std::string_view mode = row[kTone];
    // Works on an upper-case copy so that "nr" passes, while a refusal still quotes the file's own
    // text.
    std::string polarity(row[kDtcsPolarity]);
    for (char& c : polarity)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    auto polarityOk = [&] {
        return polarity.size() == 2 && (polarity[0] == 'N' || polarity[0] == 'R') &&
               (polarity[1] == 'N' || polarity[1] == 'R');
    };
    // Called only where a DCS code is used, so a bad polarity in a CTCSS row does no harm.
    auto needPolarity = [&]() -> bool {
        if (polarity.empty())
            polarity = "NN"; // older files may lack the column
        if (polarityOk())
            return true;
        refused = Refused{CsvRefusal::BadPolarity, std::string(row[kDtcsPolarity])};
        return false;
    };
    // Older files have one DTCS code for both sides.
    const std::string_view rxCode = row.has(kRxDtcsCode) ? row[kRxDtcsCode] : row[kDtcsCode];

    // Both sides start as no tone, so each mode below sets only the sides it uses.
    TonesResult t{noTone(lang), noTone(lang)};
    if (mode.empty())
        return t;
    if (sameIgnoringCase(mode, "Tone")) {
        t.encode = ctcssTone(row[kRToneFreq], lang);
    } else if (sameIgnoringCase(mode, "TSQL")) {
        // Tone squelch takes both sides from cToneFreq; rToneFreq is ignored in this mode.
        t.encode = ctcssTone(row[kCToneFreq], lang);
        t.decode = t.encode;
    } else if (sameIgnoringCase(mode, "DTCS")) {
        if (!needPolarity())
            return t;
        // One code serves both sides here and only the polarity can differ; a separate receive
        // code counts in cross mode alone.
        t.encode = dcsTone(row[kDtcsCode], polarity[0], lang);
        t.decode = dcsTone(row[kDtcsCode], polarity[1], lang);
    } else if (sameIgnoringCase(mode, "Cross")) {
        // A file without the column gets the same default that writeTones puts in each row.
        const std::string_view cross = row.has(kCrossMode) ? row[kCrossMode] : "Tone->Tone";
        // "DTCS->Tone" has its arrow at 4: characters 0 to 3 are the transmit side, and the
        // receive side starts at 6, past the two arrow characters.
        const std::size_t arrow = cross.find("->");
        const CrossSide tx =
            arrow == std::string_view::npos ? CrossSide::Bad : crossSide(cross.substr(0, arrow));
        const CrossSide rx =
            arrow == std::string_view::npos ? CrossSide::Bad : crossSide(cross.substr(arrow + 2));
        // "->" with nothing on either side is refused too, as a cross mode has to name at least
        // one tone.
        if (tx == CrossSide::Bad || rx == CrossSide::Bad ||
            (tx == CrossSide::None && rx == CrossSide::None)) {
            refused = Refused{CsvRefusal::BadCrossMode, std::string(cross)};
            return t;
        }
        if ((tx == CrossSide::Dtcs || rx == CrossSide::Dtcs) && !needPolarity())
            return t;
        if (tx == CrossSide::Tone)
            t.encode = ctcssTone(row[kRToneFreq], lang);
        else if (tx == CrossSide::Dtcs)
            t.encode = dcsTone(row[kDtcsCode], polarity[0], lang);
        if (rx == CrossSide::Tone)
            t.decode = ctcssTone(row[kCToneFreq], lang);
        else if (rx == CrossSide::Dtcs)
            t.decode = dcsTone(rxCode, polarity[1], lang);
    } else {
        refused = Refused{CsvRefusal::BadToneMode, std::string(mode)};
        return t;
    }
    // The early returns above have set refused themselves or have nothing to refuse; only here are
    // failures of single tones passed up.
    refused = firstRefusal(t);
    return t;
}

// Below this a power in watts is the radio's Low.
constexpr long long kLowBelowMilliwatts = 2000;

// The Power column: true for High. CHIRP writes the levels of the radio a
// list came from, by name or in watts ("5.0W"); the nearer of our two wins.
std::optional<bool> highPower(std::string_view power) {
    // A blank power counts as High, and so do the middle levels, since the grid has only two.
    if (power.empty() || sameIgnoringCase(power, "High") || sameIgnoringCase(power, "Mid") ||
        sameIgnoringCase(power, "Med"))
        return true;
    if (sameIgnoringCase(power, "Low"))
        return false;
    std::string_view number = power;
    // Takes off the unit and then the space before it, so "5.0 W" is read as "5.0", which is 5000
    // milliwatts and High. "1.0W" gives 1000 and Low.
    if (!number.empty() && (number.back() == 'W' || number.back() == 'w'))
        number.remove_suffix(1);
    while (!number.empty() && (number.back() == ' ' || number.back() == '\t'))
        number.remove_suffix(1);
    const std::optional<long long> milliwatts = decimalUnits(number, 3);
    // No value means the text was not understood; makeChannel then picks High and keeps the text
    // for the summary.
    if (!milliwatts)
        return std::nullopt;
    return *milliwatts >= kLowBelowMilliwatts;
}

// A channel from a row, or the reason the row cannot be one.
std::optional<Refused> makeChannel(const Row& row, const FreqChecker& checker, int lang,
                                   CsvChannel& channel) {
    // The first check that fails gives the reason, in the order frequency, tones, mode, skip. On a
    // refusal the channel may be half filled, and the caller must drop it.
    FreqResult f = frequencies(row, checker);
    if (f.refused)
        return f.refused;

    std::optional<Refused> refused;
    TonesResult t = tones(row, lang, refused);
    if (refused)
        return refused;

    const std::string_view mode = row[kMode];
    if (mode.empty() || sameIgnoringCase(mode, "FM"))
        channel.wide = true;
    else if (sameIgnoringCase(mode, "NFM"))
        channel.wide = false;
    else
        return Refused{CsvRefusal::BadMode, std::string(mode)};

    const std::string_view power = row[kPower];
    const std::optional<bool> high = highPower(power);
    // An unknown power is the one bad value that does not cost the row: it falls back to High and
    // is reported.
    channel.highPower = high.value_or(true);
    if (!high)
        channel.unknownPower = std::string(power);

    const std::string_view skip = row[kSkip];
    if (skip.empty())
        channel.scanAdd = true;
    else if (sameIgnoringCase(skip, "S"))
        channel.scanAdd = false;
    else
        return Refused{CsvRefusal::BadSkip, std::string(skip)};

    channel.rxFreq = std::move(f.rx);
    channel.txFreq = std::move(f.tx);
    channel.decodeTone = std::move(t.decode.text);
    // Without a transmit frequency an encode tone has nothing to go with, so it is dropped even if
    // the row has a valid one.
    channel.encodeTone = channel.txFreq.empty() ? std::string() : std::move(t.encode.text);
    channel.rxFile = std::move(f.rxFile);
    channel.txFile = std::move(f.txFile);
    channel.rxOutOfBand = f.rxOutOfBand;
    channel.txOutOfBand = f.txOutOfBand;
    channel.rxMoved = f.rxMoved;
    channel.txMoved = f.txMoved;
    return std::nullopt;
}

// ---- Export ------------------------------------------------------------------

// A tone as the file can carry it: none, CTCSS or DCS.
Tone exportedTone(const Tone& tone) {
    if (tone.kind != Tone::Kind::Undecodable)
        return tone;
    // A DCS word past D777, which the grid shows empty, goes out as the code
    // of its low nine bits; a word of no known kind as no tone.
    return tone.code >= 0 ? Tone::dcs(tone.code, tone.inverted) : Tone::none();
}

std::string tenthsText(int tenths) {
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string codeText(int bits) {
    char buf[8];
    // Three bits per octal digit: 19 is 0, 2, 3 and prints as "023". The masks hold the text to
    // three digits for larger values as well.
    std::snprintf(buf, sizeof buf, "%o%o%o", bits >> 6 & 7, bits >> 3 & 7, bits & 7);
    return buf;
}

char polarityLetter(const Tone& t) {
    // Only an inverted DCS tone is 'R'; CTCSS and no tone count as 'N', so the polarity column has
    // two letters in each row.
    return t.kind == Tone::Kind::Dcs && t.inverted ? 'R' : 'N';
}

std::string_view crossName(Tone::Kind kind) {
    switch (kind) {
    case Tone::Kind::Ctcss:
        return "Tone";
    case Tone::Kind::Dcs:
        return "DTCS";
    default:
        // An empty name is how a cross mode writes a side without a tone, and crossSide reads it
        // back as such.
        return "";
    }
}

// Tone, rToneFreq, cToneFreq, DtcsCode, DtcsPolarity, RxDtcsCode, CrossMode.
void writeTones(const Tone& enc, const Tone& dec, std::vector<std::string>& f) {
    using Kind = Tone::Kind;
    // Starts from the values of a channel without tones, then picks the plainest mode that can
    // hold the pair. Each case overwrites only the columns it needs, and Cross takes what the
    // simpler modes cannot express.
    f[kTone] = "";
    f[kRToneFreq] = kPlaceholderTone;
    f[kCToneFreq] = kPlaceholderTone;
    f[kDtcsCode] = kPlaceholderCode;
    f[kDtcsPolarity] = "NN";
    f[kRxDtcsCode] = kPlaceholderCode;
    f[kCrossMode] = "Tone->Tone";
    if (enc.kind == Kind::None && dec.kind == Kind::None)
        return;
    if (enc.kind == Kind::Ctcss && dec.kind == Kind::None) {
        f[kTone] = "Tone";
        f[kRToneFreq] = tenthsText(enc.tenths);
        return;
    }
    // Both tones must be equal, because a reader takes both sides of TSQL from a single column.
    if (enc.kind == Kind::Ctcss && dec.kind == Kind::Ctcss && enc.tenths == dec.tenths) {
        f[kTone] = "TSQL";
        f[kRToneFreq] = f[kCToneFreq] = tenthsText(enc.tenths);
        return;
    }
    // Equal codes are enough: differing polarities still fit, as the polarity column has a letter
    // for each side.
    if (enc.kind == Kind::Dcs && dec.kind == Kind::Dcs && enc.code == dec.code) {
        f[kTone] = "DTCS";
        f[kDtcsCode] = f[kRxDtcsCode] = codeText(enc.code);
        // The braces build a string of two characters, transmit first, in the order tones reads
        // them.
        f[kDtcsPolarity] = {polarityLetter(enc), polarityLetter(dec)};
        return;
    }
    // Reached for unlike pairs and for a tone on receive alone. Transmit 88.5 with receive D023N
    // gives "Tone->DTCS", rToneFreq 88.5 and RxDtcsCode 023; the unused columns keep their
    // placeholders.
    f[kTone] = "Cross";
    f[kCrossMode] = std::string(crossName(enc.kind)) + "->" + std::string(crossName(dec.kind));
    if (enc.kind == Kind::Ctcss)
        f[kRToneFreq] = tenthsText(enc.tenths);
    if (enc.kind == Kind::Dcs)
        f[kDtcsCode] = codeText(enc.code);
    if (dec.kind == Kind::Ctcss)
        f[kCToneFreq] = tenthsText(dec.tenths);
    if (dec.kind == Kind::Dcs)
        f[kRxDtcsCode] = codeText(dec.code);
    f[kDtcsPolarity] = {polarityLetter(enc), polarityLetter(dec)};
}

std::string refusalReason(const CsvRefusedRow& row, int lang) {
    auto t = [lang](FixedText which) { return text(which, lang); };
    // There is no default case, so a compiler can warn when a reason is added without its text.
    switch (row.reason) {
    case CsvRefusal::NoFrequency:
        return t(FixedText::CsvNoFrequency);
    case CsvRefusal::BadFrequency:
        return fillIn(t(FixedText::CsvBadFrequency), {row.value});
    case CsvRefusal::FrequencyOutsideLimits:
        return fillIn(t(FixedText::CsvFrequencyLimits), {row.value});
    case CsvRefusal::BadDuplex:
        return fillIn(t(FixedText::CsvBadDuplex), {row.value});
    case CsvRefusal::BadOffset:
        return fillIn(t(FixedText::CsvBadOffset), {row.value});
    case CsvRefusal::TxOutsideLimits:
        return fillIn(t(FixedText::CsvTxLimits), {row.value});
    case CsvRefusal::BadToneMode:
        return fillIn(t(FixedText::CsvBadToneMode), {row.value});
    case CsvRefusal::BadCrossMode:
        return fillIn(t(FixedText::CsvBadCrossMode), {row.value});
    case CsvRefusal::BadTone:
        return fillIn(t(FixedText::CsvBadTone), {row.value});
    case CsvRefusal::BadDtcsCode:
        return fillIn(t(FixedText::CsvBadDtcsCode), {row.value});
    case CsvRefusal::BadPolarity:
        return fillIn(t(FixedText::CsvBadPolarity), {row.value});
    case CsvRefusal::BadMode:
        return fillIn(t(FixedText::CsvBadMode), {row.value});
    case CsvRefusal::BadSkip:
        return fillIn(t(FixedText::CsvBadSkip), {row.value});
    case CsvRefusal::UnterminatedQuote:
        return t(FixedText::CsvUnterminatedQuote);
    case CsvRefusal::BeyondChannelCount:
        return t(FixedText::CsvBeyondCount);
    case CsvRefusal::NoChannelLeft:
        return t(FixedText::CsvNoChannelLeft);
    }
    return {};
}

} // namespace

std::span<const std::string_view> chirpCsvColumns() {
    // The array lives as long as the program, so callers may keep the span.
    return kColumns;
}

namespace {

// Where each line of text starts, counting line ends as the CSV reader does.
std::size_t lineStart(std::string_view text, int line) {
    // Lines count from 1. A line past the end gives the text's size, where there is nothing left
    // to blank.
    std::size_t at = 0;
    for (int l = 1; l < line && at < text.size(); ++l) {
        const std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            return text.size();
        // "\r\n" is one line end and is skipped as a pair; a lone "\r" or "\n" also ends a line.
        // Counting them otherwise would blank the wrong row.
        at = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return at;
}

// Records whose quote was never closed; a file seldom holds more than one.
constexpr int kMostUnterminatedQuotes = 16;

// The file's records, each row that opens a quote and never closes it taken
// out (it would swallow every row after it) and returned in broken.
CsvText recordsOf(std::string text, std::vector<CsvRecord>& broken) {
    CsvText csv = parseCsvText(text);
    // Each pass parses the whole text again, so the cap also bounds the work on a file full of
    // stray quotes. With more than that, the last parse is returned as it stands.
    for (int i = 0; i < kMostUnterminatedQuotes && csv.unterminatedQuoteLine > 1; ++i) {
        const int line = csv.unterminatedQuoteLine;
        if (csv.records.empty() || csv.records.front().line >= line)
            break; // the header itself: no rows to save
        CsvRecord record;
        record.line = line;
        // An open quote runs to the end of the text, so its record can only be the last. Its
        // fields are kept because a Location before the quote still names the row; otherwise just
        // the line number is known.
        if (csv.records.back().line == line)
            record = csv.records.back();
        broken.push_back(std::move(record));
        // The line blanked, so the rows after it read as rows and keep their numbers.
        const std::size_t from = lineStart(text, line);
        std::size_t to = text.find_first_of("\r\n", from);
        if (to == std::string::npos)
            to = text.size();
        text.erase(from, to - from);
        csv = parseCsvText(text);
    }
    return csv;
}

// A Location as a channel number, nullopt when it is no whole number.
std::optional<int> locationNumber(std::string_view location) {
    // At most four digits, so the sum below cannot overflow.
    if (location.empty() || location.size() > 4 ||
        !std::all_of(location.begin(), location.end(), isDigit))
        return std::nullopt;
    int n = 0;
    for (char c : location)
        n = n * 10 + (c - '0');
    return n;
}

} // namespace

// Reads the state for its band, its language and the frequency check, and changes nothing in it.
// Channel numbers are not assigned yet.
CsvImport readChirpCsv(std::string_view text, const AppState& state) {
    CsvImport result;
    result.bandLow = state.bandLow;
    result.bandHigh = state.bandHigh;
    std::vector<CsvRecord> broken;
    const CsvText csv = recordsOf(unicodeTextAsUtf8(text), broken);
    result.separator = csv.separator;
    if (csv.records.empty())
        return result;
    const std::array<int, kColumnCount> at = columnPositions(csv.records.front().fields);
    // Frequency is the one column a list must have. Without it isChannelList stays false, which
    // tells the caller this is some other kind of file.
    if (at[kFrequency] < 0)
        return result;
    result.isChannelList = true;

    const FreqChecker checker(state);
    // Record 0 is the header.
    for (std::size_t r = 1; r < csv.records.size(); ++r) {
        const CsvRecord& record = csv.records[r];
        const Row row{record.fields, at};
        // Noted before the row is judged, so a refused row with a name or comment sets it as well.
        if (!row[kName].empty() || !row[kComment].empty())
            result.namesDropped = true;
        CsvChannel channel;
        channel.location = std::string(row[kLocation]);
        channel.line = record.line;
        if (const std::optional<Refused> refused =
                makeChannel(row, checker, state.languageIndex, channel)) {
            result.refused.push_back(
                {channel.location, record.line, refused->reason, refused->value});
            continue;
        }
        // Both counts cover accepted rows only.
        result.outOfBand += channel.outOfBand() ? 1 : 0;
        result.movedToRaster += channel.moved() ? 1 : 0;
        result.channels.push_back(std::move(channel));
    }
    // These rows were cut out before the parse that counts, so they are added here and the sort
    // below puts them back among the others by line.
    for (const CsvRecord& record : broken) {
        const Row row{record.fields, at};
        result.refused.push_back(
            {std::string(row[kLocation]), record.line, CsvRefusal::UnterminatedQuote, {}});
    }
    std::stable_sort(
        result.refused.begin(), result.refused.end(),
        [](const CsvRefusedRow& a, const CsvRefusedRow& b) { return a.line < b.line; });
    return result;
}

// Clears its own results first, so it can run again when the user picks another first row.
void placeCsvChannels(CsvImport& import, int chosenFirstRow) {
    const int lastChannel = kMaxGridRows - 1;
    import.locationsFromZero = false;
    import.firstRow = 0;

    // Every row of the file counts, refused ones too: their channels stay free.
    std::vector<std::optional<int>> numbers;
    for (const CsvChannel& c : import.channels)
        numbers.push_back(locationNumber(c.location));
    // A row whose quote swallowed its Location has none to keep free.
    for (const CsvRefusedRow& r : import.refused)
        if (r.reason != CsvRefusal::BeyondChannelCount && r.reason != CsvRefusal::NoChannelLeft &&
            !(r.reason == CsvRefusal::UnterminatedQuote && r.location.empty()))
            numbers.push_back(locationNumber(r.location));
    // A single Location that is no number makes them all unusable, as does a file without rows;
    // mixing numbered and guessed places could make two channels collide.
    bool usable = !numbers.empty() &&
                  std::all_of(numbers.begin(), numbers.end(), [](auto n) { return n.has_value(); });
    int shift = 0;
    if (usable) {
        std::vector<int> sorted;
        for (const auto& n : numbers)
            sorted.push_back(*n);
        std::sort(sorted.begin(), sorted.end());
        // A list that starts at 0 is moved up by one, since channels start at 1: Locations 0, 1, 5
        // become channels 1, 2, 6.
        shift = sorted.front() == 0 ? 1 : 0;
        // Sorting brings duplicates side by side and puts the extremes at the ends, so one pass
        // finds a repeat and two comparisons check the range. Locations 3, 3, 4 fail here and fall
        // back to file order.
        usable = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end() &&
                 sorted.front() + shift >= 1 && sorted.back() + shift <= lastChannel;
    }

    // A first row chosen by the user wins even over usable Locations.
    if (chosenFirstRow > 0 || !usable) {
        import.placement =
            chosenFirstRow > 0 ? CsvPlacement::InOrderChosen : CsvPlacement::InOrderLocations;
        import.firstRow = std::max(chosenFirstRow, 1);
        // Numbers run over accepted rows only, so refused rows leave no gap in this mode: from row
        // 10, three channels get 10, 11 and 12.
        for (std::size_t i = 0; i < import.channels.size(); ++i)
            import.channels[i].channel = import.firstRow + static_cast<int>(i);
        return;
    }
    import.placement = CsvPlacement::AtLocation;
    import.locationsFromZero = shift == 1;
    // The number is present here, because usable required each accepted row's Location to parse.
    for (CsvChannel& c : import.channels)
        c.channel = *locationNumber(c.location) + shift;
}

int csvChannelCountNeeded(const CsvImport& import) {
    // An import without channels still needs a count of 1, the smallest there is. The clamp keeps
    // the answer within what the grid can hold; channels past that are refused by applyCsvImport.
    int last = 1;
    for (const CsvChannel& c : import.channels)
        last = std::max(last, c.channel);
    return std::clamp(last, 1, kMaxGridRows - 1);
}

// Needs the placement to be done, as it decides whether the remaining channels move up or stay
// where they are.
void leaveOutOutsideBand(CsvImport& import) {
    auto outside = [](const CsvChannel& c) { return c.outOfBand(); };
    const bool inOrder = import.placement != CsvPlacement::AtLocation;
    for (const CsvChannel& c : import.channels) {
        if (outside(c)) {
            import.leftOut.push_back(c);
            if (inOrder)
                import.leftOut.back().channel = 0; // the rows after it move up
        }
    }
    import.channels.erase(std::remove_if(import.channels.begin(), import.channels.end(), outside),
                          import.channels.end());
    // Closes the gaps in an import in file order: with first row 5 and the second of three
    // dropped, the third moves from 7 to 6. Channels placed by Location keep their numbers.
    if (inOrder)
        for (std::size_t i = 0; i < import.channels.size(); ++i)
            import.channels[i].channel = import.firstRow + static_cast<int>(i);
    import.outOfBand = 0;
    import.movedToRaster = static_cast<int>(std::count_if(
        import.channels.begin(), import.channels.end(), [](const auto& c) { return c.moved();
}));
} // namespace rv47

void setChannelCount(AppState& state, int channels) {
    // The combo's index is one less than the count it stands for, so 16 channels is index 15.
    state.panel.combos[kChannelCountCombo] = std::clamp(channels, 1, kMaxGridRows - 1) - 1;
    chooseSetting(state, kChannelCountCombo);
}

// Rows past the grid's present size are refused, so a higher channel count has to be set before
// this call. Afterwards import.channels holds only what was written, which the summary relies on.
void applyCsvImport(AppState& state, CsvImport& import) {
    const int lang = state.languageIndex;
    const int lastChannel = kMaxGridRows - 1;

    // The frequencies were checked when the file was read: the summary
    // reports them, so the checks here are not.
    ChannelTable& t = state.channels;
    std::vector<CsvChannel> written;
    for (CsvChannel& c : import.channels) {
        const int row = c.channel;
        // The reason depends on whether a higher count could have helped: past the last possible
        // channel there is none left, below that the row is merely beyond the current count.
        if (row < 1 || row >= state.gridRows) {
            import.refused.push_back(
                {c.location,
                 c.line,
                 row > lastChannel ? CsvRefusal::NoChannelLeft : CsvRefusal::BeyondChannelCount,
                 {}});
            continue;
        }
        setChannelRx(state, row, c.rxFreq);
        setChannelTx(state, row, c.txFreq);
        t.setCell(row, col::kDecTone, c.decodeTone);
        // For a receive-only channel the encode cell stays as setChannelTx left it.
        if (!c.txFreq.empty())
            t.setCell(row, col::kEncTone, c.encodeTone);
        // The cells hold words in the user's language, so the same language index must be used for
        // these as for the tone texts read earlier.
        t.setCell(row, col::kPower, resString(c.highPower ? str::kHigh : str::kLow, lang));
        t.setCell(row, col::kBandwidth, resString(c.wide ? str::kWide : str::kNarrow, lang));
        t.setCell(row, col::kScanAdd, resString(c.scanAdd ? str::kYes : str::kNo, lang));
        written.push_back(std::move(c));
    }
    import.channels = std::move(written);
    import.written = static_cast<int>(import.channels.size());
    // The refusals added above stand at the end of the list; sorting by line merges them with
    // those from reading.
    std::stable_sort(
        import.refused.begin(), import.refused.end(),
        [](const CsvRefusedRow& a, const CsvRefusedRow& b) { return a.line < b.line; });
}

CsvExport writeChirpCsv(const RadioImage& image, int channelCount) {
    CsvExport out;
    out.text = csvLine(std::vector<std::string>(kColumns.begin(), kColumns.end()));
    // Keeps k within the image's channel rows whatever count is passed in.
    const int count = std::clamp(channelCount, 0, static_cast<int>(layout::kChannelRows));
    std::vector<std::string> f(kColumnCount);
    for (int k = 0; k < count; ++k) {
        const std::optional<Channel> channel = usedChannel(image, k);
        if (!channel)
            continue;
        // In 10 Hz units, the radio's step.
        const long long rx = *channel->rxHz / 10;
        std::optional<long long> tx;
        if (channel->txHz)
            tx = *channel->txHz / 10;

        // One vector serves all rows, so it is blanked first; otherwise a value such as "split"
        // would carry over to the next channel.
        std::fill(f.begin(), f.end(), std::string());
        f[kLocation] = std::to_string(k + 1); // gaps kept: a re-import puts each back
        ++out.channels;
        f[kFrequency] = mhzText(rx * 10);
        // Stays zero for channels with equal frequencies and for those that do not transmit.
        f[kOffset] = mhzText(0);
        if (!tx) {
            f[kDuplex] = "off";
        } else if (*tx != rx) {
            // Receive 433.5 MHz is 43350000 units and transmit 441.1 is 44110000, so the shift is
            // 760000 and goes out as "+" with "7.600000". A shift of exactly 10 MHz still counts
            // as a shift; past it the offset column holds the transmit frequency itself.
            const long long shift = *tx - rx;
            if (shift > kLargestShiftUnits || -shift > kLargestShiftUnits) {
                f[kDuplex] = "split";
                f[kOffset] = mhzText(*tx * 10);
            } else {
                f[kDuplex] = shift > 0 ? "+" : "-";
                f[kOffset] = mhzText((shift > 0 ? shift : -shift) * 10);
            }
        }
        const Tone dec = exportedTone(channel->rxTone);
        const Tone enc = tx ? exportedTone(channel->txTone) : Tone::none();
        writeTones(enc, dec, f);
        f[kMode] = channel->wide ? "FM" : "NFM";
        // 433.5 MHz is 43350000 units, a multiple of 500, and gives "5.00"; 154.4525 MHz is
        // 15445250, leaves 250 and gives "6.25". One frequency off the 5 kHz raster is enough for
        // the finer step.
        const bool on5kHz = rx % kUnitsPer5kHz == 0 && (!tx || *tx % kUnitsPer5kHz == 0);
        f[kTStep] = on5kHz ? "5.00" : "6.25";
        f[kSkip] = channel->scanAdd ? "" : "S";
        f[kPower] = channel->highPower ? "High" : "Low";
        out.text += csvLine(f);
    }
    return out;
}

CsvFileText readCsvFile(const std::filesystem::path& path) {
    CsvFileText out;
    auto failed = [&out](int error) {
        out.errorNumber = error;
        out.error = std::error_code(error, std::generic_category()).message();
        return out;
    };
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec)
        return failed(ec.value());
    // Checked before opening, so that a folder gets its own message and a pipe or device is not
    // read from.
    if (!std::filesystem::is_regular_file(status))
        return failed(std::filesystem::is_directory(status) ? EISDIR : EINVAL);
    std::ifstream in(path, std::ios::binary);
    // A stream does not say why it failed, so errno is used when it is set and a general I/O error
    // when it is not.
    if (!in)
        return failed(errno != 0 ? errno : EIO);
    // One byte more than allowed tells a file that is too large.
    std::string text(kMaxCsvFileSize + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer ends the read with the fail bit set, which is normal here.
    // Only bad means an error, and gcount gives the real length.
    if (in.bad())
        return failed(errno != 0 ? errno : EIO);
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxCsvFileSize)
        return failed(EFBIG);
    out.ok = true;
    out.text = std::move(text);
    return out;
}

std::string csvFileErrorText(const std::string& name, const CsvFileText& file, int languageIndex) {
    // Worded from the error number rather than from file.error, so the message follows the chosen
    // language.
    return text(FixedText::FileReadFailed, languageIndex) + "\n" + visibleText(name) + "\n\n" +
           systemErrorText(file.errorNumber, languageIndex);
}

std::string csvRefusalText(const CsvRefusedRow& row, int languageIndex) {
    const std::string reason = visibleText(refusalReason(row, languageIndex));
    // A row without a Location is named by its line in the file.
    if (row.location.empty())
        return fillIn(text(FixedText::CsvRowLine, languageIndex),
                      {std::to_string(row.line), reason});
    return fillIn(text(FixedText::CsvRowLocation, languageIndex),
                  {visibleText(row.location), reason});
}

std::string csvRefusalList(const std::vector<CsvRefusedRow>& rows, int languageIndex,
                           std::size_t maxLines) {
    std::string out;
    // A list one line longer than allowed reads better than "and 1 more".
    const std::size_t shown = rows.size() <= maxLines + 1 ? rows.size() : maxLines;
    // With maxLines 10, eleven rows are listed in full; twelve give ten lines and a closing line
    // that counts 2 more.
    for (std::size_t i = 0; i < shown; ++i)
        out += csvRefusalText(rows[i], languageIndex) + "\n";
    if (shown < rows.size())
        out += fillIn(text(FixedText::CsvMoreRefused, languageIndex),
                      {std::to_string(rows.size() - shown)}) +
               "\n";
    return out;
}

namespace {

// Which flag picks the channels and sides: Moved looks at the moved flags, the other two at the
// band flags. LeftOut shows the file's value alone, as no grid value was written.
enum class FreqList { Moved, OutOfBand, LeftOut };

// "CH. 12: Rx Freq 154.452500 → 154.45000": the sides a list is about, the
// file's value and, for a channel imported, the grid's.
std::string channelFreqLine(const CsvChannel& c, FreqList list, int lang) {
    std::string line;
    bool first = true;
    auto side = [&](bool about, int title, const std::string& file, const std::string& grid) {
        if (!about)
            return;
        // The separator goes in only once a side has been written, so a line about transmit alone
        // does not start with one.
        if (!first)
            line += text(FixedText::DiffFieldSeparator, lang);
        first = false;
        line += resString(title, lang) + " " + file;
        if (list != FreqList::LeftOut)
            line += text(FixedText::DiffArrow, lang) + grid;
    };
    const bool moved = list == FreqList::Moved;
    side(moved ? c.rxMoved : c.rxOutOfBand, str::kGridRxFreq, c.rxFile, c.rxFreq);
    side(moved ? c.txMoved : c.txOutOfBand, str::kGridTxFreq, c.txFile, c.txFreq);
    // Channel 0 is the mark leaveOutOutsideBand sets on rows that lost their place.
    if (c.channel > 0)
        return resString(str::kGridChannel, lang) + " " + std::to_string(c.channel) +
               text(FixedText::DiffColon, lang) + line;
    // A row left out of an import in file order has no channel: named as the file names it.
    if (c.location.empty())
        return fillIn(text(FixedText::CsvRowLine, lang), {std::to_string(c.line), line});
    return fillIn(text(FixedText::CsvRowLocation, lang), {c.location, line});
}

// A heading and one line per channel, at most kCsvListedChannels and a count.
std::string channelList(const std::string& heading, const std::vector<std::string>& lines,
                        int lang) {
    // No lines means no heading either, so the summary can append each list without asking whether
    // it is empty.
    if (lines.empty())
        return {};
    std::string out = "\n\n" + heading;
    const std::size_t shown =
        lines.size() <= kCsvListedChannels + 1 ? lines.size() : kCsvListedChannels;
    for (std::size_t i = 0; i < shown; ++i)
        out += "\n" + lines[i];
    if (shown < lines.size())
        out += "\n" + fillIn(text(FixedText::CsvMoreRefused, lang),
                             {std::to_string(lines.size() - shown)});
    return out;
}

std::vector<std::string> freqLines(const std::vector<CsvChannel>& channels, FreqList list,
                                   int lang) {
    std::vector<std::string> lines;
    // Both lists of channels pass through the same filter; those in leftOut were chosen by
    // outOfBand, so each of them gets a line.
    for (const CsvChannel& c : channels)
        if (list == FreqList::Moved ? c.moved() : c.outOfBand())
            lines.push_back(visibleText(channelFreqLine(c, list, lang)));
    return lines;
}

std::string bandText(const CsvImport& import) {
    return shortestDecimal(import.bandLow) + " - " + shortestDecimal(import.bandHigh);
}

} // namespace

std::string csvOutOfBandList(const CsvImport& import, int languageIndex) {
    const std::string list = channelList(
        {}, freqLines(import.channels, FreqList::LeftOut, languageIndex), languageIndex);
    return list.size() > 3 ? list.substr(3) : std::string(); // without "\n\n" and the heading
}

// Meant for an import that applyCsvImport has finished: written, the final channels and the late
// refusals are set there.
std::string csvImportSummary(const CsvImport& import, int languageIndex,
                             std::size_t maxRefusedLines, const std::string& leftOutNote) {
    const int lang = languageIndex;
    std::string out;
    if (import.written > 0) {
        // The channels may stand in any order when placed by Location, so the range is searched
        // for; the start values lie outside the valid channels on either side.
        int first = kMaxGridRows;
        int last = 0;
        for (const CsvChannel& c : import.channels) {
            first = std::min(first, c.channel);
            last = std::max(last, c.channel);
        }
        const bool atLocation = import.placement == CsvPlacement::AtLocation;
        out += fillIn(
            text(atLocation ? FixedText::CsvImportedAtLocation : FixedText::CsvImported, lang),
            {std::to_string(import.written), std::to_string(first), std::to_string(last)});
        if (import.placement == CsvPlacement::InOrderChosen)
            out += "\n" + fillIn(text(FixedText::CsvPlacedFromChosen, lang),
                                 {std::to_string(import.firstRow)});
        else if (import.placement == CsvPlacement::InOrderLocations)
            out += "\n" + fillIn(text(FixedText::CsvPlacedInOrder, lang),
                                 {std::to_string(import.firstRow)});
        else if (import.locationsFromZero)
            out += "\n" + text(FixedText::CsvPlacedFromZero, lang);
        // Added after a successful import of any placement.
        out += "\n" + text(FixedText::CsvKeptOptions, lang);
    } else {
        out += text(FixedText::CsvNothingImported, lang);
    }
    if (import.namesDropped)
        out += "\n" + text(FixedText::CsvNamesDropped, lang);

    out += channelList(text(FixedText::CsvRasterNote, lang),
                       freqLines(import.channels, FreqList::Moved, lang), lang);
    out += channelList(fillIn(text(FixedText::CsvOutOfBandKept, lang), {bandText(import)}),
                       freqLines(import.channels, FreqList::OutOfBand, lang), lang);
    out += channelList(fillIn(text(FixedText::CsvOutOfBandLeftOut, lang), {bandText(import)}),
                       freqLines(import.leftOut, FreqList::LeftOut, lang), lang);
    if (!import.leftOut.empty() && !leftOutNote.empty())
        out += "\n" + leftOutNote;
    // These channels were imported as High, and the text from the file is quoted so the user can
    // correct them.
    std::vector<std::string> powers;
    for (const CsvChannel& c : import.channels)
        if (!c.unknownPower.empty())
            powers.push_back(
                visibleText(resString(str::kGridChannel, lang) + " " + std::to_string(c.channel) +
                            text(FixedText::DiffColon, lang) + "\"" + c.unknownPower + "\""));
    out += channelList(text(FixedText::CsvUnknownPower, lang), powers, lang);

    if (!import.refused.empty()) {
        out += "\n\n" + text(FixedText::CsvRefusedHeading, lang) + "\n";
        out += csvRefusalList(import.refused, lang, maxRefusedLines);
        // csvRefusalList ends each line with a line break; the last one is taken off so the
        // summary does not end in a blank line.
        if (!out.empty() && out.back() == '\n')
            out.pop_back();
    }
    return out;
}

// Has to be asked before leaveOutOutsideBand, which resets the count and removes the channels
// listed here.
std::string csvOutOfBandQuestion(const CsvImport& import, int languageIndex) {
    return fillIn(text(FixedText::CsvOutOfBandQuestion, languageIndex),
                  {std::to_string(import.outOfBand), bandText(import),
                   csvOutOfBandList(import, languageIndex)});
}

std::string csvKeepOutsideBandButton(int languageIndex) {
    return text(FixedText::CsvKeepOutsideBand, languageIndex);
}

std::string csvLeaveOutOutsideBandButton(int languageIndex) {
    return text(FixedText::CsvLeaveOutOutsideBand, languageIndex);
}

// The values fill the text by position, so their order here must match the wording in each
// language.
std::string csvRaiseCountQuestion(int fileChannels, int firstRow, int channelCount, int newCount,
                                  int languageIndex) {
    return fillIn(text(FixedText::CsvRaiseCount, languageIndex),
                  {std::to_string(fileChannels), std::to_string(firstRow),
                   std::to_string(channelCount), std::to_string(newCount)});
}

// The text takes the new count first and the present one second, the reverse of the parameters.
std::string csvRaiseCountAtLocationQuestion(int channelCount, int newCount, int languageIndex) {
    return fillIn(text(FixedText::CsvRaiseCountAtLocation, languageIndex),
                  {std::to_string(newCount), std::to_string(channelCount)});
}

std::string csvExportSummary(const CsvExport& exported, const std::string& fileName,
                             int languageIndex) {
    // The number is that of the rows written; unused channels are not in it.
    return fillIn(text(FixedText::CsvExported, languageIndex),
                  {std::to_string(exported.channels), visibleText(fileName)}) +
           "\n" + text(FixedText::CsvExportLeftOut, languageIndex);
}

std::string csvNotChannelListText(int languageIndex) {
    return text(FixedText::CsvNotChannelList, languageIndex);
}

} // namespace rv47
