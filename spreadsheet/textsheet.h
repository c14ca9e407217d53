#pragma once

// A worksheet kept as texts, for the formats whose cells are text in the
// file anyway (.xlsx, .ods): every distinct text once in one run of
// characters, each cell 12 bytes pointing at its text. Cells repeated by the
// file (an .ods run of equal cells) share one text.

#include "sheetdata.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace xls::detail {

// Limits of the sheets we read: those of Excel 2007 and later, and a bound
// on the cells kept so that no file takes memory out of proportion.
inline constexpr quint32 kMaxSheetRows = 1048576;
inline constexpr quint32 kMaxSheetColumns = 16384;
inline constexpr size_t kMaxSheetCells = 20'000'000;

class TextSheet final : public SheetData
{
public:
    QString name() const override { return m_name; }
    int rowCount() const override { return m_rowCount; }
    int columnCount() const override { return m_columnCount; }
    QString text(int row, int column) const override
    {
        if (row < 0 || column < 0)
            return QString();
        const quint64 key = quint64(row) << 32 | quint32(column);
        const auto it = std::lower_bound(m_cells.begin(), m_cells.end(), key,
                                         [](const Cell &c, quint64 k) { return c.key() < k; });
        if (it == m_cells.end() || it->key() != key)
            return QString();
        return textAt(it->text);
    }

    void setName(const QString &name) { m_name = name; }

    // Keeps a text; returns its number for addCell().
    quint32 addText(QStringView s)
    {
        m_chars.insert(m_chars.end(), s.utf16(), s.utf16() + s.size());
        m_ends.push_back(m_chars.size());
        return quint32(m_ends.size() - 1);
    }
    // 0-based row and column, within the limits above; false when the sheet
    // holds kMaxSheetCells already. An empty text adds nothing.
    bool addCell(quint32 row, quint32 column, quint32 text)
    {
        if (textSize(text) == 0)
            return true;
        if (m_cells.size() >= kMaxSheetCells)
            return false;
        const Cell c{row, column, text};
        if (!m_cells.empty() && c.key() <= m_cells.back().key())
            m_ordered = false;
        m_cells.push_back(c);
        return true;
    }
    size_t cellCount() const { return m_cells.size(); }

    // Sorts the cells (a cell given twice keeps its last text) and counts
    // the rows and columns.
    void finish()
    {
        if (!m_ordered) {
            std::stable_sort(m_cells.begin(), m_cells.end(),
                             [](const Cell &a, const Cell &b) { return a.key() < b.key(); });
            size_t out = 0;
            for (size_t i = 0; i < m_cells.size(); ++i) {
                if (i + 1 < m_cells.size() && m_cells[i + 1].key() == m_cells[i].key())
                    continue;
                m_cells[out++] = m_cells[i];
            }
            m_cells.resize(out);
            m_ordered = true;
        }
        for (const Cell &c : m_cells) {
            m_rowCount = std::max(m_rowCount, int(c.row) + 1);
            m_columnCount = std::max(m_columnCount, int(c.col) + 1);
        }
        m_cells.shrink_to_fit();
    }

private:
    struct Cell
    {
        quint32 row;
        quint32 col;
        quint32 text;
        quint64 key() const { return quint64(row) << 32 | col; }
    };

    size_t textBegin(quint32 i) const { return i ? m_ends[i - 1] : 0; }
    size_t textSize(quint32 i) const { return m_ends[i] - textBegin(i); }
    QString textAt(quint32 i) const
    {
        return QString(reinterpret_cast<const QChar *>(m_chars.data() + textBegin(i)),
                       qsizetype(textSize(i)));
    }

    QString m_name;
    int m_rowCount = 0;
    int m_columnCount = 0;
    bool m_ordered = true;
    std::vector<char16_t> m_chars;
    std::vector<size_t> m_ends;
    std::vector<Cell> m_cells;
};

} // namespace xls::detail
