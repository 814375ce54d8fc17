#pragma once

// The transfer's serial line and timers on Windows: the system's COM ports
// through overlapped Win32 I/O, woken by the event loop, and QTimer.

#include "link/clone_transfer.h"
#include "link/reply_buffer.h"
#include "link/serial_line.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>

namespace rv47 {

/// The serial line on a COM port. Nothing here waits for the radio: a
/// WaitCommEvent for received characters is always pending, its event wakes
/// the event loop (QWinEventNotifier), and then exactly the bytes the driver
/// holds are read with a read that returns at once. A completion with nothing
/// received (Wine reports some) only re-arms the wait; a read the driver
/// leaves pending is finished when its own event fires; while a reply is
/// awaited the queue is also looked at every few milliseconds, so a wake-up
/// the driver never gives costs that much and no more. Writes are queued and
/// go out one overlapped WriteFile after the other. Replies are handed over
/// as on the other systems: once the armed number of bytes is waiting,
/// exactly that many, with the time their first byte was read after the last
/// send. A failed wait, read or write (the adapter was pulled) closes the
/// port and is reported as a failure.
class QtSerialLine : public QObject, public SerialLine {
public:
    static constexpr int kReadBufferSize = 1024;

    explicit QtSerialLine(QObject* parent = nullptr);
    ~QtSerialLine() override;

    /// The language of the error texts (0 English, 1 Chinese).
    void setLanguageIndex(int languageIndex) { languageIndex_ = languageIndex; }

    void setHandlers(ReceiveHandler onReceive, FailureHandler onFailure) override;
    bool open(int portNumber, std::string_view settings, std::string& error) override;
    bool isOpen() const override;
    void close() override;
    void flush() override;
    void send(std::span<const std::uint8_t> bytes) override;
    void arm(int count) override;
    void drain(std::chrono::milliseconds grace) override;

    /// Opens a device ("COM5", "\\\\.\\COM12") directly.
    bool openPath(const QString& path, std::string_view settings, std::string& error);

    /// Bytes moved since construction, both directions counted apart.
    std::uint64_t bytesSent() const { return sent_; }
    std::uint64_t bytesReceived() const { return input_.bytesHandedOver(); }

private:
    struct Port; // the handle, its three overlapped operations and their notifiers

    void startWait();
    void onWaitDone();
    void readWaiting();
    void onReadDone();
    void startWrite();
    void onWriteDone();
    void took(const char* bytes, unsigned long count);
    void deliver();
    void deliverLater();
    void fail(unsigned long systemError);
    QString errorText(const QString& port, unsigned long systemError) const;

    std::unique_ptr<Port> port_;
    QTimer sweep_; // looks at the driver's queue while a reply is awaited
    QElapsedTimer clock_;
    ReplyBuffer input_;  // read, not yet handed over
    QByteArray toWrite_; // queued behind the write in progress
    ReceiveHandler onReceive_;
    FailureHandler onFailure_;
    bool delivering_ = false;
    std::uint64_t generation_ = 0; // one more at every close
    std::uint64_t sent_ = 0;
    int languageIndex_ = 0;
};

/// The transfer timers on QTimer (precise timers: 1 ms means 1 ms).
class QtTransferTimer : public QObject, public TransferTimer {
public:
    explicit QtTransferTimer(QObject* parent = nullptr);

    void setHandler(std::function<void()> onTick) override { onTick_ = std::move(onTick); }
    void start(int intervalMs) override { timer_.start(intervalMs); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> onTick_;
};

/// "9600,N,8,2" into its parts; false when it does not read. Parity and
/// stop bits in the DCB's own values (NOPARITY..SPACEPARITY, ONESTOPBIT..).
struct LineSettings {
    int baudRate = 9600;
    int parity = 0;
    int dataBits = 8;
    int stopBits = 2;
};
bool parseLineSettings(std::string_view text, LineSettings& settings);

} // namespace rv47
