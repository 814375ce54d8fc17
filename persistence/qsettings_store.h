#pragma once

// The preference store on QSettings: an INI file in the user's config folder
// (~/.config/rv47/rv47.ini; XDG_CONFIG_HOME moves it). Key path components
// become groups ("SoftWare\ \RV47" -> "SoftWare/ /RV47", the blank kept);
// value names are matched without regard to case, as the registry does.
//
// The file is read only when it is a regular file (a pipe there would hang
// the start, a device would be read as settings) and written only by the
// rules of a safe save (a regular file the user may write, or none yet):
// otherwise the store reads as empty, so the defaults apply, and every
// write fails.

#include "persistence/preferences.h"

#include <QString>

#include <memory>

class QSettings;

namespace rv47 {

class QSettingsStore final : public KeyValueStore {
public:
    /// QSettings(IniFormat, UserScope, "rv47", "rv47").
    QSettingsStore();
    /// A store on an explicit INI file (tools and tests).
    explicit QSettingsStore(const QString& iniFile);
    ~QSettingsStore() override;

    std::string readValue(std::string_view keyPath, std::string_view valueName) const override;
    bool writeValue(std::string_view keyPath, std::string_view valueName,
                    std::string_view value) override;

    /// Path of the file behind the store.
    QString fileName() const;
    /// False when the file is no regular file and is left alone.
    bool usable() const { return settings_ != nullptr; }

private:
    QString fileName_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace rv47
