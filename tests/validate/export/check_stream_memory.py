#!/usr/bin/python3
"""Raw-record exports write records as they read them: memory grows with the cube, not the file.

usage: check_stream_memory.py QVEXPORT OUTDIR

Writes typed CSVs of 10, 50,000 and 200,000 records, then runs qvexport on each
and takes the peak resident memory of every run. For each raw XML and HTML
format, the peak of the 200,000-record export may exceed that of the
50,000-record export by no more than the larger cube takes: the peak of loading
it (and exporting a one-column pivot) less that of the 10-record cube.
Prints one line per failed check and "N passed, N failed" at the end.
"""
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tally import check, finish  # noqa: E402

QVEXPORT, OUTDIR = sys.argv[1:3]
os.makedirs(OUTDIR, exist_ok=True)
SIZES = (10, 50000, 200000)
FORMATS = ("xml-rowset-raw", "xml-dataset-raw", "xml-datapacket-raw", "html-raw")
# ASan keeps freed blocks in a quarantine of up to 256 MB, which would count as the
# export's own memory: without it, freed memory is reused as in a plain build.
ENV = dict(os.environ, ASAN_OPTIONS=":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "quarantine_size_mb=0"])))


def write_csv(records):
    path = os.path.join(OUTDIR, "records_%d.csv" % records)
    regions = ("North", "South", "East", "West", "Centre")
    with open(path, "w", encoding="utf-8") as f:
        f.write("Region:string,Amount:float,Note:string\n")
        for i in range(records):
            f.write("%s,%d.25,note %d\n" % (regions[i % 5], i % 1000, i % 5000))
    return path


def peak_kib(args):
    """The peak resident memory of one qvexport run, in KiB."""
    # stderr goes to a file, not a pipe: a full pipe would block the child before wait4.
    with tempfile.TemporaryFile() as log:
        p = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=log, env=ENV)
        _, status, usage = os.wait4(p.pid, 0)
        log.seek(0)
        err = log.read().decode(errors="replace")
    if status != 0:
        raise SystemExit("qvexport %s failed: %s" % (" ".join(args[1:]), err.strip()))
    return usage.ru_maxrss


csvs = {n: write_csv(n) for n in SIZES}
out = os.path.join(OUTDIR, "out")
cube = {n: peak_kib([QVEXPORT, "--csv", csvs[n], "--rows", "Region", "--measures", "Amount", "--format", "xls", "-o", out])
        for n in (SIZES[0], SIZES[2])}
larger_cube = cube[SIZES[2]] - cube[SIZES[0]]
for fmt in FORMATS:
    small, large = (peak_kib([QVEXPORT, "--csv", csvs[n], "--format", fmt, "-o", out]) for n in SIZES[1:])
    what = "%s: %d KiB for %d records, %d KiB for %d; the cube of %d records takes %d KiB" % (
        fmt, large, SIZES[2], small, SIZES[1], SIZES[2], larger_cube)
    check(large - small <= larger_cube, what)
    print(what)

finish()
