#pragma once

// What every part of the data grid shares: its texts and layout-file keys, the
// cache of displayed texts the filter runs over, and the filter's rules.

#include "dataset/dataset.h"
#include "dataset/formats.h"

#include <QLineEdit>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gridimpl {

const QString FilterHint = QStringLiteral("Arama ve filtreleme için buraya tıklayın.");
const QString AllValuesText = QStringLiteral("(Tümü)");
const QString EmptyValueText = QStringLiteral("(Boş)");

// The grid whose criteria the data set's filter holds (data sets can be shared).
constexpr char FilterOwnerProperty[] = "dataGridFilterOwner";

const QString ViewSection = QStringLiteral("View");
const QString ColumnSectionPrefix = QStringLiteral("Column.");
const QString LayoutVersion = QStringLiteral("1");

constexpr int DropDownWidth = 16;

// Displayed texts of the data set's rows, by source row, worked out once and
// kept until the rows change: the filter runs over them on every keystroke.
// Rows repeat their values (a plate, a date, a job type): each row keeps the
// number of its text among the field's distinct texts, a value met again (by
// its stored bytes) is worked out once, and a filter can decide once per
// distinct text.
class TextCache
{
public:
    // Cleared when the grid is gone: the filter it left on the data set then
    // works the texts out each time instead of trusting a cache nobody keeps.
    bool live = true;

    const QString &text(const ds::DataSet &d, int field, int src)
    {
        if (!live)
            return scratch(d, field, src, false);
        const int i = index(m_text, d, field, src, false);
        return m_text[field].texts[size_t(i)];
    }
    const QString &folded(const ds::DataSet &d, int field, int src)
    {
        if (!live)
            return scratch(d, field, src, true);
        const int i = index(m_folded, d, field, src, true);
        return m_folded[field].texts[size_t(i)];
    }
    // The number of a row's folded text among the field's distinct ones
    // (live cache only), and the text of a number.
    int foldedIndex(const ds::DataSet &d, int field, int src)
    {
        return index(m_folded, d, field, src, true);
    }
    const QString &foldedText(int field, int i) { return m_folded[field].texts[size_t(i)]; }
    size_t foldedTextCount(int field) { return m_folded[field].texts.size(); }
    // Distinct values remembered per field; a field whose values hardly
    // repeat is remembered no further.
    static constexpr size_t MaxSeenTexts = 65536;

    // Changes whenever numbers handed out before may mean other texts.
    quint64 generation() const { return m_generation; }

    void clear()
    {
        m_text.clear();
        m_folded.clear();
        ++m_generation;
    }
    void invalidate(int src)
    {
        for (Map *m : {&m_text, &m_folded})
            for (auto &[field, slot] : *m)
                if (src >= 0 && size_t(src) < slot.rows.size())
                    slot.rows[size_t(src)] = -1;
    }
    void erase(int src)
    {
        for (Map *m : {&m_text, &m_folded})
            for (auto &[field, slot] : *m)
                if (src >= 0 && size_t(src) < slot.rows.size())
                    slot.rows.erase(slot.rows.begin() + src);
    }

private:
    struct BytesHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
    };
    struct Slot
    {
        std::vector<int> rows;      // per source row: its text's number, -1 not known
        std::vector<QString> texts; // the distinct texts
        // The stored bytes of a value -> the number of its text.
        std::unordered_map<std::string, int, BytesHash, std::equal_to<>> seen;
    };
    using Map = std::unordered_map<int, Slot>;

    const QString &scratch(const ds::DataSet &d, int field, int src, bool fold)
    {
        m_scratch = d.sourceDisplayText(src, field);
        if (fold)
            m_scratch = ds::formats::fold(m_scratch);
        return m_scratch;
    }

    int index(Map &m, const ds::DataSet &d, int field, int src, bool fold)
    {
        Slot &s = m[field];
        const size_t n = size_t(d.sourceRowCount());
        if (s.rows.size() > n) { // rows went away behind our back
            s = Slot();
            ++m_generation;
        }
        if (s.rows.size() < n)
            s.rows.resize(n, -1);
        int &i = s.rows[size_t(src)];
        if (i >= 0)
            return i;
        const QByteArrayView bytes = d.sourceValueBytes(src, field);
        const std::string_view key(bytes.data(), size_t(bytes.size()));
        const auto seen = bytes.isEmpty() ? s.seen.end() : s.seen.find(key);
        if (seen != s.seen.end())
            return i = seen->second;
        QString t = d.sourceDisplayText(src, field);
        s.texts.push_back(fold ? ds::formats::fold(t) : std::move(t));
        i = int(s.texts.size() - 1);
        // A field whose values hardly repeat stops being remembered.
        if (!bytes.isEmpty() && s.seen.size() < MaxSeenTexts)
            s.seen.emplace(std::string(key), i);
        return i;
    }

    Map m_text, m_folded;
    QString m_scratch;
    quint64 m_generation = 0;
};

// The criteria of a grid: folded needles the folded text must contain, and
// texts the displayed text must equal; all must hold. Each names its field,
// so that a criterion left on a data set that has since been re-opened with
// other fields lets every row through instead of filtering a stranger.
struct Criterion
{
    int field;
    QString fieldName;
    QString text;
};

struct FilterSpec
{
    std::vector<Criterion> contains;
    std::vector<Criterion> equals;
    bool empty() const { return contains.empty() && equals.empty(); }
};

inline bool stale(const ds::DataSet &d, const Criterion &c)
{
    return c.field >= d.fieldCount() || d.field(c.field).name != c.fieldName;
}

// What one application of the criteria has found out about each distinct
// folded text: 0 not yet asked, 1 contains the needle, 2 does not.
struct FilterMemo
{
    quint64 generation = ~0ull;
    std::vector<std::vector<char>> known; // per "contains" criterion
};

inline bool passes(TextCache &cache, const ds::DataSet &d, int src, const FilterSpec &rules,
                   FilterMemo &memo)
{
    for (const Criterion &c : rules.equals)
        if (!stale(d, c) && cache.text(d, c.field, src) != c.text)
            return false;
    for (size_t k = 0; k < rules.contains.size(); ++k) {
        const Criterion &c = rules.contains[k];
        if (stale(d, c))
            continue;
        if (!cache.live) {
            if (!cache.folded(d, c.field, src).contains(c.text))
                return false;
            continue;
        }
        const int i = cache.foldedIndex(d, c.field, src);
        if (memo.generation != cache.generation()) {
            memo.known.assign(rules.contains.size(), {});
            memo.generation = cache.generation();
        }
        std::vector<char> &known = memo.known[k];
        if (size_t(i) >= known.size())
            known.resize(size_t(i) + 1, 0);
        char &answer = known[size_t(i)];
        if (!answer)
            answer = cache.foldedText(c.field, i).contains(c.text) ? 1 : 2;
        if (answer == 2)
            return false;
    }
    return true;
}

inline QString alignmentName(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return QStringLiteral("Right");
    if (a & Qt::AlignHCenter)
        return QStringLiteral("Center");
    return QStringLiteral("Left");
}

inline std::optional<Qt::Alignment> alignmentFromName(const QString &name)
{
    if (name.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0)
        return Qt::AlignLeft;
    if (name.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0)
        return Qt::AlignRight;
    if (name.compare(QLatin1String("Center"), Qt::CaseInsensitive) == 0)
        return Qt::AlignHCenter;
    return std::nullopt;
}

// Text of a date or time editor: its mask's separators alone mean "empty".
inline QString editorText(const QLineEdit *e)
{
    const QString t = e->text();
    if (e->inputMask().isEmpty())
        return t;
    for (const QChar c : t)
        if (c.isLetterOrNumber())
            return t;
    return QString();
}

} // namespace gridimpl
