"""Pictures as the scenarios compare them: an RGB Image with the rectangles of a window's units
cut out of it, read from the PPM that ImageMagick's import writes and from the bitmap files that
the program saves, and written as PNG for the artefact folder."""

import struct
import zlib


class Image:
    """An RGB picture: width, height and rows of 3-byte pixels, top row first."""

    def __init__(self, width, height, data):
        assert len(data) == width * height * 3
        self.width, self.height, self.data = width, height, bytes(data)

    def __eq__(self, other):
        return isinstance(other, Image) and (self.width, self.height, self.data) == (other.width, other.height, other.data)

    def __repr__(self):
        return f"Image({self.width}x{self.height})"

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def crop(self, rect):
        """The part inside rect (x, y, w, h), clipped to the picture."""
        x, y, w, h = rect
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + w), min(self.height, y + h)
        if x1 <= x0 or y1 <= y0:
            return Image(0, 0, b"")
        rows = [self.data[(r * self.width + x0) * 3:(r * self.width + x1) * 3] for r in range(y0, y1)]
        return Image(x1 - x0, y1 - y0, b"".join(rows))

    def masked(self, rects, colour=(255, 0, 255)):
        """A copy with the given rectangles painted over, to leave them out of comparisons."""
        data = bytearray(self.data)
        fill = bytes(colour)
        for x, y, w, h in rects:
            for r in range(max(0, y), min(self.height, y + h)):
                x0, x1 = max(0, x), min(self.width, x + w)
                if x1 > x0:
                    data[(r * self.width + x0) * 3:(r * self.width + x1) * 3] = fill * (x1 - x0)
        return Image(self.width, self.height, data)

    def colours(self):
        """The set of distinct pixel colours."""
        return {self.data[i:i + 3] for i in range(0, len(self.data), 3)}

    def count(self, predicate):
        """How many pixels (r, g, b) satisfy predicate."""
        d = self.data
        return sum(1 for i in range(0, len(d), 3) if predicate((d[i], d[i + 1], d[i + 2])))

    def differing_pixels(self, other):
        """How many pixels differ from an image of the same size."""
        assert (self.width, self.height) == (other.width, other.height)
        a, b = self.data, other.data
        return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])

    def to_png(self):
        """The picture as PNG file bytes (8-bit RGB, no filter)."""
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        stride = self.width * 3
        raw = b"".join(b"\0" + self.data[r * stride:(r + 1) * stride] for r in range(self.height))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")


def parse_ppm(blob):
    """An Image from binary PPM (P6, maxval 255) bytes."""
    tokens, pos = [], 0
    while len(tokens) < 4:
        while blob[pos:pos + 1].isspace():
            pos += 1
        if blob[pos:pos + 1] == b"#":
            pos = blob.index(b"\n", pos) + 1
            continue
        start = pos
        while not blob[pos:pos + 1].isspace():
            pos += 1
        tokens.append(blob[start:pos])
    if tokens[0] != b"P6" or int(tokens[3]) != 255:
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(tokens[1]), int(tokens[2])
    pos += 1
    return Image(width, height, blob[pos:pos + width * height * 3])


def decode_bmp(data):
    """The header fields and the picture (an Image, top row first) of a 24-bit bottom-up bitmap."""
    fields = dict(zip(
        ("type", "size", "res1", "res2", "offset", "header", "width", "height", "planes", "bits", "compression",
         "image_size", "xres", "yres", "used", "important"),
        struct.unpack_from("<2sIHHIIiiHHIIiiII", data)))
    w, h = fields["width"], fields["height"]
    stride = (24 * w + 31) // 32 * 4
    rows = []
    for y in range(h):
        start = fields["offset"] + (h - 1 - y) * stride
        row = data[start:start + 3 * w]
        rows.append(bytes(b for i in range(0, len(row), 3) for b in (row[i + 2], row[i + 1], row[i])))
    return fields, Image(w, h, b"".join(rows))


# Rectangles are (x, y, width, height) in the picture's coordinates.

def inset(rect, by):
    """A rectangle shrunk by 'by' pixels on every side."""
    x, y, w, h = rect
    return (x + by, y + by, max(0, w - 2 * by), max(0, h - 2 * by))


def centre(rect):
    """The point in the middle of a rectangle, rounded down."""
    x, y, w, h = rect
    return x + w // 2, y + h // 2


def changed_units(before, after, rects):
    """The names of the rectangles (a dict name -> client rect) whose pixels differ between two captures."""
    return sorted(name for name, rect in rects.items() if before.crop(rect) != after.crop(rect))
