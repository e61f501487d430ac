#!/usr/bin/env python3
"""The accounting export done in Python with the csv module: the anchor the
console's converter is measured against (bench/accounting_bench.sh).

Same work as the console's default export: skip the file's first line, take
each record apart, keep the 18 default columns, write the spool date and
time in local time (en_US formats), join with tabs, end each record with
CR LF. The columns the server writes in double quotes keep them, as the
console copies field texts with their quotes (the file's title line, the
first record the export sees, has none). Lines end in CR LF in the
server's files, which bytes.splitlines() handles.

Usage: accounting_csv.py INPUT [--output PATH] [--runs N]
Prints the best and the median of N runs as MB/s of input (1 MB = 10^6 bytes).
"""
import argparse
import csv
import statistics
import time

DEFAULT_MASK = 0x7FFAF8
QUOTED = frozenset({6, 7, 8, 9, 13, 22})  # Creator, Job-For, Creation-Date, Job-Title, Account, Error-String
DATE_FORMAT = "%-m/%-d/%y"
TIME_FORMAT = "%-I:%M:%S %p"


def convert(data: bytes) -> bytes:
    lf = data.find(b"\n")
    body = data[lf + 1:] if lf >= 0 else b""
    lines = [line[:512].decode("latin-1") for line in body.splitlines()]
    columns = [c for c in range(23) if DEFAULT_MASK >> c & 1]
    out = []
    quoted = frozenset()  # the title line
    for fields in csv.reader(lines):
        if len(fields) < 23:
            fields += [""] * (23 - len(fields))
        cells = []
        spool = None
        for c in columns:
            text = fields[c]
            if c == 3:
                try:
                    seconds = int(text)
                except ValueError:
                    seconds = 0
                if seconds:
                    spool = time.localtime(seconds)
                    cells.append(time.strftime(DATE_FORMAT, spool))
                    continue
            elif c == 4 and spool is not None:
                cells.append(time.strftime(TIME_FORMAT, spool))
                continue
            cells.append('"' + text + '"' if c in quoted else text)
        out.append("\t".join(cells))
        quoted = QUOTED
    return "".join(line + "\r\n" for line in out).encode("latin-1")


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("input")
    parser.add_argument("--output")
    parser.add_argument("--runs", type=int, default=20)
    args = parser.parse_args()
    with open(args.input, "rb") as f:
        data = f.read()
    times = []
    result = b""
    for _ in range(args.runs):
        start = time.perf_counter()
        result = convert(data)
        times.append(time.perf_counter() - start)
    if args.output:
        with open(args.output, "wb") as f:
            f.write(result)
    print(f"python_best_mb_per_s {len(data) / min(times) / 1e6:.2f}")
    print(f"python_median_mb_per_s {len(data) / statistics.median(times) / 1e6:.2f}")


if __name__ == "__main__":
    main()
