"""openpyxl for the client checks of the .xlsx reader and writer.

usage: openpyxl_tool.py dump OUT.json FILE.xlsx...
       openpyxl_tool.py make FILE.xlsx

dump writes every cell of the first sheet (formulas by their stored results)
as [kind, value]: kind is one of
text, number, date, datetime, time, bool, error, empty; numbers as repr of
the float, dates as ISO text. make writes a workbook with the cell types an
office meets: shared strings, numbers, dates and times with their formats,
booleans.
"""
import datetime
import json
import sys

import openpyxl


def cell(c):
    v = c.value
    if v is None:
        return ["empty", ""]
    if isinstance(v, bool):
        return ["bool", "1" if v else "0"]
    if isinstance(v, datetime.datetime):
        if v.time() == datetime.time(0):
            return ["date", v.date().isoformat()]
        return ["datetime", v.replace(microsecond=0).isoformat()]
    if isinstance(v, datetime.date):
        return ["date", v.isoformat()]
    if isinstance(v, datetime.time):
        return ["time", v.strftime("%H:%M:%S")]
    if isinstance(v, (int, float)):
        return ["number", repr(float(v))]
    if c.data_type == "e":
        return ["error", v]
    return ["text", v]


def dump(out, paths):
    result = {}
    for path in paths:
        book = openpyxl.load_workbook(path, read_only=True, data_only=True)
        sheet = book.worksheets[0]
        rows = [[cell(c) for c in row] for row in sheet.iter_rows()]
        result[path] = {"name": sheet.title, "rows": rows}
    with open(out, "w", encoding="utf-8") as f:
        json.dump(result, f, ensure_ascii=False)


def make(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Araçlar"
    sheet.append(["Plaka", "Marka", "Yıl", "Muayene", "KM", "Tutar", "Aktif", "Saat", "Kayıt"])
    for i in range(40):
        row = [
            "34 ŞĞ %03d" % i,
            ["Ford", "Fiat", "İveco", "Çelik Üstyapı"][i % 4],
            2000 + i % 25,
            datetime.date(2020, 1 + i % 12, 1 + i % 28),
            i * 12345,
            i * 10.25 - 3.5,
            i % 3 == 0,
            datetime.time(i % 24, (i * 7) % 60),
            datetime.datetime(2024, 2, 29, i % 24, 30, (i * 13) % 60),
        ]
        if i % 5 == 4:
            row[1] = None
        sheet.append(row)
    for r in range(2, sheet.max_row + 1):
        sheet.cell(r, 4).number_format = "DD.MM.YYYY"
        sheet.cell(r, 8).number_format = "HH:MM"
        sheet.cell(r, 9).number_format = "DD.MM.YYYY HH:MM:SS"
    sheet.cell(43, 1).value = "çok\nsatırlı"
    sheet.cell(43, 2).value = 1e-7
    sheet.cell(43, 3).value = -123456789012
    book.save(path)


if __name__ == "__main__":
    if sys.argv[1] == "dump":
        dump(sys.argv[2], sys.argv[3:])
    else:
        make(sys.argv[2])
