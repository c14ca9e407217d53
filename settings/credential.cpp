/*
 * Converts passwords to and from the 64-symbol text form declared in the header. The encoder
 * writes the Windows-1254 bytes out six bits at a time; the decoder collects eight bits at a time
 * and decodes the bytes with Windows-1254.
 */
#include "settings/credential.h"

#include "settings/windows1254.h"

namespace {

constexpr char Symbols[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
static_assert(sizeof(Symbols) == 65);

// Inverse of Symbols: '0'..'9' give 0..9, 'A'..'Z' give 10..35 and 'a'..'z' give 36..61; any other
// character gives -1, which ends decoding.
int symbolValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'Z')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 36;
    if (u == '+')
        return 62;
    if (u == '/')
        return 63;
    return -1;
}

} // namespace

QString EncodeCredential(const QString &password, bool *ok)
{
    const auto bytes = Windows1254::encode(password);
    if (ok)
        *ok = bytes.has_value();
    if (!bytes)
        return QString();

    QString out = QStringLiteral(""); // empty, not null, for the empty password
    out.reserve((bytes->size() * 4 + 2) / 3);
    unsigned acc = 0;
    int bits = 0;
    for (char c : *bytes) {
        acc = (acc << 8) | static_cast<unsigned char>(c);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.append(QLatin1Char(Symbols[acc >> bits]));
            // Keeps only the bits not yet written, so acc >> bits stays below 64 and indexes
            // Symbols.
            acc &= (1u << bits) - 1;
        }
    }
    if (bits > 0)
        out.append(QLatin1Char(Symbols[acc << (6 - bits)]));
    return out;
}

bool canEncodeCredential(const QString &password)
{
    return Windows1254::encode(password).has_value();
}

QString DecodeCredential(const QString &encoded)
{
    QByteArray bytes;
    bytes.reserve(encoded.size() * 3 / 4);
    unsigned acc = 0;
    int bits = 0;
    for (QChar c : encoded) {
        const int v = symbolValue(c);
        if (v < 0)
            break;
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        // Example "OG": O (24) and then G (16) give acc 1552 with 12 bits; the top eight, 1552 >>
        // 4 = 97, become the byte 'a', and the four bits left over are dropped at the end.
        if (bits >= 8) {
            bits -= 8;
            bytes.append(static_cast<char>((acc >> bits) & 0xFF));
            acc &= (1u << bits) - 1;
        }
    }
    return Windows1254::decode(bytes);
}
