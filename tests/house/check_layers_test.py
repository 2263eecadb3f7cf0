#!/usr/bin/env python3
"""scripts/check-layers on small trees: a downward include passes, a planted
upward one fails and is named."""
import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-layers')


def tree(files):
    root = tempfile.mkdtemp()
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), 'w') as f:
            f.write(text)
    return root


def run(root):
    return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)


clean = {
    'platform/rtl/A.h': '#pragma once\n#include <QtCore/QString>\n#include <vector>\n',
    'platform/widgets/W.h': '#include "platform/graphics/G.h"\n#include <platform/rtl/A.h>\n',
    'engine/B.h': '#include "platform/rtl/A.h"\n',
    'views/C.cpp': '#include "slice/D.h"\n#include "export/E.h"\n#include "Local.h"\n',
    'report/F.cpp': '#include "views/C.h"\n',
    'custom/G.cpp': '#include "app/H.h"\n',
    'app/program/main.cpp': '#include "custom/G.h"\n',
}
failures = []
r = run(tree(clean))
if r.returncode != 0:
    failures.append('a clean tree failed: ' + r.stderr)
for path, include in [('slice/Up.h', 'views/C.h'), ('export/Up.cpp', 'views/C.h'),
                      ('app/Up.cpp', 'custom/G.h'), ('engine/Up.cpp', 'tools/common/X.h'),
                      ('slice/Angle.h', '<views/C.h>'), ('platform/rtl/Up.h', 'platform/widgets/W.h'),
                      ('platform/graphics/Up.cpp', '<platform/report/R.h>'),
                      ('platform/mysql/Side.cpp', 'platform/firebird/F.h'),
                      ('platform/sql/Up.cpp', 'platform/firebird/F.h')]:
    line = '#include %s\n' % (include if include.startswith('<') else '"%s"' % include)
    include = include.strip('<>')
    r = run(tree(dict(clean, **{path: line})))
    if r.returncode == 0 or path not in r.stderr or include not in r.stderr:
        failures.append('%s including %s was not named: %r' % (path, include, r.stderr))
for f in failures:
    print(f, file=sys.stderr)
sys.exit(1 if failures else 0)
