#!/bin/sh
# The accounting converter beside the same conversion in Python's csv
# module, in one run: both convert the same 512,000-byte accounting file
# (written by accounting_bench with tq80-sim's record writer) into the
# default export with en_US local dates and times, in the same time zone;
# their outputs must be identical byte for byte. Prints both throughputs
# (MB/s of input, 1 MB = 10^6 bytes; the best and the median of the runs)
# and their ratios.
#
#   bench/accounting_bench.sh [build-dir]    (default: build-bench, Release)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
log=$(mktemp)
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1 || { cat "$log"; exit 1; }
fi
cmake --build "$build" --target accounting_bench -j6 >"$log" 2>&1 || { cat "$log"; exit 1; }
rm -f "$log"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
# A zone with daylight saving, by rule, so no zone files are needed and both
# sides convert the same way.
TZ='CET-1CEST,M3.5.0,M10.5.0/3'
export TZ

"$build/bin/accounting_bench" --write-input="$work/account.txt" --write-output="$work/console.txt" --no-bench
python3 "$root/bench/accounting_csv.py" "$work/account.txt" --output "$work/python.txt" --runs 20 >"$work/python.out"
if ! cmp -s "$work/console.txt" "$work/python.txt"; then
    echo "accounting_bench: the console's and Python's outputs differ" >&2
    exit 1
fi
"$build/bin/accounting_bench" --benchmark_repetitions=20 --benchmark_format=json >"$work/bench.json" 2>/dev/null

python3 - "$work/bench.json" "$work/python.out" "$work/account.txt" <<'PY'
import json, os, platform, statistics, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
rates = [b["bytes_per_second"] / 1e6 for b in runs]
python = dict(line.split() for line in open(sys.argv[2]))
py_best, py_median = float(python["python_best_mb_per_s"]), float(python["python_median_mb_per_s"])
best, median = max(rates), statistics.median(rates)
print(f"input       {os.path.getsize(sys.argv[3])} bytes, {int(runs[0]['records'])} records; "
      f"Python {platform.python_version()}")
print(f"            {'best':>10} {'median':>10}   (MB/s of input; {len(rates)} and 20 runs)")
print(f"console     {best:10.1f} {median:10.1f}")
print(f"python csv  {py_best:10.1f} {py_median:10.1f}")
print(f"ratio       {best / py_best:10.1f} {median / py_median:10.1f}")
PY
