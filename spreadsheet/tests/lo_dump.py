"""Dumps flat ODF spreadsheets (.fods, as LibreOffice converts .xls files to)
in the same form as xlrd_dump.py, with the text LibreOffice shows as a third
field of every cell.

usage: lo_dump.py OUT.json FILE.fods...
"""
import json
import re
import sys
import xml.etree.ElementTree as ET

NS = {
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
}


def q(prefix, name):
    return "{%s}%s" % (NS[prefix], name)


def para_text(p):
    parts = [p.text or ""]
    for child in p:
        if child.tag == q("text", "s"):
            parts.append(" " * int(child.get(q("text", "c"), "1")))
        elif child.tag == q("text", "tab"):
            parts.append("\t")
        elif child.tag == q("text", "line-break"):
            parts.append("\n")
        else:
            parts.append(para_text(child))
        parts.append(child.tail or "")
    return "".join(parts)


def cell(c):
    shown = "\n".join(para_text(p) for p in c.findall(q("text", "p")))
    kind = c.get(q("office", "value-type"))
    if kind is None:
        return ["empty", "", shown]
    if kind == "string":
        return ["text", c.get(q("office", "string-value"), shown), shown]
    if kind in ("float", "percentage", "currency"):
        return ["number", repr(float(c.get(q("office", "value")))), shown]
    if kind == "boolean":
        return ["bool", "1" if c.get(q("office", "boolean-value")) == "true" else "0", shown]
    if kind == "date":
        v = c.get(q("office", "date-value"))
        if "T" in v:
            v = v[:19]
            if v.endswith("T00:00:00"):
                return ["date", v[:10], shown]
            return ["datetime", v, shown]
        return ["date", v, shown]
    if kind == "time":
        m = re.match(r"-?PT(\d+)H(\d+)M(\d+)(?:[.,](\d+))?S", c.get(q("office", "time-value")))
        h, mi, s = int(m.group(1)), int(m.group(2)), int(m.group(3))
        if m.group(4) and int(m.group(4)[0]) >= 5:
            s += 1
        return ["time", "%02d:%02d:%02d" % (h, mi, s), shown]
    return ["unknown", kind, shown]


def sheet_rows(table):
    rows = []
    for row in table.iter(q("table", "table-row")):
        cells = []
        for c in row:
            if c.tag not in (q("table", "table-cell"), q("table", "covered-table-cell")):
                continue
            value = cell(c)
            repeat = int(c.get(q("table", "number-columns-repeated"), "1"))
            if value[0] == "empty" and repeat > 256:
                repeat = 1
            cells.extend([value] * repeat)
        while cells and cells[-1][0] == "empty":
            cells.pop()
        repeat = int(row.get(q("table", "number-rows-repeated"), "1"))
        if not cells and repeat > 1000:
            repeat = 1
        rows.extend([cells] * repeat)
    while rows and not rows[-1]:
        rows.pop()
    return rows


def main():
    out = {}
    for path in sys.argv[2:]:
        root = ET.parse(path).getroot()
        sheets = []
        for table in root.iter(q("table", "table")):
            sheets.append({"name": table.get(q("table", "name")), "rows": sheet_rows(table)})
        out[path] = sheets
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        json.dump(out, f, ensure_ascii=False)


if __name__ == "__main__":
    main()
