#pragma once

// Test-side reading of BIFF8 records, written apart from the writer so that
// the tests do not share its mistakes.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstring>

namespace biff {

enum : quint16 {
    Bof = 0x0809,
    Eof = 0x000A,
    BoundSheet = 0x0085,
    Sst = 0x00FC,
    Continue = 0x003C,
    ExtSst = 0x00FF,
    Format = 0x041E,
    Xf = 0x00E0,
    Index = 0x020B,
    DefColWidth = 0x0055,
    Dimensions = 0x0200,
    Row = 0x0208,
    DbCell = 0x00D7,
    LabelSst = 0x00FD,
    Number = 0x0203,
    Rk = 0x027E,
    BoolErr = 0x0205,
    FilePass = 0x002F,
    DateMode = 0x0022,
    Formula = 0x0006,
    String = 0x0207,
    Label = 0x0204,
    MulRk = 0x00BD,
};

struct Record
{
    quint16 id = 0;
    qsizetype pos = 0; // stream position of the record header
    QByteArray data;
};

inline quint16 u16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
inline quint32 u32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
inline double f64(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<double>(b.constData() + at);
}

// All records of a stream; `ok` is false when a length runs past the end or
// the records do not end exactly with the stream.
inline QList<Record> records(const QByteArray &s, bool *ok)
{
    QList<Record> out;
    qsizetype at = 0;
    *ok = true;
    while (at < s.size()) {
        if (at + 4 > s.size()) {
            *ok = false;
            break;
        }
        const quint16 len = u16(s, at + 2);
        if (at + 4 + len > s.size()) {
            *ok = false;
            break;
        }
        out.append({u16(s, at), at, s.mid(at + 4, len)});
        at += 4 + len;
    }
    return out;
}

// Lays `recs` down as a stream again, each BOUNDSHEET pointing at the new
// place of the BOF it pointed at. Records added by a test have pos -1.
inline QByteArray build(const QList<Record> &recs)
{
    QByteArray out;
    QHash<quint32, quint32> moved; // old BOF position -> new one
    QList<qsizetype> sheetFields;
    for (const Record &r : recs) {
        if (r.id == Bof && r.pos >= 0)
            moved.insert(quint32(r.pos), quint32(out.size()));
        if (r.id == BoundSheet)
            sheetFields.append(out.size() + 4);
        char h[4];
        qToLittleEndian(r.id, h);
        qToLittleEndian(quint16(r.data.size()), h + 2);
        out.append(h, 4);
        out.append(r.data);
    }
    for (qsizetype at : sheetFields)
        qToLittleEndian(moved.value(u32(out, at), u32(out, at)), out.data() + at);
    return out;
}

inline Record record(quint16 id, const QByteArray &data)
{
    return {id, -1, data};
}

inline double rkValue(quint32 rk)
{
    double v;
    if (rk & 2) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        memcpy(&v, &bits, 8);
    }
    return (rk & 1) ? v / 100 : v;
}

} // namespace biff
