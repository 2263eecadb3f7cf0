#!/usr/bin/python3
"""Reads an Excel 97-2003 file with outside readers and prints what they see as JSON.

usage: xlsdump.py FILE [--password PW]

olefile lists the streams (size and SHA-256) and the summary properties;
msoffcrypto-tool decrypts when a password is given; xlrd reads the sheets.
"""
import hashlib
import io
import json
import sys

import olefile
import xlrd


def decode(value, codepage):
    if isinstance(value, bytes):
        codec = "cp%d" % codepage if codepage else "utf-8"
        return value.decode(codec, errors="replace").rstrip("\x00")
    if value is None:
        return None
    return str(value)


def ole_part(data):
    ole = olefile.OleFileIO(io.BytesIO(data))
    streams = {}
    for path in ole.listdir(streams=True, storages=False):
        name = "/".join(path)
        raw = ole.openstream(path).read()
        streams[name] = {"size": ole.get_size(path), "sha256": hashlib.sha256(raw).hexdigest()}
    meta = ole.get_metadata()
    out = {"codepage": meta.codepage, "codepage_doc": meta.codepage_doc}
    for attr in ("title", "subject", "author", "keywords", "comments", "last_saved_by",
                 "revision_number", "creating_application"):
        out[attr] = decode(getattr(meta, attr), meta.codepage)
    for attr in ("category", "company", "manager"):
        out[attr] = decode(getattr(meta, attr), meta.codepage_doc)
    out["security"] = meta.security
    out["create_time"] = str(meta.create_time) if meta.create_time else None
    ole.close()
    return streams, out


def sheet_part(data):
    book = xlrd.open_workbook(file_contents=data, formatting_info=True)
    sheets = []
    for sh in book.sheets():
        cells = []
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                kind = {xlrd.XL_CELL_TEXT: "t", xlrd.XL_CELL_NUMBER: "n", xlrd.XL_CELL_BLANK: "b"}.get(cell.ctype, "?")
                xf = book.xf_list[cell.xf_index]
                fmt = book.format_map[xf.format_key].format_str
                font = book.font_list[xf.font_index]
                entry = {"r": r, "c": c, "k": kind, "v": cell.value, "fmt": fmt,
                         "font": {"name": font.name, "height": font.height, "bold": font.weight >= 700, "weight": font.weight,
                                  "italic": bool(font.italic), "colour": book.colour_map.get(font.colour_index)},
                         "align": xf.alignment.hor_align,
                         "fill": book.colour_map.get(xf.background.pattern_colour_index),
                         "border": xf.border.left_line_style}
                cells.append(entry)
        sheets.append({"name": sh.name, "nrows": sh.nrows, "ncols": sh.ncols, "cells": cells,
                       "merges": [list(m) for m in sh.merged_cells]})
    return sheets


def dump(path, password=None):
    data = open(path, "rb").read()
    result = {}
    result["streams"], result["meta"] = ole_part(data)
    if password is not None:
        import msoffcrypto
        office = msoffcrypto.OfficeFile(io.BytesIO(data))
        try:
            office.load_key(password=password)
            out = io.BytesIO()
            office.decrypt(out)
            data = out.getvalue()
            result["decrypt"] = "ok"
        except Exception as e:  # a wrong password is an answer, not a failure
            result["decrypt"] = "refused: %s" % type(e).__name__
            return result
    try:
        result["sheets"] = sheet_part(data)
    except Exception as e:  # not a readable workbook: say why
        result["xlrd_error"] = "%s: %s" % (type(e).__name__, e)
    return result


if __name__ == "__main__":
    args = sys.argv[1:]
    password = None
    if "--password" in args:
        i = args.index("--password")
        password = args[i + 1]
        del args[i:i + 2]
    print(json.dumps(dump(args[0], password), ensure_ascii=False))
