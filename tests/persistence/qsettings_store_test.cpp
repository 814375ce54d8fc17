/*
 * Tests the settings store against real INI files, using raw QSettings objects to plant keys or to
 * look at what was stored. The fixture deletes the default file before and after each test, so a
 * second store built in a test finds only what that test wrote. Cases that could block on a pipe
 * or device run in a forked child, which reports through its exit status because assertions
 * failing there would not reach the parent's result. Tests that need odd paths or permissions pass
 * a file of their own to the store.
 */
#include "persistence/qsettings_store.h"

#include "test_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace rv47 {
namespace {

namespace fs = std::filesystem;

// Each test starts from an empty settings file in the private config folder
// that the test main sets up; the user's own settings are never touched.
class QSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        // This check comes before the next one because building a std::string from a null pointer
        // is undefined.
        ASSERT_NE(config, nullptr);
        ASSERT_NE(std::string(config).find("rv47-qt-test"), std::string::npos);
        QFile::remove(QSettingsStore().fileName());
    }
    void TearDown() override { QFile::remove(QSettingsStore().fileName()); }
};

TEST_F(QSettingsStoreTest, LivesInTheUsersConfigFolder) {
    QSettingsStore store;
    const QString expected =
        QDir(QString::fromLocal8Bit(std::getenv("XDG_CONFIG_HOME"))).filePath("rv47/rv47.ini");
    EXPECT_EQ(store.fileName(), expected);
}

TEST_F(QSettingsStoreTest, KeepsTheBlankComponentAndReadsBackInANewRun) {
    {
        // The scope destroys this store before the next one is built, standing in for the end of
        // one run and the start of another.
        QSettingsStore store;
        EXPECT_TRUE(store.writeValue(kPreferencesKeyPath, "gbRows", "33"));
    }
    QSettingsStore again;
    EXPECT_EQ(again.readValue(kPreferencesKeyPath, "gbRows"), "33");
    EXPECT_EQ(again.readValue("SoftWare\\RV47", "gbRows"), ""); // another key path
    QSettings raw(again.fileName(), QSettings::IniFormat);
    // QSettings separates groups with '/', so the blank component shows up as a group whose name
    // is a single space.
    EXPECT_EQ(raw.value("SoftWare/ /RV47/gbRows").toString(), "33");
}

TEST_F(QSettingsStoreTest, MatchesNamesWithoutRegardToCase) {
    {
        // The key is planted with a capital L; the destructor at the end of the scope flushes it
        // to disk before the store looks.
        QSettings raw(QSettingsStore().fileName(), QSettings::IniFormat);
        raw.setValue("SoftWare/ /RV47/Language", "0");
    }
    QSettingsStore store;
    EXPECT_EQ(store.readValue(kPreferencesKeyPath, "language"), "0");
    EXPECT_TRUE(store.writeValue(kPreferencesKeyPath, "language", "1"));
    QSettings raw(store.fileName(), QSettings::IniFormat);
    // childKeys() lists only the keys directly inside the current group. The remaining key has the
    // spelling of the last write, "language", so the older "Language" must be gone.
    raw.beginGroup("SoftWare/ /RV47");
    EXPECT_EQ(raw.childKeys(), QStringList{"language"}); // one value, not two
    EXPECT_EQ(store.readValue(kPreferencesKeyPath, "LANGUAGE"), "1");
}

TEST_F(QSettingsStoreTest, PreferencesRoundTrip) {
    QSettingsStore store;
    EXPECT_EQ(readAppSettings(store), AppSettings{}); // first start
    const AppSettings chosen{136.5, 174, 0, 3, 33};
    writeAppSettings(store, chosen);
    QSettingsStore nextRun;
    EXPECT_EQ(readAppSettings(nextRun), chosen);
    EXPECT_EQ(nextRun.readValue(kPreferencesKeyPath, "Model-FreqL"), "136.5");
}

TEST_F(QSettingsStoreTest, OutOfRangeStoredValuesFallBack) {
    {
        // Raw QSettings puts these texts into the file without passing through the store's own
        // writing code.
        QSettings raw(QSettingsStore().fileName(), QSettings::IniFormat);
        raw.setValue("SoftWare/ /RV47/gbRows", "150");
        raw.setValue("SoftWare/ /RV47/Language", "7");
        raw.setValue("SoftWare/ /RV47/gbPort", "0");
        raw.setValue("SoftWare/ /RV47/Model-FreqL", "136.5MHz");
    }
    const AppSettings s = readAppSettings(QSettingsStore());
    // Bad numbers are replaced one by one: 150 rows becomes 17, language 7 becomes 1 and port 0
    // becomes 1.
    EXPECT_EQ(s.gridRows, 17);
    EXPECT_EQ(s.languageIndex, 1);
    EXPECT_EQ(s.portNumber, 1);
    EXPECT_EQ(s.bandLow, 136.5);
}

// A settings path that is no regular file is neither read (a pipe would hang
// the start) nor replaced (a device node was once replaced by a regular file).
TEST_F(QSettingsStoreTest, ASettingsPathThatIsNoRegularFileIsLeftAloneAndGivesTheDefaults) {
    test::TempDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe.ini").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.ini");
    fs::create_symlink(dir / "pipe.ini", dir / "link-to-pipe.ini");
    fs::create_symlink(dir / "nowhere.ini", dir / "dangling.ini");
    // Making a device node needs privileges, so this case joins the list only when mknod succeeds.
    const bool device = mknod((dir / "device").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    if (device)
        fs::create_symlink(dir / "device", dir / "link-to-device.ini");
    std::vector<std::string> names = {"pipe.ini", "folder.ini", "link-to-pipe.ini", "dangling.ini"};
    if (device)
        names.push_back("link-to-device.ini");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const QString file = QString::fromStdString((dir / name).string());
        // In a child with an alarm, so a store that blocks fails instead of hanging.
        const pid_t child = fork();
        if (child == 0) {
            // SIGALRM ends the child by default, which makes WIFEXITED false in the parent, so a
            // blocked store counts as a failure.
            alarm(5);
            QSettingsStore store(file);
            const bool ok = !store.usable() && readAppSettings(store) == AppSettings{} &&
                            !store.writeValue(kPreferencesKeyPath, "gbRows", "33");
            // Its outcome is not part of ok; the parent's checks after the loop show whether it
            // left the paths alone.
            writeAppSettings(store, AppSettings{136, 174, 0, 3, 33});
            // _exit skips the exit handlers and stream buffers copied from the parent, so the
            // child cannot repeat the test program's output or cleanup.
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(fs::status(dir / "pipe.ini").type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_directory(dir / "folder.ini"));
    // symlink_status looks at the link itself, while status would follow it to the missing target.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "dangling.ini")));
    EXPECT_FALSE(fs::exists(dir / "nowhere.ini"));
    if (device) {
        EXPECT_EQ(fs::status(dir / "device").type(), fs::file_type::character);
    }
}

TEST_F(QSettingsStoreTest, ThePipeInTheUsersOwnPlaceDoesNotHangTheStart) {
    const QString file = QSettingsStore().fileName();
    // SetUp removes only the file, so the folder may not exist yet, and mkfifo does not create
    // parent folders.
    QDir().mkpath(QFileInfo(file).path());
    ASSERT_EQ(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    const pid_t child = fork();
    if (child == 0) {
        alarm(5);
        QSettingsStore store;
        _exit(readAppSettings(store) == AppSettings{} ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(QFileInfo(file).isFile()); // still the pipe
}

TEST_F(QSettingsStoreTest, AReadOnlySettingsFileIsReadButNeverReplaced) {
    test::TempDir dir;
    const fs::path ini = dir / "rv47.ini";
    {
        QSettings raw(QString::fromStdString(ini.string()), QSettings::IniFormat);
        raw.setValue("SoftWare/ /RV47/gbRows", "40");
    }
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read);
    const std::vector<std::uint8_t> before = test::readBytes(ini);
    QSettingsStore store(QString::fromStdString(ini.string()));
    EXPECT_EQ(readAppSettings(store).gridRows, 40);
    EXPECT_FALSE(store.writeValue(kPreferencesKeyPath, "gbRows", "33"));
    EXPECT_EQ(test::readBytes(ini), before);
}

TEST_F(QSettingsStoreTest, AnUnwritableFileReportsFailure) {
    // The kernel lets nobody create folders or files directly under /proc, not even root, so the
    // write fails for every user.
    QSettingsStore store(QStringLiteral("/proc/rv47-not-writable/rv47.ini"));
    EXPECT_FALSE(store.writeValue(kPreferencesKeyPath, "gbRows", "33"));
}

} // namespace
} // namespace rv47
