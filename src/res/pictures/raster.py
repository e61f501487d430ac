"""A small raster painter for the console's pictures, standard library only.

Shapes are filled on a canvas sampled SS times finer than the picture in each
direction and averaged down, which smooths their edges. Colours are kept
premultiplied by coverage, so a canvas may start transparent (the signal
images, the icon) or opaque (the copier pictures). Writers for 8-bit BMP
(colour table of at most 256 entries, found by median cut), 24-bit BMP and
RGBA PNG files.
"""

import math
import struct
import zlib

SS = 4  # samples per pixel in each direction


def mix(a, b, t):
    """The colour t of the way from a to b."""
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def shade(c, f):
    """Darker (f < 1) or lighter (f > 1, towards white) colour."""
    if f <= 1:
        return tuple(v * f for v in c)
    return mix(c, (255, 255, 255), min(1.0, f - 1))


def vgrad(y0, y1, c0, c1):
    """A paint that runs from c0 at y0 to c1 at y1."""
    span = (y1 - y0) or 1.0

    def paint(x, y):
        t = min(1.0, max(0.0, (y - y0) / span))
        return mix(c0, c1, t)

    return paint


def hgrad(x0, x1, c0, c1):
    span = (x1 - x0) or 1.0

    def paint(x, y):
        t = min(1.0, max(0.0, (x - x0) / span))
        return mix(c0, c1, t)

    return paint


def rgrad(cx, cy, r, c0, c1):
    def paint(x, y):
        t = min(1.0, math.hypot(x - cx, y - cy) / r)
        return mix(c0, c1, t)

    return paint


class Canvas:
    def __init__(self, width, height, background=None):
        self.w = width
        self.h = height
        self.sw = width * SS
        self.sh = height * SS
        n = self.sw * self.sh
        if background is None:
            self.r = [0.0] * n
            self.g = [0.0] * n
            self.b = [0.0] * n
            self.a = [0.0] * n
        else:
            self.r = [float(background[0])] * n
            self.g = [float(background[1])] * n
            self.b = [float(background[2])] * n
            self.a = [1.0] * n
        self.clip = None  # (x0, y0, x1, y1) in pixels, or None
        # The view: a drawing's point (x, y) lands on pixel (ox + k x, oy + k y).
        self.k, self.ox, self.oy = 1.0, 0.0, 0.0

    def view(self, k, cx, cy, to):
        """Scales the drawing by k and puts its point (cx, cy) on pixel to."""
        self.k = k
        self.ox = to[0] - cx * k
        self.oy = to[1] - cy * k

    def bounds(self, threshold=0.02):
        """(x0, y0, x1, y1) in pixels of what has been drawn on a canvas
        that started transparent; None when nothing was."""
        x0 = y0 = None
        x1 = y1 = 0
        for j in range(self.sh):
            row = self.a[j * self.sw:(j + 1) * self.sw]
            hits = [i for i, v in enumerate(row) if v > threshold]
            if not hits:
                continue
            if y0 is None:
                y0 = j
            y1 = j + 1
            x0 = hits[0] if x0 is None else min(x0, hits[0])
            x1 = max(x1, hits[-1] + 1)
        if y0 is None:
            return None
        return (x0 / SS, y0 / SS, x1 / SS, y1 / SS)

    # --- filling -----------------------------------------------------------

    def _fill_span(self, row, i0, i1, paint, alpha):
        if self.clip:
            cx0, cy0, cx1, cy1 = (v * SS for v in self.clip)
            if row < cy0 or row >= cy1:
                return
            i0 = max(i0, int(cx0))
            i1 = min(i1, int(cx1))
        i0 = max(i0, 0)
        i1 = min(i1, self.sw)
        if i1 <= i0:
            return
        base = row * self.sw
        s0, s1 = base + i0, base + i1
        n = i1 - i0
        if not callable(paint) and alpha >= 1.0:
            self.r[s0:s1] = [float(paint[0])] * n
            self.g[s0:s1] = [float(paint[1])] * n
            self.b[s0:s1] = [float(paint[2])] * n
            self.a[s0:s1] = [1.0] * n
            return
        y = ((row + 0.5) / SS - self.oy) / self.k
        R, G, B, A = self.r, self.g, self.b, self.a
        k = 1.0 - alpha
        for i in range(i0, i1):
            c = paint(((i + 0.5) / SS - self.ox) / self.k, y) if callable(paint) else paint
            s = base + i
            R[s] = R[s] * k + c[0] * alpha
            G[s] = G[s] * k + c[1] * alpha
            B[s] = B[s] * k + c[2] * alpha
            A[s] = A[s] * k + alpha

    def _fill_rows(self, y0, y1, spans, paint, alpha):
        """spans(y) gives the [x0, x1) intervals covered on logical row y."""
        k, ox, oy = self.k, self.ox, self.oy
        j0 = max(0, int(math.floor((oy + y0 * k) * SS)))
        j1 = min(self.sh, int(math.ceil((oy + y1 * k) * SS)))
        for j in range(j0, j1):
            y = ((j + 0.5) / SS - oy) / k
            for xa, xb in spans(y):
                i0 = int(math.ceil((ox + xa * k) * SS - 0.5))
                i1 = int(math.ceil((ox + xb * k) * SS - 0.5))
                self._fill_span(j, i0, i1, paint, alpha)

    def polygon(self, pts, paint, alpha=1.0):
        if len(pts) < 3:
            return
        ys = [p[1] for p in pts]
        edges = list(zip(pts, pts[1:] + pts[:1]))

        def spans(y):
            xs = []
            for (x0, y0), (x1, y1) in edges:
                if (y0 <= y < y1) or (y1 <= y < y0):
                    xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            return [(xs[i], xs[i + 1]) for i in range(0, len(xs) - 1, 2)]

        self._fill_rows(min(ys), max(ys), spans, paint, alpha)

    def rect(self, x0, y0, x1, y1, paint, alpha=1.0):
        self._fill_rows(y0, y1, lambda y: [(x0, x1)], paint, alpha)

    def ellipse(self, cx, cy, rx, ry, paint, alpha=1.0):
        def spans(y):
            t = (y - cy) / ry
            if abs(t) >= 1:
                return []
            dx = rx * math.sqrt(1 - t * t)
            return [(cx - dx, cx + dx)]

        self._fill_rows(cy - ry, cy + ry, spans, paint, alpha)

    def ring(self, cx, cy, r_out, r_in, paint, alpha=1.0):
        def spans(y):
            t = y - cy
            if abs(t) >= r_out:
                return []
            do = math.sqrt(r_out * r_out - t * t)
            if abs(t) >= r_in:
                return [(cx - do, cx + do)]
            di = math.sqrt(r_in * r_in - t * t)
            return [(cx - do, cx - di), (cx + di, cx + do)]

        self._fill_rows(cy - r_out, cy + r_out, spans, paint, alpha)

    def rrect(self, x0, y0, x1, y1, r, paint, alpha=1.0):
        r = max(0.0, min(r, (x1 - x0) / 2, (y1 - y0) / 2))

        def spans(y):
            if y < y0 + r:
                t = y0 + r - y
            elif y > y1 - r:
                t = y - (y1 - r)
            else:
                return [(x0, x1)]
            d = r - math.sqrt(max(0.0, r * r - t * t))
            return [(x0 + d, x1 - d)]

        self._fill_rows(y0, y1, spans, paint, alpha)

    def line(self, x0, y0, x1, y1, width, paint, alpha=1.0):
        dx, dy = x1 - x0, y1 - y0
        n = math.hypot(dx, dy) or 1.0
        ox, oy = -dy / n * width / 2, dx / n * width / 2
        self.polygon([(x0 + ox, y0 + oy), (x1 + ox, y1 + oy), (x1 - ox, y1 - oy), (x0 - ox, y0 - oy)], paint,
                     alpha)

    def polyline(self, pts, width, paint, alpha=1.0, round_joins=True):
        for p, q in zip(pts, pts[1:]):
            self.line(p[0], p[1], q[0], q[1], width, paint, alpha)
        if round_joins:
            for p in pts[1:-1]:
                self.ellipse(p[0], p[1], width / 2, width / 2, paint, alpha)

    def outline(self, pts, width, paint, alpha=1.0):
        self.polyline(pts + pts[:1], width, paint, alpha, round_joins=False)

    # --- results -----------------------------------------------------------

    def resolve(self):
        """The picture's pixels: (r, g, b, a) with straight colour 0-255 and
        coverage 0-1, row by row from the top."""
        out = []
        n = SS * SS
        for y in range(self.h):
            for x in range(self.w):
                r = g = b = a = 0.0
                for j in range(SS):
                    s = (y * SS + j) * self.sw + x * SS
                    for i in range(SS):
                        r += self.r[s + i]
                        g += self.g[s + i]
                        b += self.b[s + i]
                        a += self.a[s + i]
                a /= n
                if a > 0:
                    k = 1.0 / (a * n)
                    out.append((r * k, g * k, b * k, a))
                else:
                    out.append((0.0, 0.0, 0.0, 0.0))
        return out


def clamp8(v):
    return max(0, min(255, int(round(v))))


# --- colour table ---------------------------------------------------------------


def median_cut(pixels, count, reserved=()):
    """A colour table of at most count entries for pixels ((r, g, b) 0-255),
    the reserved colours first and exactly; returns (table, index of each
    pixel)."""
    hist = {}
    for p in pixels:
        key = (clamp8(p[0]), clamp8(p[1]), clamp8(p[2]))
        hist[key] = hist.get(key, 0) + 1
    for c in reserved:
        hist.pop(tuple(c), None)
    room = count - len(reserved)
    boxes = [list(hist.items())] if hist else []

    def spread(box):
        lo = [min(c[0][k] for c in box) for k in range(3)]
        hi = [max(c[0][k] for c in box) for k in range(3)]
        ranges = [hi[k] - lo[k] for k in range(3)]
        axis = max(range(3), key=lambda k: ranges[k])
        weight = sum(c[1] for c in box)
        return ranges[axis] * math.sqrt(weight), axis

    while len(boxes) < room:
        best = None
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            score, axis = spread(box)
            if best is None or score > best[0]:
                best = (score, i, axis)
        if best is None or best[0] == 0:
            break
        _, i, axis = best
        box = sorted(boxes[i], key=lambda c: c[0][axis])
        total = sum(c[1] for c in box)
        run = 0
        cut = 1
        for k, c in enumerate(box):
            run += c[1]
            if run * 2 >= total:
                cut = max(1, min(len(box) - 1, k + 1))
                break
        boxes[i:i + 1] = [box[:cut], box[cut:]]

    table = [tuple(c) for c in reserved]
    lookup = {tuple(c): i for i, c in enumerate(reserved)}
    for box in boxes:
        w = sum(c[1] for c in box)
        avg = tuple(clamp8(sum(c[0][k] * c[1] for c in box) / w) for k in range(3))
        for c in box:
            lookup[c[0]] = len(table)
        table.append(avg)

    # One refinement: each colour to its nearest entry (reserved ones only
    # when they are the colour itself).
    free = range(len(reserved), len(table))
    nearest = {}
    for c in hist:
        best, bd = lookup[c], None
        for i in free:
            t = table[i]
            d = (t[0] - c[0]) ** 2 + (t[1] - c[1]) ** 2 + (t[2] - c[2]) ** 2
            if bd is None or d < bd:
                best, bd = i, d
        nearest[c] = best
    for c in reserved:
        nearest[tuple(c)] = lookup[tuple(c)]
    index = [nearest[(clamp8(p[0]), clamp8(p[1]), clamp8(p[2]))] for p in pixels]
    return table, index


# --- files -----------------------------------------------------------------------


def write_bmp8(path, w, h, table, index):
    stride = (w + 3) & ~3
    palette = b"".join(struct.pack("<BBBB", c[2], c[1], c[0], 0) for c in table)
    palette += b"\0" * (4 * (256 - len(table)))
    rows = []
    for y in range(h - 1, -1, -1):  # bottom-up
        row = bytes(index[y * w:(y + 1) * w])
        rows.append(row + b"\0" * (stride - w))
    bits = b"".join(rows)
    offset = 14 + 40 + len(palette)
    head = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(bits), 2835, 2835, len(table), len(table))
    with open(path, "wb") as f:
        f.write(head + info + palette + bits)


def write_bmp24(path, w, h, rgb):
    stride = (w * 3 + 3) & ~3
    rows = []
    for y in range(h - 1, -1, -1):
        row = b"".join(struct.pack("<BBB", clamp8(p[2]), clamp8(p[1]), clamp8(p[0])) for p in rgb[y * w:(y + 1) * w])
        rows.append(row + b"\0" * (stride - w * 3))
    bits = b"".join(rows)
    offset = 14 + 40
    head = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(head + info + bits)


def write_png(path, w, h, rgba):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for p in rgba[y * w:(y + 1) * w]:
            raw += bytes((clamp8(p[0]), clamp8(p[1]), clamp8(p[2]), clamp8(p[3] * 255)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)
