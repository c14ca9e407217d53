/*
 * Attaches to, creates, detaches from and drops databases, and runs the transactions and one-off
 * statements that use an attachment. Each Transaction registers with its Connection in its
 * constructor and unregisters in its destructor, so end() can commit or roll back every live
 * transaction before the attachment goes. open() and create() first build a parameter buffer from
 * ConnectOptions. executeScript() splits a script into statements and runs each one through
 * executeImmediate() in a transaction of its own. configureLockDirectory() works by setting
 * FIREBIRD_LOCK in this process's environment, so it has to run before the first local attachment.
 */
#include "connection.h"

#include "client_p.h"
#include "statement.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <ibase.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fb {

using detail::Status;

namespace {

// Errors from the insert calls collect in st and are checked once, after the last insert. Page
// size and the database character set are added only when creating a database.
QByteArray buildDpb(const ConnectOptions &o, bool forCreate, int pageSize)
{
    Status st;
    Firebird::IXpbBuilder *dpb =
        detail::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
    // Checked at once because every later call goes through dpb.
    st.check();
    dpb->insertString(&st, isc_dpb_user_name, o.user.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_password, o.password.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, o.charset.toUtf8().constData());
    dpb->insertInt(&st, isc_dpb_sql_dialect, o.dialect);
    if (forCreate) {
        dpb->insertInt(&st, isc_dpb_page_size, pageSize);
        dpb->insertString(&st, isc_dpb_set_db_charset, o.charset.toUtf8().constData());
    }
    st.check();
    // The builder's bytes are copied into the QByteArray before dispose() frees the builder.
    QByteArray bytes(reinterpret_cast<const char *>(dpb->getBuffer(&st)),
                     int(dpb->getBufferLength(&st)));
    dpb->dispose();
    st.check();
    return bytes;
}

// The lock folder takes the data folder's permissions. A data folder that a
// group may write (with the setgid bit, so that new files keep the group) gets
// a lock folder the group may write too, and every account of the group
// shares the one lock table; the engine makes its lock files group-writable.
// Only the folder's owner can change it.
void takePermissions(const QString &folder, const QString &model)
{
#ifdef Q_OS_UNIX
    // m holds the data folder's status and f the lock folder's. If either cannot be read, nothing
    // is changed.
    struct stat m, f;
    const QByteArray folderName = QFile::encodeName(folder);
    if (::stat(QFile::encodeName(model).constData(), &m) != 0 ||
        ::stat(folderName.constData(), &f) != 0)
        return;
    // Keeps the permission bits and setgid but drops the setuid and sticky bits. For example, a
    // data folder with mode 06775 gives 02775, and 0755 gives 0755.
    const mode_t wanted = m.st_mode & 02777;
    // All special bits take part in the comparison, so a lock folder that carries setuid or sticky
    // is rewritten too. chmod runs only when this process's effective user owns the folder, and a
    // chmod failure is ignored.
    if ((f.st_mode & 07777) != wanted && f.st_uid == ::geteuid())
        ::chmod(folderName.constData(), wanted);
#else
    Q_UNUSED(folder);
    Q_UNUSED(model);
#endif
}

// "srv:/db.fdb" has its colon at index 3 and counts as a server. "C:\data\x.fdb" has its colon at
// index 1 and does not. Any path starting with "/" does not count.
bool isServerAddress(const QString &path)
{
    // "host:/path", "host/3050:/path"; a drive letter ("C:") is not a host.
    const int colon = path.indexOf(QLatin1Char(':'));
    return colon > 1 && !path.startsWith(QLatin1Char('/'));
}

// Splits a script into statements. "SET TERM x ;" changes the terminator so
// that trigger and procedure bodies keep their inner semicolons.
QStringList splitScript(const QString &script)
{
    // term starts as ";" and changes only through SET TERM. current gathers the text of the
    // statement being read.
    QStringList out;
    QString term = QStringLiteral(";");
    QString current;
    const int n = int(script.size());
    int i = 0;
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    while (i < n) {
        const QChar c = script[i];
        // Quoted text is copied whole, so a terminator inside it does not end a statement. An
        // unclosed quote runs to the end of the script.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n && script[j] != c)
                ++j;
            current += script.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        // A line comment is dropped up to its newline. The newline itself is kept, so line breaks
        // between tokens survive.
        if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            int j = script.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j + 1;
            current += QLatin1Char('\n');
            continue;
        }
        // A block comment becomes one space so the tokens on either side stay apart. An unclosed
        // block comment swallows the rest of the script.
        if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            int j = script.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
            current += QLatin1Char(' ');
            continue;
        }
        // A terminator ends the current statement. A statement that is itself "SET TERM x" is not
        // returned but changes the terminator. For example, "SET TERM ^ ;" makes "^" the
        // terminator, and the later "SET TERM ; ^" ends at "^" and restores ";".
        if (QStringView(script).mid(i).startsWith(term)) {
            i += int(term.size());
            const QString stmt = current.trimmed();
            current.clear();
            const auto m = setTerm.match(stmt);
            if (m.hasMatch())
                term = m.captured(1);
            else if (!stmt.isEmpty())
                out << stmt;
            continue;
        }
        current += c;
        ++i;
    }
    // Text after the last terminator still counts as a statement.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

} // namespace

Connection::Connection(QObject *parent) : QObject(parent) {}

Connection::~Connection()
{
    try {
        close();
    } catch (const Error &) {
        // A destructor cannot report; close() is called explicitly where it matters.
    }
}

void Connection::configureLockDirectory(const QString &dataFolder)
{
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK") || dataFolder.isEmpty() ||
        isServerAddress(dataFolder))
        return;
    // Never the engine's shared default (/tmp/firebird): a data folder that is
    // missing or that this account cannot write is said to be so.
    if (!QFileInfo(dataFolder).isDir())
        throw Error(QStringLiteral("Veri klasörü bulunamadı: %1\nAyarlar klasöründeki "
                                   "Db_Ayar.ini dosyasında yazan veri klasörünü denetleyin.")
                        .arg(dataFolder));
    // An existing lock folder is reused. mkdir makes only this one level, since the data folder
    // was already checked to exist.
    const QString name = QStringLiteral(".firebird-lock");
    const QString lockDir = QDir(dataFolder).filePath(name);
    if (!QFileInfo(lockDir).isDir() && !QDir(dataFolder).mkdir(name))
        throw Error(QStringLiteral("Veri klasörüne yazılamıyor: %1\nProgram, veri tabanlarının "
                                   "kilit dosyalarını veri klasöründeki \"%2\" klasöründe tutar; "
                                   "bu kullanıcı hesabına veri klasörüne yazma izni verin.")
                        .arg(dataFolder, name));
    // Runs on every call, so a lock folder that an earlier run created is brought back in line
    // with the data folder.
    takePermissions(lockDir, dataFolder);
    // The embedded engine reads this variable, which is why it must be set before any attachment
    // is made.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir));
}

// Any earlier attachment is closed first, which commits its transactions. m_attachment and
// m_options are set only after the engine accepts the attachment, so a failure leaves the
// connection closed.
void Connection::open(const ConnectOptions &options)
{
    close();
    const QByteArray dpb = buildDpb(options, false, 0);
    Status st;
    Firebird::IAttachment *att = detail::provider()->attachDatabase(
        &st, QFile::encodeName(options.database).constData(), unsigned(dpb.size()),
        reinterpret_cast<const unsigned char *>(dpb.constData()));
    if (st.failed()) {
        // forUser() puts a Turkish sentence above recognised engine errors, such as a missing,
        // damaged or locked file.
        throw st.toError().forUser();
    }
    m_attachment = att;
    m_options = options;
}

// Works like open() but asks the engine to create the file. The parameter buffer also carries
// pageSize and the character set.
void Connection::create(const ConnectOptions &options, int pageSize)
{
    close();
    const QByteArray dpb = buildDpb(options, true, pageSize);
    Status st;
    Firebird::IAttachment *att = detail::provider()->createDatabase(
        &st, QFile::encodeName(options.database).constData(), unsigned(dpb.size()),
        reinterpret_cast<const unsigned char *>(dpb.constData()));
    if (st.failed()) {
        throw st.toError().forUser();
    }
    m_attachment = att;
    m_options = options;
}

void Connection::close()
{
    end(false);
}

void Connection::drop()
{
    end(true);
}

// Shared by close() and drop(). Does nothing when not attached, so repeated close() calls are
// harmless.
void Connection::end(bool dropDatabase)
{
    if (!m_attachment)
        return;
    // Emitted while the attachment and its transactions are still usable.
    emit aboutToClose();
    // Transactions still open are committed, as every connection of the program
    // promises; a database that goes is left with nothing to commit.
    for (Transaction *t : std::as_const(m_transactions)) {
        // When dropping, only started transactions are rolled back; unstarted ones are left as
        // they are.
        if (!dropDatabase)
            t->connectionClosing();
        else if (t->isActive())
            t->rollback();
    }
    Status st;
    if (dropDatabase)
        m_attachment->dropDatabase(&st);
    else
        m_attachment->detach(&st);
    // On failure the interface is released without a completed detach and the pointer is cleared,
    // so the Connection counts as closed even though the error is thrown.
    if (st.failed()) {
        Error e = st.toError();
        m_attachment->release();
        m_attachment = nullptr;
        throw e;
    }
    m_attachment = nullptr;
}

// The temporary transaction starts on t.handle(). If execute() fails, check() throws and t's
// destructor rolls it back.
void Connection::executeImmediate(const QString &sql)
{
    if (!m_attachment)
        throw Error(QStringLiteral("Veritabanı bağlantısı açık değil."));
    Transaction t(this);
    Status st;
    m_attachment->execute(&st, t.handle(), 0, sql.toUtf8().constData(), unsigned(m_options.dialect),
                          nullptr, nullptr, nullptr, nullptr);
    st.check();
    // t is destroyed after this commit, so it unregisters from the connection without rolling
    // anything back.
    t.commit();
}

// Each statement is committed on its own. A failing statement stops the script, and the statements
// before it stay committed.
void Connection::executeScript(const QString &script)
{
    for (const QString &stmt : splitScript(script))
        executeImmediate(stmt);
}

// The generator name is pasted into the SQL text, not bound as a parameter, so it must be a plain
// identifier. "GEN_X" passes; "GEN X" or a quoted name is refused. GEN_ID returns the value after
// adding step, so a step of 0 reads without advancing.
qint64 Connection::generatorValue(Transaction &transaction, const QString &generator, qint64 step)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!ident.match(generator).hasMatch())
        throw Error(QStringLiteral("Geçersiz sayaç adı: %1").arg(generator));
    Statement s(*this, transaction,
                QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(generator).arg(step));
    s.open();
    s.fetch();
    const qint64 v = s.value(0).toLongLong();
    s.close();
    return v;
}

void Connection::attachTransaction(Transaction *t)
{
    m_transactions.append(t);
}

void Connection::detachTransaction(Transaction *t)
{
    m_transactions.removeAll(t);
}

// ---------------------------------------------------------------------------

Transaction::Transaction(Connection *connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    // The Connection must outlive the Transaction, because the destructor calls back into it.
    m_connection->attachTransaction(this);
}

Transaction::~Transaction()
{
    // A destructor cannot throw. A failed rollback therefore only releases the interface, and the
    // handle is cleared either way.
    if (m_transaction) {
        Status st;
        m_transaction->rollback(&st);
        if (st.failed())
            m_transaction->release();
        m_transaction = nullptr;
    }
    m_connection->detachTransaction(this);
}

void Transaction::start()
{
    if (m_transaction)
        return;
    // Checked before building the parameter block so that a closed connection gives the layer's
    // own Turkish message.
    if (!m_connection->handle())
        throw Error(QStringLiteral("Veritabanı bağlantısı açık değil."));
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_nowait,
                                        isc_tpb_read_committed, isc_tpb_rec_version};
    Status st;
    m_transaction = m_connection->handle()->startTransaction(&st, sizeof tpb, tpb);
    st.check();
}

// Callers that hand a transaction to the engine go through this method, so the first real use
// starts the transaction.
Firebird::ITransaction *Transaction::handle()
{
    start();
    return m_transaction;
}

void Transaction::commit()
{
    // Does nothing on an unstarted transaction and emits no signal.
    if (!m_transaction)
        return;
    Status st;
    m_transaction->commit(&st);
    // If the commit fails, check() throws before the handle is cleared, so the transaction stays
    // active and can still be rolled back.
    st.check();
    m_transaction = nullptr;
    emit committed();
}

void Transaction::rollback()
{
    if (!m_transaction)
        return;
    Status st;
    m_transaction->rollback(&st);
    st.check();
    m_transaction = nullptr;
    emit rolledBack();
}

// Starts the transaction if needed. The same handle stays active after the commit, and committed
// is emitted just as with commit().
void Transaction::commitRetaining()
{
    Status st;
    handle()->commitRetaining(&st);
    st.check();
    emit committed();
}

void Transaction::rollbackRetaining()
{
    Status st;
    handle()->rollbackRetaining(&st);
    st.check();
    emit rolledBack();
}

// Called by Connection::end for every registered transaction when closing. An unstarted
// transaction stays unstarted.
void Transaction::connectionClosing()
{
    if (m_transaction)
        commit();
}

} // namespace fb
