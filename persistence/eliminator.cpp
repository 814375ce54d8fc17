#include "persistence/eliminator.h"

#include <array>
#include <utility>

namespace rv47 {

namespace {

constexpr std::uint32_t kMaxThreeByte = 0xFFFFFF;
constexpr std::size_t kPassHeader = 3;  // L
constexpr std::size_t kControlHead = 4; // E and n
constexpr int kMapLength = 7;           // bytes described by one position map
constexpr int kLongRun = 134;           // literals of the code 0xFF
constexpr std::uint8_t kRunBase = 0x80;
constexpr std::uint8_t kLongRunCode = 0xFF;
constexpr int kMaxPasses = 255; // the pass count is one byte

void appendThreeByte(std::vector<std::uint8_t>& out, std::uint32_t x) {
    out.push_back(static_cast<std::uint8_t>((x >> 16) & 0xFF));
    out.push_back(static_cast<std::uint8_t>((x >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(x & 0xFF));
}

std::uint32_t readThreeByte(const std::vector<std::uint8_t>& in, std::size_t at) {
    return (std::uint32_t{in[at]} << 16) | (std::uint32_t{in[at + 1]} << 8) |
           std::uint32_t{in[at + 2]};
}

// The value a pass removes, the one that occurs most often, and its count.
// Ties go to the highest value: ">=" while walking upwards.
std::pair<int, std::size_t> mostFrequentValue(const std::vector<std::uint8_t>& data) {
    std::array<std::size_t, 256> counts{};
    for (std::uint8_t b : data) {
        ++counts[b];
    }
    int e = 0;
    std::size_t n = 0;
    for (int v = 0; v < 256; ++v) {
        if (counts[static_cast<std::size_t>(v)] >= n) {
            n = counts[static_cast<std::size_t>(v)];
            e = v;
        }
    }
    return {e, n};
}

struct PassParts {
    std::vector<std::uint8_t> control;  // E, n, then position maps and runs
    std::vector<std::uint8_t> literals; // every other byte, in order
};

// Where the n occurrences of the eliminated value stand, as codes, and the
// bytes left between and after them.
PassParts splitOutValue(const std::vector<std::uint8_t>& data, std::uint8_t eliminated,
                        std::size_t n) {
    std::vector<std::uint8_t> control;
    control.reserve(501);
    control.push_back(eliminated);
    appendThreeByte(control, static_cast<std::uint32_t>(n));
    std::vector<std::uint8_t> literals;
    literals.reserve(501);

    int g = 0;          // position inside the current segment
    std::uint8_t m = 0; // position map of the current segment
    std::size_t s = 0;  // occurrences seen
    std::size_t p = 0;  // input position
    while (s < n) {
        const std::uint8_t x = data[p];
        if (x == eliminated) {
            if (g >= kMapLength) {
                // Seven or more literals before this E: a run.
                control.push_back(static_cast<std::uint8_t>(kRunBase + (g - kMapLength)));
                m = 0;
                g = -1;
            } else {
                m = static_cast<std::uint8_t>(m | (1u << (6 - g)));
            }
            ++s;
        } else {
            literals.push_back(x);
        }
        ++p;
        ++g;
        if (g == kMapLength) {
            // A segment without E is never written as map 0: it runs on.
            if (m > 0) {
                control.push_back(m);
                m = 0;
                g = 0;
            }
        } else if (g == kLongRun) {
            control.push_back(kLongRunCode);
            m = 0;
            g = 0;
        }
    }
    if (m > 0) {
        control.push_back(m); // shortened map: decoding stops at the n-th E
    }
    literals.insert(literals.end(), data.begin() + static_cast<std::ptrdiff_t>(p), data.end());
    return {std::move(control), std::move(literals)};
}

// The pass as stored: L, the codes, the literals.
std::vector<std::uint8_t> joinedPass(const PassParts& parts) {
    const std::size_t l = parts.control.size();
    const std::size_t c = parts.literals.size();
    std::vector<std::uint8_t> out;
    out.reserve(kPassHeader + l + c);
    appendThreeByte(out, static_cast<std::uint32_t>(l));
    out.insert(out.end(), parts.control.begin(), parts.control.end());
    out.insert(out.end(), parts.literals.begin(), parts.literals.end());
    return out;
}

} // namespace

bool EliminatorEncodePass(std::vector<std::uint8_t>& data) {
    const std::size_t len = data.size();
    if (len == 0) {
        return false;
    }

    const auto [e, n] = mostFrequentValue(data);
    if (n > kMaxThreeByte) {
        return false; // the count would not fit its field
    }
    const auto eliminated = static_cast<std::uint8_t>(e);

    const PassParts parts = splitOutValue(data, eliminated, n);
    const std::size_t l = parts.control.size();
    const std::size_t c = parts.literals.size();
    if (l > kMaxThreeByte) {
        return false;
    }
    // One byte longer than the input still counts as paying off, and a value
    // that occurs 1100 times or more is always removed.
    if (!(kPassHeader + l + c <= len + 1 || n >= 1100)) {
        return false;
    }

    data = joinedPass(parts);
    return true;
}

void EliminatorEncode(std::vector<std::uint8_t>& data) {
    int k = 0;
    while (k < kMaxPasses && EliminatorEncodePass(data)) {
        ++k;
    }
    data.push_back(static_cast<std::uint8_t>(k));
}

bool EliminatorDecodePass(std::vector<std::uint8_t>& data) {
    const std::size_t len = data.size();
    if (len > kEliminatorMaxPassSize || len < kPassHeader + kControlHead) {
        return false;
    }
    const std::size_t l = readThreeByte(data, 0);
    if (l < kControlHead || l > len - kPassHeader) {
        return false;
    }
    const std::uint8_t eliminated = data[3];
    const std::size_t n = readThreeByte(data, 4);
    const std::size_t codesEnd = kPassHeader + l; // first literal
    const std::size_t outSize = (len - codesEnd) + n;
    if (outSize > kEliminatorMaxPassSize) {
        return false;
    }

    std::vector<std::uint8_t> out;
    out.reserve(outSize);
    std::size_t q = kPassHeader + kControlHead; // next code
    std::size_t r = codesEnd;                   // next literal
    std::size_t t = 0;                          // E produced
    auto copyLiterals = [&](std::size_t count) {
        if (count > len - r) {
            return false;
        }
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(r),
                   data.begin() + static_cast<std::ptrdiff_t>(r + count));
        r += count;
        return true;
    };

    while (t < n) {
        if (q >= codesEnd) {
            return false; // codes exhausted before the n-th E
        }
        const std::uint8_t code = data[q++];
        if (code >= kRunBase) {
            const std::size_t count = std::size_t{code} - kRunBase + kMapLength;
            if (!copyLiterals(count)) {
                return false;
            }
            if (count != static_cast<std::size_t>(kLongRun)) {
                out.push_back(eliminated);
                ++t;
            }
        } else {
            for (int bit = 6; bit >= 0 && t < n; --bit) {
                if (code & (1u << bit)) {
                    out.push_back(eliminated);
                    ++t;
                } else if (!copyLiterals(1)) {
                    return false;
                }
            }
        }
    }
    copyLiterals(len - r);

    data = std::move(out);
    return true;
}

bool EliminatorDecode(std::vector<std::uint8_t>& data) {
    if (data.empty()) {
        return false;
    }
    std::vector<std::uint8_t> work(data.begin(), data.end() - 1);
    const int k = data.back();
    for (int i = 0; i < k; ++i) {
        if (!EliminatorDecodePass(work)) {
            return false;
        }
    }
    data = std::move(work);
    return true;
}

} // namespace rv47
