// The recovery file reader on arbitrary bytes: every input ends in a
// document or a refusal, and a document it gives back, written again and
// read back, is the same document. The input is tried as it is and with its
// check word made right, so the fuzzer reaches the blocks behind the check.

#include "persistence/recovery.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

namespace {

using namespace rv47;

void check(bool condition) {
    if (!condition)
        std::abort();
}

// The file's check word: FNV-1a of every byte before it.
std::uint32_t fnv1a(const std::uint8_t* data, std::size_t size) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 16777619u;
    }
    return h;
}

void roundTrip(std::span<const std::uint8_t> bytes) {
    const std::optional<RecoveredDocument> document = decodeRecovery(bytes);
    if (!document)
        return;
    const std::optional<RecoveredDocument> again = decodeRecovery(encodeRecovery(*document));
    check(again && *again == *document);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    roundTrip({data, size});
    if (size >= 4) {
        std::vector<std::uint8_t> fixed(data, data + size);
        const std::uint32_t word = fnv1a(data, size - 4);
        for (std::size_t i = 0; i < 4; ++i)
            fixed[size - 4 + i] = static_cast<std::uint8_t>(word >> (8 * i));
        roundTrip(fixed);
    }
    return 0;
}
