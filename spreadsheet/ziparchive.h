#pragma once

// Zip archives, the container of .xlsx and .ods files: reading single
// members out of an archive held in memory, and writing an archive member by
// member (stored or deflated with zlib).
//
// Reading trusts nothing in the archive: the central directory, every local
// header and every compressed size are checked against the bytes there are,
// and a member is inflated only up to the size the directory declares and
// never past a fixed limit (kMaxMemberSize), so a "zip bomb" is refused
// before it takes memory or time. Encrypted members and compression methods
// other than store and deflate are refused with a sentence saying so.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

namespace xls::zip {

// The largest member the reader inflates: a worksheet of a million rows of
// ten cells takes about a third of it.
inline constexpr qint64 kMaxMemberSize = qint64(512) << 20;
// Members larger than kPlainMemberSize that claim to have been packed more
// than kMaxRatio to one are refused: worksheets pack 5 to 50 to one (a
// million empty rows 250), bombs a thousand, deflate's most.
inline constexpr qint64 kPlainMemberSize = qint64(16) << 20;
inline constexpr qint64 kMaxRatio = 600;

struct Member
{
    QString name;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    qint64 packedSize = 0;
    qint64 size = 0;
    qint64 headerAt = 0;
};

class Stream;

class Archive
{
public:
    // Takes the archive apart; false with error() set when it is not a zip
    // archive or its directory is damaged. The bytes must outlive the object.
    bool open(const QByteArray &bytes);
    QString error() const { return m_error; }

    bool contains(const QString &name) const { return find(name) != nullptr; }
    const Member *find(const QString &name) const;
    // The whole member inflated; false with error() set when it is missing,
    // encrypted, too large or damaged.
    bool read(const QString &name, QByteArray *out);
    QStringList names() const;

private:
    friend class Stream;
    const QByteArray *m_bytes = nullptr;
    std::vector<Member> m_members;
    QString m_error;
};

// One member inflated piece by piece, so that a large part never sits in
// memory whole. The checks are those of Archive::read(); the check sum is
// compared when the last piece comes out.
class Stream
{
public:
    Stream() = default;
    ~Stream();
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;

    // False with the archive's error() set when the member cannot be read.
    bool open(Archive &archive, const QString &name);
    // The next piece, at most `most` bytes; empty at the end and on failure.
    QByteArray next(qsizetype most = 1 << 20);
    bool atEnd() const { return m_done || m_failed || !m_open; }
    bool failed() const { return m_failed; }
    QString error() const { return m_failed ? m_damaged : QString(); }

private:
    void fail() { m_failed = true; }

    void *m_z = nullptr; // zlib's stream state
    bool m_inflating = false;
    bool m_open = false;
    bool m_stored = false;
    bool m_done = false;
    bool m_failed = false;
    const char *m_packed = nullptr;
    qint64 m_packedSize = 0;
    qint64 m_size = 0;
    qint64 m_at = 0;
    quint32 m_crc = 0;
    quint32 m_crcSoFar = 0;
    QString m_damaged;
};

// Writes an archive to a device, member after member, then its directory.
class Writer
{
public:
    explicit Writer(QIODevice &out) : m_out(out) {}
    // Deflates at zlib's `level` (1, the fastest, by default; 0 stores);
    // false when the device refused a write.
    bool add(const QString &name, const QByteArray &data, int level = 1);
    bool finish();

private:
    bool put(const QByteArray &b);

    QIODevice &m_out;
    std::vector<Member> m_members;
    qint64 m_at = 0;
};

} // namespace xls::zip
