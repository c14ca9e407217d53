#pragma once

#include "settings/settingserror.h"

#include <QFileDevice>
#include <QList>
#include <QString>
#include <utility>

// Windows-style INI files, as the program's settings files are kept.
//
// Format
//   - A line whose first non-blank character is '[' and that has a ']' opens a
//     section; its name is the text between them.
//   - A line with '=' gives a key (left of the first '=') and a value (the rest
//     of the line). Values are stored as they are, without quoting or escapes.
//   - Lines starting with ';' are comments. Keys before the first section, and
//     any other line, are kept but never read.
//   - Section names and keys are matched without regard to case; values are
//     returned exactly as stored, apart from the trimming below.
//   - Like Windows' own reader, blanks (spaces, tabs) around section names,
//     keys and values are dropped on reading. Quotes are not removed.
//   - If a key appears twice, the first one in the file counts, also when a
//     section appears twice.
//   - A value written with blanks around it reads back without them.
//   - Files are UTF-8; a UTF-8 byte order mark is skipped. A file that is not
//     valid UTF-8 is taken as Windows-1254 (the Turkish ANSI code page older
//     settings files were written in). Lines may end in "\n" or "\r\n";
//     written files always use "\n" and no byte order mark.
//   - There is no limit on the length of a value short of the file size: a
//     value is never cut. A file bigger than MaxFileSize is not a settings
//     file and is refused with an error, on reading and on writing.
//
// Every call opens the file, reads or writes it and closes it at once; nothing
// is cached, so an edit made by hand between two calls is always seen.
//
// Errors (SettingsError, with the file's path in the Turkish text):
//   - reading: a missing file is not an error (the default is returned), but a
//     file that exists and cannot be read, or is too big, is;
//   - writing: the folder must exist; the file is written through a temporary
//     file and renamed over the old one, so a failed write leaves the old file
//     whole; a section, key or value that would break the line structure (a
//     line break anywhere, ']' in a section, '=' in a key, a key starting with
//     '[' or ';', an empty section or key) is refused before anything is
//     written.
class IniFile
{
public:
    using KeyValue = std::pair<QString, QString>;

    static constexpr qint64 MaxFileSize = 1024 * 1024;

    // The value of key in section, or defaultValue if the file, the section or
    // the key is missing.
    static QString readString(const QString &path, const QString &section, const QString &key,
                              const QString &defaultValue = QString());

    // Sets key in section to value: the key's line is replaced where it is, or
    // the key is added at the end of its section; the section (and the file)
    // are created when missing. Every other line is kept as it was.
    static void writeString(const QString &path, const QString &section, const QString &key,
                            const QString &value);

    // Several keys of one section, in one reading and one writing of the file.
    // New keys are added in the order given. With permissions given, the file
    // is written with exactly those (for a file that holds a password);
    // otherwise an existing file keeps its own and a new one follows the umask.
    static void writeStrings(const QString &path, const QString &section,
                             const QList<KeyValue> &values,
                             QFileDevice::Permissions permissions = {});
};
