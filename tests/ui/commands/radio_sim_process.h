#pragma once

// The radio simulator as a child process on a pseudo-terminal, with a port
// number mapped to it in the test's private settings folder.

#include "link/port_list_qt.h"
#include "test_data.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace rv47::test {

inline QString radioSimProgram() {
    return QStringLiteral(RV47_BINARY_DIR "/tools/radio_sim/rv47-radio-sim");
}

class RadioSimProcess {
public:
    /// Starts the simulator with these extra options and maps COM<port> to it.
    RadioSimProcess(int port, const QStringList& options) : port_(port) {
        link_ = dir_ / "radio";
        QStringList args{"--link",       QString::fromStdString(link_.string()),
                         "--save-raw",   QString::fromStdString(memoryFile().string()),
                         "--transcript", QString::fromStdString(transcriptFile().string())};
        args += options;
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(radioSimProgram(), args);
        if (!process_.waitForStarted(10000)) {
            ADD_FAILURE() << "cannot start " << radioSimProgram().toStdString();
            return;
        }
        while (!process_.canReadLine() && process_.state() == QProcess::Running)
            process_.waitForReadyRead(10000);
        const QString line = QString::fromUtf8(process_.readLine());
        if (!line.startsWith(QStringLiteral("ready"))) {
            ADD_FAILURE() << "simulator did not get ready: " << line.toStdString();
            return;
        }
        ready_ = true;
        mapPort(port_, QString::fromStdString(link_.string()), true);
    }

    ~RadioSimProcess() {
        stop();
        unmapPort(port_);
    }

    RadioSimProcess(const RadioSimProcess&) = delete;
    RadioSimProcess& operator=(const RadioSimProcess&) = delete;

    bool ready() const { return ready_; }
    int port() const { return port_; }
    const std::filesystem::path& link() const { return link_; }

    /// Ends the simulator; it saves its memory and transcript as it goes.
    void stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

    /// The radio's memory as saved when it stopped.
    std::vector<std::uint8_t> memory() {
        stop();
        std::ifstream in(memoryFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    /// One line per message the radio received, as saved when it stopped.
    std::vector<std::string> transcript() {
        stop();
        std::ifstream in(transcriptFile());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    std::filesystem::path memoryFile() const { return dir_ / "memory.bin"; }
    std::filesystem::path transcriptFile() const { return dir_ / "transcript.txt"; }

    TempDir dir_;
    int port_;
    std::filesystem::path link_;
    QProcess process_;
    bool ready_ = false;
};

} // namespace rv47::test
