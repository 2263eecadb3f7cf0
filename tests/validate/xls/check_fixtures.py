#!/usr/bin/python3
"""Runs xlsdemo into OUTDIR and checks every fixture with outside readers.

usage: check_fixtures.py XLSDEMO OUTDIR

- `file` calls each fixture a "Composite Document File V2 Document";
- olefile finds the three streams and the summary properties (code page 1252,
  texts such as "Módulo Quelva" read back exactly);
- xlrd reads back every cell, string, merged area and number format listed in
  the manifest that xlsdemo writes beside the fixtures;
- msoffcrypto-tool decrypts the encrypted fixture with its password, after
  which xlrd reads it equal to its plain twin, and refuses a wrong password.
"""
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xlsdump  # noqa: E402

failures = []


def fail(msg):
    failures.append(msg)
    print("FAIL:", msg)


def same_value(a, b):
    if isinstance(a, float) or isinstance(b, float):
        return abs(float(a) - float(b)) <= 1e-9 * max(1.0, abs(float(a)))
    return a == b


def check_cells(fixture, want_sheet, got_sheet):
    name = fixture + "/" + want_sheet["name"]
    if got_sheet["name"] != want_sheet["name"]:
        fail("%s: sheet name %r" % (name, got_sheet["name"]))
    for key in ("nrows", "ncols"):
        if got_sheet[key] != want_sheet[key]:
            fail("%s: %s %d, expected %d" % (name, key, got_sheet[key], want_sheet[key]))
    got = {(c["r"], c["c"]): c for c in got_sheet["cells"]}
    for want in want_sheet["cells"]:
        at = (want["r"], want["c"])
        cell = got.get(at)
        if cell is None:
            fail("%s: no cell at %s" % (name, at))
            continue
        if cell["k"] != want["k"] or (want["k"] != "b" and not same_value(cell["v"], want["v"])):
            fail("%s: cell %s is %s %r, expected %s %r" % (name, at, cell["k"], str(cell["v"])[:60],
                                                           want["k"], str(want.get("v"))[:60]))
        if "fmt" in want and cell["fmt"] != want["fmt"]:
            fail("%s: cell %s format %r, expected %r" % (name, at, cell["fmt"], want["fmt"]))
        for key in ("bold", "italic"):
            if key in want and cell["font"][key] != want[key]:
                fail("%s: cell %s %s %r" % (name, at, key, cell["font"][key]))
        if "fill" in want and list(cell["fill"] or []) != want["fill"]:
            fail("%s: cell %s fill %r, expected %r" % (name, at, cell["fill"], want["fill"]))
    if want_sheet["complete"] and len(got) != len(want_sheet["cells"]):
        fail("%s: %d cells read, %d written" % (name, len(got), len(want_sheet["cells"])))
    if sorted(map(tuple, got_sheet["merges"])) != sorted(map(tuple, want_sheet["merges"])):
        fail("%s: merges %r, expected %r" % (name, got_sheet["merges"][:5], want_sheet["merges"][:5]))


def main():
    xlsdemo, outdir = sys.argv[1], sys.argv[2]
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)
    subprocess.run([xlsdemo, outdir], check=True)
    manifest = json.load(open(os.path.join(outdir, "manifest.json"), encoding="utf-8"))
    dumps = {}
    for fx in manifest["fixtures"]:
        path = os.path.join(outdir, fx["file"])
        kind = subprocess.run(["file", "-b", path], capture_output=True, text=True).stdout
        if not kind.startswith("Composite Document File V2 Document"):
            fail("%s: file says %r" % (fx["file"], kind))
        d = xlsdump.dump(path, fx.get("password"))
        dumps[fx["file"]] = d
        streams = d["streams"]
        want_streams = {"Workbook", "\x05SummaryInformation", "\x05DocumentSummaryInformation"}
        if set(streams) != want_streams:
            fail("%s: streams %r" % (fx["file"], sorted(streams)))
        meta = d["meta"]
        if meta["codepage"] != 1252 or meta["codepage_doc"] != 1252:
            fail("%s: code pages %r %r" % (fx["file"], meta["codepage"], meta["codepage_doc"]))
        for key, value in fx["meta"].items():
            if meta.get(key) != value:
                fail("%s: property %s %r, expected %r" % (fx["file"], key, meta.get(key), value))
        if "password" in fx:
            if d.get("decrypt") != "ok":
                fail("%s: not decrypted: %r" % (fx["file"], d.get("decrypt")))
                continue
            wrong = xlsdump.dump(path, fx["password"] + "x")
            if not wrong.get("decrypt", "").startswith("refused"):
                fail("%s: a wrong password was accepted" % fx["file"])
            raw = xlsdump.dump(path)
            if "xlrd_error" not in raw:
                fail("%s: xlrd read the encrypted file without a password" % fx["file"])
        for want, got in zip(fx["sheets"], d.get("sheets", [])):
            check_cells(fx["file"], want, got)
        if len(d.get("sheets", [])) != len(fx["sheets"]):
            fail("%s: %d sheets" % (fx["file"], len(d.get("sheets", []))))
        print("checked", fx["file"], os.path.getsize(path), "bytes")
    for fx in manifest["fixtures"]:
        if "twin" in fx and dumps[fx["file"]].get("sheets") != dumps[fx["twin"]].get("sheets"):
            fail("%s: decrypted sheets differ from %s" % (fx["file"], fx["twin"]))
    large = os.path.join(outdir, "large.xls")
    if os.path.getsize(large) <= 8 * 1024 * 1024:
        fail("large.xls is only %d bytes" % os.path.getsize(large))
    with open(large, "rb") as f:
        header = f.read(76)
    fat, difat = int.from_bytes(header[44:48], "little"), int.from_bytes(header[72:76], "little")
    if fat <= 109 or difat < 1:
        fail("large.xls: %d FAT sectors, %d DIFAT sectors" % (fat, difat))
    print("FAILED" if failures else "all fixtures read back", len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
