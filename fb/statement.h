#pragma once

#include "connection.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace fb {

// Value kinds as the program sees them. Values travel as QVariant: NULL is an
// invalid QVariant; integers qlonglong; Float/Double/Decimal double; Text and
// TextBlob QString; Date QDate; Time QTime; Timestamp QDateTime; BinaryBlob
// QByteArray; Boolean bool.
enum class Kind {
    Null,
    Integer,
    Float,
    Decimal,
    Text,
    Date,
    Time,
    Timestamp,
    TextBlob,
    BinaryBlob,
    Boolean,
};

struct Column
{
    QString name;     // alias as the select names it (upper case unless quoted)
    QString relation; // table it comes from, empty for expressions
    Kind kind = Kind::Null;
    unsigned sqlType = 0;    // SQL_* of the message
    int scale = 0;           // negative for NUMERIC/DECIMAL stored as integers
    unsigned length = 0;     // bytes in the message
    unsigned charLength = 0; // characters for text columns
    bool fixedChar = false;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// A blob's id as the engine hands it out (ISC_QUAD). A parameter given a
// BlobId keeps the stored blob without reading and writing it again.
struct BlobId
{
    quint32 high;
    quint32 low;
};

} // namespace fb
Q_DECLARE_METATYPE(fb::BlobId)
namespace fb {

QByteArray readBlob(Connection &connection, Transaction &transaction, const BlobId &id);
BlobId writeBlob(Connection &connection, Transaction &transaction, const QByteArray &data);

// Turns ":NAME" parameters into positional ones. Quoted text, quoted names and
// comments are left alone; a name used twice gives two positions. Names are
// compared without regard to case and reported in upper case.
struct NamedSql
{
    QString sql;           // with "?" in place of each parameter
    QStringList positions; // parameter name per position
};
NamedSql parseNamedParameters(const QString &sql);

// A prepared statement with named parameters, run in one transaction.
class Statement
{
public:
    Statement(Connection &connection, Transaction &transaction);
    Statement(Connection &connection, Transaction &transaction, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void prepare(const QString &sql);
    bool isPrepared() const { return m_statement != nullptr; }
    const QString &sql() const { return m_sql; }
    bool isSelect() const { return m_isSelect; }

    // Parameters, by name (every position with that name) or by position.
    QStringList parameterNames() const; // distinct, in order of first use
    bool hasParameter(const QString &name) const;
    void setParameter(const QString &name, const QVariant &value);
    void setParameter(int position, const QVariant &value);
    int parameterCount() const { return int(m_paramValues.size()); }
    void clearParameters();

    // Runs a statement that returns no cursor; an output row (EXECUTE
    // PROCEDURE, RETURNING) is then available as the current row.
    void execute();
    // Rows the last execute() inserted, updated or deleted.
    qint64 affectedRows() const { return m_affectedRows; }
    // Opens the cursor of a select; fetch() moves to the next row.
    void open();
    bool fetch();
    void close();
    bool isOpen() const { return m_cursor != nullptr; }

    int columnCount() const { return int(m_columns.size()); }
    const Column &column(int index) const { return m_columns[size_t(index)]; }
    int columnIndex(const QString &name) const; // -1 when absent; ignores case
    bool isNull(int column) const;
    // The value of a column of the current row; blobs are read in full.
    QVariant value(int column);
    QVariant value(const QString &name) { return value(columnIndex(name)); }
    // The raw output message of the current row, laid out as column() says.
    const unsigned char *rowBuffer() const { return m_outBuffer.data(); }

    Connection &connection() const { return m_connection; }
    Transaction &transaction() const { return m_transaction; }

private:
    void release();
    void fillInput();

    Connection &m_connection;
    Transaction &m_transaction;
    QString m_sql;
    QStringList m_positions;
    std::vector<QVariant> m_paramValues;
    Firebird::IStatement *m_statement = nullptr;
    Firebird::IResultSet *m_cursor = nullptr;
    Firebird::IMessageMetadata *m_inMeta = nullptr;
    Firebird::IMessageMetadata *m_outMeta = nullptr;
    std::vector<unsigned char> m_inBuffer;
    std::vector<unsigned char> m_outBuffer;
    std::vector<Column> m_columns;
    bool m_isSelect = false;
    qint64 m_affectedRows = 0;
};

// Conversions between the engine's date and time numbers and Qt's types.
QDate decodeDate(qint32 iscDate);
qint32 encodeDate(const QDate &date);
QTime decodeTime(quint32 iscTime);
quint32 encodeTime(const QTime &time);

} // namespace fb
