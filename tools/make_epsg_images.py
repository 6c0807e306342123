#!/usr/bin/env python3
"""Writes the pictures of the EPSG windows as XPM files (plain text that Qt reads without
plugins) into src/Gui/Database/images, each at its size and at twice it: database cylinders, the copy arrow, the deprecated mark,
integrity status marks and button glyphs. Run it again after changing a shape."""
import math
import os
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src', 'Gui', 'Database',
                   'images')


def write(name, size, inside, colour, edge=None):
    """inside(x, y) in unit coordinates -> 0 outside, 1 fill, 2 edge."""
    palette = {'.': 'None', 'f': colour, 'e': edge or colour}
    rows = []
    for j in range(size):
        row = ''
        for i in range(size):
            v = inside((i + 0.5) / size, (j + 0.5) / size, 1.0 / size)
            row += '.' if v == 0 else ('f' if v == 1 else 'e')
        rows.append(row)
    ident = name.replace('-', '_')
    text = '/* XPM */\nstatic const char *%s[] = {\n"%d %d %d 1",\n' % (ident, size, size,
                                                                        len(palette))
    text += ''.join('"%s c %s",\n' % (k, v) for k, v in palette.items())
    text += ',\n'.join('"%s"' % r for r in rows) + '\n};\n'
    with open(os.path.join(OUT, name + '.xpm'), 'w') as f:
        f.write(text)


def cylinder(x, y, px):
    w = max(px * 1.5, 0.06)
    def ellipse(cy):
        return ((x - 0.5) / 0.32) ** 2 + ((y - cy) / 0.12) ** 2
    body = 0.18 <= x <= 0.82 and 0.2 <= y <= 0.8
    top, bottom = ellipse(0.2), ellipse(0.8)
    if top <= 1:
        return 2 if top >= 1 - w * 6 else 1
    if body or bottom <= 1:
        if abs(x - 0.18) < w or abs(x - 0.82) < w or (bottom <= 1 and bottom >= 1 - w * 6 and y > 0.8):
            return 2
        return 1
    return 0


def arrow(x, y, px):
    if 0.1 <= x <= 0.6 and 0.4 <= y <= 0.6:
        return 1
    if 0.6 <= x <= 0.95 and abs(y - 0.5) <= 0.3 * (0.95 - x) / 0.35:
        return 1
    return 0


def cross(x, y, px):
    t = max(0.09, px)
    if 0.15 <= x <= 0.85 and 0.15 <= y <= 0.85 and (abs(x - y) < t or abs(x + y - 1) < t):
        return 1
    return 0


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def tick(x, y, px):
    t = max(0.08, px)
    d = min(segment_distance(x, y, 0.15, 0.55, 0.4, 0.8), segment_distance(x, y, 0.4, 0.8, 0.85, 0.2))
    return 1 if d < t else 0


def dot(x, y, px):
    return 1 if math.hypot(x - 0.5, y - 0.5) <= 0.2 else 0


def globe(x, y, px):
    r = math.hypot(x - 0.5, y - 0.5)
    if r > 0.42:
        return 0
    w = max(px, 0.04)
    if abs(r - 0.42) < w * 1.5 or abs(y - 0.5) < w or abs(((x - 0.5) / 0.16) ** 2 + ((y - 0.5) / 0.42) ** 2 - 1) < 0.15:
        return 2
    return 1


def clear_mark(x, y, px):
    """The x of a clear button: two thin strokes corner to corner."""
    t = max(0.06, px)
    d = min(segment_distance(x, y, 0.28, 0.28, 0.72, 0.72), segment_distance(x, y, 0.28, 0.72, 0.72, 0.28))
    return 1 if d < t else 0


def main():
    os.makedirs(OUT, exist_ok=True)
    colours = {'reference': '#4682B4', 'user': '#3CAA50', 'working': '#E6A028'}
    # Each picture at its size and at twice it, so that a screen at 200% gets a sharp one.
    for size in (16, 32, 48, 64, 96, 192):
        for name, colour in colours.items():
            write('db_%s_%d' % (name, size), size, cylinder, colour, '#1F3A52')
        write('db_copy_%d' % size, size, arrow, '#5A5A5A')
    for size in (16, 32):
        write('deprecated_%d' % size, size, cross, '#C82828')
        write('status_errors_%d' % size, size, cross, '#C82828')
        write('status_clean_%d' % size, size, tick, '#289628')
        write('status_unchecked_%d' % size, size, dot, '#B4B4B4')
    for size in (24, 48):
        write('status_errors_%d' % size, size, cross, '#C82828')
        write('status_clean_%d' % size, size, tick, '#289628')
    for size in (24, 48):
        write('button_crs_%d' % size, size, globe, '#A8C8E8', '#305070')
        write('button_clear_%d' % size, size, clear_mark, '#505050')
    return 0


if __name__ == '__main__':
    sys.exit(main())
