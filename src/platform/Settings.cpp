#include "Settings.h"

#include "FaultPoint.h"
#include "Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryFile>

#include <algorithm>
#include <optional>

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

bool readIni(QIODevice& device, QSettings::SettingsMap& map) {
    const QByteArray data = device.readAll();
    // A settings file is text: a NUL byte says it is some other kind of file.
    if (data.contains('\0')) return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(data);
    if (utf8.hasError()) text = QString::fromLatin1(data);  // saved by an editor in Latin-1
    QHash<QString, bool> fromQtGeneral;
    QString section;
    bool qtGeneral = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.front() == u';' || line.front() == u'#') continue;
        if (line.front() == u'[') {
            const qsizetype end = line.indexOf(u']');
            if (end < 0) return false;
            const QStringView name = line.sliced(1, end - 1).trimmed();
            qtGeneral = name == QtGeneral;
            section = qtGeneral ? QStringLiteral("General") : unescapedKey(name);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) return false;
        const QString key = unescapedKey(line.first(equals).trimmed());
        const QString path = section.isEmpty() ? key : section + QLatin1Char('/') + key;
        if (qtGeneral && map.contains(path) && !fromQtGeneral.value(path)) continue;
        map.insert(path, unescapedValue(line.sliced(equals + 1).trimmed()));
        fromQtGeneral.insert(path, qtGeneral);
    }
    return true;
}

Settings::WriteFault& writeFault() {
    static Settings::WriteFault fault;
    return fault;
}

// Files that are never written, by their absolute path, with the reason: a
// file the program could not read would lose what it holds.
QHash<QString, QString>& refusedFiles() {
    static QHash<QString, QString> refused;
    return refused;
}

QString refusal(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (writeFault())
        if (QString why = writeFault()(absolute); !why.isEmpty()) return why;
    return refusedFiles().value(absolute);
}

bool writeIni(QIODevice& device, const QSettings::SettingsMap& map) {
    if (const auto* file = qobject_cast<QFileDevice*>(&device); file && !refusal(file->fileName()).isEmpty()) return false;
    // Keys outside a section first, then one section per name.
    QMap<QString, QString> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        const QString section = slash < 0 ? QString() : it.key().first(slash);
        sections[section] += escapedKey(it.key().sliced(slash + 1)) + QLatin1Char('=') + escapedValue(it.value().toString()) +
                             QLatin1Char('\n');
    }
    QString text;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (!it.key().isEmpty()) text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + QLatin1Char('[') + escapedKey(it.key()) + QStringLiteral("]\n");
        text += it.value();
    }
    const QByteArray bytes = text.toUtf8();
    return device.write(bytes) == bytes.size();
}

QSettings::Format iniFormat() {
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("ini"), readIni, writeIni);
    return format;
}

// The system's reason why the settings file at path cannot be replaced.
QString whyNotWritten(const QString& path) {
    if (QString why = refusal(path); !why.isEmpty()) return why;
    const QFileInfo info(path);
    if (info.exists()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) return file.errorString();
    }
    // The file is replaced by a new one written beside it.
    QTemporaryFile beside(info.absolutePath() + QStringLiteral("/.wxa-XXXXXX"));
    if (!beside.open()) return beside.errorString();
    if (QStorageInfo(info.absolutePath()).bytesAvailable() == 0) return QStringLiteral("No space left on device");
    return QStringLiteral("The new file could not be written or put in place");
}

}  // namespace

void Settings::setWriteFault(WriteFault fault) { writeFault() = std::move(fault); }

Settings::Settings(const QString& iniPath) : store_(std::make_unique<QSettings>(iniPath, iniFormat())) {
    const QString absolute = QFileInfo(iniPath).absoluteFilePath();
    refusedFiles().remove(absolute);
    if (!QFileInfo::exists(iniPath)) return;
    if (QFile file(iniPath); store_->status() == QSettings::AccessError && !file.open(QIODevice::ReadOnly)) {
        refusedFiles().insert(absolute, QStringLiteral("It cannot be read: ") + file.errorString());
        return;
    }
    if (store_->status() != QSettings::FormatError) return;
    const QString kept = damagedNameFor(iniPath);
    store_.reset();
    if (QFile::rename(iniPath, kept)) setAside_ = kept;
    store_ = std::make_unique<QSettings>(iniPath, iniFormat());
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
    // Qt keeps a failure in the status for good: only the first one is news.
    if (store_->status() != QSettings::AccessError || !writeError_.isEmpty()) return;
    writeError_ = whyNotWritten(store_->fileName());
    if (onWriteFailure_) onWriteFailure_(store_->fileName(), writeError_);
}

void Settings::reload() { sync(); }

QString Settings::fileName() const { return store_->fileName(); }

}  // namespace wxa
