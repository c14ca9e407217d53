#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The Windows Turkish code page (1254), done by table so that the program does
// not depend on which converters the Qt build carries. The seven bytes the code
// page leaves unassigned (81, 8D, 8E, 8F, 90, 9D, 9E) map to the C1 control
// characters of the same number, as Windows itself does, so every byte string
// survives decode and encode unchanged.
namespace Windows1254 {

// The bytes of text, or nothing if any character has no byte in the code page
// (such as "ə", "中" or an emoji); no character is ever replaced by '?'.
std::optional<QByteArray> encode(const QString &text);

// Every byte has a character, so decoding never fails.
QString decode(const QByteArray &bytes);

} // namespace Windows1254
