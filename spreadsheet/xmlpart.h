#pragma once

// What the .xlsx and .ods parsers share: reading an XML part safely, and the
// way they give up on a file.

#include "textsheet.h"
#include "ziparchive.h"

#include <QString>
#include <QXmlStreamReader>

namespace xls::detail {

struct PartFailure
{
    QString text;
};

[[noreturn]] inline void refuse(const QString &text)
{
    throw PartFailure{text};
}

// A stream reader over one part, inflated a piece at a time as the reader
// asks for more. next() refuses a document type declaration and any XML
// error, naming the part.
class XmlPart
{
public:
    XmlPart(zip::Archive &archive, const QString &name) : m_name(name)
    {
        if (!m_in.open(archive, name))
            refuse(archive.error());
    }

    QXmlStreamReader &xml() { return m_xml; }

    // False at the end of the part.
    bool next()
    {
        QXmlStreamReader::TokenType t = m_xml.readNext();
        while (t == QXmlStreamReader::Invalid &&
               m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_in.atEnd()) {
            const QByteArray piece = m_in.next();
            if (m_in.failed())
                refuse(m_in.error());
            m_xml.addData(piece);
            t = m_xml.readNext();
        }
        if (t == QXmlStreamReader::DTD)
            refuse(QStringLiteral("\"%1\" bölümünde belge türü tanımı (DTD) var; güvenlik için "
                                  "böyle dosyalar okunmaz.")
                       .arg(m_name));
        if (t == QXmlStreamReader::Invalid)
            refuse(QStringLiteral("\"%1\" bölümü bozuk: %2 (satır %3).")
                       .arg(m_name, m_xml.errorString())
                       .arg(m_xml.lineNumber()));
        return t != QXmlStreamReader::EndDocument;
    }
    bool isStart(QStringView local) const
    {
        return m_xml.isStartElement() && m_xml.name() == local;
    }
    bool isEnd(QStringView local) const { return m_xml.isEndElement() && m_xml.name() == local; }
    QStringView attr(QStringView local) const
    {
        for (const QXmlStreamAttribute &a : m_xml.attributes())
            if (a.name() == local)
                return a.value();
        return {};
    }
    // The text of the current element, its children's texts included.
    QString text()
    {
        QString out;
        int depth = 1;
        while (depth > 0 && next()) {
            if (m_xml.isStartElement())
                ++depth;
            else if (m_xml.isEndElement())
                --depth;
            else if (m_xml.isCharacters())
                out += m_xml.text();
        }
        return out;
    }
    void skip()
    {
        int depth = 1;
        while (depth > 0 && next()) {
            if (m_xml.isStartElement())
                ++depth;
            else if (m_xml.isEndElement())
                --depth;
        }
    }

private:
    zip::Stream m_in;
    QXmlStreamReader m_xml;
    QString m_name;
};

// A small part read whole (the package's type, its manifest); larger than
// `most` bytes it is refused.
inline QByteArray readPart(zip::Archive &archive, const QString &name, qsizetype most = 1 << 20)
{
    zip::Stream in;
    if (!in.open(archive, name))
        refuse(archive.error());
    QByteArray bytes;
    while (!in.atEnd()) {
        bytes += in.next();
        if (in.failed())
            refuse(in.error());
        if (bytes.size() > most)
            refuse(QStringLiteral("\"%1\" bölümü beklenmedik kadar büyük.").arg(name));
    }
    return bytes;
}

[[noreturn]] inline void tooManyCells()
{
    refuse(QStringLiteral("çalışma sayfasında %1 milyondan çok dolu hücre var; bu kadarı "
                          "okunamaz.")
               .arg(kMaxSheetCells / 1000000));
}

} // namespace xls::detail
