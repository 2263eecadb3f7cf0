#!/usr/bin/python3
"""Checks qvpivot's top-N rules against SQLite's DENSE_RANK.

Usage: check_topn.py QVPIVOT WORKDIR [SEED ...]

For each seed a random CSV of sales (zone, vendor, integer amount; small
amounts, so that ties are common) is written. qvpivot computes rows
Zona, Vendedor with the sum of Importe under `--topn 'Vendedor=N,...'` and
prints every cell. SQLite ranks the vendors of each zone with
DENSE_RANK() OVER (PARTITION BY Zona ORDER BY SUM(Importe)); a vendor is kept
when its rank is at most N. With `others` the rest of a zone is one Other
member holding their sum and every total covers all records; with `filter`
the rest leaves the slice and every total covers only the kept records.
"""

import os
import random
import sqlite3
import subprocess
import sys

# (N, options of the rule, SQL order of the ranking)
RULES = [
    (3, "others", "DESC"),
    (3, "filter", "DESC"),
    (1, "least,others", "ASC"),
    (2, "least,filter", "ASC"),
    (0, "others", "DESC"),
]


def make_table(seed, path):
    rng = random.Random(seed)
    zones = ["Z%d" % i for i in range(rng.randint(1, 5))]
    vendors = ["V%02d" % i for i in range(rng.randint(2, 14))]
    rows = [(rng.choice(zones), rng.choice(vendors), rng.randint(0, 6)) for _ in range(rng.randint(30, 400))]
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write("Zona:string,Vendedor:string,Importe:integer\r\n")
        for z, v, a in rows:
            out.write("%s,%s,%d\r\n" % (z, v, a))
    return rows


def run_qvpivot(qvpivot, csv_path, rule):
    cmd = [qvpivot, "--csv", csv_path, "--rows", "Zona,Vendedor", "--measures", "Importe:sum",
           "--topn", rule, "--print", "cells"]
    res = subprocess.run(cmd, capture_output=True, text=True, encoding="utf-8")
    if res.returncode != 0:
        raise SystemExit("qvpivot failed (%d): %s\n%s" % (res.returncode, " ".join(cmd), res.stderr))
    cells = {}
    for line in res.stdout.splitlines():
        rowpath, colpath, _caption, value = line.split("\t")
        if colpath == "":
            cells[rowpath] = value
    return cells


def expected(db, n, others, order):
    ranked = list(db.execute(
        "SELECT Zona, Vendedor, v, DENSE_RANK() OVER (PARTITION BY Zona ORDER BY v %s) FROM "
        "(SELECT Zona, Vendedor, SUM(Importe) AS v FROM t GROUP BY Zona, Vendedor)" % order))
    want = {}
    for zona, vendedor, v, rank in ranked:
        if rank <= n:
            want["%s | %s" % (zona, vendedor)] = v
            want[zona] = want.get(zona, 0) + v
        elif others:
            key = "%s | Other" % zona
            want[key] = want.get(key, 0) + v
            want[zona] = want.get(zona, 0) + v
    if want or others:
        want[""] = sum(v for k, v in want.items() if " | " not in k and k != "")
    return {k: str(v) for k, v in want.items()}


def check(qvpivot, workdir, seed):
    csv_path = os.path.join(workdir, "topn-%d.csv" % seed)
    rows = make_table(seed, csv_path)
    db = sqlite3.connect(":memory:")
    db.execute("CREATE TABLE t (Zona TEXT, Vendedor TEXT, Importe INTEGER)")
    db.executemany("INSERT INTO t VALUES (?, ?, ?)", rows)
    failures = []
    for n, options, order in RULES:
        rule = "Vendedor=%d,%s" % (n, options)
        got = run_qvpivot(qvpivot, csv_path, rule)
        want = expected(db, n, "others" in options, order)
        if got != want:
            keys = sorted(set(got) | set(want))
            diff = ["%r: got %r, SQLite %r" % (k, got.get(k), want.get(k)) for k in keys if got.get(k) != want.get(k)]
            failures.append("seed %d rule %s: %s" % (seed, rule, "; ".join(diff[:6])))
    return failures


def main():
    qvpivot, workdir = sys.argv[1], sys.argv[2]
    seeds = [int(s) for s in sys.argv[3:]] or [1]
    os.makedirs(workdir, exist_ok=True)
    failures = []
    for seed in seeds:
        failures += check(qvpivot, workdir, seed)
    for f in failures:
        print(f)
    if failures:
        sys.exit(1)
    print("top-N cells agree with SQLite for seeds %s" % " ".join(map(str, seeds)))


if __name__ == "__main__":
    main()
