"""Benchmark helper: writes the CSV made by xlsbench to .xls with xlwt.

usage: xlwt_write.py IN.csv OUT.xls
Prints the seconds spent writing (the CSV is parsed before the clock starts).
"""
import csv
import datetime
import sys
import time

import xlwt


def typed(text):
    if text == "":
        return None
    try:
        return int(text)
    except ValueError:
        pass
    try:
        return float(text)
    except ValueError:
        pass
    if len(text) == 10 and text[4] == "-" and text[7] == "-":
        return datetime.date(int(text[:4]), int(text[5:7]), int(text[8:]))
    return text


def main():
    with open(sys.argv[1], encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    captions, data = rows[0], [[typed(v) for v in r] for r in rows[1:]]
    start = time.perf_counter()
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sayfa1")
    date = xlwt.easyxf(num_format_str="dd.mm.yyyy")
    bold = xlwt.easyxf("font: bold on")
    for c, caption in enumerate(captions):
        sheet.write(0, c, caption, bold)
    for r, row in enumerate(data, start=1):
        for c, value in enumerate(row):
            if value is None:
                continue
            if isinstance(value, datetime.date):
                sheet.write(r, c, value, date)
            else:
                sheet.write(r, c, value)
    book.save(sys.argv[2])
    print("%.3f" % (time.perf_counter() - start))


if __name__ == "__main__":
    main()
