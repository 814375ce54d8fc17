#include "persistence/qsettings_store.h"
#include <QSettings>
namespace rv47 {
QSettingsStore::QSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "rv47",
                                            "rv47")) {}
QSettingsStore::QSettingsStore(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}
QSettingsStore::~QSettingsStore() = default;
std::string QSettingsStore::GetKeyValue(std::string_view, std::string_view) const {
    return {};
}
bool QSettingsStore::SetKeyValue(std::string_view, std::string_view, std::string_view) {
    return false;
}
QString QSettingsStore::fileName() const {
    return settings_->fileName();
}
} // namespace rv47
