"""Writes the workbooks that tst_xlsclients reads back with our reader: one
in the 1900 date system, one in the 1904 system.

usage: xlwt_make.py OUT.xls OUT1904.xls

The expected texts live in tst_xlsclients.cpp (readerReadsXlwt_data); keep
the two in step.
"""
import datetime
import sys

import xlwt


def main():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Araçlar")
    date = xlwt.easyxf(num_format_str="dd.mm.yyyy")
    short_date = xlwt.easyxf(num_format_str="d/m/yy")
    minutes = xlwt.easyxf(num_format_str="hh:mm")
    seconds = xlwt.easyxf(num_format_str="hh:mm:ss")
    stamp = xlwt.easyxf(num_format_str="dd.mm.yyyy hh:mm:ss")
    shaded = xlwt.easyxf("pattern: pattern solid, fore_colour gray25;")
    rows = [
        ["Plaka", "Marka", "Yıl", "Tutar", "Muayene", "Saat", "Zaman", "Not"],
        ["34 ABC 123", "Ford Çağ", 2010, 12.5, (datetime.date(2010, 12, 31), date),
         (datetime.time(17, 45), minutes), (datetime.datetime(2011, 1, 2, 3, 4, 5), stamp),
         "İğüşöçı ĞÜŞÖÇ"],
        ["06 XY 1", "", -3, 0.001, (datetime.date(1900, 3, 1), date),
         (datetime.time(23, 59, 59), seconds), (datetime.datetime(2024, 2, 29, 12, 0), stamp),
         True],
        ["35 Z 9", "ş" * 20000, 1e12, -1234567.25, (datetime.date(1950, 6, 15), short_date),
         (0.5, minutes), 1e20, xlwt.Formula("1+2")],
    ]
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if isinstance(value, tuple):
                sheet.write(r, c, value[0], value[1])
            else:
                sheet.write(r, c, value)
    # Formatted but empty cells below the data, as spreadsheet programs leave.
    for r in range(len(rows), 300):
        for c in range(3):
            sheet.write(r, c, None, shaded)
    book.save(sys.argv[1])

    book = xlwt.Workbook(encoding="utf-8")
    book.dates_1904 = True
    sheet = book.add_sheet("1904")
    rows = [
        ["Tarih", "Zaman", "İlk gün", "Kısa", "Saat"],
        [(datetime.date(2101, 3, 1), date), (datetime.datetime(2024, 2, 29, 12, 0), stamp),
         (datetime.date(1904, 1, 2), date), (datetime.date(2031, 12, 31), short_date),
         (datetime.time(18, 0), minutes)],
    ]
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if isinstance(value, tuple):
                sheet.write(r, c, value[0], value[1])
            else:
                sheet.write(r, c, value)
    book.save(sys.argv[2])


if __name__ == "__main__":
    main()
