#pragma once

#include <QString>
#include <QList>
#include <memory>
#include <utility>

class QSettings;

namespace wxa {

// The program's settings store, standing in for the registry: values are
// texts addressed by section ("Registration", "General", "Communication",
// "CustomForms") and key, under the application name.
//
// Backed by an INI file. Qt keeps keys of a group called "General" in an INI
// section "[%General]" (plain "[General]" is its own top level); that is
// Qt's business and round-trips, so callers just use the section name.
class Settings {
public:
    // A file at iniPath that cannot be read as settings (not text, or not
    // of this format) is never written over: it is set aside under a name
    // of its own beside it, and the settings start empty.
    explicit Settings(const QString& iniPath);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    QString get(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    bool contains(const QString& section, const QString& key) const;
    void save(const QString& section, const QString& key, const QString& value);
    // Several values of a section in one write of the file: a process that
    // stops meanwhile leaves either all of them or none.
    void saveAll(const QString& section, const QList<std::pair<QString, QString>>& values);
    void remove(const QString& section, const QString& key);
    // Writes pending changes to disk; raises an error when the file cannot be written.
    void sync();
    // Takes in what was changed in the file since it was last read (an
    // edit made while the program runs); a file that cannot be read leaves
    // the values as they were.
    void reload();

    QString fileName() const;
    // Where the file found unreadable at the start was set aside; empty when
    // it was read (or there was none).
    const QString& setAsidePath() const { return setAside_; }

private:
    static QString path(const QString& section, const QString& key);
    std::unique_ptr<QSettings> store_;
    QString setAside_;
};

}  // namespace wxa
