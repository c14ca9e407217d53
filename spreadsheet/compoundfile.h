#pragma once

// Compound file container (the "OLE2" storage that wraps an Excel 97-2003
// workbook): writing a file that holds one stream, and reading one stream
// out of any such file.
//
// We only ever need one stream under the root storage, so the writer lays
// the file out in a fixed order:
//
//   stream >= 4096 bytes:  header | stream sectors | directory | FAT | DIFAT
//   stream <  4096 bytes:  header | directory | MiniFAT | mini stream | FAT
//
// Sector size is 512 bytes (version 3). The first 109 FAT sector numbers live
// in the header; further ones go into DIFAT sectors (127 numbers each plus a
// link to the next), which a workbook needs from about 7 MB on.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

namespace xls::cfb {

inline constexpr quint32 kFreeSect = 0xFFFFFFFFu;
inline constexpr quint32 kEndOfChain = 0xFFFFFFFEu;
inline constexpr quint32 kFatSect = 0xFFFFFFFDu;
inline constexpr quint32 kDifSect = 0xFFFFFFFCu;
inline constexpr quint32 kMaxRegularSector = 0xFFFFFFFAu;
inline constexpr quint32 kNoStream = 0xFFFFFFFFu;
inline constexpr int kSectorSize = 512;
inline constexpr int kMiniSectorSize = 64;
inline constexpr int kMiniStreamCutoff = 4096;
inline constexpr int kHeaderDifatEntries = 109;

// Writes a complete compound file holding `data` as the stream `streamName`
// (at most 31 UTF-16 units) under the root storage. Returns false as soon as
// the device refuses a write; the caller reports the device's error.
bool writeSingleStream(QIODevice &out, const QString &streamName, const QByteArray &data);

// Reading takes nothing in the file on trust: the header's sizes are checked,
// every sector chain (FAT, DIFAT, mini FAT, directory, streams) is bounded by
// the sectors the file really has and refused when it loops or leaves the
// file, and a stream is never longer than the sectors its chain holds. So
// what is read is never larger than the file, whatever the file claims.
struct StreamRead
{
    QByteArray data;
    QString name;          // the name as the file spells it; empty when not found
    QString error;         // Turkish, why the file could not be read; empty on success
    QStringList rootNames; // names of all entries under the root storage
};

// Reads the first of `names` (in that order of preference, compared without
// regard to case) that is a stream directly under the root storage of the
// compound file on `in` (positioned anywhere; read from its start). When
// none of them is there, data and name stay empty and error is empty too:
// the caller says what was missing, seeing rootNames.
StreamRead readStream(QIODevice &in, const QStringList &names);

} // namespace xls::cfb
