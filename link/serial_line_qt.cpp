#include "link/serial_line_qt.h"

#include "link/port_doctor.h"
#include "link/port_list_qt.h"
#include "model/strings.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#ifdef Q_OS_UNIX
#include <poll.h>
#include <termios.h>
#endif

namespace rv47 {

namespace {
constexpr int kDrainLimitMs = 2000;
} // namespace

bool parseLineSettings(std::string_view text, LineSettings& s) {
    const QStringList parts =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int baud = parts[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0)
        return false;
    s.baudRate = baud;

    const QString parity = parts[1].trimmed().toUpper();
    if (parity == QLatin1String("N"))
        s.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("E"))
        s.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("O"))
        s.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("M"))
        s.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("S"))
        s.parity = QSerialPort::SpaceParity;
    else
        return false;

    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return false;
    s.dataBits = static_cast<QSerialPort::DataBits>(bits);

    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        s.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        s.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        s.stopBits = QSerialPort::TwoStop;
    else
        return false;
    return true;
}

QtSerialLine::QtSerialLine(QObject* parent) : QObject(parent) {
    clock_.start();
    connect(&port_, &QSerialPort::readyRead, this, [this] { deliver(); });
    connect(&port_, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onError(e); });
}

QtSerialLine::~QtSerialLine() {
    onReceive_ = {};
    onFailure_ = {};
    close();
}

void QtSerialLine::setHandlers(ReceiveHandler onReceive, FailureHandler onFailure) {
    onReceive_ = std::move(onReceive);
    onFailure_ = std::move(onFailure);
}

QString QtSerialLine::withHint(const QString& path) const {
    // What stands in the way, found on this computer rather than guessed.
    QString text = port_.errorString();
    for (const std::string& line :
         doctor::diagnosisLines(path.toLocal8Bit().toStdString(), languageIndex_))
        text += QLatin1Char('\n') + QString::fromStdString(line);
    return text;
}

bool QtSerialLine::open(int portNumber, std::string_view settings, std::string& error) {
    const QString path = devicePathForPort(portNumber);
    if (path.isEmpty()) {
        error = QString::fromStdString(rv47::text(FixedText::PortMissing, languageIndex_))
                    .arg(portNumber)
                    .toStdString();
        return false;
    }
    return openPath(path, settings, error);
}

bool QtSerialLine::openPath(const QString& path, std::string_view settings, std::string& error) {
    close();
    LineSettings s;
    if (!parseLineSettings(settings, s)) {
        error =
            QString::fromStdString(rv47::text(FixedText::LineSettingsInvalid, languageIndex_))
                .arg(QString::fromUtf8(settings.data(), static_cast<qsizetype>(settings.size())))
                .toStdString();
        return false;
    }
    port_.setPortName(path);
    port_.setReadBufferSize(kReadBufferSize);
    if (!port_.open(QIODevice::ReadWrite)) {
        error = withHint(path).toStdString();
        return false;
    }
    // Flow control and the modem lines stay as the port has them.
    if (!port_.setBaudRate(s.baudRate) || !port_.setDataBits(s.dataBits) ||
        !port_.setParity(s.parity) || !port_.setStopBits(s.stopBits)) {
        error = port_.errorString().toStdString();
        close();
        return false;
    }
    port_.clearError();
    flush();
    return true;
}

bool QtSerialLine::isOpen() const {
    return port_.isOpen();
}

void QtSerialLine::close() {
    input_.clear();
    if (port_.isOpen())
        port_.close();
    ++generation_;
}

void QtSerialLine::flush() {
    input_.clear();
    if (!port_.isOpen())
        return;
    port_.clear(QSerialPort::AllDirections);
    port_.readAll();
}

void QtSerialLine::send(std::span<const std::uint8_t> bytes) {
    if (!port_.isOpen() || bytes.empty())
        return;
    // Whatever was in before this moment cannot be the answer to it.
    takeIn();
    input_.sent(clock_.nsecsElapsed());
    port_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // Out now, not on the next turn of the event loop.
    port_.flush();
    sent_ += bytes.size();
    deliverLater();
}

int QtSerialLine::bytesWaiting() const {
    const qint64 unread = port_.isOpen() ? port_.bytesAvailable() : 0;
    return static_cast<int>(input_.waiting() +
                            static_cast<std::size_t>(std::max<qint64>(unread, 0)));
}

void QtSerialLine::arm(int count) {
    input_.arm(count);
    takeIn();
    deliverLater();
}

void QtSerialLine::deliverLater() {
    if (input_.replyReady())
        QMetaObject::invokeMethod(
            this, [this] { deliver(); }, Qt::QueuedConnection);
}

void QtSerialLine::takeIn() {
    if (port_.isOpen() && port_.bytesAvailable() > 0)
        keep(port_.readAll());
}

void QtSerialLine::keep(const QByteArray& bytes) {
    input_.keep(bytes.constData(), static_cast<std::size_t>(bytes.size()), clock_.nsecsElapsed());
}

void QtSerialLine::deliver() {
    if (delivering_)
        return; // the loop below looks again when the handler returns
    delivering_ = true;
    takeIn();
    while (port_.isOpen() && input_.replyReady()) {
        const ReplyBuffer::Reply reply = *input_.take();
        if (onReceive_)
            onReceive_(reply.bytes, reply.sinceSend);
        takeIn();
    }
    delivering_ = false;
}

void QtSerialLine::drain(std::chrono::milliseconds grace) {
    if (port_.isOpen()) {
        QElapsedTimer waited;
        waited.start();
        while (port_.isOpen() && port_.bytesToWrite() > 0 && waited.elapsed() < kDrainLimitMs)
            port_.waitForBytesWritten(100);
    }
    if (grace.count() > 0)
        QThread::msleep(static_cast<unsigned long>(grace.count()));
}

std::optional<std::string> QtSerialLine::whyGone() const {
#ifdef Q_OS_UNIX
    // Qt takes a read that found nothing for a broken line, and words it with
    // whatever call failed last (on a pseudo-terminal the modem-line request
    // it refused at the open: "Inappropriate ioctl for device"). Nothing is
    // there to read when the line was emptied between the moment bytes were
    // seen and the moment they were read: by a flush, or by another program
    // that has the same terminal open. The device itself says whether it is
    // gone: a hung-up terminal polls as hung up and refuses every request.
    const int fd = static_cast<int>(port_.handle());
    pollfd p{fd, POLLIN, 0};
    const int polled = ::poll(&p, 1, 0);
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return std::string(std::strerror(errno));
    if (polled < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        return std::string(std::strerror(EIO));
    return std::nullopt;
#else
    return port_.errorString().toStdString();
#endif
}

void QtSerialLine::onError(QSerialPort::SerialPortError error) {
    // Modem-line requests a pseudo-terminal refuses and the like do no harm;
    // a line that can no longer be read or written is gone.
    if (error != QSerialPort::ReadError && error != QSerialPort::WriteError &&
        error != QSerialPort::ResourceError)
        return;
    if (!port_.isOpen())
        return;
    const std::optional<std::string> gone = whyGone();
    if (!gone) {
        // The line is there: reading goes on (Qt stops it after a resource
        // error until the next read), and a missing reply is the machine's
        // business, as on a noisy cable.
        port_.clearError();
        keep(port_.readAll());
        deliverLater();
        return;
    }
    const std::string text = *gone;
    close();
    const std::uint64_t closedAt = generation_;
    // Told from the event loop, never from inside a call of the machine.
    QMetaObject::invokeMethod(
        this,
        [this, closedAt, text] {
            if (generation_ == closedAt && onFailure_)
                onFailure_(text);
        },
        Qt::QueuedConnection);
}

QtTransferTimer::QtTransferTimer(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (onTick_)
            onTick_();
    });
}

} // namespace rv47
