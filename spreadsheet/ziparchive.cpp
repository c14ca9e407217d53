/*
 * Reads zip archives held in memory and writes new ones to a device. Archive::open finds the end
 * record and walks the central directory into Member entries. It keeps only a pointer to the
 * caller's bytes, so Streams read straight from that buffer. Stream::open checks a member's flags,
 * method, sizes and local header; Stream::next then hands its data out piece by piece, inflating
 * raw deflate and comparing the CRC once the declared size is reached. Archive::read joins those
 * pieces. Writer::add writes each local header and body at once and records the member's offset,
 * so finish, which writes the directory and end record from those records, must come last.
 */
#include "ziparchive.h"

#include <QIODevice>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>

namespace xls::zip {
namespace {

constexpr quint32 kLocalSig = 0x04034b50;
constexpr quint32 kCentralSig = 0x02014b50;
constexpr quint32 kEndSig = 0x06054b50;

// Zip fields are little-endian on every host; the caller must already know that the bytes at p lie
// inside the buffer.
quint16 rd16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 rd32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

// Appends v in little-endian order, the order every zip field is written in.
void put16(QByteArray &b, quint16 v)
{
    char p[2];
    qToLittleEndian(v, p);
    b.append(p, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char p[4];
    qToLittleEndian(v, p);
    b.append(p, 4);
}

} // namespace

bool Archive::open(const QByteArray &bytes)
{
    // Only the address is kept, so the bytes must stay alive and unchanged while this archive or
    // any Stream opened from it is in use.
    m_bytes = &bytes;
    m_members.clear();
    m_error.clear();
    const qsizetype n = bytes.size();
    const char *d = bytes.constData();
    // The end record is in the last 22 bytes plus a comment of up to 64 KB.
    qsizetype end = -1;
    // Searches backwards from the last offset where a 22-byte end record fits, so the record
    // nearest the end wins. Input shorter than 22 bytes never enters the loop and fails.
    for (qsizetype at = n - 22; at >= 0 && at >= n - 22 - 65535; --at) {
        if (rd32(d + at) == kEndSig) {
            end = at;
            break;
        }
    }
    if (end < 0) {
        m_error = QStringLiteral("zip arşivinin dizini bulunamadı; dosya yarıda kesilmiş ya da "
                                 "bozuk.");
        return false;
    }
    const quint32 count = rd16(d + end + 10);
    const quint32 dirSize = rd32(d + end + 12);
    const quint32 dirAt = rd32(d + end + 16);
    // The sum is computed in 64 bits so a large offset plus size cannot wrap past the check; a
    // directory reaching into the end record is refused.
    if (count == 0xFFFF || dirAt == 0xFFFFFFFFu || qint64(dirAt) + dirSize > end) {
        m_error = QStringLiteral("zip arşivinin dizini bozuk ya da desteklenmeyen (Zip64) "
                                 "biçimde.");
        return false;
    }
    qsizetype at = dirAt;
    const qsizetype dirEnd = qsizetype(dirAt) + dirSize;
    // The reservation is capped by how many 46-byte fixed entries the stated directory size can
    // hold, so a forged count cannot force a huge allocation; e.g. count 65000 with dirSize 460
    // reserves 10.
    m_members.reserve(std::min<quint32>(count, quint32(dirSize / 46)));
    for (quint32 i = 0; i < count; ++i) {
        if (at + 46 > dirEnd || rd32(d + at) != kCentralSig) {
            m_error = QStringLiteral("zip arşivinin dizini bozuk.");
            return false;
        }
        Member m;
        m.flags = rd16(d + at + 8);
        m.method = rd16(d + at + 10);
        m.crc = rd32(d + at + 16);
        m.packedSize = rd32(d + at + 20);
        m.size = rd32(d + at + 24);
        const qsizetype nameLen = rd16(d + at + 28);
        const qsizetype extraLen = rd16(d + at + 30);
        const qsizetype commentLen = rd16(d + at + 32);
        m.headerAt = rd32(d + at + 42);
        // Name, extra field and comment must all fit before the name is read; the extra field and
        // comment are skipped unread.
        if (at + 46 + nameLen + extraLen + commentLen > dirEnd) {
            m_error = QStringLiteral("zip arşivinin dizini bozuk.");
            return false;
        }
        // Names are decoded as UTF-8 whatever the entry's flags say.
        m.name = QString::fromUtf8(d + at + 46, nameLen);
        at += 46 + nameLen + extraLen + commentLen;
        m_members.push_back(std::move(m));
    }
    return true;
}

// Linear and case-insensitive; when two names differ only in case, the first in directory order is
// returned.
const Member *Archive::find(const QString &name) const
{
    for (const Member &m : m_members)
        if (m.name.compare(name, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

QStringList Archive::names() const
{
    QStringList out;
    for (const Member &m : m_members)
        out << m.name;
    return out;
}

// Any failure leaves out empty. A refusal from Stream::open has already set m_error; a failure met
// while inflating is copied from the stream.
bool Archive::read(const QString &name, QByteArray *out)
{
    out->clear();
    Stream in;
    if (!in.open(*this, name))
        return false;
    while (!in.atEnd()) {
        const QByteArray piece = in.next();
        if (in.failed()) {
            out->clear();
            m_error = in.error();
            return false;
        }
        *out += piece;
    }
    return true;
}

Stream::~Stream()
{
    if (m_inflating)
        inflateEnd(static_cast<z_stream *>(m_z));
    // The z_stream is deleted even when inflateInit2 failed; inflateEnd runs only after a
    // successful init.
    delete static_cast<z_stream *>(m_z);
}

bool Stream::open(Archive &archive, const QString &name)
{
    const Member *m = archive.find(name);
    // The reason goes into the archive, not the stream, so callers read it through
    // Archive::error().
    auto refuse = [&](const QString &why) {
        archive.m_error = why;
        return false;
    };
    if (!m)
        return refuse(QStringLiteral("içinde \"%1\" bölümü yok.").arg(name));
    // Set before any check, so error() has this text for every later failure of the stream.
    m_damaged = QStringLiteral("\"%1\" bölümü bozuk.").arg(name);
    // A member with any of the bits in 0x41 set gets the encryption refusal.
    if (m->flags & 0x41)
        return refuse(QStringLiteral("dosya parola korumalı (şifreli); parolayı kaldırıp yeniden "
                                     "kaydedin."));
    if (m->method != 0 && m->method != 8)
        return refuse(
            QStringLiteral("\"%1\" bölümü desteklenmeyen bir yöntemle sıkıştırılmış.").arg(name));
    if (m->size > kMaxMemberSize)
        return refuse(QStringLiteral("\"%1\" bölümü açıldığında %2 MB tutuyor; en çok %3 MB "
                                     "okunur.")
                          .arg(name)
                          .arg(m->size >> 20)
                          .arg(kMaxMemberSize >> 20));
    // Only members above kPlainMemberSize are tested; max(...,1) keeps a zero packed size from
    // dividing by zero. E.g. 32 MB from 32 KB is 1024 to one and refused, while 20 MB from 1 MB,
    // 20 to one, passes.
    if (m->size > kPlainMemberSize && m->size / std::max<qint64>(m->packedSize, 1) > kMaxRatio)
        return refuse(QStringLiteral("\"%1\" bölümünün sıkıştırma oranı olağan dışı (%2 MB, %3'e "
                                     "1); dosya zararlı olabilir, okunmadı.")
                          .arg(name)
                          .arg(m->size >> 20)
                          .arg(m->size / std::max<qint64>(m->packedSize, 1)));
    const char *d = archive.m_bytes->constData();
    const qint64 n = archive.m_bytes->size();
    // Only the fixed 30 bytes are checked here. The name and extra lengths at offsets 26 and 28 of
    // the local header can differ from the directory's, so the data offset is taken from them.
    if (m->headerAt + 30 > n || rd32(d + m->headerAt) != kLocalSig)
        return refuse(m_damaged);
    const qint64 dataAt =
        m->headerAt + 30 + rd16(d + m->headerAt + 26) + rd16(d + m->headerAt + 28);
    // A stored member must hold exactly its declared size, so next() can copy it without further
    // checks.
    if (dataAt + m->packedSize > n || (m->method == 0 && m->packedSize != m->size))
        return refuse(m_damaged);
    m_packed = d + dataAt;
    m_packedSize = m->packedSize;
    m_size = m->size;
    m_crc = m->crc;
    m_stored = m->method == 0;
    if (!m_stored) {
        auto *z = new z_stream{};
        m_z = z;
        // Negative window bits select raw deflate, without the zlib wrapper.
        if (inflateInit2(z, -MAX_WBITS) != Z_OK)
            return refuse(m_damaged);
        m_inflating = true;
        z->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(m_packed));
        z->avail_in = uInt(m_packedSize);
    }
    m_open = true;
    return true;
}

QByteArray Stream::next(qsizetype most)
{
    QByteArray out;
    if (!m_open || m_failed || m_done)
        return out;
    // Pieces are capped at what remains of the declared size; e.g. a member of 2.5 MiB with the
    // default of 1 MiB comes out as 1, 1 and 0.5 MiB.
    const qint64 want = std::min<qint64>(most, m_size - m_at);
    if (m_stored) {
        out = QByteArray(m_packed + m_at, qsizetype(want));
    } else {
        // At the last piece one byte more than declared may come out: a
        // member that inflates to more than its directory entry says is
        // damaged (or a bomb), and is stopped there.
        auto *z = static_cast<z_stream *>(m_z);
        const bool last = m_at + want == m_size;
        out.resize(qsizetype(want) + (last ? 1 : 0));
        z->next_out = reinterpret_cast<Bytef *>(out.data());
        z->avail_out = uInt(out.size());
        const int rc = inflate(z, Z_SYNC_FLUSH);
        const qsizetype got = out.size() - qsizetype(z->avail_out);
        out.resize(got);
        // Fails on any zlib code other than these three, on output past want, on a stream that
        // ends before the declared size, and when no bytes came out while some are still owed.
        if ((rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) || got > want ||
            (rc == Z_STREAM_END && m_at + got != m_size) || (got == 0 && want > 0)) {
            fail();
            return QByteArray();
        }
    }
    // Pieces are handed out before the CRC is known, so a caller may already hold data from a
    // member that fails at its last piece.
    m_crcSoFar =
        crc32(m_crcSoFar, reinterpret_cast<const Bytef *>(out.constData()), uInt(out.size()));
    m_at += out.size();
    if (m_at == m_size) {
        m_done = true;
        if (m_crcSoFar != m_crc) {
            fail();
            return QByteArray();
        }
    }
    return out;
}

bool Writer::put(const QByteArray &b)
{
    if (m_out.write(b) != b.size())
        return false;
    // m_at counts every byte written so far; it becomes each member's header offset and, in
    // finish, the directory offset.
    m_at += b.size();
    return true;
}

bool Writer::add(const QString &name, const QByteArray &data, int level)
{
    Member m;
    m.name = name;
    // Taken before anything is written, so it points at this member's local header.
    m.headerAt = m_at;
    m.size = data.size();
    m.crc = crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()));
    QByteArray body;
    if (level > 0) {
        m.method = 8;
        // compressBound plus some slack gives a single Z_FINISH call room to finish.
        body.resize(qsizetype(compressBound(uLong(data.size()))) + 64);
        z_stream z{};
        deflateInit2(&z, std::min(level, 9), Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        z.avail_in = uInt(data.size());
        z.next_out = reinterpret_cast<Bytef *>(body.data());
        z.avail_out = uInt(body.size());
        deflate(&z, Z_FINISH);
        body.resize(qsizetype(z.total_out));
        deflateEnd(&z);
    } else {
        body = data;
    }
    m.packedSize = body.size();
    const QByteArray utf8 = name.toUtf8();
    QByteArray h;
    put32(h, kLocalSig);
    put16(h, 20);
    put16(h, 0x0800); // names in UTF-8
    put16(h, m.method);
    put16(h, 0);
    put16(h, 0x21); // 1980-01-01
    put32(h, m.crc);
    put32(h, quint32(m.packedSize));
    put32(h, quint32(m.size));
    put16(h, quint16(utf8.size()));
    put16(h, 0);
    h += utf8;
    // The member is recorded before the writes below, even if they then fail.
    m_members.push_back(m);
    return put(h) && put(body);
}

bool Writer::finish()
{
    QByteArray dir;
    for (const Member &m : m_members) {
        const QByteArray utf8 = m.name.toUtf8();
        put32(dir, kCentralSig);
        put16(dir, 20);
        put16(dir, 20);
        put16(dir, 0x0800);
        put16(dir, m.method);
        put16(dir, 0);
        put16(dir, 0x21);
        put32(dir, m.crc);
        put32(dir, quint32(m.packedSize));
        put32(dir, quint32(m.size));
        put16(dir, quint16(utf8.size()));
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, 0);
        put32(dir, 0);
        put32(dir, quint32(m.headerAt));
        dir += utf8;
    }
    QByteArray end;
    put32(end, kEndSig);
    put16(end, 0);
    put16(end, 0);
    put16(end, quint16(m_members.size()));
    put16(end, quint16(m_members.size()));
    put32(end, quint32(dir.size()));
    // put(dir) runs only in the return below, so m_at here is still the offset where the directory
    // will start.
    put32(end, quint32(m_at));
    put16(end, 0);
    return put(dir) && put(end);
}

} // namespace xls::zip
