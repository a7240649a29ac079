#include "Settings.h"

#include "Error.h"
#include "FaultPoint.h"

#include <QStringList>

#include <QSettings>

namespace wxa {

Settings::Settings(const QString& iniPath) : store_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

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
