/*
 * Holds every row of one select in memory and edits them through the configured insert, update,
 * delete and refresh statements. open() and fullRefresh() pack each fetched row into one RowArena
 * as a run of tagged fields whose start offsets sit in m_rows, and values are unpacked on demand
 * by walking those tags. Editing copies the current row into m_buffer and m_original; post()
 * writes the buffer, reads the row back where a refresh statement exists, and appends the new
 * bytes as the row's storage. Row numbers go through m_view to source rows, unless no filter or
 * sort is set and the view is the identity. A detail data set reopens when its master's linking
 * values change.
 */
#include "dataset.h"

#include "formats.h"

#include <QCollator>
#include <QScopedValueRollback>
#include <algorithm>
#include <cstring>
#include <ibase.h>
#include <utility>

namespace ds {

namespace {

// First byte of every packed field: Null has no payload, Present is followed by the kind's
// payload, and InlineBytes (written only by packValues) marks binary content held as
// length-prefixed bytes instead of a blob id.
enum Tag : char { Null = 0, Present = 1, InlineBytes = 2 };

// Appends the raw bytes of v; memcpy puts no alignment demand on the position.
template <class T> void put(std::vector<char> &out, const T &v)
{
    const size_t at = out.size();
    out.resize(at + sizeof v);
    std::memcpy(out.data() + at, &v, sizeof v);
}

// A 4-byte length and then the bytes, the layout that unpack and packedSize read for text and
// inline bytes.
void putBytes(std::vector<char> &out, const char *data, quint32 len)
{
    put(out, len);
    out.insert(out.end(), data, data + len);
}

// Reads a T from a position in a packed row that may be unaligned.
template <class T> T get(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Size of one packed field, its tag byte included.
size_t packedSize(fb::Kind kind, const char *p)
{
    if (*p == Null)
        return 1;
    // Inline bytes carry their own length whatever the field's kind.
    if (*p == InlineBytes)
        return 1 + 4 + get<quint32>(p + 1);
    switch (kind) {
    case fb::Kind::Integer:
    case fb::Kind::Decimal:
    case fb::Kind::Float:
    case fb::Kind::Timestamp:
    case fb::Kind::BinaryBlob:
        // Every integer is widened to qint64 and every scaled or floating value stored as a
        // double, so each numeric kind takes 8 bytes; a timestamp is date plus time, a binary blob
        // its 8-byte id.
        return 1 + 8;
    case fb::Kind::Date:
    case fb::Kind::Time:
        return 1 + 4;
    case fb::Kind::Text:
    case fb::Kind::TextBlob:
        return 1 + 4 + get<quint32>(p + 1);
    case fb::Kind::Boolean:
        return 1 + 1;
    case fb::Kind::Null:
        return 1;
    }
    // Reached only for a value outside the enum.
    return 1;
}

// Drops trailing blanks only, since CHAR values come back padded: "AB  " in a CHAR(4) packs as 2
// bytes.
int trimmedLength(const char *p, int len)
{
    while (len > 0 && p[len - 1] == ' ')
        --len;
    return len;
}

bool isBlank(const QString &s)
{
    return s.trimmed().isEmpty();
}

// Repeated multiplication; n of zero or less gives 1. With scale -2, packRow divides the stored
// integer by 100, so 12345 becomes 123.45.
double pow10(int n)
{
    double r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// The error names which of the statements the data set lacks.
fb::Error noStatement(const char *what)
{
    return fb::Error(
        QStringLiteral("Bu veri kümesinde %1 komutu tanımlı değil.").arg(QString::fromUtf8(what)));
}

// Runs an update or delete of one record. Another user's uncommitted change
// of the row fails at once (no waiting) with a lock conflict: the sentence
// above the engine's text says so. Returns whether the row was found as read.
bool writeOverRow(fb::Statement &s)
{
    try {
        s.execute();
    } catch (const fb::Error &e) {
        throw e.forUser();
    }
    // Zero rows means the WHERE on the values as read matched nothing.
    return s.affectedRows() > 0;
}

} // namespace

// Capacity at least doubles, starting at 64 KiB, then keeps doubling until needed fits: 64 KiB in
// use and 200 KiB needed gives 128 KiB, then 256 KiB.
void RowArena::grow(size_t needed)
{
    size_t capacity = std::max<size_t>(m_capacity * 2, 1 << 16);
    while (capacity < needed)
        capacity *= 2;
    // realloc leaves the old block in place when it fails, so the arena is intact when bad_alloc
    // is thrown.
    char *data = static_cast<char *>(std::realloc(m_data, capacity));
    if (!data)
        throw std::bad_alloc();
    m_data = data;
    m_capacity = capacity;
}

// Gives back the room left over after a full fetch; a failed realloc simply keeps the larger
// block.
void RowArena::shrinkToFit()
{
    // An empty arena frees its block instead of reallocating to zero bytes.
    if (m_size == 0) {
        release();
        return;
    }
    if (char *data = static_cast<char *>(std::realloc(m_data, m_size))) {
        m_data = data;
        m_capacity = m_size;
    }
}

void RowArena::release()
{
    std::free(m_data);
    m_data = nullptr;
    m_size = m_capacity = 0;
}

DataSet::DataSet(fb::Connection *connection, fb::Transaction *transaction, QObject *parent)
    : QObject(parent), m_connection(connection), m_transaction(transaction)
{
    // Rows undone by a rollback must not stay on screen: a data set that is
    // only browsing reads its rows again.
    connect(m_transaction, &fb::Transaction::rolledBack, this, &DataSet::transactionRolledBack);
    // Cached statements are dropped before the connection closes, and prepared() builds new ones
    // on their next use.
    connect(m_connection, &fb::Connection::aboutToClose, this, [this] {
        m_insertStatement.reset();
        m_updateStatement.reset();
        m_refreshStatement.reset();
    });
}

// Keeps the cached statement while its text is unchanged; a different text, after a set*Sql call,
// resets the old statement before the new one is prepared.
fb::Statement &DataSet::prepared(std::unique_ptr<fb::Statement> &slot, const QString &sql)
{
    if (!slot || slot->sql() != sql) {
        slot.reset();
        slot = std::make_unique<fb::Statement>(*m_connection, *m_transaction, sql);
    }
    return *slot;
}

DataSet::~DataSet() = default;

void DataSet::setSelectSql(const QString &sql)
{
    m_selectSql = sql;
}

void DataSet::setParameter(const QString &name, const QVariant &value)
{
    // Stored under the upper-case name.
    m_params.insert(name.toUpper(), value);
}

void DataSet::setMaster(DataSet *master)
{
    // Every connection from the previous master is dropped first; all three master signals lead to
    // masterChanged, which reopens only when the linking values differ.
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    if (m_master) {
        connect(m_master, &DataSet::currentChanged, this, &DataSet::masterChanged);
        connect(m_master, &DataSet::reset, this, &DataSet::masterChanged);
        connect(m_master, &DataSet::afterPost, this, &DataSet::masterChanged);
    }
}

// ---------------------------------------------------------------------------
// Opening and reading

void DataSet::open()
{
    // Opening an open data set does nothing; fullRefresh reads the rows again.
    if (isOpen())
        return;
    if (m_selectSql.trimmed().isEmpty())
        throw noStatement("seçme");
    fb::Statement s(*m_connection, *m_transaction, m_selectSql);
    // No record is bound for a select; masterFirst takes the linking parameters from the master's
    // current record.
    bindParameters(s, nullptr, nullptr, true);
    s.open();

    // The select is opened before aboutToReset, so a failing select leaves the fields and rows as
    // they were.
    emit aboutToReset();
    m_fields.clear();
    m_fieldByName.clear();
    for (int i = 0; i < s.columnCount(); ++i) {
        const fb::Column &c = s.column(i);
        Field f;
        f.name = c.name;
        f.kind = c.kind;
        f.scale = c.scale;
        // The character length is kept only for text; executeWrite uses it to name the field whose
        // text is too long.
        f.charLength = c.kind == fb::Kind::Text ? int(c.charLength) : 0;
        m_fieldByName.insert(c.name.toUpper(), i);
        m_fields.push_back(f);
    }
    fetchAll(s);
    s.close();
    // Remembered so that masterChanged can tell a real change of the master's record from a
    // repeated signal.
    m_masterSnapshot = masterKeySnapshot();
    m_state = State::Browse;
    // A new generation empties the text filter's fold cache at its next use.
    ++m_generation;
    rebuildView();
    m_current = recordCount() > 0 ? 0 : -1;
    emit reset();
    emit stateChanged(m_state);
    emit currentChanged(m_current);
}

void DataSet::fetchAll(fb::Statement &s)
{
    m_arena.clear();
    m_rows.clear();
    m_rowBytes = 0;
    // Room reserved for one row: a tag, up to 8 payload bytes and a 4-byte length per column, plus
    // the column's buffer length; column lengths 4 and 20 give 17 + 33 = 50 bytes. Memo text is
    // appended outside this room.
    for (int i = 0; i < s.columnCount(); ++i)
        m_rowBytes += 1 + 8 + 4 + s.column(i).length;
    while (s.fetch()) {
        // The offset is taken before packing, so m_rows[i] is where row i's first tag starts.
        m_rows.push_back(m_arena.size());
        packRow(s, m_arena);
    }
    m_arena.shrinkToFit();
}

// Packs the fetched row from column firstColumn on, reading each value from the statement's row
// buffer at the column's offset; a non-zero short at the null offset means NULL.
void DataSet::packRow(const fb::Statement &s, RowArena &arena, int firstColumn) const
{
    const unsigned char *buf = s.rowBuffer();
    // Writes go into reserved room at the arena's tail and become part of the arena only at
    // advance().
    char *const start = arena.reserveTail(m_rowBytes);
    char *w = start;
    auto putBytes = [&w](const char *data, quint32 len) {
        std::memcpy(w, &len, 4);
        std::memcpy(w + 4, data, len);
        w += 4 + len;
    };
    for (int i = firstColumn; i < s.columnCount(); ++i) {
        const fb::Column &c = s.column(i);
        if (get<short>(reinterpret_cast<const char *>(buf + c.nullOffset)) != 0) {
            *w++ = Null;
            continue;
        }
        const char *p = reinterpret_cast<const char *>(buf + c.offset);
        char *const tag = w++;
        *tag = Present;
        switch (c.sqlType) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            // The three integer widths are widened to one 8-byte value.
            const qint64 n = c.sqlType == SQL_SHORT  ? get<qint16>(p)
                             : c.sqlType == SQL_LONG ? get<qint32>(p)
                                                     : get<qint64>(p);
            // A negative scale means a fixed-point decimal, stored as a double after division by
            // its power of ten.
            if (c.scale < 0) {
                const double d = double(n) / pow10(-c.scale);
                std::memcpy(w, &d, 8);
            } else {
                std::memcpy(w, &n, 8);
            }
            w += 8;
            break;
        }
        case SQL_FLOAT: {
            const double d = get<float>(p);
            std::memcpy(w, &d, 8);
            w += 8;
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            std::memcpy(w, p, 8);
            w += 8;
            break;
        case SQL_VARYING:
            // A VARYING value starts with its 2-byte length; the text after it is packed without
            // trailing blanks.
            putBytes(p + 2, quint32(trimmedLength(p + 2, get<quint16>(p))));
            break;
        case SQL_TEXT:
            putBytes(p, quint32(trimmedLength(p, int(c.length))));
            break;
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
            std::memcpy(w, p, 4);
            w += 4;
            break;
        case SQL_TIMESTAMP:
            std::memcpy(w, p, 8);
            w += 8;
            break;
        case SQL_BLOB:
            if (c.kind == fb::Kind::TextBlob) {
                // Memo texts are read with the row; pictures wait until shown.
                const QByteArray text =
                    fb::readBlob(*m_connection, *m_transaction, get<fb::BlobId>(p));
                const quint32 len = quint32(trimmedLength(text.constData(), int(text.size())));
                // The text need not fit in the room reserved for the row: close
                // what is written, append the text, and go on with a new room.
                arena.advance(size_t(w - start));
                arena.append(reinterpret_cast<const char *>(&len), 4);
                arena.append(text.constData(), len);
                // The rest of the row is packed by a new call in fresh room; returning here skips
                // the advance below, which that call has done.
                packRow(s, arena, i + 1);
                return;
            }
            // Only the blob id is kept; blob() reads the content when it is asked for.
            std::memcpy(w, p, 8);
            w += 8;
            break;
        case SQL_BOOLEAN:
            *w++ = *p ? 1 : 0;
            break;
        default:
            *tag = Null;
            break;
        }
    }
    arena.advance(size_t(w - start));
}

// Packs an in-memory record in the same layout packRow gives a fetched row, so storeRow can use it
// in place of one read from the database; values needs one entry per field.
void DataSet::packValues(const std::vector<QVariant> &values, std::vector<char> &out) const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const QVariant &v = values[i];
        if (v.isNull() || !v.isValid()) {
            out.push_back(Null);
            continue;
        }
        out.push_back(Present);
        switch (m_fields[i].kind) {
        case fb::Kind::Integer:
            put(out, qint64(v.toLongLong()));
            break;
        case fb::Kind::Decimal:
        case fb::Kind::Float:
            put(out, v.toDouble());
            break;
        case fb::Kind::Text:
        case fb::Kind::TextBlob: {
            const QByteArray b = v.toString().toUtf8();
            // Text loses its trailing blanks here as it does when read.
            putBytes(out, b.constData(), quint32(trimmedLength(b.constData(), int(b.size()))));
            break;
        }
        case fb::Kind::Date:
            put(out, fb::encodeDate(v.toDate()));
            break;
        case fb::Kind::Time:
            put(out, fb::encodeTime(v.toTime()));
            break;
        case fb::Kind::Timestamp:
            // A timestamp is packed as its date and then its time, the 8 bytes unpack reads back.
            put(out, fb::encodeDate(v.toDateTime().date()));
            put(out, fb::encodeTime(v.toDateTime().time()));
            break;
        case fb::Kind::BinaryBlob:
            // An id read from the database stays an id; new content is kept as inline bytes, so
            // unpack returns the bytes themselves.
            if (v.userType() == qMetaTypeId<fb::BlobId>()) {
                put(out, v.value<fb::BlobId>());
            } else {
                out.back() = InlineBytes;
                const QByteArray b = v.toByteArray();
                putBytes(out, b.constData(), quint32(b.size()));
            }
            break;
        case fb::Kind::Boolean:
            out.push_back(v.toBool() ? 1 : 0);
            break;
        case fb::Kind::Null:
            // The tag already pushed is turned back to Null, with no payload.
            out.back() = Null;
            break;
        }
    }
}

const char *DataSet::fieldPointer(int sourceRow, int field) const
{
    // Fields vary in size, so reaching field n walks the n fields before it; the cost grows with
    // the field's position.
    const char *p = m_arena.data() + m_rows[size_t(sourceRow)];
    for (int i = 0; i < field; ++i)
        p += packedSize(m_fields[size_t(i)].kind, p);
    return p;
}

QVariant DataSet::unpack(int sourceRow, int field) const
{
    const char *p = fieldPointer(sourceRow, field);
    if (*p == Null)
        return {};
    const fb::Kind kind = m_fields[size_t(field)].kind;
    if (*p == InlineBytes)
        return QByteArray(p + 5, int(get<quint32>(p + 1)));
    ++p;
    switch (kind) {
    case fb::Kind::Integer:
        return qlonglong(get<qint64>(p));
    case fb::Kind::Decimal:
    case fb::Kind::Float:
        return get<double>(p);
    case fb::Kind::Text:
    case fb::Kind::TextBlob:
        return QString::fromUtf8(p + 4, int(get<quint32>(p)));
    case fb::Kind::Date:
        return fb::decodeDate(get<qint32>(p));
    case fb::Kind::Time:
        return fb::decodeTime(get<quint32>(p));
    case fb::Kind::Timestamp:
        return QDateTime(fb::decodeDate(get<qint32>(p)), fb::decodeTime(get<quint32>(p + 4)));
    case fb::Kind::BinaryBlob:
        return QVariant::fromValue(get<fb::BlobId>(p));
    case fb::Kind::Boolean:
        return bool(*p);
    case fb::Kind::Null:
        break;
    }
    return {};
}

void DataSet::storeRow(int sourceRow, const std::vector<char> &bytes)
{
    // The old bytes stay behind in the arena; a re-open compacts it.
    m_rows[size_t(sourceRow)] = m_arena.size();
    m_arena.append(bytes.data(), bytes.size());
    // A new generation tells the fold cache that row texts may have changed.
    ++m_generation;
}

// Appends a new source row. A filtered or sorted view gets it at its end, so it shows last until
// the view is rebuilt; an identity view covers it through m_rows.
int DataSet::appendRow(const std::vector<char> &bytes)
{
    m_rows.push_back(m_arena.size());
    m_arena.append(bytes.data(), bytes.size());
    ++m_generation;
    const int src = int(m_rows.size()) - 1;
    if (!m_viewIsIdentity)
        m_view.push_back(src);
    return src;
}

// The row's bytes stay in the arena. Source indexes above the removed one shift down, so the view
// is renumbered: view [3, 1, 4] without source 1 becomes [2, 3].
void DataSet::removeSourceRow(int sourceRow)
{
    m_rows.erase(m_rows.begin() + sourceRow);
    if (!m_viewIsIdentity) {
        m_view.erase(std::remove(m_view.begin(), m_view.end(), sourceRow), m_view.end());
        for (int &r : m_view)
            if (r > sourceRow)
                --r;
    }
    ++m_generation;
}

void DataSet::close()
{
    if (!isOpen())
        return;
    emit aboutToReset();
    m_buffer.clear();
    m_original.clear();
    m_modified = false;
    m_insertSourceRow = -1;
    // Unlike a re-read, closing frees the arena's memory.
    m_arena.release();
    m_rows.clear();
    m_view.clear();
    m_viewIsIdentity = true;
    m_pinned.clear();
    m_foldCache.clear();
    ++m_generation;
    m_current = -1;
    m_state = State::Inactive;
    emit reset();
    emit stateChanged(m_state);
    emit currentChanged(-1);
}

void DataSet::fullRefresh()
{
    requireOpen();
    if (isEditing())
        setCurrentInternal(m_current, true); // posts, or drops an untouched new record
    // Key and position are taken after the pending post, so a newly saved record is still found
    // after the re-read.
    const QVariant key = keyValue();
    const int oldIndex = m_current;
    fb::Statement s(*m_connection, *m_transaction, m_selectSql);
    bindParameters(s, nullptr, nullptr, true);
    s.open();
    emit aboutToReset();
    fetchAll(s);
    s.close();
    m_foldCache.clear();
    ++m_generation;
    m_masterSnapshot = masterKeySnapshot();
    rebuildView();
    // The old position, clamped to the new count, is used only when moveToKey finds no row with
    // the key: index 9 with 5 rows left and the key gone lands on row 4.
    m_current = recordCount() > 0 ? std::clamp(oldIndex, 0, recordCount() - 1) : -1;
    moveToKey(key);
    emit reset();
    emit currentChanged(m_current);
}

// Reads only the current row again with the refresh statement. It is skipped while editing, so
// pending values stay; a row the statement no longer finds is left as it was.
void DataSet::refreshRecord()
{
    requireOpen();
    if (m_current < 0 || isEditing() || m_refreshSql.isEmpty())
        return;
    std::vector<char> bytes;
    if (reread(loadRecord(sourceRow(m_current)), bytes)) {
        storeRow(sourceRow(m_current), bytes);
        emit rowChanged(m_current);
        emit fieldChanged(-1);
    }
}

// Binds the record as both new and old values, and packs the one row found into out; returns false
// when the statement finds no row.
bool DataSet::reread(const std::vector<QVariant> &record, std::vector<char> &out)
{
    fb::Statement &s = prepared(m_refreshStatement, m_refreshSql);
    bindParameters(s, &record, &record, true);
    s.open();
    const bool found = s.fetch();
    if (found) {
        // A different column count would give a packed row that does not fit the fields.
        if (s.columnCount() != fieldCount())
            throw fb::Error(
                QStringLiteral("Yeniden okuma komutu seçme komutuyla aynı alanları vermiyor."));
        // A separate arena packs the single row; its bytes are copied out before it is freed.
        RowArena row;
        packRow(s, row);
        out.assign(row.data(), row.data() + row.size());
    }
    s.close();
    return found;
}

// Gives each parameter of s its value, first match wins: a master-linked name from the master when
// masterFirst is set; with a record, OLD_ plus a field from original, NEW_ plus a field or a plain
// field from record; then a named parameter; then a field of the open master. A closed master
// gives NULL, and anything else throws. original must be given whenever record is.
void DataSet::bindParameters(fb::Statement &s, const std::vector<QVariant> *record,
                             const std::vector<QVariant> *original, bool masterFirst) const
{
    const QStringList masterLinked = masterParameterNames();
    for (const QString &name : s.parameterNames()) {
        int f = -1;
        // In the select and the re-read, a detail's link to its master (":id"
        // in "where personel_id=:id") means the master's field, not the record's.
        if (masterFirst && m_master && masterLinked.contains(name)) {
            s.setParameter(name, m_master->isOpen() ? m_master->fieldValue(name) : QVariant());
            continue;
        }
        if (record) {
            // The prefix counts only when the rest names a field, so :OLD_ID binds the ID as read.
            if (name.startsWith(QLatin1String("OLD_")) && (f = fieldIndex(name.mid(4))) >= 0) {
                s.setParameter(name, (*original)[size_t(f)]);
                continue;
            }
            if (name.startsWith(QLatin1String("NEW_")) && (f = fieldIndex(name.mid(4))) >= 0) {
                s.setParameter(name, (*record)[size_t(f)]);
                continue;
            }
            if ((f = fieldIndex(name)) >= 0) {
                s.setParameter(name, (*record)[size_t(f)]);
                continue;
            }
        }
        if (m_params.contains(name)) {
            s.setParameter(name, m_params.value(name));
            continue;
        }
        if (m_master && m_master->isOpen() && (f = m_master->fieldIndex(name)) >= 0) {
            s.setParameter(name, m_master->fieldValue(name));
            continue;
        }
        if (m_master && !m_master->isOpen()) {
            s.setParameter(name, QVariant()); // no master record: no detail rows
            continue;
        }
        throw fb::Error(QStringLiteral("\"%1\" parametresine değer verilmedi.").arg(name));
    }
}

// The select's parameters that no named parameter covers and that name a master field, each listed
// once, in the order they first appear.
QStringList DataSet::masterParameterNames() const
{
    QStringList names;
    if (!m_master)
        return names;
    for (const QString &name : fb::parseNamedParameters(m_selectSql).positions)
        if (!name.isEmpty() && !m_params.contains(name) && m_master->fieldIndex(name) >= 0 &&
            !names.contains(name))
            names << name;
    return names;
}

// One value per linking parameter; an equal list means the detail rows still belong to the
// master's record.
QVariant DataSet::masterKeySnapshot() const
{
    if (!m_master)
        return {};
    QVariantList values;
    for (const QString &name : masterParameterNames())
        values << (m_master->isOpen() ? m_master->fieldValue(name) : QVariant());
    return values;
}

void DataSet::masterChanged()
{
    if (!isOpen())
        return;
    const QVariant snapshot = masterKeySnapshot();
    if (snapshot == m_masterSnapshot)
        return;
    // A record still in editing belonged to the master's previous record: it
    // is dropped with the rows, not posted behind the user's back.
    close();
    open();
}

void DataSet::transactionRolledBack()
{
    // Only a browsing data set reads again; one in editing keeps the user's values on screen.
    if (m_state == State::Browse)
        fullRefresh();
}

// ---------------------------------------------------------------------------
// Fields and values

int DataSet::fieldIndex(const QString &name) const
{
    return m_fieldByName.value(name.toUpper(), -1);
}

void DataSet::setCaption(const QString &field, const QString &caption)
{
    m_captions.insert(field.toUpper(), caption);
}

QString DataSet::caption(int field) const
{
    const QString &name = m_fields[size_t(field)].name;
    // Without a caption the field's own name is shown.
    return m_captions.value(name.toUpper(), name);
}

int DataSet::requireField(const QString &name) const
{
    const int f = fieldIndex(name);
    if (f < 0)
        throw fb::Error(QStringLiteral("Alan bulunamadı: %1").arg(name));
    return f;
}

void DataSet::setGrouped(const QString &name, bool grouped)
{
    // Throws for an unknown name; the flag changes how formatValue writes numbers.
    m_fields[size_t(requireField(name))].grouped = grouped;
}

int DataSet::recordCount() const
{
    return m_viewIsIdentity ? int(m_rows.size()) : int(m_view.size());
}

int DataSet::sourceRow(int row) const
{
    // Row numbers are not checked here; callers pass a row below recordCount().
    return m_viewIsIdentity ? row : m_view[size_t(row)];
}

// A linear search of the view; -1 when the filter hides the source row.
int DataSet::viewRowOf(int src) const
{
    if (m_viewIsIdentity)
        return src;
    const auto it = std::find(m_view.begin(), m_view.end(), src);
    return it == m_view.end() ? -1 : int(it - m_view.begin());
}

QVariant DataSet::value(int row, int field) const
{
    if (row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        return {};
    // The current row in editing shows its pending values, not the stored ones.
    if (row == m_current && isEditing())
        return m_buffer[size_t(field)];
    return unpack(sourceRow(row), field);
}

QVariant DataSet::sourceValue(int src, int field) const
{
    if (src < 0 || src >= sourceRowCount() || field < 0 || field >= fieldCount())
        return {};
    if (isEditing() && m_current >= 0 && sourceRow(m_current) == src)
        return m_buffer[size_t(field)];
    return unpack(src, field);
}

QByteArrayView DataSet::sourceValueBytes(int src, int field) const
{
    if (src < 0 || src >= sourceRowCount() || field < 0 || field >= fieldCount())
        return {};
    // The row in editing has no current bytes in the arena, so an empty view is returned for it.
    if (isEditing() && m_current >= 0 && sourceRow(m_current) == src)
        return {};
    const char *p = fieldPointer(src, field);
    // The view covers the whole packed field, tag included.
    return QByteArrayView(p, qsizetype(packedSize(m_fields[size_t(field)].kind, p)));
}

double DataSet::sum(int field) const
{
    return sums({field}).front();
}

std::vector<double> DataSet::sums(const std::vector<int> &fields) const
{
    std::vector<double> total(fields.size(), 0.0);
    // Which sums each field adds to, and how far into a row to walk.
    std::vector<std::vector<size_t>> into(m_fields.size());
    int last = -1;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i] >= 0 && fields[i] < fieldCount()) {
            into[size_t(fields[i])].push_back(i);
            last = std::max(last, fields[i]);
        }
    if (last < 0)
        return total;
    const int editedSource = isEditing() && m_current >= 0 ? sourceRow(m_current) : -1;
    for (int r = 0, n = recordCount(); r < n; ++r) {
        const int src = sourceRow(r);
        if (src == editedSource) { // its pending values count
            for (int f = 0; f <= last; ++f)
                for (size_t i : into[size_t(f)])
                    total[i] += m_buffer[size_t(f)].toDouble();
            continue;
        }
        const char *p = m_arena.data() + m_rows[size_t(src)];
        for (int f = 0; f <= last; ++f) {
            const fb::Kind kind = m_fields[size_t(f)].kind;
            if (!into[size_t(f)].empty() && *p != Null) {
                double v;
                // Integers and doubles are read straight from the packed bytes; other kinds go
                // through unpack and a conversion to double.
                if (*p == Present && kind == fb::Kind::Integer)
                    v = double(get<qint64>(p + 1));
                else if (*p == Present && (kind == fb::Kind::Float || kind == fb::Kind::Decimal))
                    v = get<double>(p + 1);
                else
                    v = unpack(src, f).toDouble();
                for (size_t i : into[size_t(f)])
                    total[i] += v;
            }
            // The pointer moves on for every field, summed or not, to keep the walk in step with
            // the layout.
            p += packedSize(kind, p);
        }
    }
    return total;
}

QString DataSet::formatValue(int field, const QVariant &v) const
{
    if (v.isNull() || !v.isValid())
        return {};
    const Field &f = m_fields[size_t(field)];
    switch (f.kind) {
    case fb::Kind::Integer:
        return formats::integer(v.toLongLong(), f.grouped);
    case fb::Kind::Decimal:
    case fb::Kind::Float:
        return formats::decimal(v.toDouble(), -1, f.grouped);
    case fb::Kind::Date:
        return formats::date(v.toDate());
    case fb::Kind::Time:
        return formats::time(v.toTime());
    case fb::Kind::Timestamp:
        return formats::dateTime(v.toDateTime());
    case fb::Kind::Text:
    case fb::Kind::TextBlob:
        return v.toString();
    case fb::Kind::Boolean:
        // The same words normalized accepts back for a Boolean field.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case fb::Kind::BinaryBlob:
    case fb::Kind::Null:
        return {};
    }
    return {};
}

QString DataSet::displayText(int row, int field) const
{
    return formatValue(field, value(row, field));
}

QString DataSet::sourceDisplayText(int src, int field) const
{
    return formatValue(field, sourceValue(src, field));
}

QByteArray DataSet::blob(int row, int field) const
{
    const QVariant v = value(row, field);
    // A stored blob id is read from the database; new content in the buffer is returned as it is.
    if (v.userType() == qMetaTypeId<fb::BlobId>())
        return fb::readBlob(*m_connection, *m_transaction, v.value<fb::BlobId>());
    return v.toByteArray();
}

QVariant DataSet::fieldValue(const QString &name) const
{
    return value(m_current, requireField(name));
}

QString DataSet::fieldText(const QString &name) const
{
    return displayText(m_current, requireField(name));
}

QByteArray DataSet::fieldBlob(const QString &name) const
{
    return blob(m_current, requireField(name));
}

QVariant DataSet::keyValue() const
{
    const int f = fieldIndex(m_keyField);
    return (f >= 0 && m_current >= 0) ? value(m_current, f) : QVariant();
}

// Turns a value given by a view or a caller into the field's kind: text is parsed, other types are
// converted, and an invalid or null value gives a null value.
QVariant DataSet::normalized(int field, const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return {};
    const Field &f = m_fields[size_t(field)];
    const bool isText = v.typeId() == QMetaType::QString;
    switch (f.kind) {
    case fb::Kind::Text:
    case fb::Kind::TextBlob: {
        // Empty text is no value; blanks are kept while the record is edited
        // and written as NULL (writtenValues).
        const QString s = v.toString();
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case fb::Kind::Integer:
        return isText ? formats::parseInteger(v.toString()) : QVariant(v.toLongLong());
    case fb::Kind::Decimal:
    case fb::Kind::Float:
        return isText ? formats::parseDecimal(v.toString()) : QVariant(v.toDouble());
    case fb::Kind::Date:
        if (isText)
            return formats::parseDate(v.toString());
        // A date and time given for a date field keeps only its date.
        return v.typeId() == QMetaType::QDateTime ? QVariant(v.toDateTime().date()) : v;
    case fb::Kind::Time:
        if (isText)
            return formats::parseTime(v.toString());
        return v.typeId() == QMetaType::QDateTime ? QVariant(v.toDateTime().time()) : v;
    case fb::Kind::Timestamp:
        if (isText) {
            // "31.12.2010" or "31.12.2010 17:45[:30]"
            const QString t = v.toString().trimmed();
            const qsizetype space = t.indexOf(QLatin1Char(' '));
            const QVariant date = formats::parseDate(space < 0 ? t : t.left(space));
            // A date that does not parse makes the whole value null, whatever the time.
            if (!date.isValid())
                return {};
            const QVariant time =
                space < 0 ? QVariant(QTime(0, 0)) : formats::parseTime(t.mid(space + 1));
            // A time that does not parse becomes midnight; the date is kept.
            return QDateTime(date.toDate(), time.isValid() ? time.toTime() : QTime(0, 0));
        }
        return v.typeId() == QMetaType::QDate ? QVariant(v.toDate().startOfDay()) : v;
    case fb::Kind::Boolean:
        if (isText) {
            const QString t = v.toString().trimmed();
            if (t.isEmpty())
                return {};
            if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                t == QLatin1String("1"))
                return true;
            if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
                t == QLatin1String("0"))
                return false;
            // Any other text is refused, and setFieldValue then changes nothing.
            throw InputError(QStringLiteral("\"%1\" Evet/Hayır değeri değil.").arg(t));
        }
        return v.toBool();
    case fb::Kind::BinaryBlob:
        if (v.userType() == qMetaTypeId<fb::BlobId>())
            return v;
        // Empty content is no value.
        return v.toByteArray().isEmpty() ? QVariant() : QVariant(v.toByteArray());
    default:
        return v;
    }
}

void DataSet::setFieldValue(const QString &name, const QVariant &v)
{
    setFieldValue(requireField(name), v);
}

void DataSet::setFieldValue(int field, const QVariant &v)
{
    requireOpen();
    if (field < 0 || field >= fieldCount())
        throw fb::Error(QStringLiteral("Alan bulunamadı: %1").arg(field));
    const QVariant value = normalized(field, v); // may throw InputError: nothing changes then
    // Starts editing on the first change; with no rows, edit() begins a new record instead.
    if (!isEditing())
        edit();
    QVariant &slot = m_buffer[size_t(field)];
    // An unchanged value leaves m_modified as it is, so an untouched new record can still be
    // dropped.
    if (slot == value && slot.isNull() == value.isNull())
        return;
    slot = value;
    m_modified = true;
    emit fieldChanged(field);
    emit rowChanged(m_current);
}

void DataSet::setFieldText(const QString &name, const QString &text)
{
    setFieldText(requireField(name), text);
}

void DataSet::setFieldText(int field, const QString &text)
{
    setFieldValue(field, QVariant(text));
}

// Copy of the record in which text of blanks only becomes NULL: "   " is written as NULL, while
// the record itself keeps its blanks.
std::vector<QVariant> DataSet::writtenValues(const std::vector<QVariant> &record) const
{
    std::vector<QVariant> out = record;
    for (size_t f = 0; f < out.size(); ++f) {
        const fb::Kind kind = m_fields[f].kind;
        if ((kind == fb::Kind::Text || kind == fb::Kind::TextBlob) && !out[f].isNull() &&
            out[f].typeId() == QMetaType::QString && isBlank(out[f].toString()))
            out[f] = QVariant();
    }
    return out;
}

QVariant DataSet::keyOf(const std::vector<QVariant> &record) const
{
    const int f = fieldIndex(m_keyField);
    return f >= 0 ? record[size_t(f)] : QVariant();
}

std::vector<QVariant> DataSet::loadRecord(int src) const
{
    std::vector<QVariant> r(m_fields.size());
    for (int f = 0; f < fieldCount(); ++f)
        r[size_t(f)] = unpack(src, f);
    return r;
}

// ---------------------------------------------------------------------------
// Moving and editing

void DataSet::setCurrentIndex(int row)
{
    requireOpen();
    if (m_changingRows) // a view following a row being added or removed
        return;
    setCurrentInternal(row);
}

// Leaving a record in editing posts it, except a new record nobody changed, which is dropped. If
// post throws, the record stays in editing and current. With force, the record is posted or
// dropped even on the same row, and the position is left as post or cancel set it.
void DataSet::setCurrentInternal(int row, bool force)
{
    if (recordCount() == 0)
        return;
    row = std::clamp(row, 0, recordCount() - 1);
    if (row == m_current && !force)
        return;
    if (isEditing()) {
        if (m_state == State::Insert && !m_modified) {
            const int dropped = m_current;
            cancel();
            // Dropping the new row moves every later view row up by one.
            if (row > dropped)
                --row;
        } else {
            post();
        }
    }
    if (force || recordCount() == 0)
        return;
    // Clamped again, as a dropped new record leaves one row fewer.
    row = std::clamp(row, 0, recordCount() - 1);
    if (row != m_current) {
        m_current = row;
        emit currentChanged(m_current);
    }
}

// Compares the normalized value with each row's value in view order and moves to the first match.
bool DataSet::locate(const QString &name, const QVariant &v)
{
    requireOpen();
    const int f = requireField(name);
    const QVariant want = normalized(f, v);
    for (int r = 0; r < recordCount(); ++r)
        if (value(r, f) == want) {
            setCurrentIndex(r);
            return true;
        }
    return false;
}

void DataSet::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

void DataSet::insert()
{
    requireOpen();
    if (m_insertSql.isEmpty())
        throw noStatement("ekleme");
    if (isEditing())
        setCurrentInternal(m_current, true);
    std::vector<QVariant> record(m_fields.size());
    const int key = fieldIndex(m_keyField);
    // The key comes from the generator when the record is begun, before anything is written.
    if (!m_generator.isEmpty() && key >= 0)
        record[size_t(key)] = qlonglong(m_connection->generatorValue(*m_transaction, m_generator));
    std::vector<char> bytes;
    packValues(record, bytes);
    // The new record becomes the last row of the view.
    const int row = recordCount();
    // Remembered so that cancel can return to the record that was current.
    m_sourceRowBeforeInsert = m_current >= 0 ? sourceRow(m_current) : -1;
    {
        // While the row signals run, setCurrentIndex from a view does nothing.
        const QScopedValueRollback guard(m_changingRows, true);
        emit rowAboutToBeInserted(row);
        m_insertSourceRow = appendRow(bytes);
        m_buffer = record;
        m_original = record;
        m_modified = false;
        m_current = row;
        m_state = State::Insert;
        emit rowInserted(row);
    }
    emit stateChanged(m_state);
    emit currentChanged(m_current);
}

void DataSet::edit()
{
    requireOpen();
    if (isEditing())
        return;
    // An empty data set has no record to edit, so a new one is begun.
    if (recordCount() == 0) {
        insert();
        return;
    }
    if (m_updateSql.isEmpty())
        throw noStatement("güncelleme");
    m_buffer = loadRecord(sourceRow(m_current));
    m_original = m_buffer;
    m_modified = false;
    setState(State::Edit);
}

void DataSet::addEditorFlush(QObject *owner, std::function<void()> flush)
{
    // The callback runs in post before anything is written, so an editor can hand over the text it
    // still holds; entries whose owner has gone are dropped at the next post.
    m_flushes.emplace_back(owner, std::move(flush));
}

void DataSet::post()
{
    requireOpen();
    if (!isEditing())
        return;
    std::erase_if(m_flushes, [](const auto &f) { return f.first.isNull(); });
    // Iterates a copy, since a flush may register another flush.
    for (const auto &f : std::vector(m_flushes))
        if (f.first)
            f.second();
    // A flush may itself post or cancel the record.
    if (!isEditing())
        return;
    const int src = sourceRow(m_current);
    // What goes to the database: blank text as NULL in every column, also in
    // those the user did not touch. The values as read (m_original) stay as
    // they are, for the update's comparison with the stored row.
    const std::vector<QVariant> written = writtenValues(m_buffer);
    if (m_state == State::Insert) {
        fb::Statement &s = prepared(m_insertStatement, m_insertSql);
        // A new record has no values as read, so the written values also serve the OLD_
        // parameters.
        bindParameters(s, &written, &written, false);
        executeWrite(s, written);
    } else if (m_modified) {
        fb::Statement &s = prepared(m_updateStatement, m_updateSql);
        bindParameters(s, &written, &m_original, false);
        // The update writes only over the row as it was read. Touching no row
        // means another user changed or deleted it (or a rollback undid it):
        // the record stays in editing with the user's values.
        executeWrite(s, written);
        if (s.affectedRows() <= 0)
            throw fb::Error(QStringLiteral(
                "Kayıt kaydedilemedi: bu kayıt, siz düzenlerken başka bir kullanıcı tarafından "
                "değiştirilmiş ya da silinmiş. Değişiklikleriniz yazılmadı. Düzenlemeden "
                "vazgeçip kaydın son hâline bakın, sonra yeniden deneyin."));
    }
    // Read the row back, so that what the database filled in shows.
    std::vector<char> bytes;
    // Without a refresh statement, or when it finds no row, the written values are stored as they
    // are.
    if (m_refreshSql.isEmpty() || !reread(written, bytes)) {
        bytes.clear();
        packValues(written, bytes);
    }
    storeRow(src, bytes);
    // A saved record stays in a filtered view even when the filter would hide it, until the next
    // filter is set.
    if (m_filter)
        m_pinned.insert(keyOf(written).toString());
    m_buffer.clear();
    m_original.clear();
    m_modified = false;
    m_insertSourceRow = -1;
    setState(State::Browse);
    emit rowChanged(m_current);
    emit fieldChanged(-1);
    emit afterPost();
}

// Runs a write. A text-too-long error names the first field whose text exceeds its character
// length, with both numbers: limit 20 and 25 characters written.
void DataSet::executeWrite(fb::Statement &s, const std::vector<QVariant> &written) const
{
    try {
        s.execute();
    } catch (const fb::Error &e) {
        if (e.isTextTooLong()) {
            for (int f = 0; f < fieldCount(); ++f) {
                const int limit = m_fields[size_t(f)].charLength;
                const qsizetype length = written[size_t(f)].toString().size();
                if (limit > 0 && length > limit)
                    throw e.explained(
                        QStringLiteral("\"%1\" alanına yazılan metin çok uzun: bu alan en çok %2 "
                                       "karakter alır, yazılan %3 karakter. Metni kısaltıp "
                                       "yeniden kaydedin.")
                            .arg(caption(f))
                            .arg(limit)
                            .arg(length));
            }
        }
        throw e.forUser();
    }
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    const bool inserting = m_state == State::Insert;
    // The record leaves editing before anyone is told, so that a view moving
    // its selection while the row goes cannot post it.
    m_buffer.clear();
    m_original.clear();
    m_modified = false;
    m_state = State::Browse;
    if (inserting) {
        // The new row's source index is taken and cleared in one step, so a second cancel finds
        // nothing to remove.
        const int src = std::exchange(m_insertSourceRow, -1);
        const int row = viewRowOf(src);
        // Back to the record that was current when the new one was begun.
        int before = std::exchange(m_sourceRowBeforeInsert, -1);
        // Removing the new row shifts every later source index down by one.
        if (before > src)
            --before;
        {
            const QScopedValueRollback guard(m_changingRows, true);
            emit rowAboutToBeRemoved(row);
            removeSourceRow(src);
            const int back = before >= 0 ? viewRowOf(before) : -1;
            // Back to the earlier record if it is still in view; otherwise the same view row, or
            // the last row.
            m_current = back >= 0           ? back
                        : recordCount() > 0 ? std::min(row, recordCount() - 1)
                                            : -1;
            emit rowRemoved(row);
        }
        emit stateChanged(m_state);
        emit currentChanged(m_current);
        return;
    }
    emit stateChanged(m_state);
    emit rowChanged(m_current);
    emit fieldChanged(-1);
}

void DataSet::remove()
{
    requireOpen();
    // A new record was never written, so removing it only drops it.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // Pending changes are dropped, and the row as it was read is deleted.
    if (m_state == State::Edit)
        cancel();
    if (m_current < 0)
        throw fb::Error(QStringLiteral("Silinecek kayıt yok."));
    if (m_deleteSql.isEmpty())
        throw noStatement("silme");
    const int src = sourceRow(m_current);
    const std::vector<QVariant> record = loadRecord(src);
    fb::Statement s(*m_connection, *m_transaction, m_deleteSql);
    bindParameters(s, &record, &record, false);
    const bool deleted = writeOverRow(s);
    // A delete that touches no row found the record changed or deleted by
    // another user: show what the database holds now, and refuse.
    std::vector<char> current;
    // The row counts as still there when nothing was deleted and either no refresh statement
    // exists or it still finds the row.
    const bool stillThere = !deleted && (m_refreshSql.isEmpty() || reread(record, current));
    if (stillThere) {
        // Only a re-read fills current; then the row's newer values are shown before the refusal.
        if (!current.empty()) {
            storeRow(src, current);
            emit rowChanged(m_current);
            emit fieldChanged(-1);
        }
        throw fb::Error(QStringLiteral(
            "Kayıt silinemedi: bu kayıt, okunduktan sonra başka bir kullanıcı tarafından "
            "değiştirilmiş. Kaydın son hâli gösteriliyor; silmek istiyorsanız yeniden deneyin."));
    }
    // Reached when the row was deleted here, or was already gone from the database; either way it
    // leaves the list.
    const int row = m_current;
    {
        const QScopedValueRollback guard(m_changingRows, true);
        emit rowAboutToBeRemoved(row);
        removeSourceRow(src);
        m_current = recordCount() > 0 ? std::min(row, recordCount() - 1) : -1;
        emit rowRemoved(row);
    }
    emit currentChanged(m_current);
    if (!deleted)
        throw fb::Error(
            QStringLiteral("Kayıt silinemedi: bu kayıt başka bir kullanıcı tarafından zaten "
                           "silinmiş. Liste güncellendi."));
}

void DataSet::requireOpen() const
{
    if (!isOpen())
        throw fb::Error(QStringLiteral("Veri kümesi açık değil."));
}

// ---------------------------------------------------------------------------
// Filter and order

void DataSet::setFilter(Filter filter)
{
    reorder([&] {
        m_filter = std::move(filter);
        m_pinned.clear(); // saved records the filter hides go with the next filter
    });
}

// Posts a record in editing, applies change, rebuilds the view and returns to the row with the
// same key, or to the first row.
void DataSet::reorder(const std::function<void()> &change)
{
    if (isEditing())
        setCurrentInternal(m_current, true);
    const QVariant key = keyValue();
    change();
    emit aboutToReset();
    rebuildView();
    m_current = recordCount() > 0 ? 0 : -1;
    moveToKey(key);
    emit reset();
    emit currentChanged(m_current);
}

void DataSet::moveToKey(const QVariant &key)
{
    const int keyField = fieldIndex(m_keyField);
    // Without a key value or a key field the position is left as it is.
    if (!key.isValid() || keyField < 0)
        return;
    for (int r = 0; r < recordCount(); ++r)
        if (value(r, keyField) == key) {
            m_current = r;
            return;
        }
}

// Criteria with empty text or a field out of range are ignored; when none remain, the filter is
// cleared.
void DataSet::setTextFilter(const QList<QPair<int, QString>> &criteria)
{
    QList<QPair<int, QString>> folded;
    for (const auto &c : criteria)
        if (!c.second.isEmpty() && c.first >= 0 && c.first < fieldCount())
            folded.append({c.first, formats::fold(c.second)});
    if (folded.isEmpty()) {
        setFilter(nullptr);
        return;
    }
    // A row passes only when every criterion's folded text occurs in the row's folded display text
    // of that field.
    setFilter([folded](const DataSet &d, int src) {
        for (const auto &c : folded) {
            // The cache belongs to the data set and is emptied whenever the rows' generation
            // changes.
            if (d.m_foldGeneration != d.m_generation) {
                d.m_foldCache.clear();
                d.m_foldGeneration = d.m_generation;
            }
            std::vector<QString> &cache = d.m_foldCache[c.first];
            // A field's folded texts are built once for every source row, and again when the row
            // count changes.
            if (cache.size() != d.m_rows.size()) {
                cache.resize(d.m_rows.size());
                for (int r = 0; r < int(d.m_rows.size()); ++r)
                    cache[size_t(r)] = formats::fold(d.sourceDisplayText(r, c.first));
            }
            if (!cache[size_t(src)].contains(c.second))
                return false;
        }
        return true;
    });
}

void DataSet::sortByDisplayText(int field, Qt::SortOrder order)
{
    reorder([&] {
        m_sortField = field;
        m_sortOrder = order;
    });
}

void DataSet::rebuildView()
{
    // With no filter and no sort, row numbers are source indexes and m_view stays empty.
    if (!m_filter && m_sortField < 0) {
        m_viewIsIdentity = true;
        m_view.clear();
        return;
    }
    m_viewIsIdentity = false;
    m_view.clear();
    m_view.reserve(m_rows.size());
    const int keyField = m_pinned.isEmpty() ? -1 : fieldIndex(m_keyField);
    for (int r = 0; r < int(m_rows.size()); ++r)
        if (!m_filter || m_filter(*this, r) ||
            (keyField >= 0 && m_pinned.contains(unpack(r, keyField).toString())))
            m_view.push_back(r);
    if (m_sortField >= 0 && m_sortField < fieldCount()) {
        QCollator collator(formats::locale());
        collator.setNumericMode(false);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(m_view.size());
        for (int r : m_view)
            keys.push_back(collator.sortKey(sourceDisplayText(r, m_sortField)));
        std::vector<int> idx(m_view.size());
        for (size_t i = 0; i < idx.size(); ++i)
            idx[i] = int(i);
        const bool desc = m_sortOrder == Qt::DescendingOrder;
        // Indexes into the view are sorted, and the stable sort keeps source order among equal
        // texts.
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
            const int c = keys[size_t(a)].compare(keys[size_t(b)]);
            return desc ? c > 0 : c < 0;
        });
        std::vector<int> sorted;
        sorted.reserve(idx.size());
        for (int i : idx)
            sorted.push_back(m_view[size_t(i)]);
        m_view.swap(sorted);
    }
}

} // namespace ds
