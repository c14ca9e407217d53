#pragma once

#include <QString>
#include <exception>

namespace fb {

// The one error type of the database layer. It carries the engine's own text
// (as the client library formats it), its SQLCODE, SQLSTATE and the first ISC
// error code, so that callers can show the text and tests can match the code.
class Error : public std::exception
{
public:
    explicit Error(QString message, int sqlCode = 0, QString sqlState = {}, long gdsCode = 0);

    const char *what() const noexcept override { return m_utf8.constData(); }
    const QString &message() const { return m_message; }
    int sqlCode() const { return m_sqlCode; }
    const QString &sqlState() const { return m_sqlState; }
    long gdsCode() const { return m_gdsCode; }

    // A lock conflict with another transaction (update conflicts, deadlock).
    bool isLockConflict() const;

private:
    QString m_message;
    QByteArray m_utf8;
    int m_sqlCode;
    QString m_sqlState;
    long m_gdsCode;
};

} // namespace fb
