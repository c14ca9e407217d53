/*
 * Converts between QString and Windows-1254 bytes by table: bytes below 80 are ASCII, 80..9F come
 * from High, and A0..FF are Latin-1 with six Turkish letters swapped in. encode looks each UTF-16
 * unit up by scanning the upper bytes and fails on the first unit without one. decode maps byte by
 * byte.
 */
#include "settings/windows1254.h"

#include <array>

namespace {

// Bytes 80..9F; the unassigned ones stay at their own C1 control character.
constexpr std::array<char16_t, 32> High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x008E, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178};

// Bytes A0..FF are Latin-1 except the six Turkish letters.
char16_t upperHalf(unsigned char b)
{
    switch (b) {
    case 0xD0:
        return 0x011E; // Ğ
    case 0xDD:
        return 0x0130; // İ
    case 0xDE:
        return 0x015E; // Ş
    case 0xF0:
        return 0x011F; // ğ
    case 0xFD:
        return 0x0131; // ı
    case 0xFE:
        return 0x015F; // ş
    default:
        return b;
    }
}

char16_t toUnicode(unsigned char b)
{
    if (b < 0x80)
        return b;
    if (b < 0xA0)
        return High[b - 0x80];
    return upperHalf(b);
}

// Every upper byte decodes to a different character, so the first match found is the only one.
// U+00F0 finds none, since F0 decodes to ğ.
std::optional<unsigned char> toByte(char16_t c)
{
    if (c < 0x80)
        return static_cast<unsigned char>(c);
    for (int b = 0x80; b <= 0xFF; ++b) {
        if (toUnicode(static_cast<unsigned char>(b)) == c)
            return static_cast<unsigned char>(b);
    }
    return std::nullopt;
}

} // namespace

namespace Windows1254 {

std::optional<QByteArray> encode(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        // A surrogate half is looked up on its own and never matches, so emoji fail.
        const auto b = toByte(ch.unicode());
        if (!b)
            return std::nullopt;
        out.append(static_cast<char>(*b));
    }
    return out;
}

QString decode(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    // The cast turns a negative signed char into 80..FF before the lookup.
    for (char b : bytes)
        out.append(QChar(toUnicode(static_cast<unsigned char>(b))));
    return out;
}

} // namespace Windows1254
