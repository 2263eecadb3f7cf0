#!/usr/bin/python3
"""Loads a random typed CSV with `qvcube load --csv` and checks every field's
distinct count against a count made outside the program: SQLite's
COUNT(DISTINCT) per column (nulls counted once), and Python's calendar for the
derived date and time parts.

usage: check_load_counts.py QVCUBE WORKDIR
"""
import datetime
import os
import random
import sqlite3
import subprocess
import sys

ROWS = 3000
COLUMNS = [
    ("Region", "string"), ("Nombre", "widestring"), ("Cant", "integer"), ("Chico", "smallint"),
    ("Grande", "largeint"), ("Precio", "float"), ("Costo", "currency"), ("Importe", "bcd"),
    ("Dia", "date"), ("Hora", "time"), ("Fecha", "datetime"), ("Sello", "timestamp"), ("Ok", "boolean"),
]


def cell(kind, rng):
    if rng.random() < 0.07:
        return None
    if kind == "string":
        return rng.choice(["Norte", "norte", "Sur", "SUR", "Este", "Oeste", "Centro-Norte", "centro norte"])
    if kind == "widestring":
        return rng.choice(["Ñandú", "ñandú", "Árbol", "arbol", "Café", "cafe", "Zoë", "zoe"])
    if kind == "integer":
        return str(rng.randint(-500, 500))
    if kind == "smallint":
        return str(rng.randint(-30, 30))
    if kind == "largeint":
        return str(rng.randint(-3, 3) * 10 ** 12 + rng.randint(0, 5))
    if kind in ("float", "currency"):
        return rng.choice(["-0.0", "0.0", "0", "1.5", "1.50", "2.25", "-7.75", str(rng.randint(0, 300) / 4)])
    if kind == "bcd":
        return rng.choice(["10.50", "10.5", "0.00", "-3.25", str(rng.randint(0, 500)) + "." + str(rng.randint(0, 99)).zfill(2)])
    if kind == "date":
        return (datetime.date(2019, 12, 25) + datetime.timedelta(days=rng.randint(0, 800))).isoformat()
    if kind == "time":
        return "%02d:%02d:%02d" % (rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59))
    if kind in ("datetime", "timestamp"):
        d = datetime.datetime(2020, 12, 20) + datetime.timedelta(minutes=rng.randint(0, 60 * 24 * 400))
        return d.strftime("%Y-%m-%d %H:%M:00")
    if kind == "boolean":
        return rng.choice(["true", "false", "1", "0"])
    raise ValueError(kind)


def sql_value(kind, text):
    if text is None:
        return None
    if kind in ("integer", "smallint", "largeint"):
        return int(text)
    if kind in ("float", "currency", "bcd"):
        return float(text)
    if kind == "boolean":
        return 1 if text in ("true", "1") else 0
    return text


def parts(kind, text):
    """Date and time parts of one value, as the program names its derived fields."""
    if kind == "date":
        d = datetime.datetime.strptime(text, "%Y-%m-%d")
    elif kind == "time":
        d = datetime.datetime.strptime("2000-01-01 " + text, "%Y-%m-%d %H:%M:%S")
    else:
        d = datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S")
    out = {}
    if kind != "time":
        iso_year, iso_week, iso_day = d.isocalendar()
        week = 100 + iso_week if iso_year == d.year else (iso_week if iso_year < d.year else 200)
        out.update({"#Year_": d.year, "#Month_": d.month, "#Day_": d.day, "#DayOfWeeek_": iso_day,
                    "#Quarter_": (d.month - 1) // 3 + 1, "#WeekNumber_": week, "#DayOfYear_": d.timetuple().tm_yday})
    if kind != "date":
        out.update({"#Hour_": d.hour, "#Minute_": d.minute})
    return out


def main():
    qvcube, workdir = sys.argv[1], sys.argv[2]
    os.makedirs(workdir, exist_ok=True)
    rng = random.Random(20211)
    rows = [[cell(kind, rng) for _, kind in COLUMNS] for _ in range(ROWS)]
    csv_path = os.path.join(workdir, "counts.csv")
    with open(csv_path, "w", encoding="utf-8", newline="") as f:
        f.write(",".join("%s:%s" % c for c in COLUMNS) + "\n")
        for r in rows:
            f.write(",".join("" if v is None else ('"%s"' % v if "," in v else v) for v in r) + "\n")

    db = sqlite3.connect(":memory:")
    db.execute("CREATE TABLE t (%s)" % ", ".join('"%s"' % n for n, _ in COLUMNS))
    db.executemany("INSERT INTO t VALUES (%s)" % ",".join("?" * len(COLUMNS)),
                   [[sql_value(kind, v) for (_, kind), v in zip(COLUMNS, r)] for r in rows])
    expected = {}
    for i, (name, kind) in enumerate(COLUMNS):
        distinct, nulls = db.execute('SELECT COUNT(DISTINCT "%s"), SUM("%s" IS NULL) FROM t' % (name, name)).fetchone()
        expected[name] = distinct + (1 if nulls else 0)
        if kind in ("date", "time", "datetime", "timestamp"):
            values = {r[i] for r in rows}
            per_part = {}
            for v in values:
                if v is None:
                    continue
                for prefix, p in parts(kind, v).items():
                    per_part.setdefault(prefix, set()).add(p)
            for prefix, found in per_part.items():
                expected[prefix + name] = len(found) + (1 if None in values else 0)

    out = subprocess.run([qvcube, "load", "--csv", csv_path], capture_output=True, text=True, check=True).stdout
    got = {}
    for line in out.splitlines():
        name, _type, count = line.split("\t")
        got[name] = int(count)
    failures = [(n, e, got.get(n)) for n, e in expected.items() if got.get(n) != e]
    extra = sorted(set(got) - set(expected))
    for n, e, g in failures:
        print("%s: expected %s distinct values, qvcube printed %s" % (n, e, g))
    if extra:
        print("fields without an outside count: %s" % ", ".join(extra))
    if failures or extra:
        return 1
    print("%d fields match their outside counts" % len(expected))
    return 0


if __name__ == "__main__":
    sys.exit(main())
