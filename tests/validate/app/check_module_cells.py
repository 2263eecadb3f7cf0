#!/usr/bin/python3
"""Checks the sales module's pivot against Firebird's own grouping.

Usage: check_module_cells.py QVMODULE SOURCE_DIR WORKDIR LAST_DAY

demo/make-demo builds the demo company in WORKDIR with its data ending on
LAST_DAY (YYYY-MM-DD), once for the generator's sources and the day. qvmodule
runs module 110 through the program (its dialog, query and cube), its clock on
LAST_DAY, for the year up to that day and prints the cells of a slice with the customers on the rows, the currencies
on the columns and three measures. isql-fb runs the module's own query, read
from the program's data file with the same parameter values written in, and
groups it by the same fields, totals included. Cell existence and counts must
be equal; sums agree within 1e-9 relative. Then every company module lays its
cube out with each sample layout of its demo folder, with its dialog's
defaults on LAST_DAY, and the slice has cells. Nothing depends on the machine's
date.
"""

import datetime
import glob
import hashlib
import math
import os
import re
import subprocess
import sys

MEASURES = [("VENTA_VE_IMPORTE", "sum", "SUM(VENTA_VE_IMPORTE)"),
            ("VENTA_VE_UNID", "sum", "SUM(VENTA_VE_UNID)"),
            ("ARTICULO", "count", "COUNT(ARTICULO)")]

# The company modules and their layout folders (the marketing ones need the
# marketing database, which the quick demo leaves out).
LAYOUT_FOLDERS = {"110": "EsquemasVentas", "111": "EsquemasPuntoDeVenta", "112": "EsquemasPuntoDeVenta_Ventas",
                  "113": "EsquemasPuntoDeVenta_Ventas_Inventarios", "114": "EsquemasCxC_Clientes",
                  "115": "EsquemasCxC_Documentos", "121": "EsquemasCompras", "122": "EsquemasCxP_Proveedores",
                  "123": "EsquemasCxP_Documentos", "131": "EsquemasInventarios_articulos",
                  "132": "EsquemasInventarios_documentos"}


def firebird_env():
    env = dict(os.environ)
    if "FIREBIRD_LOCK" not in env and not os.access("/run/firebird3.0", os.W_OK):
        lock = os.path.join(env.get("TMPDIR", "/tmp"), "quelva-firebird-lock-%d" % os.getuid())
        os.makedirs(lock, exist_ok=True)
        env["FIREBIRD_LOCK"] = lock
    return env


def build_demo(source, workdir, last_day, env):
    """The demo company, rebuilt when its sources or its last day changed."""
    digest = hashlib.sha1(last_day.isoformat().encode())
    for root, _, files in sorted(os.walk(os.path.join(source, "demo"))):
        for name in sorted(files):
            with open(os.path.join(root, name), "rb") as f:
                digest.update(f.read())
    demo = os.path.join(workdir, "demo")
    marker = os.path.join(demo, "complete")
    if os.path.exists(marker) and open(marker).read() == digest.hexdigest():
        return demo
    subprocess.run([os.path.join(source, "demo", "make-demo"), demo, "--only-empresa",
                    "--until", last_day.isoformat()], check=True, env=env, stdout=subprocess.DEVNULL)
    with open(marker, "w") as f:
        f.write(digest.hexdigest())
    return demo


def module_query(source, key):
    with open(os.path.join(source, "resources", "modules", "ModuleQueries.txt"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r'^(\d+) "(.*)"$', line.rstrip("\n"))
            if m and m.group(1) == key:
                return m.group(2)
    raise SystemExit("no query " + key)


def now_flag(last_day):
    """qvmodule's clock at noon of the demo's last day."""
    return ["--now", last_day.isoformat() + "T12:00:00"]


def program_cells(qvmodule, demo, start, end, env):
    out = subprocess.run([qvmodule, "--demo", demo, "--module", "110", *now_flag(end),
                          "--param", "FECHA_INICIAL=" + start.isoformat(), "--param", "FECHA_FINAL=" + end.isoformat(),
                          "--rows", "CLIENTE", "--cols", "MONEDA",
                          "--measures", ",".join("%s:%s" % (f, a) for f, a, _ in MEASURES), "--print", "cells"],
                         check=True, env=env, capture_output=True, text=True).stdout
    cells = {}
    for line in out.splitlines():
        row, col, measure, value = line.split("\t")
        cells[(row, col, measure)] = value
    return cells


def firebird_cells(source, demo, start, end, env):
    query = module_query(source, "110")
    for name, value in (("FECHA_INICIAL", "DATE '%s'" % start.isoformat()),
                        ("FECHA_FINAL", "DATE '%s'" % end.isoformat()),
                        ("TIPO_VENTA", "'N'"), ("DESGLOSE", "'M'")):
        query = query.replace(":" + name, value)
    aggregates = ", ".join("%s AS M%d" % (sql, i) for i, (_, _, sql) in enumerate(MEASURES))
    db = os.path.join(demo, "datos", "EMPRESA_DEMO.fdb")
    script = ["SET LIST ON;", "CONNECT '%s' USER 'SYSDBA';" % db.replace("'", "''")]
    # Every cell of the grid: customer and currency, each alone, and the grand total.
    for row, col in (("CLIENTE", "MONEDA"), ("CLIENTE", "''"), ("''", "MONEDA"), ("''", "''")):
        groups = ", ".join(g for g in (row, col) if g != "''")
        script.append("SELECT %s AS R, %s AS C, %s FROM (%s) Q %s;" % (
            row, col, aggregates, query, "GROUP BY " + groups if groups else ""))
    out = subprocess.run(["isql-fb", "-q", "-ch", "UTF8"], input="\n".join(script) + "\n", check=True, env=env,
                         capture_output=True, text=True).stdout
    cells, record = {}, {}

    def flush():
        if record:
            for i, (field, _, _) in enumerate(MEASURES):
                cells[(record["R"], record["C"], field)] = record["M%d" % i]
            record.clear()

    for line in out.splitlines():
        if not line.strip():
            flush()
            continue
        m = re.match(r"^(\S+)\s*(.*)$", line)
        record[m.group(1)] = m.group(2).rstrip()
    flush()
    return cells


def layout_problems(qvmodule, source, demo, last_day, env):
    """Each sample layout, loaded on its module's cube, gives cells."""
    problems = []
    for key, folder in sorted(LAYOUT_FOLDERS.items()):
        layouts = sorted(glob.glob(os.path.join(source, "demo", "layouts", folder, "*.mds")))
        if not layouts:
            problems.append("%s holds no sample layout" % folder)
        for layout in layouts:
            run = subprocess.run([qvmodule, "--demo", demo, "--module", key, "--layout", layout, *now_flag(last_day),
                                  "--print", "cells"], env=env, capture_output=True, text=True)
            if run.returncode != 0 or not run.stdout.strip():
                problems.append("module %s with %s: no cells (%s)" % (key, os.path.basename(layout),
                                                                      run.stderr.strip()[-300:]))
    return problems


def same(a, b):
    if a == b:
        return True
    try:
        x, y = float(a), float(b)
    except ValueError:
        return False
    return math.isclose(x, y, rel_tol=1e-9, abs_tol=1e-9)


def main():
    qvmodule, source, workdir = sys.argv[1:4]
    end = datetime.date.fromisoformat(sys.argv[4])
    os.makedirs(workdir, exist_ok=True)
    env = firebird_env()
    demo = build_demo(source, workdir, end, env)
    start = end - datetime.timedelta(days=365)
    program = program_cells(qvmodule, demo, start, end, env)
    firebird = firebird_cells(source, demo, start, end, env)
    problems = []
    if len(program) < 30:
        problems.append("only %d cells" % len(program))
    for key in sorted(set(program) | set(firebird)):
        a, b = program.get(key), firebird.get(key)
        if a is None or b is None or not same(a, b):
            problems.append("%s: program %s, isql-fb %s" % (key, a, b))
    print("%d cells compared, %d differ" % (len(firebird), len(problems)))
    layouts = layout_problems(qvmodule, source, demo, end, env)
    print("%d modules laid out by their sample layouts, %d failed" % (len(LAYOUT_FOLDERS), len(layouts)))
    problems += layouts
    for p in problems[:20]:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
