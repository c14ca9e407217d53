#pragma once

#include "error.h"

#include <QList>
#include <QObject>
#include <QString>

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

namespace fb {

class Transaction;

struct ConnectOptions
{
    // A database file path, or "host:path" / "host/port:path" for a server.
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString charset = QStringLiteral("UTF8");
    int dialect = 3;
};

// One attachment to a database. Closing it commits every transaction of it that
// is still active, as the program expects of its connections.
class Connection : public QObject
{
    Q_OBJECT
public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    void open(const ConnectOptions &options);
    // Creates a new database (dialect 3, default character set UTF8) and stays attached to it.
    void create(const ConnectOptions &options, int pageSize = 8192);
    void close();
    // Deletes the database it is attached to (through the server for a server
    // address); transactions still open are rolled back, not committed.
    void drop();
    bool isOpen() const { return m_attachment != nullptr; }
    const ConnectOptions &options() const { return m_options; }

    // Runs one statement without parameters in a short transaction of its own
    // and commits it (schema scripts, maintenance).
    void executeImmediate(const QString &sql);
    // Runs a script of statements separated by ";" lines, honouring
    // "SET TERM" so that trigger and procedure bodies keep their semicolons.
    void executeScript(const QString &script);

    // Reads (and advances by step) a generator in the given transaction.
    qint64 generatorValue(Transaction &transaction, const QString &generator, qint64 step = 1);

    Firebird::IAttachment *handle() const { return m_attachment; }

    // Chooses the embedded engine's lock directory before the first attachment:
    // FIREBIRD_LOCK when set, otherwise a folder inside a local data folder, so
    // every program that opens that folder's databases shares one lock table
    // whatever the user. Server addresses ("host:path") need nothing. A data
    // folder that is missing, or in which the lock folder cannot be made, is
    // refused with a sentence about the data folder.
    static void configureLockDirectory(const QString &dataFolder);

signals:
    void aboutToClose();

private:
    friend class Transaction;
    void end(bool dropDatabase);
    void attachTransaction(Transaction *t);
    void detachTransaction(Transaction *t);

    Firebird::IAttachment *m_attachment = nullptr;
    ConnectOptions m_options;
    QList<Transaction *> m_transactions;
};

// A read-committed, record-version, no-wait, read-write transaction. It starts
// on first use; commitRetaining and rollbackRetaining keep it usable.
class Transaction : public QObject
{
    Q_OBJECT
public:
    explicit Transaction(Connection *connection, QObject *parent = nullptr);
    ~Transaction() override; // rolls back what is still active

    Connection *connection() const { return m_connection; }
    bool isActive() const { return m_transaction != nullptr; }
    void start();
    void commit();
    void rollback();
    void commitRetaining();
    void rollbackRetaining();

    // The started transaction handle (starting it when needed).
    Firebird::ITransaction *handle();

signals:
    void committed();
    void rolledBack();

private:
    friend class Connection;
    void connectionClosing();

    Connection *m_connection;
    Firebird::ITransaction *m_transaction = nullptr;
};

} // namespace fb
