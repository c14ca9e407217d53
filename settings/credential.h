#pragma once

#include <QString>

// The remembered password in Acilis.ini is kept in a reversible 64-symbol
// encoding of its Windows-1254 bytes, so the file never shows it as typed.
// This is not encryption: anyone holding the file can decode it.
//
// Symbols in value order 0..63:
//   0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/
// Bits are taken from the bytes most significant first, six at a time; the
// last 2 or 4 bits are padded with zeros into one more symbol. No padding
// characters and no length are written: "a" -> "OG", "abc" -> "OM9Z".

// Encodes password. A password with a character that Windows-1254 cannot hold
// (such as "ə", "中", an emoji or a decomposed accent) cannot be stored: a '?'
// in its place would make the next start fill in a different password than
// the one typed. In that case the result is a null string and *ok (if given)
// is set to false; otherwise *ok is true. The empty password encodes to an
// empty (not null) string.
QString EncodeCredential(const QString &password, bool *ok = nullptr);

// Whether EncodeCredential can store password.
bool canEncodeCredential(const QString &password);

// Decodes a stored value. Symbols are matched exactly (case matters). Decoding
// stops at the first character that is not a symbol and returns what was
// decoded so far ("OM9Z=" -> "abc"); bits left over at the end that do not
// make a whole byte are dropped ("OH" -> "a", a single symbol -> "").
QString DecodeCredential(const QString &encoded);
