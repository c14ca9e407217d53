#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace orv {

// The program's one error family. Every error carries a Turkish sentence for
// the user (what happened, what to do) and, optionally, a detail below it: the
// engine's or the system's own text. The error report shows message().
class Error : public std::exception
{
public:
    explicit Error(QString text, QString detail = {})
        : m_text(std::move(text)), m_detail(std::move(detail))
    {
        m_utf8 = message().toUtf8();
    }

    const QString &text() const { return m_text; }
    const QString &detail() const { return m_detail; }

    // The sentence, then the detail on the line below; either may be empty.
    QString message() const
    {
        if (m_text.isEmpty())
            return m_detail;
        if (m_detail.isEmpty())
            return m_text;
        return m_text + QLatin1Char('\n') + m_detail;
    }

    const char *what() const noexcept override { return m_utf8.constData(); }

protected:
    // Puts a sentence above what the error says now (the detail keeps it).
    void explain(const QString &sentence)
    {
        m_detail = message();
        m_text = sentence;
        m_utf8 = message().toUtf8();
    }

private:
    QString m_text;
    QString m_detail;
    QByteArray m_utf8;
};

} // namespace orv
