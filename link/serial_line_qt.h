#pragma once

// The transfer's serial line and timers on Qt: QSerialPort and QTimer (on
// Windows the line of serial_line_win.h).

#ifdef _WIN32
#include "link/serial_line_win.h"
#else

#include "link/clone_transfer.h"
#include "link/reply_buffer.h"
#include "link/serial_line.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <string>

namespace rv47 {

/// The serial line on QSerialPort. Port numbers become device paths through
/// the port map (port_list_qt.h). Replies are handed over once the armed
/// number of bytes is waiting, exactly that many at a time, with the time
/// their first byte came in after the last send (taken when the bytes are
/// read from the port, so never earlier than they arrived). A read or
/// resource error on a line that is gone (the far end hung up, the adapter
/// was pulled) closes the port and is reported as a failure; one on a line
/// that is still there (a read that found nothing) is not. The modem lines
/// are left alone.
class QtSerialLine : public QObject, public SerialLine {
public:
    static constexpr qint64 kReadBufferSize = 1024;

    explicit QtSerialLine(QObject* parent = nullptr);
    ~QtSerialLine() override;

    /// The language of the hints added to an error text (0 English, 1 Chinese).
    void setLanguageIndex(int languageIndex) { languageIndex_ = languageIndex; }

    void setHandlers(ReceiveHandler onReceive, FailureHandler onFailure) override;
    bool open(int portNumber, std::string_view settings, std::string& error) override;
    bool isOpen() const override;
    void close() override;
    void flush() override;
    void send(std::span<const std::uint8_t> bytes) override;
    void arm(int count) override;
    void drain(std::chrono::milliseconds grace) override;
    int bytesWaiting() const override;

    /// Opens a device path directly (open() resolves the number to one).
    bool openPath(const QString& path, std::string_view settings, std::string& error);

    /// Bytes moved since construction, both directions counted apart.
    std::uint64_t bytesSent() const { return sent_; }
    std::uint64_t bytesReceived() const { return input_.bytesHandedOver(); }

private:
    void takeIn();
    void keep(const QByteArray& bytes);
    void deliver();
    void deliverLater();
    void onError(QSerialPort::SerialPortError error);
    /// Why the open line is gone (the system's words), or nothing while it is there.
    std::optional<std::string> whyGone() const;
    QString withHint(const QString& path) const;

    QSerialPort port_;
    QElapsedTimer clock_;
    ReplyBuffer input_; // read, not yet handed over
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

/// "9600,N,8,2" into its parts; false when it does not read.
struct LineSettings {
    int baudRate = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::TwoStop;
};
bool parseLineSettings(std::string_view text, LineSettings& settings);

} // namespace rv47

#endif // _WIN32
