#!/usr/bin/python3
"""Composes the pictures of assets/images/ with stand-ins for the editor's controls, so the
pictures can be judged together before the editor exists. Writes PNGs to --out.

  closed.png / open.png / bypassed.png  the editor at 1.5x, tweak panel closed or open
  bounds.png                            the background with every control's bounds
  filmstrip.png, icons.png, logo.png    the multi-cell pictures, enlarged on the canvas colour
"""

import argparse
import math
import os

import cairo

import make_pictures as mp

# Bounds on the 520 x 644 canvas, panel closed (A) and open (B).
LAYOUT = {
    "help labels": (34, 100, 452, 30),
    "presetCombo": (105, 56, 310, 17),
    "prev": (380, 57, 16, 16),
    "next": (395, 57, 16, 16),
    "load": (85, 57, 16, 16),
    "save": (420, 57, 16, 16),
    "reset": (496, 56, 18, 18),
    "savedefault": (478, 56, 18, 18),
    "info": (458, 56, 18, 18),
    "solo": (31, 56, 18, 18),
    "oversample": (8, 56, 21, 19),
    "calibrate": (217, 603, 86, 28),
    "openBypass": (40, 3, 84, 54),
    "outputSlider": (331, 611, 99, 10),
    "autogainSlider": (88, 611, 98, 10),
    "outputValue": (431, 608, 60, 15),
    "autogainValue": (29, 608, 60, 15),
    "wet": (230, 124, 60, 20),
}
LAYOUT_A = {"pad": (75, 149, 370, 370), "min": (30, 318, 45, 30), "max": (448, 318, 45, 30),
            "dry": (230, 522, 60, 20), "bottomHelp": (34, 538, 452, 30)}
LAYOUT_B = {"pad": (75, 149, 370, 295), "min": (30, 280, 45, 30), "max": (448, 280, 45, 30),
            "dry": (230, 447, 60, 20), "bottomHelp": (34, 465, 452, 30),
            "advancedPanel": (25, 494, 470, 75)}

JUCE_HEIGHT_TO_EM = 1.0 / 1.21  # the framework's font height spans ascent plus descent

# The framework draws pictures with bilinear sampling and no averaging when it scales them
# down, in software and through OpenGL alike; so does this preview.
FILTER = cairo.FILTER_BILINEAR


def load(name):
    return cairo.ImageSurface.create_from_png(os.path.join(mp.OUT_DIR, name))


def draw_cell(ctx, image, cells, index, bounds):
    """A cell of a stacked picture fitted into bounds, centred, keeping its aspect."""
    x, y, w, h = bounds
    cw, ch = image.get_width(), image.get_height() / cells
    k = min(w / cw, h / ch)
    ctx.save()
    ctx.translate(x + (w - cw * k) / 2, y + (h - ch * k) / 2)
    ctx.scale(k, k)
    ctx.rectangle(0, 0, cw, ch)
    ctx.clip()
    pattern = cairo.SurfacePattern(image)
    pattern.set_filter(FILTER)
    pattern.set_matrix(cairo.Matrix(y0=index * ch))
    ctx.set_source(pattern)
    ctx.paint()
    ctx.restore()


def label(ctx, text, bounds, height, colour, justify="centre", face="regular"):
    x, y, w, h = bounds
    mp.set_font(ctx, face, height * JUCE_HEIGHT_TO_EM)
    mp.set_colour(ctx, colour)
    lines = text.split("\n")
    line_h = height
    top = y + h / 2 - line_h * len(lines) / 2
    for i, line in enumerate(lines):
        baseline = mp.baseline_for_centre(ctx, top + line_h * (i + 0.5), "x")
        if justify == "centre":
            mp.draw_text(ctx, line, x + w / 2, baseline, align="center")
        elif justify == "right":
            mp.draw_text(ctx, line, x + w, baseline, align="right")
        else:
            mp.draw_text(ctx, line, x, baseline)


def pad_background(ctx, bounds):
    x, y, w, h = bounds
    colour = 0x424242
    ctx.save()
    ctx.translate(x, y)
    ctx.rectangle(0, 0, w, h)
    ctx.clip()
    mp.set_colour(ctx, colour)
    ctx.set_line_width(1)
    ctx.rectangle(0.5, 0.5, w - 1, h - 1)
    ctx.stroke()
    hw, hh = w // 2, h // 2
    arms = [((hw - 1, -20, 1, hh + 20), (hw, 10, 0), (hw, hh, 1)),
            ((hw - 1, hh, 1, hh + 20), (hw, hh, 1), (hw, h, 0)),
            ((0, hh, hw, 1), (10, hh, 0), (hw, hh, 1)),
            ((hw, hh, hw, 1), (hw, hh, 1), (w, hh, 0))]
    for rect, (x0, y0, a0), (x1, y1, a1) in arms:
        grad = cairo.LinearGradient(x0, y0, x1, y1)
        grad.add_color_stop_rgba(0, *mp.rgb(colour, a0))
        grad.add_color_stop_rgba(1, *mp.rgb(colour, a1))
        ctx.set_source(grad)
        ctx.rectangle(*rect)
        ctx.fill()
    ctx.restore()


def visuals(ctx, bounds, level, gain_reduction):
    x, y, w, h = bounds
    ctx.save()
    ctx.translate(x, y)
    ctx.rectangle(0, 0, w, h)
    ctx.clip()
    s = level ** 0.5
    q = s * 0.5 + 0.5
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.scale(q, q)
    ctx.translate(-w / 2, -h / 2)
    grad = cairo.RadialGradient(w / 2, h / 2, 0, w / 2, h / 2, h / 2)
    grad.add_color_stop_rgba(0, 0.9 * 0xF8 / 255, 0.9, 0.9 * 0x8C / 255, s)
    grad.add_color_stop_rgba(level * 0.5, 0.9 * 0xF8 / 255, 0.9, 0.9 * 0x8C / 255, s)
    grad.add_color_stop_rgba(level * 0.4 + 0.5, 1, 0x6D / 255, 0xA7 / 255, s * 64 / 255)
    grad.add_color_stop_rgba(1, 1, 0x6D / 255, 0xA7 / 255, 0)
    ctx.set_source(grad)
    ctx.arc(w / 2, h / 2, h / 2, 0, 2 * math.pi)
    ctx.fill()
    grad = cairo.RadialGradient(w / 2, h / 2, 0, w / 2, h / 2, h / 2)
    grad.add_color_stop_rgba(0, 1, 1, 1, s)
    grad.add_color_stop_rgba(level * 0.5, 1, 1, 1, 0)
    ctx.set_source(grad)
    ctx.arc(w / 2, h / 2, h / 2, 0, 2 * math.pi)
    ctx.fill()
    ctx.restore()
    v = gain_reduction
    b = 1 - v * 0.5
    hr = h - 20
    scale = 1.0
    for k, alpha, thick in ((b, 0.25, 1), (b ** 0.33, 0.5, 2), (b ** 0.5, 0.75, 3)):
        scale *= k
        ctx.save()
        ctx.translate(w / 2, h / 2)
        ctx.scale(scale, scale)
        ctx.set_source_rgba(1, 1, 1, alpha * math.sqrt(v))
        ctx.set_line_width(thick)
        ctx.arc(0, 0, hr / 2, 0, 2 * math.pi)
        ctx.stroke()
        ctx.restore()
    ctx.restore()


def knob(ctx, bounds, amount, mix):
    x, y, w, h = bounds
    d = 19
    cx = x + math.trunc((w - d - 0.25) * amount) + d / 2 + 1.25
    cy = y + math.trunc((h - d - 0.25) * (1 - mix)) + d / 2 + 1.25
    ctx.arc(cx, cy, d / 2 - 1, 0, 2 * math.pi)
    mp.set_colour(ctx, 0xFCFCFC)
    ctx.fill_preserve()
    ctx.set_line_width(2)
    mp.set_colour(ctx, 0x414141)
    ctx.stroke()


def panel_slider(ctx, bounds, proportion):
    x, y, w, h = bounds
    start = x + 5
    end = start + (w - 10) * proportion
    ctx.set_line_width(1.5)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    mp.set_colour(ctx, 0xFDFB97)
    ctx.move_to(start, y + h / 2)
    ctx.line_to(end, y + h / 2)
    ctx.stroke()
    mp.set_colour(ctx, 0xFFFFFF)
    ctx.arc(end, y + h / 2, 2.5, 0, 2 * math.pi)
    ctx.fill()


def tweak_panel(ctx, bounds):
    x, y, w, h = bounds
    mp.set_colour(ctx, 0x171717)
    ctx.rectangle(x, y, w, h)
    ctx.fill()
    mp.set_colour(ctx, 0xC8C8C8)
    ctx.rectangle(x, y, w, 0.25)
    ctx.rectangle(x, y + 20, w, 0.25)
    ctx.fill()
    label(ctx, "tweak panel", (x, y, w, 20), 14, 0xC7C7C7)
    # Stand-ins for the rotary controls.
    for cx in (31, 63, 111, 165, 222, 291, 360, 417, 444):
        ctx.arc(x + cx, y + 47, 11 if cx < 400 else 8, 0.75 * math.pi, 2.25 * math.pi)
        ctx.set_line_width(1.5)
        mp.set_colour(ctx, 0x5A5A5A)
        ctx.stroke()


def editor(ctx, panel_open, pictures):
    layout = dict(LAYOUT)
    layout.update(LAYOUT_B if panel_open else LAYOUT_A)
    ctx.set_source_surface(pictures["background.png"])
    ctx.get_source().set_filter(FILTER)
    ctx.save()
    ctx.scale(1 / mp.SCALE, 1 / mp.SCALE)
    ctx.set_source_surface(pictures["background.png"])
    ctx.get_source().set_filter(FILTER)
    ctx.paint()
    ctx.restore()

    label(ctx, "min", layout["min"], 16, 0xC7C7C7)
    label(ctx, "amt\n62%", layout["max"], 16, 0xC7C7C7)
    label(ctx, "dry 40%", layout["dry"], 16, 0xC7C7C7)
    label(ctx, "wet 60%", layout["wet"], 16, 0xC7C7C7)
    label(ctx, "autogain", layout["autogainValue"], 14, 0xC7C7C7, justify="right")
    label(ctx, "output", layout["outputValue"], 14, 0xC7C7C7, justify="left")
    label(ctx, "sets the compression amount and dry-wet balance", layout["help labels"], 14,
          0xC8C8C8)
    label(ctx, "resize plugin window", layout["bottomHelp"], 14, 0xC7C7C7, justify="right")
    panel_slider(ctx, layout["autogainSlider"], 0.5)
    panel_slider(ctx, layout["outputSlider"], 0.62)
    draw_cell(ctx, pictures["calibrate_filmstrip.png"], 14, 13 if panel_open else 0,
              layout["calibrate"])
    pad_background(ctx, layout["pad"])
    visuals(ctx, layout["pad"], 0.45, 0.35)
    knob(ctx, layout["pad"], 0.62, 0.6)
    if panel_open:
        tweak_panel(ctx, layout["advancedPanel"])

    # Oversampling box and the preset bar.
    mp.rounded_rect(ctx, 10, 58, 17, 15, 4)
    ctx.set_line_width(1.5)
    mp.set_colour(ctx, 0x606060)
    ctx.stroke()
    label(ctx, "2x", (8, 56, 21, 19), 12, 0xDAE088)
    mp.set_font(ctx, "regular", 11 * 1.333 * JUCE_HEIGHT_TO_EM)
    mp.set_colour(ctx, 0xC8C8C8)
    mp.draw_text(ctx, "punchy drums", 260, mp.baseline_for_centre(ctx, 64.5), align="center")
    for key, name, lit in (("prev", "icon_prev.png", False), ("next", "icon_next.png", False),
                           ("save", "icon_save.png", False), ("load", "icon_load.png", False),
                           ("reset", "icon_reset.png", False),
                           ("savedefault", "icon_savedefault.png", True),
                           ("info", "icon_info.png", True), ("solo", "icon_solo.png", False)):
        draw_cell(ctx, pictures[name], 3, 1 if lit else 0, layout[key])
    draw_cell(ctx, pictures["bypass_button.png"], 3, 2, layout["openBypass"])


def render_editor(path, panel_open, pictures, bypassed=False, scale=1.5):
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, int(520 * scale), int(644 * scale))
    ctx = cairo.Context(surface)
    ctx.scale(scale, scale)
    editor(ctx, panel_open, pictures)
    if bypassed:
        ctx.save()
        ctx.scale(1 / mp.SCALE, 1 / mp.SCALE)
        ctx.set_source_surface(pictures["bypass_overlay.png"])
        ctx.get_source().set_filter(FILTER)
        ctx.paint()
        ctx.restore()
        ctx.select_font_face("Open Sans")
        ctx.set_font_size(10 / 1.36)
        mp.set_colour(ctx, 0x777777)
        baseline = mp.baseline_for_centre(ctx, 322 + 42, "x")
        mp.draw_text(ctx, "v1.0.1", 260, baseline, align="center")
    surface.write_to_png(path)


def render_bounds(path, pictures):
    scale = 1.5
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, int(520 * scale), int(644 * scale))
    ctx = cairo.Context(surface)
    ctx.scale(scale, scale)
    ctx.save()
    ctx.scale(1 / mp.SCALE, 1 / mp.SCALE)
    ctx.set_source_surface(pictures["background.png"])
    ctx.paint()
    ctx.restore()
    ctx.set_line_width(0.5)
    for table, colour in ((LAYOUT, (0.2, 0.9, 1.0, 0.8)), (LAYOUT_A, (0.3, 1.0, 0.3, 0.8)),
                          (LAYOUT_B, (1.0, 0.4, 0.4, 0.8))):
        for bounds in table.values():
            ctx.set_source_rgba(*colour)
            ctx.rectangle(*bounds)
            ctx.stroke()
    ctx.set_source_rgba(1, 1, 0, 0.8)
    ctx.rectangle(494, 618, 26, 26)
    ctx.stroke()
    surface.write_to_png(path)


def render_zoom(path, source, crops, zoom=4):
    """Crops of a rendered editor enlarged with hard pixel edges, stacked."""
    image = cairo.ImageSurface.create_from_png(source)
    height = sum(h for _, _, _, h in crops) * zoom + 4 * len(crops)
    width = max(w for _, _, w, _ in crops) * zoom
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    ctx = cairo.Context(surface)
    y = 0
    for cx, cy, cw, ch in crops:
        ctx.save()
        ctx.rectangle(0, y, cw * zoom, ch * zoom)
        ctx.clip()
        ctx.translate(0, y)
        ctx.scale(zoom, zoom)
        ctx.set_source_surface(image, -cx, -cy)
        ctx.get_source().set_filter(cairo.FILTER_NEAREST)
        ctx.paint()
        ctx.restore()
        y += ch * zoom + 4
    surface.write_to_png(path)


def render_sheet(path, image, cells, zoom, columns=None):
    """Every cell enlarged, on the editor's colour, left to right."""
    cw, ch = image.get_width(), image.get_height() // cells
    columns = columns or cells
    rows = math.ceil(cells / columns)
    pad = 8
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, int(columns * (cw * zoom + pad) + pad),
                                 int(rows * (ch * zoom + pad) + pad))
    ctx = cairo.Context(surface)
    mp.set_colour(ctx, 0x19191B)
    ctx.paint()
    for i in range(cells):
        col, row = i % columns, i // columns
        draw_cell(ctx, image, cells, i,
                  (pad + col * (cw * zoom + pad), pad + row * (ch * zoom + pad), cw * zoom,
                   ch * zoom))
    surface.write_to_png(path)


def render_icons(path, pictures):
    names = [n for n in sorted(pictures) if n.startswith("icon_")]
    sizes = [54, 18, 16]
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, 8 + len(names) * 70, 3 * (54 + 46) + 20)
    ctx = cairo.Context(surface)
    mp.set_colour(ctx, 0x19191B)
    ctx.paint()
    for i, name in enumerate(names):
        x = 8 + i * 70
        for cell in range(3):
            draw_cell(ctx, pictures[name], 3, cell, (x, 8 + cell * 100, 54, 54))
            draw_cell(ctx, pictures[name], 3, cell, (x, 66 + cell * 100, 18, 18))
            draw_cell(ctx, pictures[name], 3, cell, (x + 24, 66 + cell * 100, 16, 16))
    surface.write_to_png(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", default=os.path.join(mp.REPO, "build", "art-preview"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    names = ["background.png", "bypass_overlay.png", "bypass_button.png",
             "calibrate_filmstrip.png"] + [name for name, _ in mp.ICONS]
    pictures = {name: load(name) for name in names}
    render_editor(os.path.join(args.out, "closed.png"), False, pictures)
    render_editor(os.path.join(args.out, "closed-093.png"), False, pictures, scale=598 / 644)
    render_editor(os.path.join(args.out, "open.png"), True, pictures)
    render_editor(os.path.join(args.out, "bypassed.png"), False, pictures, bypassed=True)
    render_zoom(os.path.join(args.out, "zoom-093.png"), os.path.join(args.out, "closed-093.png"),
                [(0, 0, 240, 80), (240, 0, 242, 80), (0, 540, 240, 58), (240, 540, 242, 58)])
    render_bounds(os.path.join(args.out, "bounds.png"), pictures)
    render_sheet(os.path.join(args.out, "filmstrip.png"), pictures["calibrate_filmstrip.png"],
                 14, 1.0, columns=2)
    render_sheet(os.path.join(args.out, "logo.png"), pictures["bypass_button.png"], 3, 1.0)
    render_icons(os.path.join(args.out, "icons.png"), pictures)


if __name__ == "__main__":
    main()
