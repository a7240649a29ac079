#include "Settings.h"

#include "Error.h"
#include "FaultPoint.h"
#include "Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace wxa {

namespace {

// A settings file is text: a NUL byte says it is some other kind of file,
// which the INI reader would take apart into nonsense values.
bool holdsBinary(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(1 << 16).contains('\0');
}

}  // namespace

Settings::Settings(const QString& iniPath) : store_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {
    if (!QFileInfo::exists(iniPath) || (store_->status() != QSettings::FormatError && !holdsBinary(iniPath))) return;
    const QString kept = damagedNameFor(iniPath);
    store_.reset();
    if (QFile::rename(iniPath, kept)) setAside_ = kept;
    store_ = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
}

Settings::~Settings() = default;

QString Settings::path(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }

QString Settings::get(const QString& section, const QString& key, const QString& defaultValue) const {
    return store_->value(path(section, key), defaultValue).toString();
}

bool Settings::contains(const QString& section, const QString& key) const {
    return store_->contains(path(section, key));
}

void Settings::save(const QString& section, const QString& key, const QString& value) {
    store_->setValue(path(section, key), value);
    sync();
    fault::point(QStringLiteral("setting ") + key);
}

void Settings::saveAll(const QString& section, const QList<std::pair<QString, QString>>& values) {
    QStringList keys;
    for (const auto& [key, value] : values) {
        store_->setValue(path(section, key), value);
        keys << key;
    }
    sync();
    fault::point(QStringLiteral("settings ") + keys.join(QLatin1Char(',')));
}

void Settings::remove(const QString& section, const QString& key) {
    store_->remove(path(section, key));
    sync();
}

void Settings::sync() {
    store_->sync();
    if (store_->status() != QSettings::NoError)
        throw Error(err::PathAccess, QStringLiteral("The settings file %1 cannot be written").arg(store_->fileName()));
}

void Settings::reload() { store_->sync(); }

QString Settings::fileName() const { return store_->fileName(); }

}  // namespace wxa
