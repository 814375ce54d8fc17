// The real program killed with unsaved channels, started again with the
// same settings and state folders: it asks to restore them and gives them
// back exactly. Driven offscreen by the program's test script, in a private
// folder (no display, no user settings touched).

#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/frequency.h"
#include "persistence/data_file.h"
#include "persistence/recovery.h"
#include "started_state.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace rv47 {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class CrashRecovery : public ::testing::Test {
protected:
    test::TempDir dir;

    void SetUp() override {
        fs::create_directories(dir / "config" / "rv47");
        fs::create_directories(dir / "runtime");
        fs::permissions(dir / "runtime", fs::perms::owner_all);
        // English, so the questions read as the English texts.
        std::ofstream(dir / "config" / "rv47" / "rv47.ini")
            << "[SoftWare]\n%20\\RV47\\Language=0\n";
    }

    fs::path stateFolder() const { return dir / "state" / "rv47"; }
    fs::path recoveryFile() const { return stateFolder() / "recovery-0.rv47"; }

    /// Starts the program with a script; its standard output goes to log.
    pid_t start(const std::string& name, const std::string& script) {
        const fs::path scriptFile = dir / (name + ".script");
        std::ofstream(scriptFile) << script;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("XDG_", 0) != 0 && v.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
                v.rfind("LC_", 0) != 0 && v.rfind("LANG", 0) != 0 && v.rfind("DISPLAY=", 0) != 0)
                env.push_back(v);
        }
        env.push_back("QT_QPA_PLATFORM=offscreen");
        env.push_back("LC_ALL=C");
        env.push_back("XDG_CONFIG_HOME=" + (dir / "config").string());
        env.push_back("XDG_STATE_HOME=" + (dir / "state").string());
        env.push_back("XDG_RUNTIME_DIR=" + (dir / "runtime").string());
        env.push_back("RV47_TEST_SCRIPT=" + scriptFile.string());
        std::vector<char*> envp;
        for (auto& v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string program = RV47_PATH;
        char* argv[] = {program.data(), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log(name).c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (dir / (name + ".err")).c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    fs::path log(const std::string& name) const { return dir / (name + ".out"); }

    /// The exit status, or -1 when it had to be killed after the time-out.
    static int finish(pid_t pid, std::chrono::milliseconds timeout = 20s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    /// Waits until the recovery file holds image; false after the time-out.
    bool waitForRecovery(const RadioImage& image) {
        const auto end = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < end) {
            const auto document = decodeRecovery(test::readBytes(recoveryFile()));
            if (document && document->image == image)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
};

// Two channels typed into the grid of a new document, as a person types them.
constexpr const char* kTyping = "type 433.125\\r\n"
                                "key Down\n"
                                "key Left\n"
                                "type 446.00625\\r\n";

RadioImage typedImage() {
    AppState s = test::startedState(0);
    setChannelRx(s, 1, "433.125");
    setChannelRx(s, 2, "446.00625");
    commitEdits(s);
    return s.image;
}

TEST_F(CrashRecovery, KilledWithUnsavedChannelsTheNextStartGivesThemBack) {
    const RadioImage typed = typedImage();

    // Typed, never saved: a few seconds later the channels are in the state folder.
    const pid_t first = start("first", std::string(kTyping) + "wait 60000\n");
    ASSERT_TRUE(waitForRecovery(typed)) << test::readText(dir / "first.err");
    EXPECT_EQ(RecoveryStore::recordedOwner(stateFolder() / "recovery-0.lock"), first);

    // A second program meanwhile neither offers nor takes the first one's file.
    const pid_t second = start("second", "menu mnuFile_Exit\n");
    EXPECT_EQ(finish(second), 0);
    EXPECT_EQ(test::readText(log("second")).find("question:"), std::string::npos)
        << test::readText(log("second"));
    ASSERT_TRUE(decodeRecovery(test::readBytes(recoveryFile())));
    EXPECT_EQ(decodeRecovery(test::readBytes(recoveryFile()))->image, typed);

    kill(first, SIGKILL);
    EXPECT_EQ(finish(first), 128 + SIGKILL);

    // The next start asks, and Yes gives back the exact channels; saved and
    // closed cleanly, nothing is left to recover.
    const fs::path saved = dir / "recovered.tw";
    const pid_t third = start("third", "answer Yes\n"
                                       "file " +
                                           saved.string() +
                                           "\n"
                                           "menu mnuFile_SaveAs\n"
                                           "menu mnuFile_Exit\n");
    EXPECT_EQ(finish(third), 0) << test::readText(dir / "third.err");
    const std::string out = test::readText(log("third"));
    EXPECT_NE(out.find("question: The program did not end normally. Restore the unsaved channels?"),
              std::string::npos)
        << out;
    const DataFileContent file = readDataFile(saved);
    ASSERT_EQ(file.status, DataFileStatus::Ok);
    EXPECT_EQ(file.image, typed);
    EXPECT_FALSE(fs::exists(recoveryFile()));

    // And the start after that has nothing to ask.
    const pid_t fourth = start("fourth", "menu mnuFile_Exit\n");
    EXPECT_EQ(finish(fourth), 0);
    EXPECT_EQ(test::readText(log("fourth")).find("question:"), std::string::npos)
        << test::readText(log("fourth"));
}

TEST_F(CrashRecovery, NoAtTheRestoreQuestionDiscardsTheChannels) {
    const pid_t first = start("first", std::string(kTyping) + "wait 60000\n");
    ASSERT_TRUE(waitForRecovery(typedImage()));
    kill(first, SIGKILL);
    finish(first);

    const pid_t again = start("again", "answer No\nmenu mnuFile_Exit\n");
    EXPECT_EQ(finish(again), 0);
    const std::string out = test::readText(log("again"));
    // One question only: the restore; the document after No is a new one.
    EXPECT_NE(out.find("question: The program did not end normally."), std::string::npos) << out;
    EXPECT_EQ(out.find("question: File has been modified"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(recoveryFile()));
}

} // namespace
} // namespace rv47
