#include "Settings.h"

#include "FaultPoint.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace wxa {

namespace {

bool isHexDigit(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

QString hexOf(char16_t c) { return QString::number(uint(c), 16).toUpper(); }

// Keys and section names: "%XX" and "%UXXXX" stand for a character, a
// backslash for the "/" of a key below a key (Qt's own INI escapes, which
// files of earlier builds hold); anything else is as typed.
QString unescapedKey(QStringView text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\') {
            out += u'/';
            continue;
        }
        if (c == u'%') {
            const bool wide = i + 1 < text.size() && text[i + 1] == u'U';
            const qsizetype digits = wide ? 4 : 2, from = i + (wide ? 2 : 1);
            bool ok = from + digits <= text.size();
            const uint code = ok ? text.sliced(from, digits).toUInt(&ok, 16) : 0;
            if (ok) {
                out += QChar(char16_t(code));
                i = from + digits - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString escapedKey(const QString& key) {
    QString out;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t c = key[i].unicode();
        const bool edge = (i == 0 || i == key.size() - 1) && key[i].isSpace();
        if (c == '/')
            out += u'\\';
        else if (edge || c < 0x20 || c == 0x7F || QStringView(u"%=\\[];#").contains(QChar(c)))
            out += QLatin1Char('%') + QStringLiteral("%1").arg(uint(c), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += QChar(c);
    }
    return out;
}

// The text between a value's double quotes, when the value is one quoted
// text: its first unescaped quote after the opening one is its last character.
std::optional<QStringView> quotedText(QStringView value) {
    if (value.size() < 2 || value.front() != u'"') return std::nullopt;
    for (qsizetype i = 1; i < value.size(); ++i) {
        if (value[i] == u'\\') ++i;
        else if (value[i] == u'"') return i == value.size() - 1 ? std::optional(value.sliced(1, i - 1)) : std::nullopt;
    }
    return std::nullopt;
}

QString unescapedValue(QStringView value) {
    if (const auto inner = quotedText(value)) value = *inner;
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const char16_t e = value[++i].unicode();
        static constexpr std::pair<char16_t, char16_t> simple[] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},
                                                                   {'r', '\r'}, {'t', '\t'}, {'v', '\v'}, {'"', '"'},
                                                                   {'\'', '\''}, {'?', '?'}, {'\\', '\\'}};
        if (const auto* s = std::find_if(std::begin(simple), std::end(simple), [e](auto p) { return p.first == e; });
            s != std::end(simple)) {
            out += QChar(s->second);
        } else if ((e == 'x' && i + 1 < value.size() && isHexDigit(value[i + 1].unicode())) || (e >= '0' && e <= '7')) {
            // As many digits as follow, as Qt reads them.
            const int base = e == 'x' ? 16 : 8;
            uint code = e == 'x' ? 0 : e - '0';
            while (i + 1 < value.size() && (base == 16 ? isHexDigit(value[i + 1].unicode())
                                                       : value[i + 1] >= u'0' && value[i + 1] <= u'7'))
                code = code * base + uint(QString(value[++i]).toUInt(nullptr, base));
            out += QChar(char16_t(code));
        } else {
            out += u'\\';  // not an escape: a Windows path typed by hand keeps its backslashes
            out += QChar(e);
        }
    }
    if (out.startsWith(QLatin1String("@@"))) out.remove(0, 1);
    return out;
}

QString escapedValue(const QString& value) {
    QString body = value.startsWith(u'@') ? QStringLiteral("@") : QString();
    bool hexNext = false;  // a hex digit after "\x.." would be read as part of the code
    for (const QChar ch : value) {
        const char16_t c = ch.unicode();
        if (hexNext && isHexDigit(c)) {
            body += QStringLiteral("\\x") + hexOf(c);
            continue;
        }
        hexNext = false;
        switch (c) {
        case '\\': body += QStringLiteral("\\\\"); break;
        case '"': body += QStringLiteral("\\\""); break;
        case '\n': body += QStringLiteral("\\n"); break;
        case '\r': body += QStringLiteral("\\r"); break;
        case '\t': body += QStringLiteral("\\t"); break;
        default:
            if (c < 0x20 || c == 0x7F) {
                body += QStringLiteral("\\x") + hexOf(c);
                hexNext = true;
            } else {
                body += ch;
            }
        }
    }
    const bool quoted = !body.isEmpty() && (body.front().isSpace() || body.back().isSpace());
    return quoted ? QLatin1Char('"') + body + QLatin1Char('"') : body;
}

// A section only Qt's INI format wrote: its keys give way to the same keys
// in the section a user would type.
const QString QtGeneral = QStringLiteral("%General");

QString folded(const QString& name) { return name.toCaseFolded(); }

// One line of the file as text: UTF-8, or Latin-1 where it is not UTF-8
// (an editor of another code page saved it), whatever the other lines are.
QString decodedLine(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// The new file that a write makes beside the file, "wxa.ini.wxa-Ab3xYz": a
// name no user gives a copy of the file, so that a start may remove it.
const QString TempSuffix = QStringLiteral(".wxa-XXXXXX");

// Whether name is a file that a write stopped half-way left beside the
// settings file named fileName: only a name the program itself gives. A
// copy the user made ("wxa.ini.backup", "wxa.ini.Old123" ...) is never one.
bool leftByStoppedWrite(const QString& name, const QString& fileName) {
    static const QRegularExpression ours(QStringLiteral("^\\.wxa-[A-Za-z0-9]{6}$"));
    return name.startsWith(fileName) && ours.match(name.sliced(fileName.size())).hasMatch();
}

Settings::WriteFault& writeFault() {
    static Settings::WriteFault fault;
    return fault;
}

Settings::BeforeRename& beforeRename() {
    static Settings::BeforeRename hook;
    return hook;
}

// Waits until the file, or the folder, has reached the disk.
void syncToDisk(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The bytes of the file at path; none when there is no file, or it cannot be read.
std::optional<QByteArray> bytesAt(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// What became of a write of the file.
enum class Written {
    Replaced,     // the new file is in place
    FileChanged,  // the file changed since it was read: nothing was replaced
    Failed,
};

// Writes bytes as the whole file at path, replacing it at once; why says
// why it failed. Just before the rename, unchanged (when given) tells whether
// the file is still as it was read; when it is not, nothing is replaced.
Written replaceFile(const QString& given, const QByteArray& bytes, const std::function<bool()>& unchanged,
                    QString& why) {
    why.clear();
    if (writeFault()) why = writeFault()(given);
    if (!why.isEmpty()) return Written::Failed;
    // A link the user made stays: the file it points to is replaced.
    const QString path = QFileInfo(given).isSymLink() ? QFileInfo(given).symLinkTarget() : given;
    const QFileInfo info(path);
    // A file the user may not write is not replaced, though its folder would let it.
    if (info.exists())
        if (QFile file(path); !file.open(QIODevice::ReadWrite | QIODevice::Append)) {
            why = file.errorString();
            return Written::Failed;
        }
    const QFile::Permissions mode = info.exists() ? info.permissions()
                                                  : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                        QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    // A start of another instance may take the new file for one a stopped
    // write left, and remove it before it is renamed: it is written again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QTemporaryFile beside(path + TempSuffix);
        const auto fails = [&](const QString& reason) {
            why = reason;
            return Written::Failed;
        };
        if (!beside.open()) return fails(beside.errorString());
        if (beside.write(bytes) != bytes.size() || !beside.flush()) return fails(beside.errorString());
        if (::fsync(beside.handle()) != 0) return fails(qt_error_string(errno));
        beside.setPermissions(mode);
        if (beforeRename()) beforeRename()(given);
        if (unchanged && !unchanged()) return Written::FileChanged;
        if (::rename(QFile::encodeName(beside.fileName()).constData(), QFile::encodeName(path).constData()) == 0) {
            beside.setAutoRemove(false);
            // The new name is on the disk too, not only the new content.
            syncToDisk(info.absolutePath());
            return Written::Replaced;
        }
        const int error = errno;
        why = qt_error_string(error);
        if (error != ENOENT) break;
    }
    return Written::Failed;
}

}  // namespace

// The values by name, each with its names as spelled and its value.
struct Settings::Store {
    struct Entry {
        QString section, key, value;
    };
    using Values = std::map<Name, Entry>;

    QString path;
    Values values;  // what the program holds
    Values onDisk;  // what the file held when it was last read or written
    std::set<Name> own;  // the keys whose values are the program's (keepOwn)
    std::optional<QByteArray> lastBytes;  // its bytes then; none: there was no file
    // The names as the program spells them, by their folded names.
    std::map<Name, QString> keySpelling;
    QHash<QString, QString> sectionSpelling;

    static std::optional<QString> valueOf(const Values& values, const Name& name) {
        const auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional(it->second.value);
    }

    // The settings in the bytes of a file; none when they are not settings.
    static std::optional<Values> parsed(QByteArrayView data) {
        // A settings file is text: a NUL byte says it is some other kind of file.
        if (data.contains('\0')) return std::nullopt;
        if (data.startsWith("\xEF\xBB\xBF")) data = data.sliced(3);
        Values values;
        std::set<Name> fromQtGeneral;
        QString section;
        bool qtGeneral = false;
        qsizetype from = 0;
        while (from <= data.size()) {
            // A line ends at LF, at CR (an old Mac editor's line end) or at both.
            qsizetype end = from;
            while (end < data.size() && data[end] != '\n' && data[end] != '\r') ++end;
            const QString text = decodedLine(data.sliced(from, end - from));
            from = end + 1;
            const QStringView line = QStringView(text).trimmed();
            if (line.isEmpty() || line.front() == u';' || line.front() == u'#') continue;
            if (line.front() == u'[') {
                const qsizetype close = line.indexOf(u']');
                if (close < 0) return std::nullopt;
                // After the bracket only a comment: a setting typed on the
                // same line would be lost.
                const QStringView rest = line.sliced(close + 1).trimmed();
                if (!rest.isEmpty() && rest.front() != u';' && rest.front() != u'#') return std::nullopt;
                const QStringView sectionName = line.sliced(1, close - 1).trimmed();
                qtGeneral = sectionName.compare(QtGeneral, Qt::CaseInsensitive) == 0;
                section = qtGeneral ? QStringLiteral("General") : unescapedKey(sectionName);
                continue;
            }
            const qsizetype equals = line.indexOf(u'=');
            if (equals <= 0) return std::nullopt;
            const QString key = unescapedKey(line.first(equals).trimmed());
            const Name name{folded(section), folded(key)};
            if (qtGeneral && values.count(name) && !fromQtGeneral.count(name)) continue;
            values[name] = {section, key, unescapedValue(line.sliced(equals + 1).trimmed())};
            if (qtGeneral) fromQtGeneral.insert(name);
            else fromQtGeneral.erase(name);
        }
        return values;
    }

    // The file's text: keys outside a section first, then one section per
    // name, names spelled as the program spells them.
    QByteArray text() const {
        QString out;
        std::optional<QString> section;
        for (const auto& [name, entry] : values) {
            if (section != name.first) {
                section = name.first;
                if (!name.first.isEmpty()) {
                    if (!out.isEmpty()) out += QLatin1Char('\n');
                    out += QLatin1Char('[') + escapedKey(sectionSpelling.value(name.first, entry.section)) +
                           QStringLiteral("]\n");
                }
            }
            const auto spelled = keySpelling.find(name);
            out += escapedKey(spelled == keySpelling.end() ? entry.key : spelled->second) + QLatin1Char('=') +
                   escapedValue(entry.value) + QLatin1Char('\n');
        }
        return out.toUtf8();
    }

    bool allWritten() const {
        return std::equal(values.begin(), values.end(), onDisk.begin(), onDisk.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first && a.second.value == b.second.value; });
    }

    // Takes in the file as the user changed it: each value the program has
    // changed since it last read or wrote the file (those of changed among
    // them) stays as the program has it, and so does each of its own keys,
    // held or not; every other comes from the file.
    void takeIn(Values file, const QList<Name>& changed) {
        std::set<Name> names(changed.begin(), changed.end());
        names.insert(own.begin(), own.end());
        for (const auto& [name, entry] : values) names.insert(name);
        for (const auto& [name, entry] : onDisk) names.insert(name);
        Values merged = file;
        for (const Name& name : names) {
            if (!own.count(name) && !changed.contains(name) && valueOf(values, name) == valueOf(onDisk, name))
                continue;
            if (const auto it = values.find(name); it != values.end()) merged[name] = it->second;
            else merged.erase(name);
        }
        values = std::move(merged);
        onDisk = std::move(file);
    }
};

void Settings::setWriteFault(WriteFault fault) { writeFault() = std::move(fault); }

void Settings::setBeforeRename(BeforeRename hook) { beforeRename() = std::move(hook); }

Settings::Settings(const QString& iniPath) : store_(std::make_unique<Store>()) {
    Store& st = *store_;
    st.path = QFileInfo(iniPath).absoluteFilePath();
    // What writes stopped half-way left beside it goes.
    const QFileInfo info(st.path);
    const QDir folder = info.dir();
    for (const QString& left : folder.entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden))
        if (leftByStoppedWrite(left, info.fileName())) QFile::remove(folder.filePath(left));
    // A file that cannot be opened is read again at the first write, and
    // never written over meanwhile.
    QFile file(st.path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.readAll();
    file.close();
    if (auto values = Store::parsed(bytes)) {
        st.values = st.onDisk = std::move(*values);
        st.lastBytes = bytes;
        return;
    }
    const QString kept = damagedNameFor(st.path);
    if (QFile::rename(st.path, kept)) {
        setAside_ = kept;
        syncToDisk(kept);
        syncToDisk(info.absolutePath());
    }
}

Settings::~Settings() = default;

Settings::Name Settings::name(const QString& section, const QString& key) const {
    Name n{folded(section), folded(key)};
    store_->keySpelling[n] = key;
    store_->sectionSpelling.insert(n.first, section);
    return n;
}

QString Settings::get(const QString& section, const QString& key, const QString& defaultValue) const {
    return Store::valueOf(store_->values, name(section, key)).value_or(defaultValue);
}

bool Settings::contains(const QString& section, const QString& key) const {
    return store_->values.count(name(section, key)) > 0;
}

void Settings::save(const QString& section, const QString& key, const QString& value) {
    const Name n = name(section, key);
    store_->values[n] = {section, key, value};
    commit({n});
    fault::point(QStringLiteral("setting ") + key);
}

void Settings::saveAll(const QString& section, const QList<std::pair<QString, QString>>& values) {
    QStringList keys;
    QList<Name> names;
    for (const auto& [key, value] : values) {
        names << name(section, key);
        store_->values[names.back()] = {section, key, value};
        keys << key;
    }
    commit(names);
    fault::point(QStringLiteral("settings ") + keys.join(QLatin1Char(',')));
}

void Settings::remove(const QString& section, const QString& key) {
    const Name n = name(section, key);
    store_->values.erase(n);
    commit({n});
}

void Settings::keepOwn(const QString& section, const QStringList& keys) {
    for (const QString& key : keys) store_->own.insert(name(section, key));
}

void Settings::sync() { commit({}); }

void Settings::reload() { commit({}); }

void Settings::commit(const QList<Name>& changed) {
    Store& st = *store_;
    QStringList keptAs;
    QString why;
    // A hand edit saved while the new file is written is found just before
    // the rename: it is taken in, and the file written again. Edits without
    // end let the last round go ahead.
    constexpr int Rounds = 5;
    for (int round = 1; round <= Rounds; ++round) {
        // The file as it is now: the user may have changed it since.
        const std::optional<QByteArray> now = bytesAt(st.path);
        if (!now && QFileInfo::exists(st.path)) {
            QFile file(st.path);
            file.open(QIODevice::ReadOnly);
            why = QStringLiteral("It cannot be read: ") + file.errorString();
            break;
        }
        if (now != st.lastBytes) {
            std::optional<Store::Values> values = now ? Store::parsed(*now) : std::nullopt;
            if (!now || (values && values->empty())) {
                // Removed, or emptied (an editor may empty the file before
                // it writes): the values the program holds go to the file.
                st.onDisk.clear();
            } else if (values) {
                st.takeIn(std::move(*values), changed);
            } else {
                // The user's edit cannot be read: a copy keeps it as it is, and
                // the values the program holds replace it. The file is never
                // missing meanwhile: a stop leaves either one or the other.
                const QString kept = damagedNameFor(st.path);
                if (QFile file(st.path); !file.copy(kept)) {
                    why = QStringLiteral("It is not a settings file, and no copy of it could be kept: ") +
                          file.errorString();
                    break;
                }
                syncToDisk(kept);
                syncToDisk(QFileInfo(kept).absolutePath());
                keptAs << kept;
                st.onDisk.clear();
            }
            st.lastBytes = now;
        }
        if (changed.isEmpty() && st.allWritten()) break;
        const QByteArray bytes = st.text();
        const auto unchanged = [&] { return round == Rounds || bytesAt(st.path) == now; };
        const Written written = replaceFile(st.path, bytes, unchanged, why);
        if (written == Written::FileChanged) continue;
        if (written == Written::Replaced) {
            st.onDisk = st.values;
            st.lastBytes = bytes;
            writeError_.clear();
            failureTold_ = false;
        }
        break;
    }
    // Told once the new file is in place (or its failure follows).
    if (onSetAside_)
        for (const QString& kept : keptAs) onSetAside_(st.path, kept);
    if (!why.isEmpty()) failed(why);
}

void Settings::failed(const QString& why) {
    writeError_ = why;
    if (failureTold_) return;
    failureTold_ = true;
    if (onWriteFailure_) onWriteFailure_(store_->path, writeError_);
}

QString Settings::fileName() const { return store_->path; }

}  // namespace wxa
