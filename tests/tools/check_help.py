#!/usr/bin/python3
"""Asks every tool for its usage and checks that it answers and writes nothing.

usage: check_help.py TOOL...

Each tool runs with --help, with -h, and with --help after a plain argument, in
an empty working folder with empty HOME and TMPDIR: it must exit 0 with its usage
on stdout (first line "usage: NAME ..."), nothing on stderr, and leave the three
folders empty. Prints one line per failed check and "N passed, N failed".
"""
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "validate"))
from tally import check, finish  # noqa: E402


def written(root):
    """Every file and folder under root but the three empty folders the run starts with."""
    out = []
    for folder, subs, names in os.walk(root):
        out += [os.path.relpath(os.path.join(folder, n), root) for n in subs + names]
    return sorted(set(out) - {"work", "home", "tmp"})


tools = sys.argv[1:]
check(len(tools) >= 8, "only %d tools given" % len(tools))
for tool in tools:
    name = os.path.basename(tool)
    for args in (["--help"], ["-h"], ["out", "--help"]):
        what = "%s %s" % (name, " ".join(args))
        with tempfile.TemporaryDirectory() as root:
            work, home, tmp = (os.path.join(root, k) for k in ("work", "home", "tmp"))
            for d in (work, home, tmp):
                os.mkdir(d)
            env = dict(os.environ, HOME=home, TMPDIR=tmp, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_CACHE_HOME=os.path.join(home, ".cache"), QT_QPA_PLATFORM="offscreen")
            p = subprocess.run([tool] + args, cwd=work, env=env, capture_output=True, text=True, timeout=120)
            check(p.returncode == 0, "%s: exit status %d" % (what, p.returncode))
            check(p.stdout.startswith("usage: %s " % name), "%s: stdout %r" % (what, p.stdout[:120]))
            check(p.stderr == "", "%s: stderr %r" % (what, p.stderr[:300]))
            left = written(root)
            check(not left, "%s wrote %s" % (what, left))

finish()
