#!/usr/bin/python3
"""Renders the tweak panel's animations with rlottie into one PNG contact sheet.

Each row is one control: frames 0, 32, 64, 96 and 127 of its value animation over its
background animation at half opacity, and the last cell with the background at full opacity
(as when hovered), all on the panel's colour and at the size given on the command line
(pixels per canvas unit; the panel draws them at about a third).

Usage: /usr/bin/python3 tools/animations/preview.py out.png [scale] [animations folder]
"""

import ctypes
import ctypes.util
import os
import struct
import sys
import zlib

PANEL = (0x17, 0x17, 0x17)
CONTROLS = ["Punch_New3", "Attack", "Release", "Ratio", "Harmonics", "Shape", "Tilt",
            "Preserve_L", "Preserve_R"]
FRAMES = [0, 32, 64, 96, 127]

lib = ctypes.CDLL(ctypes.util.find_library("rlottie") or "librlottie.so.0-1")
lib.lottie_animation_from_data.restype = ctypes.c_void_p
lib.lottie_animation_from_data.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p]
lib.lottie_animation_render.argtypes = [ctypes.c_void_p, ctypes.c_size_t,
                                        ctypes.POINTER(ctypes.c_uint32), ctypes.c_size_t,
                                        ctypes.c_size_t, ctypes.c_size_t]
lib.lottie_animation_get_size.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_size_t),
                                          ctypes.POINTER(ctypes.c_size_t)]
lib.lottie_animation_destroy.argtypes = [ctypes.c_void_p]


def render(text, key, frame, width, height):
    handle = lib.lottie_animation_from_data(text, key.encode(), b"")
    if not handle:
        raise SystemExit(f"rlottie cannot parse {key}")
    buffer = (ctypes.c_uint32 * (width * height))()
    lib.lottie_animation_render(handle, frame, buffer, width, height, width * 4)
    lib.lottie_animation_destroy(handle)
    return list(buffer)


def over(pixels, layer, alpha):
    """Premultiplied ARGB layer over an RGB picture, with an extra layer opacity."""
    for index, argb in enumerate(layer):
        a = ((argb >> 24) & 255) / 255.0 * alpha
        if a == 0:
            continue
        r, g, b = pixels[index]
        sr = ((argb >> 16) & 255) * alpha
        sg = ((argb >> 8) & 255) * alpha
        sb = (argb & 255) * alpha
        pixels[index] = (sr + r * (1 - a), sg + g * (1 - a), sb + b * (1 - a))


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(int(max(0, min(255, round(c)))) for p in row for c in p)
                   for row in rows)
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data
                                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n")
        file.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        file.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        file.write(chunk(b"IEND", b""))


def main():
    out = sys.argv[1]
    scale = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[3] if len(sys.argv) > 3 else os.path.join(here, "..", "..", "assets",
                                                                 "animations")
    cells = []
    for name in CONTROLS:
        with open(os.path.join(folder, name + ".json"), "rb") as file:
            value = file.read()
        with open(os.path.join(folder, name + "_BG.json"), "rb") as file:
            background = file.read()
        handle = lib.lottie_animation_from_data(value, name.encode(), b"")
        w, h = ctypes.c_size_t(), ctypes.c_size_t()
        lib.lottie_animation_get_size(handle, ctypes.byref(w), ctypes.byref(h))
        lib.lottie_animation_destroy(handle)
        width, height = int(w.value * scale), int(h.value * scale)
        back = render(background, name + "_BG", 0, width, height)
        row = []
        for frame, alpha in [(f, 0.5) for f in FRAMES] + [(FRAMES[2], 1.0)]:
            pixels = [PANEL] * (width * height)
            over(pixels, back, alpha)
            over(pixels, render(value, name, frame, width, height), 1.0)
            row.append((width, height, pixels))
        cells.append(row)

    gap = 6
    sheet_w = max(sum(c[0] + gap for c in row) for row in cells) + gap
    sheet_h = sum(row[0][1] + gap for row in cells) + gap
    sheet = [[(40, 40, 40)] * sheet_w for _ in range(sheet_h)]
    y = gap
    for row in cells:
        x = gap
        for width, height, pixels in row:
            for j in range(height):
                sheet[y + j][x:x + width] = pixels[j * width:(j + 1) * width]
            x += width + gap
        y += row[0][1] + gap
    write_png(out, sheet_w, sheet_h, sheet)


if __name__ == "__main__":
    main()
