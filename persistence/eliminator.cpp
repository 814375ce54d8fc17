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

void appendThreeByte(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>((value >> 16) & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

std::uint32_t readThreeByte(const std::vector<std::uint8_t>& in, std::size_t at) {
    return (std::uint32_t{in[at]} << 16) | (std::uint32_t{in[at + 1]} << 8) |
           std::uint32_t{in[at + 2]};
}

// The value a pass removes, the one that occurs most often, and its count.
// Ties go to the highest value: ">=" while walking upwards.
std::pair<int, std::size_t> mostFrequentValue(const std::vector<std::uint8_t>& data) {
    std::array<std::size_t, 256> counts{};
    for (std::uint8_t byte : data) {
        ++counts[byte];
    }
    int commonest = 0;
    std::size_t occurrences = 0;
    for (int value = 0; value < 256; ++value) {
        if (counts[static_cast<std::size_t>(value)] >= occurrences) {
            occurrences = counts[static_cast<std::size_t>(value)];
            commonest = value;
        }
    }
    return {commonest, occurrences};
}

struct PassParts {
    std::vector<std::uint8_t> control;  // E, n, then position maps and runs
    std::vector<std::uint8_t> literals; // every other byte, in order
};

// Where the n occurrences of the eliminated value stand, as codes, and the
// bytes left between and after them.
PassParts splitOutValue(const std::vector<std::uint8_t>& data, std::uint8_t eliminated,
                        std::size_t occurrences) {
    std::vector<std::uint8_t> control;
    control.reserve(501);
    control.push_back(eliminated);
    appendThreeByte(control, static_cast<std::uint32_t>(occurrences));
    std::vector<std::uint8_t> literals;
    literals.reserve(501);

    int segmentPos = 0;           // position inside the current segment
    std::uint8_t positionMap = 0; // position map of the current segment
    std::size_t seen = 0;         // occurrences seen
    std::size_t inputPos = 0;     // input position
    while (seen < occurrences) {
        const std::uint8_t value = data[inputPos];
        if (value == eliminated) {
            if (segmentPos >= kMapLength) {
                // Seven or more literals before this E: a run.
                control.push_back(static_cast<std::uint8_t>(kRunBase + (segmentPos - kMapLength)));
                positionMap = 0;
                segmentPos = -1;
            } else {
                positionMap = static_cast<std::uint8_t>(positionMap | (1u << (6 - segmentPos)));
            }
            ++seen;
        } else {
            literals.push_back(value);
        }
        ++inputPos;
        ++segmentPos;
        if (segmentPos == kMapLength) {
            // A segment without E is never written as map 0: it runs on.
            if (positionMap > 0) {
                control.push_back(positionMap);
                positionMap = 0;
                segmentPos = 0;
            }
        } else if (segmentPos == kLongRun) {
            control.push_back(kLongRunCode);
            positionMap = 0;
            segmentPos = 0;
        }
    }
    if (positionMap > 0) {
        control.push_back(positionMap); // shortened map: decoding stops at the n-th E
    }
    literals.insert(literals.end(), data.begin() + static_cast<std::ptrdiff_t>(inputPos),
                    data.end());
    return {std::move(control), std::move(literals)};
}

// The pass as stored: L, the codes, the literals.
std::vector<std::uint8_t> joinedPass(const PassParts& parts) {
    const std::size_t controlLength = parts.control.size();
    const std::size_t literalCount = parts.literals.size();
    std::vector<std::uint8_t> out;
    out.reserve(kPassHeader + controlLength + literalCount);
    appendThreeByte(out, static_cast<std::uint32_t>(controlLength));
    out.insert(out.end(), parts.control.begin(), parts.control.end());
    out.insert(out.end(), parts.literals.begin(), parts.literals.end());
    return out;
}

} // namespace

bool eliminatorEncodePass(std::vector<std::uint8_t>& data) {
    const std::size_t len = data.size();
    if (len == 0) {
        return false;
    }

    const auto [commonest, occurrences] = mostFrequentValue(data);
    if (occurrences > kMaxThreeByte) {
        return false; // the count would not fit its field
    }
    const auto eliminated = static_cast<std::uint8_t>(commonest);

    const PassParts parts = splitOutValue(data, eliminated, occurrences);
    const std::size_t controlLength = parts.control.size();
    const std::size_t literalCount = parts.literals.size();
    if (controlLength > kMaxThreeByte) {
        return false;
    }
    // One byte longer than the input still counts as paying off, and a value
    // that occurs 1100 times or more is always removed.
    if (!(kPassHeader + controlLength + literalCount <= len + 1 || occurrences >= 1100)) {
        return false;
    }

    data = joinedPass(parts);
    return true;
}

void eliminatorEncode(std::vector<std::uint8_t>& data) {
    int passes = 0;
    while (passes < kMaxPasses && eliminatorEncodePass(data)) {
        ++passes;
    }
    data.push_back(static_cast<std::uint8_t>(passes));
}

bool eliminatorDecodePass(std::vector<std::uint8_t>& data) {
    const std::size_t len = data.size();
    if (len > kEliminatorMaxPassSize || len < kPassHeader + kControlHead) {
        return false;
    }
    const std::size_t controlLength = readThreeByte(data, 0);
    if (controlLength < kControlHead || controlLength > len - kPassHeader) {
        return false;
    }
    const std::uint8_t eliminated = data[3];
    const std::size_t occurrences = readThreeByte(data, 4);
    const std::size_t codesEnd = kPassHeader + controlLength; // first literal
    const std::size_t outSize = (len - codesEnd) + occurrences;
    if (outSize > kEliminatorMaxPassSize) {
        return false;
    }

    std::vector<std::uint8_t> out;
    out.reserve(outSize);
    std::size_t nextCode = kPassHeader + kControlHead; // next code
    std::size_t nextLiteral = codesEnd;                // next literal
    std::size_t produced = 0;                          // E produced
    auto copyLiterals = [&](std::size_t count) {
        if (count > len - nextLiteral) {
            return false;
        }
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(nextLiteral),
                   data.begin() + static_cast<std::ptrdiff_t>(nextLiteral + count));
        nextLiteral += count;
        return true;
    };

    while (produced < occurrences) {
        if (nextCode >= codesEnd) {
            return false; // codes exhausted before the n-th E
        }
        const std::uint8_t code = data[nextCode++];
        if (code >= kRunBase) {
            const std::size_t count = std::size_t{code} - kRunBase + kMapLength;
            if (!copyLiterals(count)) {
                return false;
            }
            if (count != static_cast<std::size_t>(kLongRun)) {
                out.push_back(eliminated);
                ++produced;
            }
        } else {
            for (int bit = 6; bit >= 0 && produced < occurrences; --bit) {
                if (code & (1u << bit)) {
                    out.push_back(eliminated);
                    ++produced;
                } else if (!copyLiterals(1)) {
                    return false;
                }
            }
        }
    }
    copyLiterals(len - nextLiteral);

    data = std::move(out);
    return true;
}

bool eliminatorDecode(std::vector<std::uint8_t>& data) {
    if (data.empty()) {
        return false;
    }
    std::vector<std::uint8_t> work(data.begin(), data.end() - 1);
    const int passes = data.back();
    for (int i = 0; i < passes; ++i) {
        if (!eliminatorDecodePass(work)) {
            return false;
        }
    }
    data = std::move(work);
    return true;
}

} // namespace rv47
