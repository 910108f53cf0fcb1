#!/usr/bin/env python3
"""Writes the image decoder's fixture files (also its fuzz seeds) into image_decoder_seeds/.

JPEGs come from cjpeg (libjpeg-turbo-progs); PNG and GIF files are written here by hand so that the
unusual forms (16-bit, palette with tRNS, interlaced GIF with a local colour table) are covered.
Run it again only to change the fixtures; the tests read the files as committed."""
import os
import struct
import subprocess
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "image_decoder_seeds")


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def ppm(w, h):
    pixels = bytearray()
    for y in range(h):
        for x in range(w):
            pixels += bytes((x * 255 // (w - 1), y * 255 // (h - 1), 128 if (x // 8 + y // 8) % 2 else 32))
    return b"P6\n%d %d\n255\n" % (w, h) + bytes(pixels)


def cjpeg(args, source):
    return subprocess.run(["cjpeg", *args], input=source, capture_output=True, check=True).stdout


def scan_start(data):
    i = 2
    while True:
        marker, length = data[i + 1], struct.unpack(">H", data[i + 2:i + 4])[0]
        if marker == 0xDA:
            return i + 2 + length
        i += 2 + length


def patch_jpeg_size(data, w, h):
    i = 2
    while i < len(data):
        marker, length = data[i + 1], struct.unpack(">H", data[i + 2:i + 4])[0]
        if marker in (0xC0, 0xC2):
            return data[:i + 5] + struct.pack(">HH", h, w) + data[i + 9:]
        i += 2 + length
    raise ValueError("no SOF")


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(w, h, depth, colour, rows, extra=b"", ihdr_size=None):
    iw, ih = ihdr_size or (w, h)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", iw, ih, depth, colour, 0, 0, 0)) +
            extra + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def gif_lzw(indices, min_size):
    """Codes of a fixed width: a clear code before every run that would make the table grow."""
    clear, end, width = 1 << min_size, (1 << min_size) + 1, min_size + 1
    codes, run = [clear], (1 << min_size) - 2
    for k, index in enumerate(indices):
        if k and k % run == 0:
            codes.append(clear)
        codes.append(index)
    codes.append(end)
    bits, count, out = 0, 0, bytearray()
    for code in codes:
        bits |= code << count
        count += width
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    blocks = bytearray([min_size])
    for i in range(0, len(out), 255):
        blocks += bytes([len(out[i:i + 255])]) + out[i:i + 255]
    return bytes(blocks) + b"\0"


def gif(screen, frame, palette, indices, transparent=None, interlaced=False, local=False):
    sw, sh = screen
    left, top, w, h = frame
    table = b"".join(bytes(c) for c in palette)
    size_bits = max(1, (len(palette) - 1).bit_length()) - 1
    head = b"GIF89a" + struct.pack("<HHBBB", sw, sh, 0x80 * (not local) | 0x70 | size_bits, 0, 0)
    if not local:
        head += table
    if transparent is not None:
        head += b"\x21\xF9\x04\x01\x00\x00" + bytes([transparent]) + b"\0"
    flags = (0x80 | size_bits if local else 0) | (0x40 if interlaced else 0)
    head += b"\x2C" + struct.pack("<HHHHB", left, top, w, h, flags) + (table if local else b"")
    rows = [indices[r * w:(r + 1) * w] for r in range(h)]
    if interlaced:
        order = [r for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)) for r in range(start, h, step)]
        rows = [rows[r] for r in order]
    return head + gif_lzw([i for row in rows for i in row], max(2, size_bits + 1)) + b"\x3B"


def main():
    os.makedirs(OUT, exist_ok=True)
    source = ppm(40, 30)
    baseline = cjpeg(["-quality", "90"], source)
    write("baseline.jpg", baseline)
    write("progressive.jpg", cjpeg(["-progressive"], source))
    write("gray.jpg", cjpeg(["-grayscale"], source))
    # Cut in the middle of the scan data, where a lenient decoder would fill in grey.
    start = scan_start(baseline)
    write("truncated.jpg", baseline[:start + (len(baseline) - start) // 2])
    write("prefix.jpg", baseline[:12])
    write("oversized.jpg", patch_jpeg_size(baseline, 9000, 9000))

    # 2 x 2 with straight alpha: opaque red, half-transparent white, transparent, quarter green.
    rgba = [bytes((255, 0, 0, 255, 255, 255, 255, 128)), bytes((0, 0, 255, 0, 0, 255, 0, 64))]
    alpha = png(2, 2, 8, 6, rgba)
    write("alpha.png", alpha)
    write("rgba16.png", png(2, 2, 16, 6, [bytes(b for v in row for b in (v, v)) for row in rgba]))
    palette = png(2, 2, 8, 3, [b"\0\1", b"\1\0"],
                  chunk(b"PLTE", bytes((0, 0, 255, 255, 255, 0))) + chunk(b"tRNS", b"\xFF\x00"))
    write("palette.png", palette)
    write("oversized.png", png(2, 2, 8, 6, rgba, ihdr_size=(9000, 9000)))
    write("truncated.png", alpha[:len(alpha) - 30])

    colours = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)]
    write("transparent.gif", gif((4, 2), (0, 0, 4, 2), colours, [0, 1, 2, 3, 3, 2, 1, 0], transparent=0))
    # Rows numbered by their colour index: 8 rows of 3, placed at (1, 2) on a 6 x 12 screen.
    write("interlaced.gif", gif((6, 12), (1, 2, 3, 8), colours, [r % 4 for r in range(8) for _ in range(3)],
                                interlaced=True, local=True))
    big = gif((4, 2), (0, 0, 4, 2), colours, [1] * 8)
    write("oversized.gif", big[:6] + struct.pack("<HH", 9000, 9000) + big[10:])
    write("truncated.gif", big[:len(big) - 8])
    write("text.txt", b"not a picture at all\n")
    write("empty", b"")


if __name__ == "__main__":
    main()
