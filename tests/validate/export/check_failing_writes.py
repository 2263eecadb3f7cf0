#!/usr/bin/python3
"""Runs every export against a disk that refuses a write, and checks that the export says so.

usage: check_failing_writes.py QVEXPORT CSV OUTDIR

A file-size limit (RLIMIT_FSIZE, with SIGXFSZ ignored, as a full disk answers)
is set in the child process that runs qvexport, at 1 byte (the first block of
every file fails) and at one byte less than the export's whole file (its last
block fails). Each export must then exit non-zero with one line in Spanish
naming the file and the system's reason (EFBIG, in Spanish), leave the file
that was there byte for byte (or no file when there was none), and leave no
partial or temporary file, neither beside the target nor in the temporary folder.
The small exports are a few KB; the large ones (a pivot and raw records of
generated records) span many 64 KB blocks and spill to temporary files.
Prints one line per failed check and "N passed, N failed" at the end.
"""
import os
import resource
import shutil
import signal
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tally import check, finish  # noqa: E402

QVEXPORT, CSV, OUTDIR = sys.argv[1:4]
shutil.rmtree(OUTDIR, ignore_errors=True)
os.makedirs(OUTDIR)
TMPDIR = os.path.join(OUTDIR, "tmp")
os.makedirs(TMPDIR)
# The reason as qvexport gives it for EFBIG.
REASON = "El archivo es demasiado grande"


def records_csv(path, count):
    """count records with a long note each: files of many 64 KB blocks whose temporary files
    stay smaller than the file itself (few records, long shared strings), so that a limit of
    one byte less than the file fails the file's own last block."""
    with open(path, "w", encoding="utf-8") as out:
        out.write("Region:string,Year:integer,Amount:float,Note:string\n")
        for i in range(count):
            out.write("R%d,%d,%d.25,%04d %s\n" % (i % 7, 2000 + i % 3, i, i, "nota larga " * 150))
    return path


LARGE = records_csv(os.path.join(OUTDIR, "large.csv"), 400)
SMALL_PIVOT = ["--csv", CSV, "--rows", "Region,Product", "--cols", "Year", "--measures", "Amount,Price:max",
               "--measures-at", "cols"]
LARGE_PIVOT = ["--csv", LARGE, "--rows", "Note", "--cols", "Year", "--measures", "Amount",
               "--measures-at", "cols"]
# (name, qvexport arguments, file extension)
EXPORTS = [
    ("xls", SMALL_PIVOT + ["--format", "xls"], "xls"),
    ("xls_password", SMALL_PIVOT + ["--format", "xls", "--password", "Clave ñ 1"], "xls"),
    ("html", SMALL_PIVOT + ["--format", "html"], "html"),
    ("xmla", SMALL_PIVOT + ["--format", "xmla"], "xml"),
    ("large_xls", LARGE_PIVOT + ["--format", "xls"], "xls"),
    ("large_xls_password", LARGE_PIVOT + ["--format", "xls", "--password", "Clave ñ 1"], "xls"),
    ("raw_xls", ["--csv", LARGE, "--format", "xls-raw"], "xls"),
    ("raw_html", ["--csv", LARGE, "--format", "html-raw"], "html"),
]
OLD = b"the file that was there before\n"


def limited(size):
    def start():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return start


def qvexport(args, out, limit=None):
    env = dict(os.environ, TMPDIR=TMPDIR)
    return subprocess.run([QVEXPORT] + args + ["-o", out], capture_output=True, text=True, env=env,
                          preexec_fn=limited(limit) if limit is not None else None)


def leftovers(folder, keep):
    return sorted(set(os.listdir(folder)) - set(keep))


for name, args, ext in EXPORTS:
    folder = os.path.join(OUTDIR, name)
    os.makedirs(folder)
    whole = os.path.join(folder, "whole." + ext)
    p = qvexport(args, whole)
    check(p.returncode == 0, "%s without a limit: exit %d: %s" % (name, p.returncode, p.stderr.strip()))
    size = os.path.getsize(whole) if os.path.exists(whole) else 0
    os.remove(whole)
    for limit, old in ((1, None), (1, OLD), (size - 1, OLD)):
        what = "%s, %d of %d bytes, %s" % (name, limit, size, "over a file" if old else "a new file")
        target = os.path.join(folder, "ventas." + ext)
        if old is not None:
            with open(target, "wb") as f:
                f.write(old)
        p = qvexport(args, target, limit)
        lines = p.stderr.strip().splitlines()
        check(p.returncode > 0, "%s: exit %d" % (what, p.returncode))
        check(len(lines) == 1, "%s: %d lines said: %r" % (what, len(lines), lines))
        said = lines[-1] if lines else ""
        # At 1 byte the spill files of a large workbook may be the first to fail; at the last
        # block, only the target's last write can.
        named = ['el archivo "%s"' % target] + (['el archivo temporal "%s/' % TMPDIR] if limit == 1 else [])
        check(said.endswith(": %s." % REASON) and any(said.startswith("qvexport: No se pudo escribir " + n)
                                                      for n in named), "%s: said %r" % (what, said))
        if old is None:
            check(not os.path.exists(target), "%s: a file was left" % what)
        else:
            with open(target, "rb") as f:
                kept = f.read()
            check(kept == old, "%s: the old file became %d bytes" % (what, len(kept)))
        check(leftovers(folder, ["ventas." + ext]) == [], "%s: left %r" % (what, leftovers(folder, ["ventas." + ext])))
        check(leftovers(TMPDIR, []) == [], "%s: left in the temporary folder %r" % (what, leftovers(TMPDIR, [])))
        if os.path.exists(target):
            os.remove(target)

finish()
