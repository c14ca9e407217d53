/*
 * Prepares and runs SQL on an attachment inside a Transaction, binds parameters by name or
 * position and reads result columns as QVariant. parseNamedParameters rewrites ":name" markers as
 * "?" and records which name sits at each position. prepare() then sizes the input and output
 * message buffers from the engine's metadata. fillInput() encodes the stored parameter values just
 * before execute() or open(), and fetch() fills the output buffer that value() decodes at each
 * column's offset. Blobs are written while binding and read in value() through writeBlob and
 * readBlob, in the statement's own transaction.
 */
#include "statement.h"

#include "client_p.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <ibase.h>

namespace fb {

using detail::Status;

namespace {

constexpr int kJulianDayOfIscZero = 2400001; // 17 November 1858
// Character set id that marks UTF8 columns, whose byte lengths are four per character.
constexpr unsigned kUtf8 = 4;

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Integer types with a negative scale become Decimal. A blob with subtype 1 is text. Any other
// engine type maps to Kind::Null.
Kind kindOf(unsigned sqlType, int scale, int subType)
{
    switch (sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return scale < 0 ? Kind::Decimal : Kind::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Kind::Float;
    case SQL_TEXT:
    case SQL_VARYING:
        return Kind::Text;
    case SQL_TYPE_DATE:
        return Kind::Date;
    case SQL_TYPE_TIME:
        return Kind::Time;
    case SQL_TIMESTAMP:
        return Kind::Timestamp;
    case SQL_BLOB:
        return subType == 1 ? Kind::TextBlob : Kind::BinaryBlob;
    case SQL_BOOLEAN:
        return Kind::Boolean;
    default:
        return Kind::Null;
    }
}

// Uses the table for exponents 0 to 18 and std::pow otherwise. For example, pow10(2) is 100 and
// pow10(-1) is 0.1.
double pow10(int n)
{
    static const double table[] = {1,    10,   100,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                   1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    return (n >= 0 && n <= 18) ? table[n] : std::pow(10.0, n);
}

// The message names the value, the parameter and the reason, and the error carries SQLCODE -413.
Error conversionError(const QString &name, const QVariant &value, const char *what)
{
    return Error(QStringLiteral("\"%1\" değeri %2 alanına yazılamaz: %3.")
                     .arg(value.toString(), name, QString::fromUtf8(what)),
                 -413);
}

} // namespace

// Julian day 2400001 is ISC day 0, so ISC day 1 decodes to 18 November 1858, and negative values
// reach earlier dates.
QDate decodeDate(qint32 iscDate)
{
    return QDate::fromJulianDay(qint64(iscDate) + kJulianDayOfIscZero);
}

qint32 encodeDate(const QDate &date)
{
    return qint32(date.toJulianDay() - kJulianDayOfIscZero);
}

// The engine counts time in tenths of a millisecond, so dividing by 10 gives milliseconds and
// drops the remainder. For example, one hour is 36000000 units, which becomes 3600000 ms.
QTime decodeTime(quint32 iscTime)
{
    return QTime::fromMSecsSinceStartOfDay(int(iscTime / 10));
}

// Multiplies milliseconds back into tenths of a millisecond. The sub-millisecond part is always 0.
quint32 encodeTime(const QTime &time)
{
    return quint32(time.msecsSinceStartOfDay()) * 10;
}

// Quoted strings and comments are copied verbatim, so a colon inside them is never taken for a
// parameter. Each ":name" becomes "?" and its upper-cased name goes into positions, and each "?"
// gets an empty name. For example, "a = :id AND b = ? AND c = :Id" becomes "a = ? AND b = ? AND c
// = ?" with positions ID, empty, ID.
NamedSql parseNamedParameters(const QString &sql)
{
    NamedSql out;
    out.sql.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) { // doubled quote inside
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.sql += sql.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        // Comments stay in the SQL sent to the engine. A line comment stops before its newline,
        // which is then copied as an ordinary character.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = sql.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n : j;
            out.sql += sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.sql += sql.mid(i, j - i);
            i = j;
            continue;
        }
        // A colon directly after a letter, digit, "_" or "$" is left alone. Otherwise the name
        // runs over every identifier character that follows.
        if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(sql[i + 1]) &&
            (i == 0 || !isIdentChar(sql[i - 1]))) {
            int j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            out.positions << sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += QLatin1Char('?');
            i = j;
            continue;
        }
        if (c == QLatin1Char('?'))
            out.positions << QString(); // a positional parameter of its own
        out.sql += c;
        ++i;
    }
    return out;
}

// ---------------------------------------------------------------------------

QByteArray readBlob(Connection &connection, Transaction &transaction, const BlobId &id)
{
    // BlobId and ISC_QUAD must have the same size, which is asserted at compile time, so their
    // bytes can be copied in either direction.
    ISC_QUAD quad;
    static_assert(sizeof quad == sizeof id);
    std::memcpy(&quad, &id, sizeof quad);
    Status st;
    Firebird::IBlob *blob =
        connection.handle()->openBlob(&st, transaction.handle(), &quad, 0, nullptr);
    st.check();
    QByteArray data;
    char buffer[32768];
    // Reads up to 32768 bytes per call until the engine reports no more data. RESULT_SEGMENT means
    // a segment was longer than the buffer, and its remainder comes on the next call.
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(&st, sizeof buffer, buffer, &got);
        if (rc == Firebird::IStatus::RESULT_OK || rc == Firebird::IStatus::RESULT_SEGMENT) {
            data.append(buffer, int(got));
            continue;
        }
        if (rc == Firebird::IStatus::RESULT_NO_DATA)
            break;
        // The error is taken from st before close(), because close() writes into the same status.
        Error e = st.toError();
        blob->close(&st);
        throw e;
    }
    blob->close(&st);
    st.check();
    return data;
}

// Data is written in chunks of at most 32768 bytes. For example, 70000 bytes go as 32768, 32768
// and 4464. Empty data writes no segment and still gives a closed, empty blob.
BlobId writeBlob(Connection &connection, Transaction &transaction, const QByteArray &data)
{
    ISC_QUAD quad;
    Status st;
    Firebird::IBlob *blob =
        connection.handle()->createBlob(&st, transaction.handle(), &quad, 0, nullptr);
    st.check();
    for (qsizetype pos = 0; pos < data.size(); pos += 32768) {
        const qsizetype len = std::min<qsizetype>(32768, data.size() - pos);
        blob->putSegment(&st, unsigned(len), data.constData() + pos);
        if (st.failed()) {
            // A failed write cancels the blob instead of closing it, after the error has been
            // taken from st.
            Error e = st.toError();
            blob->cancel(&st);
            throw e;
        }
    }
    blob->close(&st);
    st.check();
    BlobId id{};
    std::memcpy(&id, &quad, sizeof id);
    return id;
}

// ---------------------------------------------------------------------------

Statement::Statement(Connection &connection, Transaction &transaction)
    : m_connection(connection), m_transaction(transaction)
{
}

// Prepares at once, so bad SQL or a closed connection throws from the constructor.
Statement::Statement(Connection &connection, Transaction &transaction, const QString &sql)
    : Statement(connection, transaction)
{
    prepare(sql);
}

Statement::~Statement()
{
    release();
}

// Frees the cursor, both metadata objects and the statement. When a close or free fails, the
// interface is released instead and no error is thrown, which lets the destructor and prepare()
// call this method.
void Statement::release()
{
    Status st;
    if (m_cursor) {
        m_cursor->close(&st);
        if (st.failed())
            m_cursor->release();
        m_cursor = nullptr;
    }
    if (m_inMeta)
        m_inMeta->release();
    if (m_outMeta)
        m_outMeta->release();
    if (m_statement) {
        Status st2;
        m_statement->free(&st2);
        if (st2.failed())
            m_statement->release();
    }
    m_inMeta = m_outMeta = nullptr;
    m_statement = nullptr;
}

// The rewritten SQL, with "?" markers, is what gets prepared; m_sql keeps the caller's text.
// Preparing uses the transaction's handle, which starts the transaction if needed.
void Statement::prepare(const QString &sql)
{
    release();
    if (!m_connection.handle())
        throw Error(QStringLiteral("Veritabanı bağlantısı açık değil."));
    m_sql = sql;
    NamedSql named = parseNamedParameters(sql);
    Status st;
    Firebird::IStatement *stmt = m_connection.handle()->prepare(
        &st, m_transaction.handle(), 0, named.sql.toUtf8().constData(),
        unsigned(m_connection.options().dialect), Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    st.check();
    m_statement = stmt;
    const unsigned type = stmt->getType(&st);
    // Only statements of the select kinds go through a cursor; execute() routes them to open().
    m_isSelect = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    m_inMeta = stmt->getInputMetadata(&st);
    st.check();
    m_outMeta = stmt->getOutputMetadata(&st);
    st.check();

    // If the engine reports more inputs than the parser found, the extra slots get empty names.
    // That way every input has an entry and can be set by position.
    const unsigned inCount = m_inMeta->getCount(&st);
    m_positions = named.positions;
    while (unsigned(m_positions.size()) < inCount)
        m_positions << QString();
    m_paramValues.assign(inCount, QVariant());
    // Zero-filled to the engine's message length. The metadata offsets index into this buffer.
    m_inBuffer.assign(m_inMeta->getMessageLength(&st), 0);

    const unsigned outCount = m_outMeta->getCount(&st);
    m_columns.clear();
    m_columns.reserve(outCount);
    for (unsigned i = 0; i < outCount; ++i) {
        Column c;
        c.name = QString::fromUtf8(m_outMeta->getAlias(&st, i));
        c.relation = QString::fromUtf8(m_outMeta->getRelation(&st, i));
        // Clearing the low bit drops the engine's nullable flag, so the type compares equal to the
        // SQL_ constants.
        c.sqlType = m_outMeta->getType(&st, i) & ~1u;
        c.scale = m_outMeta->getScale(&st, i);
        c.length = m_outMeta->getLength(&st, i);
        const unsigned charset = m_outMeta->getCharSet(&st, i);
        // UTF8 columns report their length in bytes. For example, a VARCHAR(10) UTF8 column has
        // length 40 and charLength 10.
        c.charLength = (charset == kUtf8) ? c.length / 4 : c.length;
        c.fixedChar = c.sqlType == SQL_TEXT;
        c.offset = m_outMeta->getOffset(&st, i);
        c.nullOffset = m_outMeta->getNullOffset(&st, i);
        c.kind = kindOf(c.sqlType, c.scale, m_outMeta->getSubType(&st, i));
        m_columns.push_back(c);
    }
    st.check();
    // Sized from the output metadata, so value() can read offsets and null flags of the row that
    // fetch() or execute() fills.
    m_outBuffer.assign(m_outMeta->getMessageLength(&st), 0);
    st.check();
}

// Returns the distinct non-empty names in order of first appearance; positional "?" slots are left
// out.
QStringList Statement::parameterNames() const
{
    QStringList names;
    for (const QString &n : m_positions)
        if (!n.isEmpty() && !names.contains(n))
            names << n;
    return names;
}

// Names are stored upper-cased, so the lookup ignores the case of name.
bool Statement::hasParameter(const QString &name) const
{
    return m_positions.contains(name.toUpper());
}

// A name used more than once gets the value in every position it occupies.
void Statement::setParameter(const QString &name, const QVariant &value)
{
    const QString upper = name.toUpper();
    bool found = false;
    for (int i = 0; i < int(m_positions.size()); ++i)
        if (m_positions[i] == upper) {
            m_paramValues[size_t(i)] = value;
            found = true;
        }
    if (!found)
        throw Error(QStringLiteral("Parametre bulunamadı: %1").arg(name));
}

// Positions are zero-based and cover every input slot, named ones included.
void Statement::setParameter(int position, const QVariant &value)
{
    if (position < 0 || position >= int(m_paramValues.size()))
        throw Error(QStringLiteral("Parametre sırası geçersiz: %1").arg(position));
    m_paramValues[size_t(position)] = value;
}

void Statement::clearParameters()
{
    for (QVariant &v : m_paramValues)
        v = QVariant();
}

// Encodes each stored value into m_inBuffer at the offsets given by the input metadata. A null or
// invalid QVariant sets the null flag to -1 and leaves the data bytes as they were. Metadata
// errors collect in st and are checked once at the end.
void Statement::fillInput()
{
    Status st;
    unsigned char *buf = m_inBuffer.data();
    for (unsigned i = 0; i < m_paramValues.size(); ++i) {
        const QVariant &v = m_paramValues[i];
        const unsigned type = m_inMeta->getType(&st, i) & ~1u;
        const unsigned offset = m_inMeta->getOffset(&st, i);
        const unsigned nullOffset = m_inMeta->getNullOffset(&st, i);
        const unsigned length = m_inMeta->getLength(&st, i);
        const int scale = m_inMeta->getScale(&st, i);
        // Error messages name a positional parameter by its 1-based number.
        const QString name =
            m_positions[int(i)].isEmpty() ? QString::number(i + 1) : m_positions[int(i)];
        short *nullFlag = reinterpret_cast<short *>(buf + nullOffset);
        unsigned char *p = buf + offset;
        if (v.isNull() || !v.isValid()) {
            *nullFlag = -1;
            continue;
        }
        *nullFlag = 0;
        bool ok = true;
        switch (type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            qint64 n;
            // A scaled value is stored as the value times 10 to the power of -scale, rounded to
            // the nearest whole number. For example, 1.25 into a scale of -2 gives 125.
            if (scale < 0) {
                const double d = v.toDouble(&ok);
                n = qint64(std::llround(d * pow10(-scale)));
            } else {
                n = v.toLongLong(&ok);
                if (!ok) { // a whole-valued double is fine, a fraction is not
                    const double d = v.toDouble(&ok);
                    ok = ok && d == std::floor(d);
                    // A value such as 7.0 passes as 7, while 7.5 fails the floor test.
                    n = qint64(d);
                }
            }
            if (!ok)
                throw conversionError(name, v, "sayı değil");
            // Scaled values pass these range checks too, after scaling; an INT64 slot takes the
            // whole qint64 range.
            if (type == SQL_SHORT) {
                if (n < -32768 || n > 32767)
                    throw conversionError(name, v, "sayı çok büyük");
                const qint16 s = qint16(n);
                std::memcpy(p, &s, sizeof s);
            } else if (type == SQL_LONG) {
                if (n < INT32_MIN || n > INT32_MAX)
                    throw conversionError(name, v, "sayı çok büyük");
                const qint32 s = qint32(n);
                std::memcpy(p, &s, sizeof s);
            } else {
                std::memcpy(p, &n, sizeof n);
            }
            break;
        }
        case SQL_FLOAT: {
            const float f = float(v.toDouble(&ok));
            if (!ok)
                throw conversionError(name, v, "sayı değil");
            std::memcpy(p, &f, sizeof f);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            const double d = v.toDouble(&ok);
            if (!ok)
                throw conversionError(name, v, "sayı değil");
            std::memcpy(p, &d, sizeof d);
            break;
        }
        case SQL_TEXT:
        case SQL_VARYING: {
            QByteArray bytes;
            if (v.typeId() == QMetaType::QDate)
                bytes = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
            else if (v.typeId() == QMetaType::QByteArray)
                bytes = v.toByteArray();
            else
                bytes = v.toString().toUtf8();
            // The limit is in bytes, but the message reports characters by dividing by four for
            // UTF8. For example, a byte length of 40 is reported as 10.
            if (unsigned(bytes.size()) > length)
                throw Error(
                    QStringLiteral("Metin çok uzun: %1 alanına en çok %2 karakter yazılabilir.")
                        .arg(name)
                        .arg(m_inMeta->getCharSet(&st, i) == kUtf8 ? length / 4 : length),
                    -802);
            // VARCHAR is stored as a 2-byte length followed by the bytes. CHAR is padded with
            // spaces to its full length.
            if (type == SQL_VARYING) {
                const quint16 len = quint16(bytes.size());
                std::memcpy(p, &len, sizeof len);
                std::memcpy(p + 2, bytes.constData(), size_t(bytes.size()));
            } else {
                std::memset(p, ' ', length);
                std::memcpy(p, bytes.constData(), size_t(bytes.size()));
            }
            break;
        }
        case SQL_TYPE_DATE: {
            // A QDateTime gives its date part; any other value goes through toDate().
            QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
            if (!d.isValid())
                throw conversionError(name, v, "tarih değil");
            const qint32 n = encodeDate(d);
            std::memcpy(p, &n, sizeof n);
            break;
        }
        case SQL_TYPE_TIME: {
            QTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
            if (!t.isValid())
                throw conversionError(name, v, "saat değil");
            const quint32 n = encodeTime(t);
            std::memcpy(p, &n, sizeof n);
            break;
        }
        case SQL_TIMESTAMP: {
            // A plain QDate becomes midnight of that day. The timestamp is stored as the date word
            // followed by the time word, 4 bytes apart.
            QDateTime dt =
                v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
            if (!dt.isValid())
                throw conversionError(name, v, "tarih değil");
            const qint32 d = encodeDate(dt.date());
            const quint32 t = encodeTime(dt.time());
            std::memcpy(p, &d, sizeof d);
            std::memcpy(p + 4, &t, sizeof t);
            break;
        }
        case SQL_BLOB: {
            // A BlobId value is bound as an existing blob. Anything else is first written as a new
            // blob in this transaction, byte arrays as they are and other values as UTF-8 text.
            if (v.canConvert<BlobId>() && v.userType() == qMetaTypeId<BlobId>()) {
                const BlobId id = v.value<BlobId>();
                std::memcpy(p, &id, sizeof id);
                break;
            }
            const QByteArray data =
                v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            const BlobId id = writeBlob(m_connection, m_transaction, data);
            std::memcpy(p, &id, sizeof id);
            break;
        }
        case SQL_BOOLEAN: {
            const char b = v.toBool() ? 1 : 0;
            std::memcpy(p, &b, 1);
            break;
        }
        // SQL_NULL has no data, so only the null flag set above matters.
        case SQL_NULL:
            break;
        default:
            throw Error(QStringLiteral("Desteklenmeyen parametre türü: %1").arg(type));
        }
    }
    // Checks the status gathered by all the metadata reads above.
    st.check();
}

// A SELECT is redirected to open(), so its rows are read through fetch(). The output buffer is
// passed only when the statement has columns, and value() can then read that single row.
void Statement::execute()
{
    if (!m_statement)
        throw Error(QStringLiteral("Komut hazırlanmadı."));
    if (m_isSelect) {
        open();
        return;
    }
    fillInput();
    Status st;
    Firebird::IMessageMetadata *out = m_columns.empty() ? nullptr : m_outMeta;
    m_statement->execute(&st, m_transaction.handle(), m_inMeta, m_inBuffer.data(), out,
                         out ? m_outBuffer.data() : nullptr);
    st.check();
    // The affected row count comes from the engine after each execute and is kept for later
    // reading.
    m_affectedRows = qint64(m_statement->getAffectedRecords(&st));
    st.check();
}

// Any earlier cursor is closed first, so reopening runs the query again with the current
// parameters.
void Statement::open()
{
    if (!m_statement)
        throw Error(QStringLiteral("Komut hazırlanmadı."));
    close();
    fillInput();
    Status st;
    m_cursor = m_statement->openCursor(&st, m_transaction.handle(), m_inMeta, m_inBuffer.data(),
                                       m_outMeta, 0);
    st.check();
}

// Returns false without an open cursor or past the last row, and a fetch error throws. Each true
// result overwrites the output buffer that value() reads.
bool Statement::fetch()
{
    if (!m_cursor)
        return false;
    Status st;
    const int rc = m_cursor->fetchNext(&st, m_outBuffer.data());
    st.check();
    return rc == Firebird::IStatus::RESULT_OK;
}

// If closing fails, the interface is released and the pointer cleared before the error is thrown,
// so a later close() or release() does not touch it again.
void Statement::close()
{
    if (!m_cursor)
        return;
    Status st;
    m_cursor->close(&st);
    if (st.failed()) {
        m_cursor->release();
        m_cursor = nullptr;
        st.check();
    }
    m_cursor = nullptr;
}

// A linear search that ignores case, comparing against each column's alias. The first match wins,
// and -1 means no column has that name.
int Statement::columnIndex(const QString &name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// No range check is done here; value() checks the range before calling. A non-zero indicator means
// NULL.
bool Statement::isNull(int column) const
{
    const Column &c = m_columns[size_t(column)];
    return *reinterpret_cast<const short *>(m_outBuffer.data() + c.nullOffset) != 0;
}

QVariant Statement::value(int column)
{
    if (column < 0 || column >= int(m_columns.size()))
        throw Error(QStringLiteral("Alan bulunamadı: %1").arg(column));
    if (isNull(column))
        return QVariant();
    const Column &c = m_columns[size_t(column)];
    const unsigned char *p = m_outBuffer.data() + c.offset;
    // Copies the bytes at p into a value of the argument's type, so the buffer need not be aligned
    // for that type.
    auto read = [p](auto v) {
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    switch (c.sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const qint64 n = c.sqlType == SQL_SHORT  ? read(qint16())
                         : c.sqlType == SQL_LONG ? read(qint32())
                                                 : read(qint64());
        // Scaled integers come back as double. For example, 125 with a scale of -2 gives 1.25.
        if (c.scale < 0)
            return double(n) / pow10(-c.scale);
        return qlonglong(n);
    }
    case SQL_FLOAT:
        return double(read(float()));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return read(double());
    case SQL_VARYING: {
        const quint16 len = read(quint16());
        QString s = QString::fromUtf8(reinterpret_cast<const char *>(p + 2), len);
        return s;
    }
    case SQL_TEXT: {
        // CHAR values are padded with spaces to their byte length, so trailing spaces are trimmed,
        // including any that were part of the stored text.
        int len = int(c.length);
        while (len > 0 && p[len - 1] == ' ')
            --len;
        return QString::fromUtf8(reinterpret_cast<const char *>(p), len);
    }
    case SQL_TYPE_DATE:
        return decodeDate(read(qint32()));
    case SQL_TYPE_TIME:
        return decodeTime(read(quint32()));
    case SQL_TIMESTAMP: {
        const qint32 d = read(qint32());
        quint32 t;
        std::memcpy(&t, p + 4, sizeof t);
        // Built from the date word and the time word with QDateTime's default time spec.
        return QDateTime(decodeDate(d), decodeTime(t));
    }
    case SQL_BLOB: {
        // Each value() call on a blob column reads the whole blob again from the engine.
        const BlobId id = read(BlobId{});
        const QByteArray data = readBlob(m_connection, m_transaction, id);
        if (c.kind == Kind::TextBlob)
            return QString::fromUtf8(data);
        return data;
    }
    case SQL_BOOLEAN:
        // Any non-zero byte reads as true.
        return bool(*p);
    default:
        return QVariant();
    }
}

} // namespace fb
