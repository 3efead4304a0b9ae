#!/usr/bin/env python3
"""Draws the pictures the engines load from beside the program.

    draw_assets.py OUTDIR

The six pointer bitmaps (pencil, fountain pen, brush, and three hands: open,
two fingers, fist) are 32 x 32; the pointer mixer takes the colour of their
top-left pixel as transparent and places them by the origins the receiver
engine gives (the pens' tips at the bottom left, the hands 16 pixels right of
the pointer). "stillpicture.bmp" is a 320 x 240 test picture for the still
picture source. All are 24-bit uncompressed BMP files.
"""
import math
import struct
import sys
from pathlib import Path

CLEAR = (255, 0, 255)  # the pointers' transparent colour
BLACK, WHITE = (0, 0, 0), (255, 255, 255)


class Canvas:
    def __init__(self, width, height, colour):
        self.width, self.height = width, height
        self.pixels = [[colour] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, colour)

    def polygon(self, points, colour):
        """Fills the polygon (even-odd rule, sampled at pixel centres)."""
        for y in range(self.height):
            cy, xs = y + 0.5, []
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay <= cy < by) or (by <= cy < ay):
                    xs.append(ax + (cy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for left, right in zip(xs[::2], xs[1::2]):
                for x in range(math.ceil(left - 0.5), math.floor(right - 0.5) + 1):
                    self.put(x, y, colour)

    def ellipse(self, cx, cy, rx, ry, colour):
        for y in range(self.height):
            for x in range(self.width):
                if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1:
                    self.put(x, y, colour)

    def stroke(self, x0, y0, x1, y1, width, colour):
        """A straight band of the given width from (x0, y0) to (x1, y1)."""
        dx, dy = x1 - x0, y1 - y0
        n = math.hypot(dx, dy) or 1
        ox, oy = -dy / n * width / 2, dx / n * width / 2
        self.polygon([(x0 + ox, y0 + oy), (x1 + ox, y1 + oy), (x1 - ox, y1 - oy), (x0 - ox, y0 - oy)], colour)

    def bmp(self):
        row = (self.width * 3 + 3) & ~3
        data = bytearray()
        for y in reversed(range(self.height)):  # bottom-up
            line = bytearray()
            for r, g, b in self.pixels[y]:
                line += bytes((b, g, r))
            data += line + bytes(row - len(line))
        header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
        info = struct.pack('<IiiHHIIiiII', 40, self.width, self.height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        return header + info + bytes(data)


def along(t, x0, y0, x1, y1):
    return x0 + (x1 - x0) * t, y0 + (y1 - y0) * t


def pen(body, tip_colour, shaft, tip_x, tip_y):
    """A pen lying from its tip (bottom left) to the top right."""
    c = Canvas(32, 32, CLEAR)
    end = (29, 2)
    c.stroke(*along(0.28, tip_x, tip_y, *end), *end, shaft, body)
    c.stroke(*along(0.28, tip_x, tip_y, *end), *along(0.34, tip_x, tip_y, *end), shaft, BLACK)
    base = along(0.28, tip_x, tip_y, *end)
    nx, ny = (end[1] - tip_y), -(end[0] - tip_x)
    n = math.hypot(nx, ny)
    half = shaft / 2
    c.polygon([(tip_x, tip_y), (base[0] + nx / n * half, base[1] + ny / n * half),
               (base[0] - nx / n * half, base[1] - ny / n * half)], tip_colour)
    c.put(int(tip_x), min(int(tip_y), 31), BLACK)
    return c


def pencil():
    c = pen((240, 200, 40), (230, 190, 150), 7, 0.5, 31.5)
    c.polygon([(0, 32), (3, 28), (4, 29)], (60, 60, 60))  # the lead
    return c


def fountain_pen():
    c = pen((20, 40, 120), (200, 170, 60), 6, 5.5, 31.5)
    c.stroke(5.5, 31.5, 8, 27, 1, BLACK)  # the nib's slit
    return c


def brush():
    c = pen((150, 90, 40), (30, 30, 30), 6, 0.5, 29.5)
    c.stroke(*along(0.45, 0.5, 29.5, 29, 2), *along(0.52, 0.5, 29.5, 29, 2), 7, (190, 190, 200))  # ferrule
    return c


SKIN, SKIN_EDGE = (250, 205, 165), (170, 110, 70)


def hand(fingers):
    """A hand seen from the back: a palm and the raised fingers (x, length)."""
    c = Canvas(32, 32, CLEAR)
    for edge, colour in ((1, SKIN_EDGE), (0, SKIN)):
        c.ellipse(16, 21, 11 + edge, 9 + edge, colour)
        for x, length in fingers:
            c.rect(x - 2 - edge, 15 - length - edge, x + 2 + edge, 18, colour)
            c.ellipse(x, 15 - length, 2 + edge, 2 + edge, colour)
        c.ellipse(5, 22, 3 + edge, 5 + edge, colour)  # the thumb
    for x, _ in fingers[1:]:
        c.rect(x - 3, 12, x - 2, 17, SKIN_EDGE)
    return c


def paa():
    return hand([(9, 10), (14, 12), (19, 12), (24, 9)])


def tyoki():
    return hand([(12, 12), (19, 12)])


def guu():
    c = hand([])
    for x in (10, 15, 20, 25):
        c.rect(x, 13, x + 1, 17, SKIN_EDGE)  # knuckles
    return c


def still_picture():
    c = Canvas(320, 240, BLACK)
    for y in range(240):
        for x in range(320):
            c.pixels[y][x] = (40 + x * 60 // 320, 60 + y * 80 // 240, 120 + (x + y) * 60 // 560)
    bars = [(230, 230, 230), (230, 230, 0), (0, 230, 230), (0, 230, 0), (230, 0, 230), (230, 0, 0), (0, 0, 230)]
    for i, colour in enumerate(bars):
        c.rect(20 + i * 40, 150, 60 + i * 40, 210, colour)
    for i in range(16):
        grey = i * 17
        c.rect(20 + i * 17, 214, 37 + i * 17, 226, (grey, grey, grey))
    c.ellipse(160, 80, 56, 56, WHITE)
    c.ellipse(160, 80, 50, 50, (30, 50, 90))
    c.stroke(160, 30, 160, 130, 3, WHITE)
    c.stroke(110, 80, 210, 80, 3, WHITE)
    c.ellipse(160, 80, 6, 6, (255, 120, 0))
    return c


PICTURES = {'pencil.bmp': pencil, 'fountainpen.bmp': fountain_pen, 'brush.bmp': brush,
            'paa.bmp': paa, 'tyoki.bmp': tyoki, 'guu.bmp': guu, 'stillpicture.bmp': still_picture}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, draw in PICTURES.items():
        (out / name).write_bytes(draw().bmp())


if __name__ == '__main__':
    main()
