#!/usr/bin/python3
"""Checks the cells of computed slices against SQLite.

Usage: check_cells.py QVPIVOT WORKDIR [SEED ...]

For each seed a random typed CSV (nulls included) is written; qvpivot computes
a slice on it (two row fields, one column field, several measures) and prints
every data cell with `--print cells`; SQLite computes the same grouping with
one GROUP BY per pair of levels. Cell existence, counts, integer sums, min and
max must be equal; float sums and averages agree within 1e-12 relative,
variances within 1e-9. Documented differences of the program are encoded
below: a variance of fewer than two values is 0; min, max and average of
nulls only are Empty (SQLite: NULL); a distinct count of nulls only is Empty
(SQLite: 0).
"""

import math
import os
import random
import sqlite3
import subprocess
import sys

ROWS = ["R1", "R2"]
COLS = ["C1"]

# (field, aggregate name of qvpivot, SQL expression over the group, kind of comparison)
RUNS = [
    [("I", "sum", "SUM(I)", "exact"), ("F", "sum", "SUM(F)", "float"), ("S", "countunique", "COUNT(DISTINCT S)", "unique")],
    [("I", "count", "COUNT(I)", "exact"), ("F", "avg", "AVG(F)", "float-or-empty"), ("S", "min", "MIN(S)", "exact-or-empty")],
    [("I", "min", "MIN(I)", "exact-or-empty"), ("F", "max", "MAX(F)", "float-or-empty"), ("S", "max", "MAX(S)", "exact-or-empty")],
    [("I", "max", "MAX(I)", "exact-or-empty"), ("F", "var", "VAR F", "variance")],
    [("I", "avg", "AVG(I)", "float-or-empty"), ("F", "vars", "VARS F", "variance")],
    [("I", "stddev", "STDDEV I", "variance"), ("F", "stddevs", "STDDEVS F", "variance")],
]


def maybe_null(rng, value, rate=0.15):
    return None if rng.random() < rate else value


def make_table(seed, path):
    rng = random.Random(seed)
    n = rng.randint(200, 1500)
    rows = []
    for _ in range(n):
        rows.append({
            "R1": maybe_null(rng, "r" + rng.choice("abcde"), 0.1),
            "R2": maybe_null(rng, rng.randint(1, 7), 0.1),
            "C1": maybe_null(rng, "c" + rng.choice("xyz"), 0.1),
            "I": maybe_null(rng, rng.randint(-1000, 1000)),
            "F": maybe_null(rng, round(rng.uniform(0.001, 5000.0), rng.randint(0, 6))),
            "S": maybe_null(rng, "s%02d" % rng.randint(0, 15)),
        })
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write("R1:string,R2:integer,C1:string,I:integer,F:float,S:string\r\n")
        for r in rows:
            cells = []
            for k in ("R1", "R2", "C1", "I", "F", "S"):
                v = r[k]
                cells.append("" if v is None else repr(v) if isinstance(v, float) else str(v))
            out.write(",".join(cells) + "\r\n")
    return rows


def run_qvpivot(qvpivot, csv_path, run):
    measures = ",".join("%s:%s" % (f, a) for f, a, _, _ in run)
    cmd = [qvpivot, "--csv", csv_path, "--rows", ",".join(ROWS), "--cols", ",".join(COLS),
           "--measures", measures, "--print", "cells"]
    res = subprocess.run(cmd, capture_output=True, text=True, encoding="utf-8")
    if res.returncode != 0:
        raise SystemExit("qvpivot failed (%d): %s\n%s" % (res.returncode, " ".join(cmd), res.stderr))
    cells = {}
    for line in res.stdout.splitlines():
        parts = line.split("\t")
        if len(parts) != 4:
            raise SystemExit("bad line: %r" % line)
        rowpath, colpath, caption, value = parts
        key = (rowpath, colpath, caption)
        if key in cells:
            raise SystemExit("cell printed twice: %r" % (key,))
        cells[key] = value
    return cells


def caption_of(v):
    return str(v)


def sql_groups(db, fields, expr):
    """{tuple of group values: result} for the grouping by `fields`."""
    cols = ", ".join(fields)
    group = (" GROUP BY " + cols) if fields else ""
    sel = (cols + ", ") if fields else ""
    if expr.split()[0] in ("VAR", "VARS", "STDDEV", "STDDEVS"):
        expr, field = expr.split()
        on = " AND ".join("t.%s IS m.%s" % (f, f) for f in fields) or "1"
        q = ("SELECT %s COUNT(t.%s), SUM((t.%s - m.mean) * (t.%s - m.mean)), COUNT(*) FROM t JOIN "
             "(SELECT %s SUM(%s) * 1.0 / COUNT(%s) AS mean FROM t %s) m ON %s %s") % (
            ", ".join("t." + f for f in fields) + ("," if fields else ""), field, field, field,
            sel, field, field, group, on, (" GROUP BY " + ", ".join("t." + f for f in fields)) if fields else "")
        out = {}
        for row in db.execute(q):
            key = tuple(row[:len(fields)])
            count, sq = row[len(fields)], row[len(fields) + 1]
            if count < 2:
                out[key] = 0
            else:
                div = count - 1 if expr in ("VAR", "STDDEV") else count
                v = (sq or 0.0) / div
                out[key] = math.sqrt(v) if expr.startswith("STDDEV") else v
        return out
    q = "SELECT %s %s FROM t %s" % (sel, expr, group)
    return {tuple(row[:len(fields)]): row[len(fields)] for row in db.execute(q)}


def close(a, b, rel):
    return a == b or abs(a - b) <= rel * max(abs(a), abs(b), 1e-300)


def compare(kind, got, want):
    """True when the printed value `got` stands for the SQLite result `want`."""
    if kind == "unique" and want == 0:
        return got == ""
    if kind.endswith("-or-empty") and want is None:
        return got == ""
    if want is None:
        return got == "NULL"
    if kind.startswith("exact"):
        if isinstance(want, str):
            return got == want
        return got == str(want)
    if kind == "unique":
        return got == str(want)
    try:
        g = float(got)
    except ValueError:
        return False
    return close(g, float(want), 1e-9 if kind == "variance" else 1e-12)


def check(qvpivot, workdir, seed):
    csv_path = os.path.join(workdir, "cells-%d.csv" % seed)
    rows = make_table(seed, csv_path)
    db = sqlite3.connect(":memory:")
    db.execute("CREATE TABLE t (R1 TEXT, R2 INTEGER, C1 TEXT, I INTEGER, F REAL, S TEXT)")
    db.executemany("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)",
                   [(r["R1"], r["R2"], r["C1"], r["I"], r["F"], r["S"]) for r in rows])
    failures = []
    for run in RUNS:
        cells = run_qvpivot(qvpivot, csv_path, run)
        captions = sorted({k[2] for k in cells})
        # A measure's caption names its field.
        measure_caption = {}
        for field, agg, _, _ in run:
            found = [c for c in captions if c == field] or [c for c in captions if field in c.split()]
            if len(found) != 1:
                failures.append("seed %d: no single caption for measure %s:%s among %r" % (seed, field, agg, captions))
                return failures
            measure_caption[field] = found[0]
        # The member captions the program gives nulls: whatever is not a caption of a value.
        known = [set(caption_of(r[f]) for r in rows if r[f] is not None) for f in ROWS + COLS]
        seen_keys = set()
        for field, agg, expr, kind in run:
            cap = measure_caption[field]
            for lr in range(-1, len(ROWS)):
                for lc in range(-1, len(COLS)):
                    gr, gc = ROWS[:lr + 1], COLS[:lc + 1]
                    for key, want in sql_groups(db, gr + gc, expr).items():
                        rkey, ckey = key[:len(gr)], key[len(gr):]
                        rowpath = " | ".join("\0" if v is None else caption_of(v) for v in rkey)
                        colpath = " | ".join("\0" if v is None else caption_of(v) for v in ckey)
                        seen_keys.add((rowpath, colpath, cap))
                        got = lookup(cells, rowpath, colpath, cap, known)
                        if got is None:
                            failures.append("seed %d %s:%s: missing cell rows=%r cols=%r" %
                                            (seed, field, agg, rowpath, colpath))
                        elif not compare(kind, got, want):
                            failures.append("seed %d %s:%s rows=%r cols=%r: got %r, SQLite %r" %
                                            (seed, field, agg, rowpath, colpath, got, want))
        # Nothing printed beyond the groups that hold records.
        extra = len(cells) - len(seen_keys)
        if extra != 0:
            failures.append("seed %d: %d cells printed that SQLite has no group for" % (seed, extra))
    return failures


def lookup(cells, rowpath, colpath, cap, known):
    """The printed value of a cell; a null member (marked \\0) matches the one caption that is no value's."""
    if "\0" not in rowpath and "\0" not in colpath:
        return cells.get((rowpath, colpath, cap))
    want_r, want_c = rowpath.split(" | ") if rowpath else [], colpath.split(" | ") if colpath else []
    for (r, c, m), v in cells.items():
        if m != cap:
            continue
        pr, pc = r.split(" | ") if r else [], c.split(" | ") if c else []
        if len(pr) != len(want_r) or len(pc) != len(want_c):
            continue
        ok = True
        for i, (p, w) in enumerate(list(zip(pr, want_r)) + list(zip(pc, want_c))):
            level_known = known[i] if i < len(want_r) else known[len(ROWS) + i - len(want_r)]
            if w == "\0":
                ok = p not in level_known
            else:
                ok = p == w
            if not ok:
                break
        if ok:
            return v
    return None


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    qvpivot, workdir = sys.argv[1], sys.argv[2]
    seeds = [int(s) for s in sys.argv[3:]] or [1, 2, 3]
    os.makedirs(workdir, exist_ok=True)
    failures = []
    for seed in seeds:
        failures += check(qvpivot, workdir, seed)
    for f in failures[:40]:
        print(f)
    if failures:
        print("%d differences" % len(failures))
        return 1
    print("cells equal to SQLite for seeds %s" % seeds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
