#pragma once

#include <QString>
#include <QStringList>
#include <QList>
#include <functional>
#include <memory>
#include <utility>

namespace wxa {

// The program's settings store, standing in for the registry: values are
// texts addressed by section ("Registration", "General", "Communication",
// "CustomForms") and key, under the application name. As in the registry,
// names match whatever their letter case: "[general]" typed by hand is the
// section "General", and the program writes a name as it spells it.
//
// Backed by a plain INI file that a user reads and edits: one "[Section]"
// per section, "General" like any other, then "Key=Value" lines; a line
// that starts with ";" or "#" is a comment, and so is the rest of a section
// line after its bracket. A line ends at LF, CR or both. A value is taken as typed,
// blanks around it aside; a backslash starts an escape as in C ("\\",
// "\"", "\n", "\t", "\x1F"), a value with blanks at its ends is written in
// double quotes, and one that starts with "@" is written with "@@". Files
// an earlier build wrote with Qt's own INI format ("[%General]", keys
// with "%20") are read too: where "[General]" and "[%General]" both give a
// key, the "[General]" line wins. A line that is not UTF-8 is read as
// Latin-1, as an editor of another code page saves it; the other lines stay
// UTF-8. The file is written whole, UTF-8, through a new file beside it
// ("wxa.ini.wxa-XXXXXX") renamed over it; comments are not kept.
//
// The file may be edited while the program runs: each write, and reload(),
// first reads it again when it differs from what the program last read or
// wrote, and takes in the user's edits; a value the program changed and
// has not written yet stays as the program has it, and so does every value
// of the keys the program keeps as its own (keepOwn). A file that holds no
// setting at all (emptied) counts as removed: the values the program holds
// are written to it. A changed file that cannot be read as settings is kept
// under a name of its own (the handler set by onSetAside is told), and the
// values the program holds are written to a new file. An edit saved while
// the program writes its new file is read and taken in before that file
// replaces it.
class Settings {
public:
    // A file at iniPath that cannot be read as settings (not text, or not
    // of this format) is never written over: it is set aside under a name
    // of its own beside it, and the settings start empty. The new files of
    // writes that were stopped ("wxa.ini.wxa-XXXXXX" beside it) are removed;
    // no other file is.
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
    // Writes pending changes to disk. A file that cannot be written (read-
    // only, a full disk) never stops the caller: the values stay in memory
    // for this run, the write is tried again at each change, and the first
    // failure (the first again after a write that succeeded) is told to the
    // handler set by onWriteFailure.
    void sync();
    // Takes in what was changed in the file since it was last read or
    // written (an edit made while the program runs), and writes what is
    // still to be written; a file that cannot be opened leaves the values as
    // they were.
    void reload();

    // The keys of section whose values are the program's own from now on:
    // what it holds for them (read from the file at the start, or set since)
    // is what it acts on, so a re-read never takes them from the file, and a
    // file that holds other values for them, or lacks them, or holds them
    // where the program holds none, gets the program's values back at the
    // next write (reload() and sync() write then too).
    void keepOwn(const QString& section, const QStringList& keys);

    QString fileName() const;
    // Where the file found unreadable at the start was set aside; empty when
    // it was read (or there was none).
    const QString& setAsidePath() const { return setAside_; }

    // Why the last write of the file failed (the system's words), empty
    // once a write succeeded: while it is not empty the file does not tell
    // what the program stores.
    const QString& writeError() const { return writeError_; }
    using WriteFailure = std::function<void(const QString& file, const QString& why)>;
    void onWriteFailure(WriteFailure handler) { onWriteFailure_ = std::move(handler); }
    // Told when the file, changed while the program runs, could not be read
    // and was kept under the name keptAs.
    using SetAside = std::function<void(const QString& file, const QString& keptAs)>;
    void onSetAside(SetAside handler) { onSetAside_ = std::move(handler); }

    // Test equipment: makes every write of the file at a path fail, for the
    // reason the hook gives (empty: the write goes ahead), as a file the
    // user may not write does; the tests run as root, who writes any file.
    using WriteFault = std::function<QString(const QString& path)>;
    static void setWriteFault(WriteFault fault);
    // Test equipment: called with the file's path once each new file is
    // written beside it and just before the file is read again and the new
    // one renamed over it (a hand edit saved at that instant).
    using BeforeRename = std::function<void(const QString& path)>;
    static void setBeforeRename(BeforeRename hook);

private:
    struct Store;
    using Name = std::pair<QString, QString>;  // section and key, letter case folded
    Name name(const QString& section, const QString& key) const;
    void commit(const QList<Name>& changed);
    void failed(const QString& why);

    std::unique_ptr<Store> store_;
    QString setAside_;
    QString writeError_;
    bool failureTold_ = false;
    WriteFailure onWriteFailure_;
    SetAside onSetAside_;
};

}  // namespace wxa
