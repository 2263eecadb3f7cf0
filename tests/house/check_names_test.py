#!/usr/bin/env python3
"""scripts/check-names on a small tree: a well named helper passes, a badly
named one fails with each bad name named, and a program class outside the
helpers' files is left alone."""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.join(HERE, '..', '..')
SCRIPT = os.path.join(REPO, 'scripts', 'check-names')


def run(files):
    """Runs the check on a tree of the repository's .clang-tidy and FILES
    (path in the tree: fixture under tests/house/names)."""
    root = tempfile.mkdtemp()
    try:
        shutil.copy(os.path.join(REPO, '.clang-tidy'), root)
        for path, fixture in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            shutil.copy(os.path.join(HERE, 'names', fixture), os.path.join(root, path))
        return subprocess.run([sys.executable, SCRIPT, '--root', root, '--jobs', '2'], capture_output=True, text=True)
    finally:
        shutil.rmtree(root)


failures = []
r = run({'tools/demo/GoodHelper.cpp': 'GoodHelper.cpp', 'engine/tvxThing.cpp': 'ProgramClass.cpp'})
if r.returncode != 0:
    failures.append('a well named tree failed: ' + r.stderr)
r = run({'tools/demo/BadHelper.cpp': 'BadHelper.cpp', 'engine/tvxThing.cpp': 'ProgramClass.cpp'})
if r.returncode == 0:
    failures.append('a badly named helper passed')
for name in ['maxDepth', 'settingsReader', 'readNext', 'AIndex', 'FCount']:
    if "'%s'" % name not in r.stderr or 'tools/demo/BadHelper.cpp' not in r.stderr:
        failures.append('%s was not named: %r' % (name, r.stderr))
if 'tvxThing' in r.stderr:
    failures.append('the program class was checked: %r' % r.stderr)
for f in failures:
    print(f, file=sys.stderr)
sys.exit(1 if failures else 0)
