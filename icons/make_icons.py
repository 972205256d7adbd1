#!/usr/bin/env python3
"""Draws the application icon (a violet tile with a white bolt) at every size the install needs,
and as a scalable drawing of the same shapes."""
import struct
import zlib
from pathlib import Path

CORNER = 0.18  # radius of the tile's rounded corners
BOLT = [(0.56, 0.10), (0.22, 0.56), (0.47, 0.56), (0.40, 0.90), (0.78, 0.40), (0.53, 0.40), (0.62, 0.10)]
VIOLET = (0x86, 0x3B, 0xFF)


def inside(polygon, x, y):
    hit = False
    for (x1, y1), (x2, y2) in zip(polygon, polygon[1:] + polygon[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def pixel(size, px, py):
    samples = []
    for sx in (0.25, 0.75):
        for sy in (0.25, 0.75):
            x, y = (px + sx) / size, (py + sy) / size
            r = CORNER
            cx, cy = min(max(x, r), 1 - r), min(max(y, r), 1 - r)
            if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
                samples.append((0, 0, 0, 0))
            elif inside(BOLT, x, y):
                samples.append((255, 255, 255, 255))
            else:
                samples.append(VIOLET + (255,))
    return tuple(sum(s[i] for s in samples) // len(samples) for i in range(4))


def png(size):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(size, x, y)) for x in range(size)) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def svg():
    scale = 100
    points = " ".join(f"{x * scale:g},{y * scale:g}" for x, y in BOLT)
    violet = "#{:02x}{:02x}{:02x}".format(*VIOLET)
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 {scale} {scale}">\n'
        f'  <rect width="{scale}" height="{scale}" rx="{CORNER * scale:g}" fill="{violet}"/>\n'
        f'  <polygon points="{points}" fill="#ffffff"/>\n'
        "</svg>\n"
    )


def ico(images):
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for size, image in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return header + entries + data


def main():
    here = Path(__file__).resolve().parent
    images = {size: png(size) for size in (32, 48, 64, 128, 256)}
    for size in (32, 48, 64):
        (here / f"{size}x{size}.png").write_bytes(images[size])
    (here / "128x128.png").write_bytes(images[128])
    (here / "128x128@2x.png").write_bytes(images[256])
    (here / "icon.ico").write_bytes(ico([(32, images[32]), (128, images[128]), (256, images[256])]))
    (here / "scalable.svg").write_text(svg())


if __name__ == "__main__":
    main()
