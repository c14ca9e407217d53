/*
 * Writes a compound file holding one named stream, and reads a named stream back out of one. On
 * the writing side, writeSingleStream picks a layout by data size: writeSmall puts the data in the
 * mini stream and writeLarge puts it in regular sectors. Each builds the FAT, directory and header
 * in memory and then writes them in the same order as their sector numbers. On the reading side,
 * readStream uses SectorFile::load to check the header and load the FAT, which it finds through
 * the header and the DIFAT chain. It then reads the directory chain, matches a wanted name among
 * the root's children and copies that stream's bytes. Every reading error is thrown as a Failure
 * and caught in readStream, which returns only the message.
 */
#include "compoundfile.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace xls::cfb {
namespace {

// Stores v little-endian at byte offset `at`; the caller must already have sized the buffer to
// hold it.
void put16(QByteArray &b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void put32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

// Rounds up to whole units: 1000 bytes in 512-byte sectors gives 2, 1024 gives 2, and 0 gives 0.
quint32 sectorsFor(qint64 bytes, int unit)
{
    return quint32((bytes + unit - 1) / unit);
}

// One 128-byte directory entry. Unused entries keep the sibling and child
// fields at kNoStream and everything else zero.
QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start,
                          quint32 size)
{
    // The three link fields are set to kNoStream first, so an unused entry (type 0) returns with
    // them. A used entry overwrites the child field at 400.
    QByteArray e(128, '\0');
    put32(e, 0x44, kNoStream); // left sibling
    put32(e, 0x48, kNoStream); // right sibling
    put32(e, 0x4C, kNoStream); // child
    if (type == 0)
        return e;
    // Names are cut to 31 UTF-16 units so that, with the terminating zero, they fit the 64-byte
    // name field. For example, "Root Entry" is 10 units and gets the length 22.
    const int units = int(qMin<qsizetype>(name.size(), 31));
    for (int i = 0; i < units; ++i)
        put16(e, i * 2, name.at(i).unicode());
    put16(e, 0x40, quint16((units + 1) * 2)); // length in bytes with the terminating zero
    // Callers pass 5 for the root and 2 for the stream; readStream checks the same values when
    // reading.
    e[0x42] = char(type);
    e[0x43] = 1; // black: a one-node tree is trivially balanced
    put32(e, 0x4C, child);
    // For the root entry this is the first container sector of the mini stream; for a stream entry
    // it is its first sector or mini sector.
    put32(e, 0x74, start);
    put32(e, 0x78, size); // version 3 files keep the high half of the size zero
    return e;
}

// Builds the 512-byte header. Only the first kHeaderDifatEntries FAT sector ids fit at 0x4C;
// writeLarge puts any further ids in DIFAT sectors.
QByteArray header(quint32 fatSectors, quint32 firstDirSector, quint32 firstMiniFat,
                  quint32 miniFatSectors, quint32 firstDifat, quint32 difatSectors,
                  const std::vector<quint32> &fatSectorIds)
{
    QByteArray h(kSectorSize, '\0');
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int i = 0; i < 8; ++i)
        h[i] = char(signature[i]);
    put16(h, 0x18, 0x003E); // minor version
    put16(h, 0x1A, 0x0003); // major version 3: 512-byte sectors
    put16(h, 0x1C, 0xFFFE); // little-endian byte order mark
    put16(h, 0x1E, 9);      // sector shift: 2^9
    put16(h, 0x20, 6);      // mini sector shift: 2^6
    put32(h, 0x28, 0);      // directory sector count, always 0 in version 3
    put32(h, 0x2C, fatSectors);
    put32(h, 0x30, firstDirSector);
    put32(h, 0x34, 0); // transaction signature
    put32(h, 0x38, kMiniStreamCutoff);
    put32(h, 0x3C, firstMiniFat);
    put32(h, 0x40, miniFatSectors);
    put32(h, 0x44, firstDifat);
    put32(h, 0x48, difatSectors);
    // Slots past the known FAT sectors are filled with kFreeSect.
    for (int i = 0; i < kHeaderDifatEntries; ++i) {
        const quint32 id = size_t(i) < fatSectorIds.size() ? fatSectorIds[size_t(i)] : kFreeSect;
        put32(h, 0x4C + i * 4, id);
    }
    return h;
}

// Serializes a FAT or mini FAT into whole sectors. Entries must fit, so at most sectors × 128 of
// them.
QByteArray tableBytes(const std::vector<quint32> &entries, quint32 sectors)
{
    QByteArray b(qsizetype(sectors) * kSectorSize, '\xFF'); // FREESECT everywhere else
    for (size_t i = 0; i < entries.size(); ++i)
        put32(b, int(i * 4), entries[i]);
    return b;
}

// Links `count` consecutive sectors and ends the last with kEndOfChain. For example, chain(fat, 3,
// 3) gives 3→4, 4→5, 5→end. A count of 0 writes nothing.
void chain(std::vector<quint32> &fat, quint32 first, quint32 count)
{
    for (quint32 i = 0; i < count; ++i)
        fat[first + i] = (i + 1 < count) ? first + i + 1 : kEndOfChain;
}

bool writeAll(QIODevice &out, const QByteArray &bytes)
{
    return out.write(bytes) == bytes.size();
}

// For 1000 bytes in 512-byte units, 1000 % 512 = 488 and the pad is 24. For 1024 bytes, (512 − 0)
// % 512 = 0, so nothing is written.
bool writePadding(QIODevice &out, qint64 bytes, int unit)
{
    const qint64 pad = (unit - bytes % unit) % unit;
    return pad == 0 || writeAll(out, QByteArray(pad, '\0'));
}

// FAT sectors needed when `others` sectors hold everything except the FAT
// and DIFAT themselves.
void sizeTables(quint32 others, quint32 &fatSectors, quint32 &difatSectors)
{
    const quint32 perSector = kSectorSize / 4;
    fatSectors = 1;
    difatSectors = 0;
    for (;;) {
        const quint32 total = others + fatSectors + difatSectors;
        const quint32 needFat = sectorsFor(total, perSector);
        // Each DIFAT sector holds perSector − 1 ids because its last slot links to the next DIFAT
        // sector. DIFAT sectors are needed only past the ids the header holds.
        const quint32 needDifat =
            needFat > quint32(kHeaderDifatEntries)
                ? sectorsFor(needFat - kHeaderDifatEntries, int(perSector) - 1)
                : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            return;
        fatSectors = qMax(fatSectors, needFat);
        difatSectors = qMax(difatSectors, needDifat);
    }
}

// The layout is: stream sectors from 0, then the directory sector, then the FAT sectors, then the
// DIFAT sectors. sizeTables gets streamSectors + 1 to count the directory sector as well. For
// example, 10000 bytes gives 20 stream sectors, the directory at 20, one FAT sector at 21 and a
// total of 22.
bool writeLarge(QIODevice &out, const QString &streamName, const QByteArray &data)
{
    const quint32 streamSectors = sectorsFor(data.size(), kSectorSize);
    const quint32 dirSector = streamSectors;
    quint32 fatSectors = 0;
    quint32 difatSectors = 0;
    sizeTables(streamSectors + 1, fatSectors, difatSectors);
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + fatSectors;
    const quint32 total = firstDifat + difatSectors;

    // The vector has exactly `total` entries; tableBytes fills the rest of the last FAT sector
    // with free markers.
    std::vector<quint32> fat(total, kFreeSect);
    chain(fat, 0, streamSectors);
    chain(fat, dirSector, 1);
    std::vector<quint32> fatIds;
    for (quint32 i = 0; i < fatSectors; ++i) {
        fat[firstFat + i] = kFatSect;
        fatIds.push_back(firstFat + i);
    }
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[firstDifat + i] = kDifSect;

    // The root's child is entry 1, the stream. It has no mini stream, so its start is kEndOfChain
    // and its size is 0. The two empty entries fill the 512-byte directory sector.
    QByteArray dir = directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    dir += directoryEntry(streamName, 2, kNoStream, 0, quint32(data.size()));
    dir += directoryEntry(QString(), 0, 0, 0, 0);
    dir += directoryEntry(QString(), 0, 0, 0, 0);

    // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
    QByteArray difat(qsizetype(difatSectors) * kSectorSize, '\xFF');
    for (quint32 s = 0; s < difatSectors; ++s) {
        for (int k = 0; k < 127; ++k) {
            // The index skips the FAT sector ids the header already holds.
            const size_t idx = kHeaderDifatEntries + size_t(s) * 127 + size_t(k);
            if (idx < fatIds.size())
                put32(difat, int(s * kSectorSize + k * 4), fatIds[idx]);
        }
        put32(difat, int(s * kSectorSize + 127 * 4),
              s + 1 < difatSectors ? firstDifat + s + 1 : kEndOfChain);
    }

    // Writes must follow the layout, since a sector's id is its position after the header. The
    // data is padded to a whole sector before the directory. No mini FAT is written: its start is
    // kEndOfChain and its count is 0.
    return writeAll(out, header(fatSectors, dirSector, kEndOfChain, 0,
                                difatSectors ? firstDifat : kEndOfChain, difatSectors, fatIds)) &&
           writeAll(out, data) && writePadding(out, data.size(), kSectorSize) &&
           writeAll(out, dir) && writeAll(out, tableBytes(fat, fatSectors)) && writeAll(out, difat);
}

// Streams under 4096 bytes must live in the mini stream, which is itself
// stored as the root entry's stream in ordinary sectors.
bool writeSmall(QIODevice &out, const QString &streamName, const QByteArray &data)
{
    // The layout is: directory at 0, mini FAT at 1, mini stream container from 2, and the FAT
    // last. For example, 1000 bytes gives 16 mini sectors, a 1024-byte mini stream, container
    // sectors 2–3, the FAT at 4 and 5 sectors in total.
    const quint32 miniSectors = sectorsFor(data.size(), kMiniSectorSize);
    const quint32 miniStreamBytes = miniSectors * kMiniSectorSize;
    const quint32 containerSectors = sectorsFor(miniStreamBytes, kSectorSize);
    const quint32 dirSector = 0;
    const quint32 miniFatSector = 1;
    const quint32 firstContainer = 2;
    const quint32 fatSector = firstContainer + containerSectors;
    const quint32 total = fatSector + 1; // at most 11 sectors: one FAT sector is plenty

    std::vector<quint32> fat(total, kFreeSect);
    chain(fat, dirSector, 1);
    chain(fat, miniFatSector, 1);
    chain(fat, firstContainer, containerSectors);
    fat[fatSector] = kFatSect;

    // With under 4096 bytes there are at most 64 mini sectors, so their 256 bytes of entries fit
    // one sector.
    std::vector<quint32> miniFat(miniSectors, kFreeSect);
    chain(miniFat, 0, miniSectors);

    // The root's start and size describe the mini stream. The stream entry's start of 0 means mini
    // sector 0.
    QByteArray dir =
        directoryEntry(QStringLiteral("Root Entry"), 5, 1, firstContainer, miniStreamBytes);
    dir += directoryEntry(streamName, 2, kNoStream, 0, quint32(data.size()));
    dir += directoryEntry(QString(), 0, 0, 0, 0);
    dir += directoryEntry(QString(), 0, 0, 0, 0);

    // The data is written directly as the container sectors. Padding to a whole sector also covers
    // the rounding to mini sectors: 1000 bytes plus 24 makes exactly 2 container sectors.
    return writeAll(out, header(1, dirSector, miniFatSector, 1, kEndOfChain, 0, {fatSector})) &&
           writeAll(out, dir) && writeAll(out, tableBytes(miniFat, 1)) && writeAll(out, data) &&
           writePadding(out, data.size(), kSectorSize) && writeAll(out, tableBytes(fat, 1));
}

// ---------------------------------------------------------------------------
// Reading

quint16 rd16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 rd32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

// What went wrong, in Turkish, for the reader's message.
struct Failure
{
    // Thrown by the reading helpers and caught only in readStream, which turns it into
    // result.error.
    QString text;
};

// Prefix used for inconsistencies found in the file's structure.
QString damaged(const QString &what)
{
    return QStringLiteral("dosya bozuk: %1").arg(what);
}

// A sector beyond the end: the file may have been cut short.
QString cutOrDamaged(const QString &what)
{
    return QStringLiteral("dosya yarıda kesilmiş ya da bozuk: %1").arg(what);
}

// The sectors of a file on a device, read on demand: only the tables and the
// wanted stream are ever held in memory.
class SectorFile
{
public:
    // Keeps a reference, so the device must outlive this object and be seekable. load() must run
    // before any other member, because the FAT and sector count are empty until then.
    explicit SectorFile(QIODevice &in) : m_in(in) {}

    void load();
    // Follows `table` from `start`; stops after `wanted` links. Throws when
    // the chain leaves the table, loops, or ends before `wanted` links.
    std::vector<quint32> chain(const std::vector<quint32> &table, quint32 start, quint64 wanted,
                               const QString &what) const;
    std::vector<quint32> fatChain(quint32 start, quint64 wanted, const QString &what) const
    {
        return chain(m_fat, start, wanted, what);
    }
    // Reads `bytes` from the sectors `ids` into `out` (which has room).
    void readSectors(const std::vector<quint32> &ids, char *out, quint64 bytes,
                     const QString &what) const;
    void readAt(quint64 pos, char *out, qint64 bytes, const QString &what) const;
    QByteArray chainBytes(quint32 start, const QString &what) const;

    quint32 sectorSize() const { return m_size; }
    quint32 sectors() const { return m_sectors; }
    // Sector ids count from after the header block, which is one sector long. With 512-byte
    // sectors, id 0 is at byte 512 and id 3 at byte 2048.
    quint64 sectorPos(quint32 id) const { return quint64(id + 1) * m_size; }
    const QByteArray &header() const { return m_header; }
    bool version3() const { return m_size == 512; }

private:
    QIODevice &m_in;
    QByteArray m_header;
    // Stays 512 until load() reads the sector shift.
    quint32 m_size = 512;
    quint32 m_sectors = 0;
    std::vector<quint32> m_fat;
};

// A failed seek or a short read both become a Failure naming `what`.
void SectorFile::readAt(quint64 pos, char *out, qint64 bytes, const QString &what) const
{
    if (!m_in.seek(qint64(pos)) || m_in.read(out, bytes) != bytes)
        throw Failure{QStringLiteral("dosya yarıda kesilmiş: %1 okunurken dosya bitti.").arg(what)};
}

void SectorFile::load()
{
    const qint64 fileSize = m_in.size();
    m_header.resize(512);
    // The header is read as 512 bytes whatever the sector size; its fields all lie within them.
    if (fileSize < 512 || !m_in.seek(0) || m_in.read(m_header.data(), 512) != 512)
        throw Failure{QStringLiteral("dosya yarıda kesilmiş; başlığı bile eksik.")};
    const char *h = m_header.constData();
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (memcmp(h, signature, 8) != 0)
        throw Failure{QStringLiteral("Excel 97-2003 çalışma kitabı (.xls) değil.")};
    // Only shifts 9 and 12 are accepted, giving 512- or 4096-byte sectors.
    const quint16 shift = rd16(h + 0x1E);
    if (shift != 9 && shift != 12)
        throw Failure{
            damaged(QStringLiteral("başlıktaki sektör boyu geçersiz (2^%1 bayt).").arg(shift))};
    if (rd16(h + 0x20) != 6)
        throw Failure{damaged(QStringLiteral("başlıktaki küçük sektör boyu geçersiz (2^%1 bayt).")
                                  .arg(rd16(h + 0x20)))};
    if (rd32(h + 0x38) != quint32(kMiniStreamCutoff))
        throw Failure{damaged(QStringLiteral("başlıktaki küçük akış sınırı geçersiz (%1 bayt; "
                                             "4096 olmalı).")
                                  .arg(rd32(h + 0x38)))};
    m_size = 1u << shift;
    // Sectors after the header; a last one cut short still counts, so that
    // reading from it says the file ends there.
    const qint64 body = std::max<qint64>(fileSize - m_size, 0);
    // For example, a 2000-byte file with 512-byte sectors has a 1488-byte body, which counts as 3
    // sectors. The count is capped at kMaxRegularSector.
    m_sectors = quint32(std::min<qint64>((body + m_size - 1) / m_size, kMaxRegularSector));
    const quint32 perSector = m_size / 4;

    // Where the FAT sectors are: 109 in the header, the rest in the DIFAT chain.
    const quint32 fatSectors = rd32(h + 0x2C);
    // This check also bounds the reserve below and the size of m_fat.
    if (fatSectors > m_sectors)
        throw Failure{damaged(QStringLiteral("başlık %1 tablo sektörü diyor, dosyada %2 sektör "
                                             "var.")
                                  .arg(fatSectors)
                                  .arg(m_sectors))};
    std::vector<quint32> fatIds;
    fatIds.reserve(fatSectors);
    // The header's ids are taken first, and no more than fatSectors of them.
    for (quint32 i = 0; i < quint32(kHeaderDifatEntries) && fatIds.size() < fatSectors; ++i)
        fatIds.push_back(rd32(h + 0x4C + i * 4));
    const QString difatName = QStringLiteral("DIFAT");
    std::vector<bool> seen(m_sectors);
    QByteArray sector(m_size, Qt::Uninitialized);
    // The loop stops once enough ids are gathered, so the chain's terminator is never read. An end
    // marker reached too early fails the range check, and `seen` stops loops.
    for (quint32 id = rd32(h + 0x44); fatIds.size() < fatSectors;) {
        if (id >= m_sectors)
            throw Failure{cutOrDamaged(QStringLiteral("DIFAT zinciri dosyanın dışını gösteriyor "
                                                      "ya da erken bitiyor."))};
        if (seen[id])
            throw Failure{damaged(QStringLiteral("DIFAT zinciri kendi üzerine dönüyor."))};
        seen[id] = true;
        readAt(sectorPos(id), sector.data(), m_size, difatName);
        for (quint32 k = 0; k + 1 < perSector && fatIds.size() < fatSectors; ++k)
            fatIds.push_back(rd32(sector.constData() + k * 4));
        id = rd32(sector.constData() + (perSector - 1) * 4);
    }

    // The same flags are reused to catch a FAT sector listed twice.
    std::fill(seen.begin(), seen.end(), false);
    // Each FAT sector gives perSector entries: 128 for 512-byte sectors.
    m_fat.resize(size_t(fatSectors) * perSector);
    const QString fatName = QStringLiteral("sektör tablosu (FAT)");
    for (size_t i = 0; i < fatIds.size(); ++i) {
        const quint32 id = fatIds[i];
        if (id >= m_sectors)
            throw Failure{cutOrDamaged(QStringLiteral("sektör tablosu (FAT) dosyanın dışında."))};
        if (seen[id])
            throw Failure{damaged(QStringLiteral("sektör tablosunun (FAT) yeri geçersiz."))};
        seen[id] = true;
        readAt(sectorPos(id), sector.data(), m_size, fatName);
        for (quint32 k = 0; k < perSector; ++k)
            m_fat[i * perSector + k] = rd32(sector.constData() + k * 4);
    }
    // Entries past the last sector name nothing: a chain reaching them is
    // damaged.
    if (m_fat.size() > m_sectors)
        m_fat.resize(m_sectors);
}

// Passing wanted = quint64(-1) follows the chain to its end with no length check. Any other value
// must be reached, or the call throws: for example, wanted 3 with the chain 5→6→end throws. A
// wanted of 0 returns empty without looking at start.
std::vector<quint32> SectorFile::chain(const std::vector<quint32> &table, quint32 start,
                                       quint64 wanted, const QString &what) const
{
    std::vector<quint32> ids;
    if (wanted == 0)
        return ids;
    std::vector<bool> seen(table.size());
    for (quint32 id = start; id != kEndOfChain; id = table[id]) {
        // This range check comes before table[id] is read, so any marker other than kEndOfChain,
        // and any id past the table, stops the walk here.
        if (id >= table.size())
            throw Failure{
                cutOrDamaged(QStringLiteral("%1 zinciri dosyanın dışını gösteriyor.").arg(what))};
        if (seen[id])
            throw Failure{damaged(QStringLiteral("%1 zinciri kendi üzerine dönüyor.").arg(what))};
        seen[id] = true;
        ids.push_back(id);
        // Returns as soon as enough links are found, so later links are never checked.
        if (ids.size() >= wanted)
            return ids;
    }
    if (wanted != quint64(-1))
        throw Failure{QStringLiteral("dosya eksik ya da bozuk: %1 dosyada olduğundan uzun "
                                     "görünüyor.")
                          .arg(what)};
    return ids;
}

void SectorFile::readSectors(const std::vector<quint32> &ids, char *out, quint64 bytes,
                             const QString &what) const
{
    // Runs of consecutive sectors are read at once.
    for (size_t i = 0; i < ids.size() && bytes > 0;) {
        size_t j = i + 1;
        while (j < ids.size() && ids[j] == ids[j - 1] + 1)
            ++j;
        const quint64 n = std::min<quint64>(bytes, quint64(j - i) * m_size);
        readAt(sectorPos(ids[i]), out, qint64(n), what);
        out += n;
        bytes -= n;
        i = j;
    }
}

// All sectors of a chain whose length only its end tells (directory, mini
// FAT).
QByteArray SectorFile::chainBytes(quint32 start, const QString &what) const
{
    const std::vector<quint32> ids = chain(m_fat, start, quint64(-1), what);
    QByteArray out(qsizetype(ids.size()) * m_size, Qt::Uninitialized);
    readSectors(ids, out.data(), quint64(out.size()), what);
    return out;
}

} // namespace

// A stream of exactly kMiniStreamCutoff bytes goes to regular sectors.
bool writeSingleStream(QIODevice &out, const QString &streamName, const QByteArray &data)
{
    if (data.size() < kMiniStreamCutoff)
        return writeSmall(out, streamName, data);
    return writeLarge(out, streamName, data);
}

StreamRead readStream(QIODevice &in, const QStringList &names)
{
    StreamRead result;
    try {
        SectorFile f(in);
        f.load();
        const char *h = f.header().constData();

        // Directory: 128-byte entries; the root storage is the first.
        const QByteArray dirBytes = f.chainBytes(rd32(h + 0x30), QStringLiteral("dizin"));
        const char *dir = dirBytes.constData();
        // dirBytes is whole sectors, so it always splits into complete 128-byte entries.
        const quint32 entries = quint32(dirBytes.size() / 128);
        auto entry = [&](quint32 i) { return dir + qsizetype(i) * 128; };
        if (entries == 0 || entry(0)[0x42] != 5)
            throw Failure{damaged(QStringLiteral("dizinde kök girdisi yok."))};
        auto sizeOf = [&](const char *e) {
            // Version 3 files may leave garbage in the size's high half.
            return f.version3() ? quint64(rd32(e + 0x78)) : qFromLittleEndian<quint64>(e + 0x78);
        };
        auto nameOf = [&](const char *e) {
            // The stored byte length is clamped to 32 units, and the name stops at the first zero
            // unit.
            const int units = std::min<int>(rd16(e + 0x40) / 2, 32);
            QString name;
            for (int i = 0; i < units && rd16(e + i * 2) != 0; ++i)
                name.append(QChar(rd16(e + i * 2)));
            return name;
        };

        // The root's children: a tree over the left and right sibling links.
        std::vector<quint32> children;
        std::vector<bool> seen(entries);
        std::vector<quint32> todo{rd32(entry(0) + 0x4C)};
        while (!todo.empty()) {
            const quint32 i = todo.back();
            todo.pop_back();
            if (i >= entries || seen[i])
                continue;
            seen[i] = true;
            const char *e = entry(i);
            // Both storages and streams go into rootNames, but only streams can be returned.
            if (e[0x42] == 1 || e[0x42] == 2) {
                children.push_back(i);
                result.rootNames << nameOf(e);
            }
            todo.push_back(rd32(e + 0x44));
            todo.push_back(rd32(e + 0x48));
        }
        const char *found = nullptr;
        // Names are tried in the caller's order, and the first wanted name that matches wins,
        // ignoring case.
        for (const QString &wanted : names) {
            for (quint32 i : children) {
                if (entry(i)[0x42] == 2 &&
                    nameOf(entry(i)).compare(wanted, Qt::CaseInsensitive) == 0) {
                    found = entry(i);
                    break;
                }
            }
            if (found)
                break;
        }
        // With no match, the result carries rootNames but no name, no data and no error.
        if (!found)
            return result;

        const QString name = nameOf(found);
        const QString what = QStringLiteral("\"%1\" akışı").arg(name);
        const quint64 size = sizeOf(found);
        const quint32 start = rd32(found + 0x74);
        const quint32 ss = f.sectorSize();
        QByteArray data;
        if (size < quint64(kMiniStreamCutoff)) {
            // Small streams live in 64-byte pieces of the mini stream, which
            // is the root entry's own stream.
            const quint64 pieces = (size + kMiniSectorSize - 1) / kMiniSectorSize;
            std::vector<quint32> miniFat;
            // The mini FAT is read only when there is something to read, so an empty stream needs
            // neither table.
            if (pieces) {
                const QByteArray bytes =
                    f.chainBytes(rd32(h + 0x3C), QStringLiteral("küçük sektör tablosu"));
                miniFat.resize(size_t(bytes.size() / 4));
                for (size_t i = 0; i < miniFat.size(); ++i)
                    miniFat[i] = rd32(bytes.constData() + i * 4);
            }
            const std::vector<quint32> ids = f.chain(miniFat, start, pieces, what);
            const quint64 rootSize = sizeOf(entry(0));
            quint32 last = 0;
            for (quint32 id : ids)
                last = std::max(last, id);
            // The highest mini sector used must lie inside the root's mini stream size.
            if (pieces && (quint64(last) + 1) * kMiniSectorSize > rootSize)
                throw Failure{damaged(QStringLiteral("%1 küçük akışın dışında.").arg(what))};
            // The container chain is followed only as far as the highest mini sector. For example,
            // mini sector 20 ends at 21 × 64 = 1344 bytes, so 3 sectors of 512 are needed.
            const std::vector<quint32> container =
                f.fatChain(rd32(entry(0) + 0x74),
                           pieces ? ((quint64(last) + 1) * kMiniSectorSize + ss - 1) / ss : 0,
                           QStringLiteral("küçük akış"));
            data.resize(qsizetype(size));
            // Mini sector 9 is at byte 576, which is container[1] at offset 64. The last piece is
            // shortened: with size 1000, piece 15 gets 1000 − 960 = 40 bytes.
            for (size_t k = 0; k < ids.size(); ++k) {
                const quint64 at = quint64(ids[k]) * kMiniSectorSize;
                const qint64 n = qint64(std::min<quint64>(kMiniSectorSize, size - k * 64));
                f.readAt(f.sectorPos(container[at / ss]) + at % ss,
                         data.data() + k * kMiniSectorSize, n, what);
            }
        } else {
            // Regular streams follow the FAT for exactly the sectors the size needs.
            const std::vector<quint32> ids = f.fatChain(start, (size + ss - 1) / ss, what);
            data.resize(qsizetype(size));
            f.readSectors(ids, data.data(), size, what);
        }
        result.name = name;
        result.data = std::move(data);
    } catch (const Failure &failure) {
        // The whole result is reset, so root names gathered before the failure are dropped as
        // well.
        result = StreamRead();
        result.error = failure.text;
    }
    return result;
}

} // namespace xls::cfb
