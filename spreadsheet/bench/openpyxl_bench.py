"""Benchmark helper for the .xlsx writer and reader.

usage: openpyxl_bench.py write DATA.csv OUT.xlsx
       openpyxl_bench.py read FILE.xlsx

write: reads the CSV (ISO dates become dates, numbers numbers), then writes
it with openpyxl's write-only workbook; prints the seconds spent writing.
read: opens the file in read-only mode and touches every cell's value;
prints the seconds, the cells seen and the process's peak memory (kB).
"""
import csv
import datetime
import sys
import time

import openpyxl


def value(s):
    if len(s) == 10 and s[4] == "-" and s[7] == "-":
        return datetime.date.fromisoformat(s)
    try:
        return int(s)
    except ValueError:
        pass
    try:
        return float(s)
    except ValueError:
        return s


def write(data, out):
    with open(data, encoding="utf-8") as f:
        rows = list(csv.reader(f))
    rows = [rows[0]] + [[value(v) for v in row] for row in rows[1:]]
    start = time.perf_counter()
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet()
    for row in rows:
        sheet.append(row)
    book.save(out)
    print("%.3f" % (time.perf_counter() - start))


def read(path):
    start = time.perf_counter()
    book = openpyxl.load_workbook(path, read_only=True, data_only=True)
    cells = 0
    for row in book.worksheets[0].iter_rows(values_only=True):
        for v in row:
            cells += 1
    with open("/proc/self/status") as f:
        peak = next((line.split()[1] for line in f if line.startswith("VmHWM:")), "0")
    print("%.3f %d %s" % (time.perf_counter() - start, cells, peak))


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3])
    else:
        read(sys.argv[2])
