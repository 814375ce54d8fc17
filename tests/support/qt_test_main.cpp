// main() for widget tests: an offscreen QApplication and private runtime,
// settings, data and state folders, so no test ever touches the user's own
// preferences, backups or recovery files.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string base =
        (std::filesystem::temp_directory_path() / ("rv47-qt-test-" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(base + "/runtime");
    std::filesystem::create_directories(base + "/config");
    std::filesystem::create_directories(base + "/data");
    std::filesystem::create_directories(base + "/state");
    std::filesystem::permissions(base + "/runtime", std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (base + "/state").c_str(), 1);

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    return rc;
}
