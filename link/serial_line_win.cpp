#include "link/serial_line_win.h"

#include "link/port_doctor_win.h"
#include "link/port_list_qt.h"
#include "model/strings.h"

#include <QThread>
#include <QWinEventNotifier>

#include <windows.h>

#include <algorithm>

namespace rv47 {

namespace {

constexpr int kDrainLimitMs = 2000;
constexpr DWORD kDriverQueue = 4096;
// Should a wait and the bytes it waits for cross, so that no wake-up comes,
// a look at the driver's queue this often bounds what that costs.
constexpr int kSweepMs = 10;

// One overlapped operation: its OVERLAPPED, its event, and the notifier that
// tells the event loop when the event is set.
struct Operation {
    OVERLAPPED overlapped{};
    std::unique_ptr<QWinEventNotifier> notifier;
    bool pending = false;

    Operation() {
        overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        notifier = std::make_unique<QWinEventNotifier>(overlapped.hEvent);
        notifier->setEnabled(false);
    }
    ~Operation() {
        // Perhaps closed from the notifier's own signal: it goes later.
        notifier->setEnabled(false);
        notifier.release()->deleteLater();
        ::CloseHandle(overlapped.hEvent);
    }
    void begin() {
        ::ResetEvent(overlapped.hEvent);
        pending = false;
    }
    void waitFor() {
        pending = true;
        notifier->setEnabled(true);
    }
    void done() {
        pending = false;
        notifier->setEnabled(false);
    }
    // A wake-up that belongs to this operation: the event is still set (an
    // activation queued before the operation was finished and begun anew
    // is not).
    bool signalled() const {
        return pending && ::WaitForSingleObject(overlapped.hEvent, 0) == WAIT_OBJECT_0;
    }
};

// "COM5" and "\\.\COM5" open as "\\.\COM5" (COM10 and above need the prefix).
std::wstring devicePath(const QString& path) {
    QString p = path;
    if (!p.startsWith(QStringLiteral("\\\\")))
        p = QStringLiteral("\\\\.\\") + p;
    return p.toStdWString();
}

QString systemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString s = n ? QString::fromWCharArray(text, static_cast<int>(n)).trimmed()
                  : QStringLiteral("error %1").arg(error);
    if (text)
        ::LocalFree(text);
    return s;
}

} // namespace

struct QtSerialLine::Port {
    HANDLE handle = INVALID_HANDLE_VALUE;
    Operation wait;
    Operation read;
    Operation write;
    DWORD eventMask = 0;
    char readBuffer[kReadBufferSize];
    QByteArray writing; // stays put while its WriteFile runs
    QString name;

    // Every operation ended before the buffers they write into go away.
    ~Port() {
        if (handle == INVALID_HANDLE_VALUE)
            return;
        ::CancelIo(handle);
        DWORD n = 0;
        for (Operation* op : {&wait, &read, &write})
            if (op->pending)
                ::GetOverlappedResult(handle, &op->overlapped, &n, TRUE);
        ::CloseHandle(handle);
    }
};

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
    static const QString parities = QStringLiteral("NOEMS"); // in DCB order
    const QString parity = parts[1].trimmed().toUpper();
    if (parity.size() != 1 || !parities.contains(parity))
        return false;
    s.parity = static_cast<int>(parities.indexOf(parity));
    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return false;
    s.dataBits = bits;
    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        s.stopBits = ONESTOPBIT;
    else if (stop == QLatin1String("1.5"))
        s.stopBits = ONE5STOPBITS;
    else if (stop == QLatin1String("2"))
        s.stopBits = TWOSTOPBITS;
    else
        return false;
    return true;
}

QtSerialLine::QtSerialLine(QObject* parent) : QObject(parent) {
    clock_.start();
    sweep_.setInterval(kSweepMs);
    connect(&sweep_, &QTimer::timeout, this, [this] { readWaiting(); });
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

QString QtSerialLine::errorText(const QString& port, unsigned long error) const {
    // What Windows can tell: another program has the port, or it is gone.
    const bool zh = languageIndex_ == 1;
    QString hint;
    if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)
        hint = zh ? QStringLiteral("%1 已被另一个程序打开。请关闭该程序后再试。")
                  : QStringLiteral("Another program has %1 open. Close it and try again.");
    else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
             error == ERROR_DEVICE_REMOVED || error == ERROR_BAD_COMMAND ||
             error == ERROR_DEV_NOT_EXIST)
        hint = zh ? QStringLiteral("%1 不存在：数据线已拔出，或其驱动程序未安装。")
                  : QStringLiteral("%1 is not there: the cable is unplugged or its driver is "
                                   "not installed.");
    QString text = systemMessage(error);
    if (!hint.isEmpty())
        text += QLatin1Char('\n') + hint.arg(port);
    // A cable plugged in without its driver has no COM port at all.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        for (const std::string& line : doctor::adaptersWithoutDriver(languageIndex_))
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
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
    auto port = std::make_unique<Port>();
    port->name = name;
    port->handle = ::CreateFileW(devicePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (port->handle == INVALID_HANDLE_VALUE) {
        error = errorText(name, ::GetLastError()).toStdString();
        return false;
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    bool ok = ::GetCommState(port->handle, &dcb);
    if (ok) {
        dcb.BaudRate = static_cast<DWORD>(s.baudRate);
        dcb.ByteSize = static_cast<BYTE>(s.dataBits);
        dcb.Parity = static_cast<BYTE>(s.parity);
        dcb.StopBits = static_cast<BYTE>(s.stopBits);
        dcb.fBinary = TRUE;
        dcb.fParity = s.parity != NOPARITY;
        // The programming cable has no handshake lines; DTR and RTS stay on,
        // some cables take their power from them.
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        dcb.fNull = FALSE;
        dcb.fAbortOnError = FALSE;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
        ok = ::SetCommState(port->handle, &dcb);
    }
    // A read returns at once with what the driver holds, nothing included.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    ok = ok && ::SetCommTimeouts(port->handle, &timeouts) &&
         ::SetupComm(port->handle, kDriverQueue, kDriverQueue) &&
         ::SetCommMask(port->handle, EV_RXCHAR | EV_ERR);
    if (!ok) {
        error = errorText(name, ::GetLastError()).toStdString();
        return false;
    }
    connect(port->wait.notifier.get(), &QWinEventNotifier::activated, this,
            [this] { onWaitDone(); });
    connect(port->read.notifier.get(), &QWinEventNotifier::activated, this,
            [this] { onReadDone(); });
    connect(port->write.notifier.get(), &QWinEventNotifier::activated, this,
            [this] { onWriteDone(); });
    port_ = std::move(port);
    flush();
    startWait();
    return port_ != nullptr;
}

bool QtSerialLine::isOpen() const {
    return port_ != nullptr;
}

void QtSerialLine::close() {
    sweep_.stop();
    input_.clear();
    toWrite_.clear();
    port_.reset();
    ++generation_;
}

void QtSerialLine::flush() {
    sweep_.stop();
    input_.clear();
    if (!port_)
        return;
    toWrite_.clear();
    // A read in progress is ended with what it had; that is dropped as
    // well, being older than this moment.
    ::PurgeComm(port_->handle, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT);
    if (port_->read.pending) {
        DWORD n = 0;
        ::CancelIoEx(port_->handle, &port_->read.overlapped);
        ::GetOverlappedResult(port_->handle, &port_->read.overlapped, &n, TRUE);
        port_->read.done();
    }
    input_.clear();
}

void QtSerialLine::startWait() {
    // Re-armed until a wait stays pending; a wait that ends at once (data
    // already there, or Wine's completions with nothing new) is handled here.
    for (int turns = 0; port_ && !port_->wait.pending && turns < 64; ++turns) {
        port_->wait.begin();
        port_->eventMask = 0;
        if (::WaitCommEvent(port_->handle, &port_->eventMask, &port_->wait.overlapped)) {
            readWaiting();
            continue;
        }
        const DWORD error = ::GetLastError();
        if (error == ERROR_IO_PENDING) {
            port_->wait.waitFor();
            // Bytes that came in just before the wait began wake nothing
            // (Wine compares with the queue as the wait started): take them.
            readWaiting();
            return;
        }
        fail(error);
        return;
    }
    if (port_ && !port_->wait.pending)
        QMetaObject::invokeMethod(
            this, [this] { startWait(); }, Qt::QueuedConnection);
}

void QtSerialLine::onWaitDone() {
    if (!port_ || !port_->wait.signalled())
        return;
    DWORD n = 0;
    const bool ok = ::GetOverlappedResult(port_->handle, &port_->wait.overlapped, &n, FALSE);
    const DWORD error = ok ? 0 : ::GetLastError();
    if (error == ERROR_IO_INCOMPLETE)
        return; // not finished after all: its notifier stays on
    port_->wait.done();
    if (!ok && error != ERROR_OPERATION_ABORTED) {
        fail(error);
        return;
    }
    readWaiting();
    startWait();
}

void QtSerialLine::readWaiting() {
    while (port_ && !port_->read.pending) {
        DWORD errors = 0;
        COMSTAT status{};
        if (!::ClearCommError(port_->handle, &errors, &status)) {
            fail(::GetLastError());
            return;
        }
        if (status.cbInQue == 0)
            return; // a wake-up with nothing received
        const DWORD want = std::min<DWORD>(status.cbInQue, kReadBufferSize);
        port_->read.begin();
        DWORD got = 0;
        if (::ReadFile(port_->handle, port_->readBuffer, want, &got, &port_->read.overlapped)) {
            took(port_->readBuffer, got);
            if (got == 0)
                return;
            continue;
        }
        const DWORD error = ::GetLastError();
        if (error == ERROR_IO_PENDING) {
            port_->read.waitFor(); // Wine keeps even this read until data comes
            return;
        }
        fail(error);
        return;
    }
}

void QtSerialLine::onReadDone() {
    if (!port_ || !port_->read.signalled())
        return;
    DWORD got = 0;
    const bool ok = ::GetOverlappedResult(port_->handle, &port_->read.overlapped, &got, FALSE);
    const DWORD error = ok ? 0 : ::GetLastError();
    if (error == ERROR_IO_INCOMPLETE)
        return; // not finished after all: its notifier stays on
    port_->read.done();
    if (!ok && error != ERROR_OPERATION_ABORTED) {
        fail(error);
        return;
    }
    took(port_->readBuffer, got);
    readWaiting();
}

void QtSerialLine::took(const char* bytes, unsigned long count) {
    input_.keep(bytes, count, clock_.nsecsElapsed());
    if (count > 0)
        deliverLater();
}

void QtSerialLine::send(std::span<const std::uint8_t> bytes) {
    if (!port_ || bytes.empty())
        return;
    // Whatever was in before this moment cannot be the answer to it.
    readWaiting();
    input_.sent(clock_.nsecsElapsed());
    toWrite_.append(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
    sent_ += bytes.size();
    startWrite();
    deliverLater();
}

void QtSerialLine::startWrite() {
    while (port_ && !port_->write.pending && !toWrite_.isEmpty()) {
        port_->writing = toWrite_;
        toWrite_.clear();
        port_->write.begin();
        DWORD done = 0;
        if (::WriteFile(port_->handle, port_->writing.constData(),
                        static_cast<DWORD>(port_->writing.size()), &done, &port_->write.overlapped))
            continue;
        const DWORD error = ::GetLastError();
        if (error == ERROR_IO_PENDING) {
            port_->write.waitFor();
            return;
        }
        fail(error);
        return;
    }
}

void QtSerialLine::onWriteDone() {
    if (!port_ || !port_->write.signalled())
        return;
    DWORD done = 0;
    const bool ok = ::GetOverlappedResult(port_->handle, &port_->write.overlapped, &done, FALSE);
    const DWORD error = ok ? 0 : ::GetLastError();
    if (error == ERROR_IO_INCOMPLETE)
        return; // not finished after all: its notifier stays on
    port_->write.done();
    if (!ok && error != ERROR_OPERATION_ABORTED) {
        fail(error);
        return;
    }
    startWrite();
}

void QtSerialLine::arm(int count) {
    input_.arm(count);
    if (count > 0 && port_)
        sweep_.start();
    else
        sweep_.stop();
    readWaiting();
    deliverLater();
}

void QtSerialLine::deliverLater() {
    if (input_.replyReady())
        QMetaObject::invokeMethod(
            this, [this] { deliver(); }, Qt::QueuedConnection);
}

void QtSerialLine::deliver() {
    if (delivering_)
        return; // the loop below looks again when the handler returns
    delivering_ = true;
    readWaiting();
    while (port_ && input_.replyReady()) {
        const ReplyBuffer::Reply reply = *input_.take();
        if (onReceive_)
            onReceive_(reply.bytes, reply.sinceSend);
        readWaiting();
    }
    delivering_ = false;
}

void QtSerialLine::drain(std::chrono::milliseconds grace) {
    if (port_) {
        // The last bytes out of the driver before the caller closes the port.
        QElapsedTimer waited;
        waited.start();
        while (port_ && (port_->write.pending || !toWrite_.isEmpty()) &&
               waited.elapsed() < kDrainLimitMs) {
            if (port_->write.pending &&
                ::WaitForSingleObject(port_->write.overlapped.hEvent, 100) == WAIT_OBJECT_0)
                onWriteDone();
            else
                startWrite();
        }
        if (port_)
            ::FlushFileBuffers(port_->handle);
    }
    if (grace.count() > 0)
        QThread::msleep(static_cast<unsigned long>(grace.count()));
}

void QtSerialLine::fail(unsigned long error) {
    if (!port_)
        return;
    const std::string text = errorText(port_->name, error).toStdString();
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
