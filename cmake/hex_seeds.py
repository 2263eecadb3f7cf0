"""Writes the seeds of a fuzz corpus: one seed a line of HEXFILE, as hex, into DIR as seed-N."""
import os
import sys

hex_file, corpus = sys.argv[1], sys.argv[2]
os.makedirs(corpus, exist_ok=True)
with open(hex_file) as lines:
    for i, line in enumerate(lines):
        if line.strip():
            with open(os.path.join(corpus, 'seed-%d' % i), 'wb') as seed:
                seed.write(bytes.fromhex(line))
