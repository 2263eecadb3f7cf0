"""Writes the head of each built-in text table, as the program loads it, into DIR."""
import os
import sys

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.dont_write_bytecode = True  # no cache beside the tables
sys.path.insert(0, os.path.join(root, 'resources', 'texts'))
import generate  # noqa: E402

corpus = sys.argv[1]
os.makedirs(corpus, exist_ok=True)
for name in generate.TABLES:
    lines = generate.table_xml(name).split('\r\n')
    head = lines[:40] + ['</Resources>', '']
    with open(os.path.join(corpus, name + '.xml'), 'w', encoding='utf-8', newline='') as seed:
        seed.write('\r\n'.join(head))
    with open(os.path.join(root, 'resources', 'texts', name + '.txt'), encoding='utf-8') as table:
        with open(os.path.join(corpus, name + '.txt'), 'w', encoding='utf-8') as seed:
            seed.write(''.join(table.readlines()[:40]))
