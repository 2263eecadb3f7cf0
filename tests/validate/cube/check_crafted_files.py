#!/usr/bin/python3
"""Crafted cube files and CSV headers that once crashed the engine or made it
allocate without bound: `qvcube info`, `qvcube append` (onto a small cube) and
`qvpivot --cube` (on the crafted field) must refuse each with a one-line
message and a non-zero exit, and no sanitizer may report.

usage: check_crafted_files.py QVCUBE QVPIVOT WORKDIR
"""
import os
import struct
import subprocess
import sys
import zlib

HEADER = b'<?xml version="1.0" encoding="utf-8" standalone="yes"?>'


def utf8(text):
    data = text.encode("utf-8")
    return struct.pack("<H", len(data)) + data


def new_layout(fields_xml, rest):
    schema = HEADER + b'<CubeFields version="2"><Fields>' + fields_xml + b"</Fields></CubeFields>"
    return (b"MDC2MDCUB2 01.02" + utf8("") + utf8("") + struct.pack("<i", len(schema)) + schema + rest)


def one_value(data_type, value, parts=b"", more_blocks=b"", field_attributes=b""):
    field = b'<Field CubeFieldName="F" DataType="' + data_type + b'" Saved="-1"' + field_attributes + b">"
    field += (b"<Fields>" + parts + b"</Fields>" if parts else b"") + b"</Field>"
    rest = struct.pack("<iB", 1, 0) + value + b"\0\0" + more_blocks
    rest += struct.pack("<ii", 1, 0) + b"\0" + struct.pack("<i", 0)
    return new_layout(field, rest)


YEAR = b'<Field CubeFieldName="#Year_F" DataType="tvdt_Word" Saved="0" DateType="odt_Year"/>'
HOUR = b'<Field CubeFieldName="#Hour_F" DataType="tvdt_Word" Saved="0" TimeType="ott_Hour"/>'
# Schemas the program never writes, each pivoted on the field it is about: a
# part made a calculated field (saved, with a one-value block, or not saved),
# a reference attribute not saved, the attribute a field is ordered by of a
# type without values, a part named as its field (or so in other letters) and
# an attribute without a name.
CALC_PART = b'<Field CubeFieldName="#Minute_F" DataType="tvdt_Word" Saved="%s" CalcType="tvft_Event"/>'
DATE = struct.pack("<d", 45000.5)
SCHEMA_FAULTS = {
    "calc_part_saved.mdc": ("#Minute_F", one_value(b"tvdt_DateTime", DATE, CALC_PART % b"-1",
                                                   struct.pack("<iBH", 1, 0, 5) + b"\0\0")),
    "calc_part.mdc": ("#Minute_F", one_value(b"tvdt_DateTime", DATE, CALC_PART % b"0")),
    "unsaved_reference.mdc": ("A", one_value(b"tvdt_Integer", struct.pack("<i", 7), b'<Field CubeFieldName="A" '
                                             b'DataType="tvdt_Integer" Saved="0" AttributeType="tvxsft_Reference"/>')),
    "order_without_values.mdc": ("F", one_value(b"tvdt_Integer", struct.pack("<i", 7), b'<Field CubeFieldName="A" '
                                                b'DataType="tvdt_Error" Saved="-1" AttributeType="tvxsft_Reference"/>',
                                                field_attributes=b' OrderSourceAttribute="A"')),
    "part_named_as_field.mdc": ("F", one_value(b"tvdt_DateTime", DATE, YEAR.replace(b"#Year_F", b"F"))),
    "part_named_in_other_case.mdc": ("F", one_value(b"tvdt_DateTime", DATE, YEAR.replace(b"#Year_F", b"f"))),
    "nameless_attribute.mdc": ("F", one_value(b"tvdt_Integer", struct.pack("<i", 7), b'<Field CubeFieldName="" '
                                              b'DataType="tvdt_Integer" Saved="0" AttributeType="tvxsft_Custom"/>')),
    # A packed decimal whose digit nibbles are all F: no number.
    "bcd_not_a_number.mdc": ("F", one_value(b"tvdt_BCD", bytes([64, 63]) + b"\xff" * 32)),
}


def old_far_date():
    body = b"MDC2MDCube 1.0" + struct.pack("<i", 1) + b"\x01\0D" + b"\x05\0Fecha" + b"\0\0"
    body += bytes([9, 0, 0]) + struct.pack("<iB", 1, 0) + struct.pack("<d", 1e158) + b"\0\0"
    return body + struct.pack("<ii", 1, 0)


def main():
    qvcube, qvpivot, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    small = one_value(b"tvdt_Integer", struct.pack("<i", 7))
    files = {
        "date_7fffffff.mdc": one_value(b"tvdt_Date", struct.pack("<i", 0x7FFFFFFF), YEAR),
        "stamp_hour40.mdc": one_value(b"tvdt_TimeStamp", struct.pack("<6HI", 2024, 3, 5, 40, 0, 0, 0), HOUR),
        "datetime_far.mdc": one_value(b"tvdt_DateTime", struct.pack("<d", 2990000.0), YEAR),
        "error_master.mdc": new_layout(b'<Field CubeFieldName="F" DataType="tvdt_Error" Saved="-1"><Fields>' + YEAR
                                       + b"</Fields></Field>", b""),
        "old_far_date.mdc": old_far_date(),
        "ten_bytes.mdc": b"MDC2MDCUB2",
        "bomb.mdc": b"MDC2" + zlib.compress(small[4:] + bytes(64 << 20), 9),
        "many_slices.mdc": b"MDC2" + zlib.compress(small[4:-4] + struct.pack("<i", 0x7FFFFFFF), 9),
        "huge_schema.mdc": b"MDC2" + zlib.compress(small[4:20] + struct.pack("<i", 1 << 30) + bytes(1 << 20), 9),
    }
    rows = {name: "#Year_F" for name in files}
    for name, (field, data) in SCHEMA_FAULTS.items():
        files[name] = data
        rows[name] = field
    failures = []

    def check(what, command):
        run = subprocess.run(command, capture_output=True, text=True, timeout=120)
        err = run.stderr.strip()
        if run.returncode == 0 or len(err.splitlines()) != 1 or "Sanitizer" in err or "runtime error" in err:
            failures.append("%s: exit %d, stderr %r" % (what, run.returncode, err[:400]))
        else:
            print("%-40s %s" % (what, err))

    # The small cube itself loads: the refusals below are about what was crafted.
    small_path = os.path.join(work, "small.mdc")
    with open(small_path, "wb") as f:
        f.write(small)
    run = subprocess.run([qvcube, "info", small_path], capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        failures.append("small.mdc does not load: " + run.stderr.strip())
    for name, data in files.items():
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(data)
        check("qvcube info " + name, [qvcube, "info", path])
        check("qvcube append " + name, [qvcube, "append", small_path, path, "--out", os.path.join(work, "out.mdc")])
        check("qvpivot --cube " + name, [qvpivot, "--cube", path, "--rows", rows[name], "--print", "axes"])
    for header in ("A:string(2000000000)", "A:string(99999999999)"):
        path = os.path.join(work, "sized.csv")
        with open(path, "w") as f:
            f.write(header + "\nx\n")
        check("qvcube load " + header, [qvcube, "load", "--csv", path])
    for failure in failures:
        print("FAIL " + failure)
    print("crafted inputs: %d refused cleanly, %d failures" % (3 * len(files) + 2 - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
