#include "persistence/qsettings_store.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace rv47 {
namespace {

// Each test starts from an empty settings file in the private config folder
// that the test main sets up; the user's own settings are never touched.
class QSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* config = std::getenv("XDG_CONFIG_HOME");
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
        QSettingsStore store;
        EXPECT_TRUE(store.SetKeyValue(kPreferencesKeyPath, "gbRows", "33"));
    }
    QSettingsStore again;
    EXPECT_EQ(again.GetKeyValue(kPreferencesKeyPath, "gbRows"), "33");
    EXPECT_EQ(again.GetKeyValue("SoftWare\\RV47", "gbRows"), ""); // another key path
    QSettings raw(again.fileName(), QSettings::IniFormat);
    EXPECT_EQ(raw.value("SoftWare/ /RV47/gbRows").toString(), "33");
}

TEST_F(QSettingsStoreTest, MatchesNamesWithoutRegardToCase) {
    {
        QSettings raw(QSettingsStore().fileName(), QSettings::IniFormat);
        raw.setValue("SoftWare/ /RV47/Language", "0");
    }
    QSettingsStore store;
    EXPECT_EQ(store.GetKeyValue(kPreferencesKeyPath, "language"), "0");
    EXPECT_TRUE(store.SetKeyValue(kPreferencesKeyPath, "language", "1"));
    QSettings raw(store.fileName(), QSettings::IniFormat);
    raw.beginGroup("SoftWare/ /RV47");
    EXPECT_EQ(raw.childKeys(), QStringList{"language"}); // one value, not two
    EXPECT_EQ(store.GetKeyValue(kPreferencesKeyPath, "LANGUAGE"), "1");
}

TEST_F(QSettingsStoreTest, PreferencesRoundTrip) {
    QSettingsStore store;
    EXPECT_EQ(readAppSettings(store), AppSettings{}); // first start
    const AppSettings chosen{136.5, 174, 0, 3, 33};
    writeAppSettings(store, chosen);
    QSettingsStore nextRun;
    EXPECT_EQ(readAppSettings(nextRun), chosen);
    EXPECT_EQ(nextRun.GetKeyValue(kPreferencesKeyPath, "Model-FreqL"), "136.5");
}

TEST_F(QSettingsStoreTest, OutOfRangeStoredValuesFallBack) {
    {
        QSettings raw(QSettingsStore().fileName(), QSettings::IniFormat);
        raw.setValue("SoftWare/ /RV47/gbRows", "150");
        raw.setValue("SoftWare/ /RV47/Language", "7");
        raw.setValue("SoftWare/ /RV47/gbPort", "0");
        raw.setValue("SoftWare/ /RV47/Model-FreqL", "136.5MHz");
    }
    const AppSettings s = readAppSettings(QSettingsStore());
    EXPECT_EQ(s.GridRows, 17);
    EXPECT_EQ(s.LanguageIndex, 1);
    EXPECT_EQ(s.PortNumber, 1);
    EXPECT_EQ(s.BandLow, 136.5);
}

TEST_F(QSettingsStoreTest, AnUnwritableFileReportsFailure) {
    QSettingsStore store(QStringLiteral("/proc/rv47-not-writable/rv47.ini"));
    EXPECT_FALSE(store.SetKeyValue(kPreferencesKeyPath, "gbRows", "33"));
}

} // namespace
} // namespace rv47
