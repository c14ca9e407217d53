#pragma once

#include "core/error.h"

namespace fb {

// The error of the database layer. An error of the engine carries the
// engine's own text (as the client library formats it) as its detail, with
// its SQLCODE, SQLSTATE and first ISC error code, so that callers can put a
// Turkish sentence above it (explained) and tests can match the code. The
// layer's own refusals (a statement not prepared, an unknown parameter)
// carry a Turkish sentence and at most the SQLCODE the engine would give.
class Error : public orv::Error
{
public:
    explicit Error(QString sentence, int sqlCode = 0)
        : orv::Error(std::move(sentence)), m_sqlCode(sqlCode)
    {
    }
    static Error fromEngine(QString engineText, int sqlCode, QString sqlState, long gdsCode);

    int sqlCode() const { return m_sqlCode; }
    const QString &sqlState() const { return m_sqlState; }
    long gdsCode() const { return m_gdsCode; }
    // The engine's own text; empty for the layer's own refusals.
    const QString &engineText() const { return m_engineText; }

    // A lock conflict with another transaction (update conflicts, deadlock).
    bool isLockConflict() const;
    // A text longer than its column ("string right truncation").
    bool isTextTooLong() const;

    // The one place where the engine's errors a user meets get a Turkish
    // sentence saying what happened and what to do: the database file held
    // by another program, missing, not a database or damaged, a lock folder
    // this account cannot write, a record another user is changing, a text
    // too long for its column. Empty for the others.
    QString sentenceForUser() const;
    // The same error with sentenceForUser() above the engine's text, when
    // there is one and the error has no sentence yet.
    Error forUser() const;

    // The same error with a Turkish sentence that says what happened above it.
    Error explained(const QString &sentence) const
    {
        Error e = *this;
        e.explain(sentence);
        return e;
    }

private:
    Error(QString engineText, int sqlCode, QString sqlState, long gdsCode);

    int m_sqlCode = 0;
    QString m_sqlState;
    long m_gdsCode = 0;
    QString m_engineText;
};

} // namespace fb
