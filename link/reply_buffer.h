#pragma once

// The bytes a serial line has read and not yet handed over, each with the
// moment it was read, cut into replies of the armed length. Both serial line
// adapters keep their input here, so a reply and its time are taken alike.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace rv47 {

class ReplyBuffer {
public:
    struct Reply {
        std::vector<std::uint8_t> bytes;
        std::chrono::microseconds sinceSend; ///< first byte after the last send
    };

    /// Bytes read at `nowNs` (any monotonic clock, the same for sent()).
    template <typename Byte> void keep(const Byte* bytes, std::size_t count, std::int64_t nowNs) {
        for (std::size_t i = 0; i < count; ++i) {
            waiting_.push_back(static_cast<std::uint8_t>(bytes[i]));
            arrivedNs_.push_back(nowNs);
        }
    }
    void sent(std::int64_t nowNs) { sentNs_ = nowNs; }
    void arm(int count) { armed_ = count; }
    /// Nothing armed, nothing waiting.
    void clear() {
        armed_ = 0;
        waiting_.clear();
        arrivedNs_.clear();
    }

    int armed() const { return armed_; }
    std::size_t waiting() const { return waiting_.size(); }
    bool replyReady() const { return armed_ > 0 && static_cast<int>(waiting_.size()) >= armed_; }
    std::uint64_t bytesHandedOver() const { return handedOver_; }

    /// The next armed-length reply, when that many bytes are waiting.
    std::optional<Reply> take() {
        if (!replyReady())
            return std::nullopt;
        const auto count = static_cast<std::size_t>(armed_);
        Reply reply{{waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(count)},
                    std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::nanoseconds(arrivedNs_.front() - sentNs_))};
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(count));
        arrivedNs_.erase(arrivedNs_.begin(),
                         arrivedNs_.begin() + static_cast<std::ptrdiff_t>(count));
        handedOver_ += count;
        return reply;
    }

private:
    std::deque<std::uint8_t> waiting_; // read, not yet handed over
    std::deque<std::int64_t> arrivedNs_;
    std::int64_t sentNs_ = 0;
    int armed_ = 0;
    std::uint64_t handedOver_ = 0;
};

} // namespace rv47
