#pragma once

// Compound file container (the "OLE2" storage that wraps an Excel 97-2003
// workbook). We only ever need one stream under the root storage, so the
// writer lays the file out in a fixed order:
//
//   stream >= 4096 bytes:  header | stream sectors | directory | FAT | DIFAT
//   stream <  4096 bytes:  header | directory | MiniFAT | mini stream | FAT
//
// Sector size is 512 bytes (version 3). The first 109 FAT sector numbers live
// in the header; further ones go into DIFAT sectors (127 numbers each plus a
// link to the next), which a workbook needs from about 7 MB on.

#include <QByteArray>
#include <QString>

class QIODevice;

namespace xls::cfb {

inline constexpr quint32 kFreeSect = 0xFFFFFFFFu;
inline constexpr quint32 kEndOfChain = 0xFFFFFFFEu;
inline constexpr quint32 kFatSect = 0xFFFFFFFDu;
inline constexpr quint32 kDifSect = 0xFFFFFFFCu;
inline constexpr quint32 kNoStream = 0xFFFFFFFFu;
inline constexpr int kSectorSize = 512;
inline constexpr int kMiniSectorSize = 64;
inline constexpr int kMiniStreamCutoff = 4096;
inline constexpr int kHeaderDifatEntries = 109;

// Writes a complete compound file holding `data` as the stream `streamName`
// (at most 31 UTF-16 units) under the root storage. Returns false as soon as
// the device refuses a write; the caller reports the device's error.
bool writeSingleStream(QIODevice &out, const QString &streamName, const QByteArray &data);

} // namespace xls::cfb
