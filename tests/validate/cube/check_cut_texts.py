#!/usr/bin/python3
"""A cube file keeps a text in at most 65535 bytes: `qvcube save` and `qvcube
resave` write a longer one cut, say on stderr how many texts they cut and exit
with status 1; the file is written all the same and reads back, and resaving
it cuts nothing more. A save with nothing to cut says nothing and exits 0.

usage: check_cut_texts.py QVCUBE WORKDIR
"""
import os
import subprocess
import sys


def run(command):
    return subprocess.run(command, capture_output=True, text=True, timeout=300)


def main():
    qvcube, work = sys.argv[1:3]
    os.makedirs(work, exist_ok=True)
    failures = []

    def expect(what, ok, run_):
        if not ok or "Sanitizer" in run_.stderr or "runtime error" in run_.stderr:
            failures.append("%s: exit %d, stderr %r" % (what, run_.returncode, run_.stderr[:400]))
        else:
            print("%-30s exit %d %s" % (what, run_.returncode, run_.stderr.strip()))

    for rows, cut in ((["x" * 70000, "corto", "y" * 65535], 1), (["x" * 70000, "z" * 80000], 2), (["corto"], 0)):
        csv = os.path.join(work, "t%d.csv" % len(rows))
        with open(csv, "w", encoding="utf-8") as f:
            f.write("T:string,N:integer\n")
            for i, text in enumerate(rows):
                f.write("%s,%d\n" % (text, i))
        cube = os.path.join(work, "t%d.mdc" % len(rows))
        for what, out, command in (("save", cube, [qvcube, "save", "--csv", csv, "--out", cube]),
                                   ("resave", cube + ".2", [qvcube, "resave", cube, cube + ".2"])):
            r = run(command)
            lines = r.stderr.strip().splitlines()
            # The file read back holds the texts as cut: a resave has nothing more to cut.
            if cut and what == "save":
                told = len(lines) == 1 and ("%d text" % cut) in lines[0] and "65535" in lines[0]
                expect("%s cutting %d" % (what, cut), r.returncode == 1 and told, r)
            else:
                expect("%s cutting none" % what if what == "save" else "resave", r.returncode == 0 and not lines, r)
            info = run([qvcube, "info", out])
            expect("info after " + what, info.returncode == 0 and ("records %d" % len(rows)) in info.stdout, info)
    if failures:
        print("\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
