"""Counts the pixels of a binary PPM (P6) within a small distance of an RGB colour."""
import sys


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b'P6' or int(fields[3]) != 255:
        raise SystemExit('not an 8-bit binary PPM')
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height * 3]


def main():
    _, _, pixels = read_ppm(sys.argv[1])
    want = [int(v) for v in sys.argv[2:5]]
    count = 0
    for i in range(0, len(pixels), 3):
        if sum(abs(pixels[i + k] - want[k]) for k in range(3)) < 24:
            count += 1
    print(count)


main()
