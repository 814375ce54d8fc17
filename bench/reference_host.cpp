/*
 * Runs one clone session in straight-line code and times it. referenceTransfer goes through
 * handshake, identification, rows and end mark in that order, and sends each request only after
 * the reply to the one before has arrived. Port wraps the descriptor, counts the bytes of both
 * directions and closes the device when the function returns. The first step that fails ends the
 * session and leaves its name in the result.
 */
#include "reference_host.h"

#include "link/clone_protocol.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace rv47::bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTimeoutMs = 300;

class Port {
public:
    explicit Port(const std::string& path) {
        // O_NOCTTY keeps the device from becoming the controlling terminal of the process.
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd_ < 0)
            return;
        termios t{};
        tcgetattr(fd_, &t);
        // Raw mode turns off echo, line editing and character translation, so binary rows pass
        // unchanged. It also sets 8 data bits without parity; CSTOPB below adds the second stop
        // bit.
        cfmakeraw(&t);
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        t.c_cflag |= CSTOPB | CLOCAL | CREAD;
        tcsetattr(fd_, TCSANOW, &t);
        // Drops bytes left in the queues, which could otherwise be taken for the first Ack.
        tcflush(fd_, TCIOFLUSH);
    }
    ~Port() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    bool ok() const { return fd_ >= 0; }

    bool send(const clone::Bytes& bytes) {
        bytes_ += bytes.size();
        // A partial write counts as a failure; the rest is not sent.
        return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // Exactly count bytes, or false after 300 ms without one.
    bool receive(clone::Bytes& into, std::size_t count) {
        into.resize(count);
        std::size_t got = 0;
        while (got < count) {
            pollfd p{fd_, POLLIN, 0};
            // Both a time-out (0) and an error (-1) end the wait. The 300 ms start anew with each
            // piece that arrives.
            if (::poll(&p, 1, kTimeoutMs) != 1)
                return false;
            const ssize_t n = ::read(fd_, into.data() + got, count - got);
            if (n <= 0)
                return false;
            got += static_cast<std::size_t>(n);
        }
        bytes_ += count;
        return true;
    }
    bool ack() {
        clone::Bytes reply;
        return receive(reply, 1) && reply[0] == clone::kAck;
    }
    void drain() { tcdrain(fd_); }
    std::uint64_t bytes() const { return bytes_; }

private:
    int fd_ = -1;
    std::uint64_t bytes_ = 0;
};

} // namespace

ReferenceRun referenceTransfer(const std::string& path, int direction, RadioImage& image,
                               int channels) {
    ReferenceRun run;
    const auto start = Clock::now();
    Port port(path);
    if (!port.ok()) {
        // errno is still that of open(), because the constructor returns right after the failure.
        run.error = std::strerror(errno);
        return run;
    }
    clone::Bytes reply;
    auto failed = [&](const char* where) {
        run.error = where;
        return run;
    };
    if (!port.send(clone::handshakeMessage()) || !port.ack())
        return failed("handshake");
    if (!port.send(clone::identRequestMessage()) || !port.receive(reply, clone::kIdentReplyLength))
        return failed("identification");
    // When reading, the radio's own reply sets the number of channels; when writing, the caller
    // does.
    const int n = direction == 0 ? clone::identChannelCount(reply) : channels;
    if (!port.send(clone::ackMessage()) || !port.ack())
        return failed("identification ack");
    if (direction == 0) {
        for (int row : clone::readOrder(n)) {
            if (!port.send(clone::readRequest(row)) ||
                !port.receive(reply, clone::kReadReplyLength))
                return failed("row");
            // Rows copied before a later failure stay in the caller's image.
            std::copy_n(reply.begin() + clone::kReadReplyDataOffset, kRowSize,
                        image.row(row).begin());
            if (!port.send(clone::ackMessage()) || !port.ack())
                return failed("row ack");
        }
    } else {
        for (int row : clone::writeOrder(n))
            if (!port.send(clone::writeMessage(row, image)) || !port.ack())
                return failed("row");
    }
    port.send(clone::endMarkMessage());
    // Waits until the end mark has left the output queue, so the measured time includes sending
    // it.
    port.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    run.elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    run.bytes = port.bytes();
    run.ok = true;
    return run;
}

} // namespace rv47::bench
