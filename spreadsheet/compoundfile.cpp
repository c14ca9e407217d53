#include "compoundfile.h"

#include <QIODevice>
#include <QtEndian>

#include <vector>

namespace xls::cfb {
namespace {

void put16(QByteArray &b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void put32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

quint32 sectorsFor(qint64 bytes, int unit)
{
    return quint32((bytes + unit - 1) / unit);
}

// One 128-byte directory entry. Unused entries keep the sibling and child
// fields at kNoStream and everything else zero.
QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start,
                          quint32 size)
{
    QByteArray e(128, '\0');
    put32(e, 0x44, kNoStream); // left sibling
    put32(e, 0x48, kNoStream); // right sibling
    put32(e, 0x4C, kNoStream); // child
    if (type == 0)
        return e;
    const int units = int(qMin<qsizetype>(name.size(), 31));
    for (int i = 0; i < units; ++i)
        put16(e, i * 2, name.at(i).unicode());
    put16(e, 0x40, quint16((units + 1) * 2)); // length in bytes with the terminating zero
    e[0x42] = char(type);
    e[0x43] = 1; // black: a one-node tree is trivially balanced
    put32(e, 0x4C, child);
    put32(e, 0x74, start);
    put32(e, 0x78, size); // version 3 files keep the high half of the size zero
    return e;
}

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
    for (int i = 0; i < kHeaderDifatEntries; ++i) {
        const quint32 id = size_t(i) < fatSectorIds.size() ? fatSectorIds[size_t(i)] : kFreeSect;
        put32(h, 0x4C + i * 4, id);
    }
    return h;
}

QByteArray tableBytes(const std::vector<quint32> &entries, quint32 sectors)
{
    QByteArray b(qsizetype(sectors) * kSectorSize, '\xFF'); // FREESECT everywhere else
    for (size_t i = 0; i < entries.size(); ++i)
        put32(b, int(i * 4), entries[i]);
    return b;
}

void chain(std::vector<quint32> &fat, quint32 first, quint32 count)
{
    for (quint32 i = 0; i < count; ++i)
        fat[first + i] = (i + 1 < count) ? first + i + 1 : kEndOfChain;
}

bool writeAll(QIODevice &out, const QByteArray &bytes)
{
    return out.write(bytes) == bytes.size();
}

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

    QByteArray dir = directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    dir += directoryEntry(streamName, 2, kNoStream, 0, quint32(data.size()));
    dir += directoryEntry(QString(), 0, 0, 0, 0);
    dir += directoryEntry(QString(), 0, 0, 0, 0);

    // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
    QByteArray difat(qsizetype(difatSectors) * kSectorSize, '\xFF');
    for (quint32 s = 0; s < difatSectors; ++s) {
        for (int k = 0; k < 127; ++k) {
            const size_t idx = kHeaderDifatEntries + size_t(s) * 127 + size_t(k);
            if (idx < fatIds.size())
                put32(difat, int(s * kSectorSize + k * 4), fatIds[idx]);
        }
        put32(difat, int(s * kSectorSize + 127 * 4),
              s + 1 < difatSectors ? firstDifat + s + 1 : kEndOfChain);
    }

    return writeAll(out, header(fatSectors, dirSector, kEndOfChain, 0,
                                difatSectors ? firstDifat : kEndOfChain, difatSectors, fatIds)) &&
           writeAll(out, data) && writePadding(out, data.size(), kSectorSize) &&
           writeAll(out, dir) && writeAll(out, tableBytes(fat, fatSectors)) && writeAll(out, difat);
}

// Streams under 4096 bytes must live in the mini stream, which is itself
// stored as the root entry's stream in ordinary sectors.
bool writeSmall(QIODevice &out, const QString &streamName, const QByteArray &data)
{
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

    std::vector<quint32> miniFat(miniSectors, kFreeSect);
    chain(miniFat, 0, miniSectors);

    QByteArray dir =
        directoryEntry(QStringLiteral("Root Entry"), 5, 1, firstContainer, miniStreamBytes);
    dir += directoryEntry(streamName, 2, kNoStream, 0, quint32(data.size()));
    dir += directoryEntry(QString(), 0, 0, 0, 0);
    dir += directoryEntry(QString(), 0, 0, 0, 0);

    return writeAll(out, header(1, dirSector, miniFatSector, 1, kEndOfChain, 0, {fatSector})) &&
           writeAll(out, dir) && writeAll(out, tableBytes(miniFat, 1)) && writeAll(out, data) &&
           writePadding(out, data.size(), kSectorSize) && writeAll(out, tableBytes(fat, 1));
}

} // namespace

bool writeSingleStream(QIODevice &out, const QString &streamName, const QByteArray &data)
{
    if (data.size() < kMiniStreamCutoff)
        return writeSmall(out, streamName, data);
    return writeLarge(out, streamName, data);
}

} // namespace xls::cfb
