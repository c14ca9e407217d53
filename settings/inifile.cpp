/*
 * Reads and edits INI files as lists of text lines and keeps no state between calls. readLines
 * loads the whole file under a size cap and splits it into lines, parseLine classifies each line,
 * and readString scans for the first matching entry. writeStrings validates the section and keys
 * before touching the file and applies setKey for each key to the same in-memory list. writeLines
 * then saves every line at once through QSaveFile, so each call makes one read and one write.
 */
#include "settings/inifile.h"

#include "settings/windows1254.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

namespace {

// Other covers blank lines, comments, a '[' line without ']', a line without '=' and an entry
// whose key is empty; none of these is ever matched.
struct Line
{
    enum Kind { Other, Section, Entry };
    Kind kind = Other;
    QString name; // section name or key, trimmed
    QString value;
};

Line parseLine(const QString &raw)
{
    Line line;
    const QString t = raw.trimmed();
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        // '[' is at index 0, so any ']' found lies after it. "[ACILIS] x" is the section "ACILIS"
        // with the trailing text ignored, and "[ACILIS" is Other even if it holds '='.
        if (close > 0) {
            line.kind = Line::Section;
            line.name = t.mid(1, close - 1).trimmed();
        }
        return line;
    }
    if (t.startsWith(QLatin1Char(';')))
        return line;
    // The first '=' splits the line, so a value may itself hold '=': " SIFRE = a=b " gives the key
    // "SIFRE" and the value "a=b".
    const qsizetype eq = raw.indexOf(QLatin1Char('='));
    if (eq < 0)
        return line;
    line.name = raw.left(eq).trimmed();
    if (line.name.isEmpty())
        return line;
    line.kind = Line::Entry;
    line.value = raw.mid(eq + 1).trimmed();
    return line;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString decodeText(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // Any invalid UTF-8 sequence makes the whole file decode again as Windows-1254; the two
    // encodings are not mixed within one file.
    if (utf8.hasError())
        text = Windows1254::decode(bytes);
    return text;
}

// The lines of the file at path; no lines if it does not exist.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        throw SettingsError(
            QStringLiteral("Dosya okunamadı: %1 (%2)").arg(path, file.errorString()));
    }
    // Checked before reading and again on the bytes read, so a file that grows after size() is
    // still refused; reading MaxFileSize + 1 bytes is enough to tell.
    if (file.size() > IniFile::MaxFileSize)
        throw SettingsError(QStringLiteral("Ayar dosyası çok büyük: %1").arg(path));
    const QByteArray bytes = file.read(IniFile::MaxFileSize + 1);
    if (bytes.size() > IniFile::MaxFileSize)
        throw SettingsError(QStringLiteral("Ayar dosyası çok büyük: %1").arg(path));
    if (file.error() != QFileDevice::NoError) {
        throw SettingsError(
            QStringLiteral("Dosya okunamadı: %1 (%2)").arg(path, file.errorString()));
    }
    file.close();

    // Example "a\r\nb\n": the split gives "a\r", "b" and "", the empty last piece is dropped and
    // the '\r' is chopped, leaving "a" and "b". An empty file gives no lines.
    QStringList lines = decodeText(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the final line end does not start another line
    for (QString &l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    return lines;
}

bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// Throws on the first bad name. It runs before the empty-list check, so a bad section is refused
// even when no keys are given. Keys are checked trimmed, as setKey writes them.
void checkNames(const QString &path, const QString &section, const QList<IniFile::KeyValue> &values)
{
    auto refuse = [&](const QString &what) {
        throw SettingsError(QStringLiteral("Dosyaya yazılamadı: %1 (%2)").arg(path, what));
    };
    const QString s = section.trimmed();
    if (s.isEmpty() || hasLineBreak(s) || s.contains(QLatin1Char(']')))
        refuse(QStringLiteral("geçersiz bölüm adı \"%1\"").arg(section));
    for (const auto &[key, value] : values) {
        const QString k = key.trimmed();
        if (k.isEmpty() || hasLineBreak(k) || k.contains(QLatin1Char('=')) ||
            k.startsWith(QLatin1Char('[')) || k.startsWith(QLatin1Char(';')))
            refuse(QStringLiteral("geçersiz anahtar \"%1\"").arg(key));
        if (hasLineBreak(value))
            refuse(QStringLiteral("\"%1\" değerinde satır sonu olamaz").arg(key));
    }
}

// Sets one key in lines, following the rules in the header.
void setKey(QStringList &lines, const QString &section, const QString &key, const QString &value)
{
    const QString newLine = key.trimmed() + QLatin1Char('=') + value;
    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();

    bool inSection = false;
    qsizetype firstSectionEnd = -1; // where a new key of the first matching section goes
    bool inFirstSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line line = parseLine(lines.at(i));
        if (line.kind == Line::Section) {
            // Every section with the wanted name is searched, so the first occurrence of the key
            // in the file is replaced, the same one readString returns; only the first such
            // section moves firstSectionEnd.
            inSection = sameName(line.name, wantedSection);
            inFirstSection = inSection && firstSectionEnd < 0;
            if (inFirstSection)
                firstSectionEnd = i + 1;
            continue;
        }
        if (!inSection || line.kind != Line::Entry)
            continue;
        if (sameName(line.name, wantedKey)) {
            lines[i] = newLine;
            return;
        }
        // firstSectionEnd follows the last entry of the first section, not its last line. With
        // "[A]", "x=1", "", "[B]", a new key of A goes after "x=1" and before the blank line. An
        // inserted key is itself an entry, so keys added in turn keep their given order.
        if (inFirstSection)
            firstSectionEnd = i + 1;
    }
    if (firstSectionEnd >= 0) {
        lines.insert(firstSectionEnd, newLine);
        return;
    }
    // With no matching section, one is added at the end of the file, and the next key of the same
    // call finds it there.
    lines.append(QLatin1Char('[') + wantedSection + QLatin1Char(']'));
    lines.append(newLine);
}

void writeLines(const QString &path, const QStringList &lines, QFileDevice::Permissions permissions)
{
    QByteArray bytes;
    for (const QString &l : lines) {
        bytes += l.toUtf8();
        bytes += '\n';
    }
    QSaveFile file(path);
    // The permissions go on the new file before anything is written into it.
    if (!file.open(QIODevice::WriteOnly) || (permissions && !file.setPermissions(permissions))) {
        throw SettingsError(
            QStringLiteral("Dosyaya yazılamadı: %1 (%2)").arg(path, file.errorString()));
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        // The reason is taken before cancelWriting, which discards the temporary file and leaves
        // the old file as it was.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw SettingsError(QStringLiteral("Dosyaya yazılamadı: %1 (%2)").arg(path, reason));
    }
}

} // namespace

QString IniFile::readString(const QString &path, const QString &section, const QString &key,
                            const QString &defaultValue)
{
    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    bool inSection = false;
    // The file is read afresh on each call. Each section header switches inSection on or off, so a
    // repeated section is searched too, and the first matching key in file order wins.
    for (const QString &raw : readLines(path)) {
        const Line line = parseLine(raw);
        if (line.kind == Line::Section)
            inSection = sameName(line.name, wantedSection);
        else if (inSection && line.kind == Line::Entry && sameName(line.name, wantedKey))
            return line.value;
    }
    return defaultValue;
}

void IniFile::writeString(const QString &path, const QString &section, const QString &key,
                          const QString &value)
{
    writeStrings(path, section, {{key, value}});
}

void IniFile::writeStrings(const QString &path, const QString &section,
                           const QList<KeyValue> &values, QFileDevice::Permissions permissions)
{
    checkNames(path, section, values);
    if (values.isEmpty())
        return;
    QStringList lines = readLines(path);
    for (const auto &[key, value] : values)
        setKey(lines, section, key, value);
    writeLines(path, lines, permissions);
}
