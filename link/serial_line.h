#pragma once

// The serial line to the radio, as the transfer machine uses it. Its
// adapters: serial_line_qt.h (QSerialPort) and serial_line_win.h (Win32).

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace rv47 {

/// The serial line to the radio.
///
/// The line never calls a handler from inside one of its own functions: bytes
/// and failures are delivered from the event loop, so the machine can send and
/// arm from within its handlers.
class SerialLine {
public:
    /// reply: exactly the armed number of bytes. sinceSend: from the last
    /// send() to the arrival of the reply's first byte; below zero when that
    /// byte was already waiting when the message went out.
    using ReceiveHandler = std::function<void(std::span<const std::uint8_t> reply,
                                              std::chrono::microseconds sinceSend)>;
    using FailureHandler = std::function<void(const std::string& error)>;

    virtual ~SerialLine() = default;

    /// onReceive gets exactly the armed number of bytes, each time that many
    /// are waiting; onFailure is told once when an open line breaks (the far
    /// end hung up, the device went away). The line is closed by then.
    virtual void setHandlers(ReceiveHandler onReceive, FailureHandler onFailure) = 0;

    /// Opens port "COM<portNumber>" with settings such as "9600,N,8,2" and
    /// empties both buffers. false and the system's error text when it cannot.
    virtual bool open(int portNumber, std::string_view settings, std::string& error) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;

    /// Empties both buffers and disarms the receiver.
    virtual void flush() = 0;

    virtual void send(std::span<const std::uint8_t> bytes) = 0;

    /// Deliver replies of exactly count bytes from now on (0: deliver nothing).
    /// Stays armed after a delivery.
    virtual void arm(int count) = 0;

    /// Returns once every byte sent has left, plus the grace time.
    virtual void drain(std::chrono::milliseconds grace) = 0;

    /// Bytes that came in and wait for the armed count to be reached: a
    /// time-out with some waiting heard an answer too short.
    virtual int bytesWaiting() const { return 0; }
};

} // namespace rv47
