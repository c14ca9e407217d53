"""Dumps workbooks as xlrd sees them, for the client checks.

usage: xlrd_dump.py OUT.json FILE.xls...

Every cell becomes [kind, value, number format]: kind is one of text,
number, date, datetime, time, bool, error, empty (and baddate for a date
xlrd refuses); dates come as ISO text.
"""
import json
import sys

import xlrd


def cell(c, book):
    fmt = book.format_map[book.xf_list[c.xf_index].format_key].format_str
    return kind_value(c, book.datemode) + [fmt]


def kind_value(c, datemode):
    if c.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        return ["empty", ""]
    if c.ctype == xlrd.XL_CELL_TEXT:
        return ["text", c.value]
    if c.ctype == xlrd.XL_CELL_NUMBER:
        return ["number", repr(c.value)]
    if c.ctype == xlrd.XL_CELL_BOOLEAN:
        return ["bool", str(int(c.value))]
    if c.ctype == xlrd.XL_CELL_ERROR:
        return ["error", str(c.value)]
    if c.ctype == xlrd.XL_CELL_DATE:
        try:
            y, mo, d, h, mi, s = xlrd.xldate_as_tuple(c.value, datemode)
        except xlrd.xldate.XLDateError as e:
            return ["baddate", "%s %r" % (type(e).__name__, c.value)]
        if y == 0:
            return ["time", "%02d:%02d:%02d" % (h, mi, s)]
        if c.value == int(c.value):
            return ["date", "%04d-%02d-%02d" % (y, mo, d)]
        return ["datetime", "%04d-%02d-%02dT%02d:%02d:%02d" % (y, mo, d, h, mi, s)]
    return ["unknown", repr(c.value)]


def main():
    out = {}
    for path in sys.argv[2:]:
        book = xlrd.open_workbook(path, formatting_info=True)
        sheets = []
        for sh in book.sheets():
            rows = [[cell(sh.cell(r, c), book) for c in range(sh.ncols)]
                    for r in range(sh.nrows)]
            sheets.append({"name": sh.name, "rows": rows})
        out[path] = sheets
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        json.dump(out, f, ensure_ascii=False)


if __name__ == "__main__":
    main()
