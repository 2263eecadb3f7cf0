#!/usr/bin/python3
"""`qvcube append CUBE.mdc FILE --out OUT.mdc` adds the records of the cube
file FILE to CUBE.mdc and saves the result: all the records of both, written
as `qvcube save` writes the CSV of all of them, byte for byte, and the sums per
customer that Python makes of that CSV. A relative FILE is read from the
working folder, not from the program's folder. A missing file, a file that is
no cube file of the same fields and a command line without --out fail with one
line on stderr and exit status 1, and write nothing.

usage: check_append.py QVCUBE QVPIVOT WORKDIR
"""
import datetime
import os
import random
import shutil
import subprocess
import sys
from decimal import Decimal

sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tally import check, finish  # noqa: E402

NOW = "2024-03-05T10:20:30"
HEADER = "Cliente:string,Fecha:timestamp,Importe:float\n"


def rows(seed, count, years):
    """Sales: a customer (none in one record of 25), a time stamp to the second
    (none in one of 30) within `years` years from 2022, an amount (none in one of 50)."""
    rng = random.Random(seed)
    out = []
    for _ in range(count):
        cliente = "" if rng.random() < 0.04 else "Cliente %03d" % rng.randint(0, 300)
        stamp = "" if rng.random() < 0.033 else (
            datetime.datetime(2022, 1, 1) + datetime.timedelta(seconds=rng.randint(0, years * 365 * 86400 - 1))
        ).strftime("%Y-%m-%d %H:%M:%S")
        importe = "" if rng.random() < 0.02 else "%d.%02d" % (rng.randint(0, 9999), rng.randint(0, 99))
        out.append((cliente, stamp, importe))
    return out


def write_csv(path, records):
    with open(path, "w", encoding="utf-8") as f:
        f.write(HEADER)
        for r in records:
            f.write(",".join(r) + "\n")


def run(command, cwd=None, env=None):
    return subprocess.run(command, capture_output=True, text=True, timeout=300, cwd=cwd, env=env)


def sums(cells):
    """Customer -> sum of Importe from `qvpivot --print cells` (grand total under
    ""; a customer whose amounts are all empty has none)."""
    out = {}
    for line in cells.splitlines():
        parts = line.split("\t")
        if parts[3] != "NULL":
            out[parts[0]] = Decimal(parts[3])
    return out


def succeeded(result, quiet=True):
    """An exit status 0 with nothing on stderr (when quiet) and no sanitizer report."""
    return result.returncode == 0 and (not quiet or not result.stderr) and "Sanitizer" not in result.stderr \
        and "runtime error" not in result.stderr


def main():
    qvcube, qvpivot, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "sub"))
    home = os.path.join(work, "home")  # the program's folder: no cube file there
    os.makedirs(home)
    env = dict(os.environ, QUELVA_HOME=home)

    base, added = rows(1, 400, 1), rows(2, 250, 3)  # the added stamps fall before, among and after
    for name, records in (("base", base), ("sub/added", added), ("all", base + added)):
        write_csv(os.path.join(work, name + ".csv"), records)
        r = run([qvcube, "save", "--csv", name + ".csv", "--out", name + ".mdc", "--now", NOW], cwd=work)
        check(succeeded(r), "save %s: %r" % (name, r.stderr))

    r = run([qvcube, "append", "base.mdc", "sub/added.mdc", "--out", "out.mdc", "--now", NOW], cwd=work, env=env)
    check(succeeded(r), "append from the working folder: %r" % r.stderr)
    with open(os.path.join(work, "out.mdc"), "rb") as a, open(os.path.join(work, "all.mdc"), "rb") as b:
        check(a.read() == b.read(), "the appended cube file is the one of all records")
    info = run([qvcube, "info", "out.mdc"], cwd=work)
    check(succeeded(info) and "records %d" % (len(base) + len(added)) in info.stdout, "info: %r" % info.stdout[-200:])
    pivot = run([qvpivot, "--cube", "out.mdc", "--rows", "Cliente", "--measures", "Importe:sum", "--print", "cells"],
                cwd=work)
    expected = {}
    for cliente, _, importe in base + added:
        if importe:
            key = cliente or "Null"
            expected[key] = expected.get(key, Decimal(0)) + Decimal(importe)
            expected[""] = expected.get("", Decimal(0)) + Decimal(importe)
    got = sums(pivot.stdout) if succeeded(pivot, quiet=False) else {}
    check(all(abs(got.get(k, Decimal(-1)) - v) < Decimal("0.005") for k, v in expected.items()),
          "the sums per customer of the appended cube are those of the CSV")

    with open(os.path.join(work, "other.csv"), "w", encoding="utf-8") as f:
        f.write("Region:string\nNorte\n")
    run([qvcube, "save", "--csv", "other.csv", "--out", "other.mdc"], cwd=work)
    for what, command in (("a missing file", ["base.mdc", "nada.mdc", "--out", "bad.mdc"]),
                          ("a CSV", ["base.mdc", "all.csv", "--out", "bad.mdc"]),
                          ("a cube of other fields", ["base.mdc", "other.mdc", "--out", "bad.mdc"]),
                          ("no --out", ["base.mdc", "sub/added.mdc"])):
        r = run([qvcube, "append"] + command, cwd=work, env=env)
        told = len(r.stderr.strip().splitlines()) == 1 and r.stderr.startswith("qvcube: ")
        check(r.returncode == 1 and told and not os.path.exists(os.path.join(work, "bad.mdc")),
              "%s: exit %d, stderr %r" % (what, r.returncode, r.stderr))
        print("%-24s exit %d %s" % (what, r.returncode, r.stderr.strip()))
    finish()


if __name__ == "__main__":
    main()
