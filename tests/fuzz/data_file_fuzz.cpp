// The data-file reader on arbitrary bytes: every input ends in an accepted
// image or a refusal, never in a crash, an out-of-bounds access or a huge
// allocation (the sanitizers watch the rest).

#include "model/app_state.h"
#include "model/document.h"
#include "persistence/data_file.h"
#include "persistence/eliminator.h"
#include "persistence/preferences.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Inputs up to this size cannot grow past the decoder's bound when encoded
// again, so their round trip must hold.
constexpr std::size_t kRoundTripLimit = 4096;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace rv47;

    const DataFileContent content = decodeDataFile({data, size});
    if (content.status == DataFileStatus::Ok) {
        // An accepted image survives saving and opening again...
        const DataFileContent again = decodeDataFile(encodeDataFile(content.image));
        check(again.status == DataFileStatus::Ok && again.image == content.image);
        // ...and the program can take it in, whatever its bytes.
        AppState state;
        startupState(state, AppSettings{});
        applyDataFileImage(content.image, state);
        check(!isModified(state));
        // Only a band or a channel count the program cannot use is put right.
        RadioImage expected = content.image;
        expected.at(layout::kChannelCount) = state.image.at(layout::kChannelCount);
        for (std::size_t i = 0; i < 4; ++i)
            expected.at(layout::kBandLow + i) = state.image.at(layout::kBandLow + i);
        check(state.image == expected);
        check(state.gridRows == state.image.at(layout::kChannelCount) + 1);
    }

    std::vector<std::uint8_t> bytes(data, data + size);
    if (eliminatorDecode(bytes)) {
        check(bytes.size() <= kEliminatorMaxPassSize);
        if (bytes.size() <= kRoundTripLimit) {
            std::vector<std::uint8_t> again = bytes;
            eliminatorEncode(again);
            check(eliminatorDecode(again) && again == bytes);
        }
    }
    return 0;
}
