/*
 * Keeps dated copies of radio images in one folder and thins them out by count and age. saveBackup
 * runs the whole path: it makes the folder, builds a name from the time and the image's band,
 * writes the file, then prunes. The file name is the only record of a backup's time, so
 * backupFileName and parseBackupName must agree on the format; a name the parser refuses is
 * neither listed nor pruned. listBackups sorts newest first, and backupsToPrune counts on that
 * order because it judges by position.
 */
#include "persistence/backups.h"

#include "model/app_settings.h"
#include "model/app_state.h"
#include "model/channel_table.h"
#include "model/document.h"
#include "model/settings.h"
#include "model/text_format.h"
#include "persistence/data_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

namespace rv47 {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kExtension = ".tw";
// The tries for a free name within one second. It must stay within the four digits parseBackupName
// allows for a sequence, or the last files would drop out of the list.
constexpr int kMaxSequence = 1000;
constexpr std::time_t kSecondsPerDay = 24 * 60 * 60;

std::tm localTime(std::time_t when) {
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &when);
#else
    localtime_r(&when, &tm);
#endif
    return tm;
}

// Callers pass only checked digits, at most four of them, so the int cannot overflow.
int number(std::string_view digits) {
    int v = 0;
    for (const char c : digits)
        v = v * 10 + (c - '0');
    return v;
}

// "400", "433.5": digits with at most one point between digits.
bool isLimit(std::string_view s) {
    // The length caps are 4 characters for a whole number and 8 with a point, so "400" and "433.5"
    // pass and "43350" does not.
    const std::size_t dot = s.find('.');
    if (dot == std::string_view::npos)
        return allDigits(s) && s.size() <= 4;
    return allDigits(s.substr(0, dot)) && allDigits(s.substr(dot + 1)) && s.size() <= 8;
}

bool isBand(std::string_view s) {
    const std::size_t dash = s.find('-');
    return dash != std::string_view::npos && isLimit(s.substr(0, dash)) &&
           isLimit(s.substr(dash + 1));
}

// The main window's state after opening a file that holds the image.
std::unique_ptr<AppState> decoded(const RadioImage& image, const NumberFormat& format) {
    auto s = std::make_unique<AppState>();
    // Startup values go in first, so the format and image set below replace them and not the other
    // way round.
    startupState(*s, AppSettings{});
    s->numberFormat = format;
    s->image = image;
    takeSnapshot(*s);
    loadImage(*s);
    return s;
}

} // namespace

fs::path defaultBackupFolder() {
    const auto fromEnv = [](const char* name) -> fs::path {
        const char* v = std::getenv(name);
        return v && *v ? fs::path(v) : fs::path();
    };
#ifdef _WIN32
    const fs::path base = fromEnv("LOCALAPPDATA");
    return base.empty() ? fs::path() : base / "rv47" / "backups";
#else
    // The XDG rule: a relative XDG_DATA_HOME is ignored.
    fs::path base = fromEnv("XDG_DATA_HOME");
    if (base.empty() || !base.is_absolute()) {
        // With HOME missing too the result is an empty path, which saveBackup reports as an error
        // instead of writing to the current directory.
        const fs::path home = fromEnv("HOME");
        if (home.empty())
            return {};
        base = home / ".local" / "share";
    }
    return base / "rv47" / "backups";
#endif
}

std::string backupBandText(const RadioImage& image) {
    AppState s;
    s.image = image;
    loadBandLimits(s);
    return shortestDecimal(s.bandLow) + "-" + shortestDecimal(s.bandHigh);
}

std::string backupFileName(std::time_t when, std::string_view band, int sequence) {
    const std::tm tm = localTime(when);
    // Room for six ints of full width: 66 characters, five separators and the terminator make 72.
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d%02d%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::string name = std::string(stamp) + "_" + std::string(band);
    // The first file of a second has no suffix, which is why parseBackupName refuses "_1" and
    // reads a missing suffix as sequence 1.
    if (sequence > 1)
        name += "_" + std::to_string(sequence);
    return name + std::string(kExtension);
}

std::optional<BackupName> parseBackupName(std::string_view name) {
    // YYYY-MM-DD_HHMMSS_ is 18 characters.
    if (name.size() < 18 + 3 + kExtension.size() ||
        name.substr(name.size() - kExtension.size()) != kExtension)
        return std::nullopt;
    name.remove_suffix(kExtension.size());
    if (!allDigits(name.substr(0, 4)) || name[4] != '-' || !allDigits(name.substr(5, 2)) ||
        name[7] != '-' || !allDigits(name.substr(8, 2)) || name[10] != '_' ||
        !allDigits(name.substr(11, 6)) || name[17] != '_')
        return std::nullopt;

    BackupName out;
    std::string_view rest = name.substr(18);
    const std::size_t underscore = rest.find('_');
    if (underscore != std::string_view::npos) {
        const std::string_view seq = rest.substr(underscore + 1);
        if (!allDigits(seq) || seq.size() > 4 || number(seq) < 2)
            return std::nullopt;
        out.sequence = number(seq);
        rest = rest.substr(0, underscore);
    }
    if (!isBand(rest))
        return std::nullopt;
    out.band = std::string(rest);

    std::tm tm{};
    tm.tm_year = number(name.substr(0, 4)) - 1900;
    tm.tm_mon = number(name.substr(5, 2)) - 1;
    tm.tm_mday = number(name.substr(8, 2));
    tm.tm_hour = number(name.substr(11, 2));
    tm.tm_min = number(name.substr(13, 2));
    tm.tm_sec = number(name.substr(15, 2));
    // Second 60 is let through because a local time may hold a leap second.
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
        tm.tm_min > 59 || tm.tm_sec > 60)
        return std::nullopt;
    // Minus one lets mktime work out daylight saving for that date; zero would read summer times
    // as standard time.
    tm.tm_isdst = -1;
    out.time = std::mktime(&tm);
    // Each part has a fixed width, so comparing two stamps as text orders them by time, as
    // listBackups does.
    out.stamp = std::string(name.substr(0, 10)) + " " + std::string(name.substr(11, 2)) + ":" +
                std::string(name.substr(13, 2)) + ":" + std::string(name.substr(15, 2));
    return out;
}

std::vector<BackupEntry> listBackups(const fs::path& folder) {
    std::vector<BackupEntry> out;
    std::error_code ec;
    // A folder that cannot be opened sets ec and the loop never starts. An entry whose type cannot
    // be read is only skipped: the increment overwrites ec before the condition looks at it again.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        if (auto name = parseBackupName(it->path().filename().string()))
            out.push_back({it->path(), std::move(*name)});
    }
    // The name orders them: its stamp, then its sequence (not the file's times,
    // which a copy or a restore changes).
    std::sort(out.begin(), out.end(), [](const BackupEntry& a, const BackupEntry& b) {
        if (a.name.stamp != b.name.stamp)
            return a.name.stamp > b.name.stamp;
        if (a.name.sequence != b.name.sequence)
            return a.name.sequence > b.name.sequence;
        return a.path.filename() > b.path.filename();
    });
    return out;
}

BackupSummary summarizeImage(const RadioImage& image, const NumberFormat& format,
                             std::size_t firstCount) {
    const auto s = decoded(image, format);
    BackupSummary out;
    out.channelCount = s->channelCount();
    out.bandText = shortestDecimal(s->bandLow) + " - " + shortestDecimal(s->bandHigh) + " MHz";
    // Channel n sits in row n, so the walk starts at 1 and ends early once firstCount frequencies
    // are found.
    for (int row = 1; row < s->channels.rows() && out.firstChannels.size() < firstCount; ++row) {
        const std::string& rx = s->channels.cell(row, col::kRxFreq);
        if (!rx.empty())
            out.firstChannels.push_back(rx);
    }
    return out;
}

std::vector<fs::path> backupsToPrune(const std::vector<BackupEntry>& newestFirst,
                                     const BackupRetention& retention, std::time_t now) {
    const std::time_t oldestKept =
        now - static_cast<std::time_t>(std::max(retention.keepDays, 0)) * kSecondsPerDay;
    std::vector<fs::path> out;
    for (std::size_t i = 0; i < newestFirst.size(); ++i) {
        // Either rule alone keeps a file. With keepCount 2 and keepDays 1, entries 0 and 1 stay at
        // any age and entry 2 stays only if it is at most 86400 seconds old. A count below 1 still
        // keeps the newest.
        const bool byCount = static_cast<int>(i) < std::max(retention.keepCount, 1);
        const bool byAge = newestFirst[i].name.time >= oldestKept;
        if (!byCount && !byAge)
            out.push_back(newestFirst[i].path);
    }
    return out;
}

int pruneBackups(const fs::path& folder, const BackupRetention& retention, std::time_t now,
                 const fs::path& spare) {
    int removed = 0;
    for (const fs::path& p : backupsToPrune(listBackups(folder), retention, now)) {
        // Paths compare by their text, which works for saveBackup because the listing and the
        // spare are both built from the same folder path.
        if (!spare.empty() && p == spare)
            continue;
        // A file that cannot be removed is left out of the count and does not stop the others.
        std::error_code ec;
        if (fs::remove(p, ec))
            ++removed;
    }
    return removed;
}

BackupResult saveBackup(const fs::path& folder, const RadioImage& image,
                        const BackupRetention& retention, std::time_t now) {
    BackupResult result;
    if (folder.empty()) {
        result.error = "no folder for backups";
        return result;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The error code decides, since create_directories also returns false when the folder is
    // already there.
    if (ec) {
        result.error = ec.message();
        return result;
    }
    const std::string band = backupBandText(image);
    fs::path target;
    for (int sequence = 1; sequence <= kMaxSequence; ++sequence) {
        const fs::path candidate = folder / backupFileName(now, band, sequence);
        // symlink_status looks at the link itself, so a link to nothing still counts as a taken
        // name.
        if (!fs::exists(fs::symlink_status(candidate, ec))) {
            target = candidate;
            break;
        }
    }
    if (target.empty()) {
        result.error = std::make_error_code(std::errc::file_exists).message();
        return result;
    }
    // Pruning comes only after a successful write, so a failed backup costs no older one.
    const WriteResult written = writeDataFile(target, image);
    if (!written.ok) {
        result.error = written.error;
        return result;
    }
    result.ok = true;
    result.path = target;
    // The backup just made stays whatever the clock says about its name.
    pruneBackups(folder, retention, now, target);
    return result;
}

} // namespace rv47
