#include "persistence/qsettings_store.h"

#include "persistence/safe_file.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <filesystem>
#include <system_error>

namespace rv47 {

namespace {

namespace fs = std::filesystem;

// "SoftWare\ \RV47" -> "SoftWare/ /RV47": QSettings separates groups by "/".
QString groupOf(std::string_view keyPath) {
    QString g = QString::fromUtf8(keyPath.data(), static_cast<qsizetype>(keyPath.size()));
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return g;
}

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Keys of the current group whose name matches without regard to case.
QStringList matchingKeys(const QSettings& settings, std::string_view valueName) {
    QStringList out;
    const QString wanted = qs(valueName);
    for (const QString& key : settings.childKeys())
        if (key.compare(wanted, Qt::CaseInsensitive) == 0)
            out << key;
    return out;
}

// A settings file that may be read: a regular file, or none yet.
bool safeToRead(const fs::path& file) {
    std::error_code ec;
    const fs::file_status link = fs::symlink_status(file, ec);
    if (!fs::exists(link) && !fs::is_symlink(link))
        return true;
    return isReadableRegularFile(file);
}

fs::path pathOf(const QString& file) {
    return fs::path(QFile::encodeName(file).toStdString());
}

QString userIniFile() {
#ifdef _WIN32
    // %APPDATA%\rv47\rv47.ini, where QSettings keeps a user's INI file there.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("rv47"),
                     QStringLiteral("rv47"))
        .fileName();
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/rv47/rv47.ini");
#endif
}

} // namespace

QSettingsStore::QSettingsStore() : fileName_(userIniFile()) {
    if (safeToRead(pathOf(fileName_)))
        settings_ = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                QStringLiteral("rv47"), QStringLiteral("rv47"));
}

QSettingsStore::QSettingsStore(const QString& iniFile) : fileName_(iniFile) {
    if (safeToRead(pathOf(fileName_)))
        settings_ = std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
}

QSettingsStore::~QSettingsStore() = default;

std::string QSettingsStore::readValue(std::string_view keyPath, std::string_view valueName) const {
    if (!settings_)
        return {};
    settings_->beginGroup(groupOf(keyPath));
    const QStringList keys = matchingKeys(*settings_, valueName);
    QString value;
    if (!keys.isEmpty()) {
        const QVariant v = settings_->value(keys.first());
        // An INI value with a comma reads back as a list; join it again.
        value = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", "))
                                                     : v.toString();
    }
    settings_->endGroup();
    return clipStoredText(value.toStdString());
}

bool QSettingsStore::writeValue(std::string_view keyPath, std::string_view valueName,
                                std::string_view value) {
    if (!settings_)
        return false;
    // The same rules as a save of a data file: never replace a device, a
    // pipe, a folder or a read-only file, never follow a link to nowhere.
    const fs::path file = pathOf(fileName_);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (checkWriteTarget(file).refused)
        return false;
    settings_->beginGroup(groupOf(keyPath));
    // The registry keeps one value per name whatever its case; so do we.
    for (const QString& key : matchingKeys(*settings_, valueName))
        settings_->remove(key);
    settings_->setValue(qs(valueName), qs(value));
    settings_->endGroup();
    settings_->sync();
    return settings_->status() == QSettings::NoError && settings_->isWritable();
}

QString QSettingsStore::fileName() const {
    return settings_ ? settings_->fileName() : fileName_;
}

} // namespace rv47
