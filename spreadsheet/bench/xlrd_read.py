"""Benchmark helper: opens an .xls with xlrd and touches every cell.

usage: xlrd_read.py FILE.xls
Prints the seconds spent, the number of cells seen and the process's peak
memory (kB).
"""
import sys
import time

import xlrd


def main():
    start = time.perf_counter()
    book = xlrd.open_workbook(sys.argv[1])
    sheet = book.sheet_by_index(0)
    cells = 0
    for r in range(sheet.nrows):
        for value in sheet.row_values(r):
            cells += 1
    with open("/proc/self/status") as f:
        peak = next((line.split()[1] for line in f if line.startswith("VmHWM:")), "0")
    print("%.3f %d %s" % (time.perf_counter() - start, cells, peak))


if __name__ == "__main__":
    main()
