#!/usr/bin/python3
"""Draws every PNG picture of the editor into assets/images/.

Run with Debian's interpreter: /usr/bin/python3 tools/art/make_pictures.py
Needs python3-cairo, python3-numpy and fonts-inter. The pictures are drawn on the editor's 520 x 644
design canvas at three times its size, so one design unit is three pixels.
"""

import argparse
import math
import os
import subprocess
import sys

import cairo
import numpy

SCALE = 3
CANVAS_W, CANVAS_H = 520, 644

TEXT_GREY = 0xC7C7C7
HIGHLIGHT = 0xFDFB97
DARK_FILL = 0x393939
OUTLINE = 0x606060

ICON_GREY = 0x888888
ICON_YELLOW = 0xFDFC98
ICON_DIM = 0x4E4E4E

FONTS = {
    "light": "Inter Light",
    "regular": "Inter",
    "medium": "Inter Medium",
    "semibold": "Inter Semi Bold",
}

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT_DIR = os.path.join(REPO, "assets", "images")


# ---------------------------------------------------------------------------- helpers


def rgb(hex_colour, alpha=1.0):
    return ((hex_colour >> 16) & 255) / 255.0, ((hex_colour >> 8) & 255) / 255.0, (
        hex_colour & 255
    ) / 255.0, alpha


def set_colour(ctx, hex_colour, alpha=1.0):
    ctx.set_source_rgba(*rgb(hex_colour, alpha))


def check_fonts():
    """Cairo falls back to any font silently; refuse to draw with the wrong one."""
    for family in FONTS.values():
        found = subprocess.run(
            ["fc-match", "-f", "%{family}", family], capture_output=True, text=True, check=True
        ).stdout
        if not found.startswith("Inter"):
            sys.exit(f"font '{family}' not found (got '{found}'): apt-get install fonts-inter")


def set_font(ctx, face, size):
    ctx.select_font_face(FONTS[face], cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    options = cairo.FontOptions()
    options.set_antialias(cairo.ANTIALIAS_GRAY)
    options.set_hint_style(cairo.HINT_STYLE_NONE)
    options.set_hint_metrics(cairo.HINT_METRICS_OFF)
    ctx.set_font_options(options)


def text_width(ctx, text, tracking=0.0):
    if tracking == 0.0:
        return ctx.text_extents(text).x_advance
    advances = [ctx.text_extents(ch).x_advance for ch in text]
    return sum(advances) + tracking * (len(text) - 1)


def draw_text(ctx, text, x, baseline, align="left", tracking=0.0):
    """Draws one line; tracking adds space between letters, in user units."""
    width = text_width(ctx, text, tracking)
    if align == "center":
        x -= width / 2.0
    elif align == "right":
        x -= width
    if tracking == 0.0:
        ctx.move_to(x, baseline)
        ctx.text_path(text)
    else:
        for ch in text:
            ctx.move_to(x, baseline)
            ctx.text_path(ch)
            x += ctx.text_extents(ch).x_advance + tracking
    ctx.fill()
    return width


def baseline_for_centre(ctx, centre_y, sample="x"):
    """Baseline that puts the middle of the sample glyph's ink at centre_y."""
    ext = ctx.text_extents(sample)
    return centre_y - (ext.y_bearing + ext.height / 2.0)


def rounded_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2.0, h / 2.0)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def hairline(ctx, x0, x1, y, hex_colour, alpha, width=0.5, fade=0.0):
    """A horizontal rule; fade is the length over which each end fades out."""
    if fade > 0.0:
        grad = cairo.LinearGradient(x0, y, x1, y)
        span = x1 - x0
        grad.add_color_stop_rgba(0.0, *rgb(hex_colour, 0.0))
        grad.add_color_stop_rgba(fade / span, *rgb(hex_colour, alpha))
        grad.add_color_stop_rgba(1.0 - fade / span, *rgb(hex_colour, alpha))
        grad.add_color_stop_rgba(1.0, *rgb(hex_colour, 0.0))
        ctx.set_source(grad)
    else:
        set_colour(ctx, hex_colour, alpha)
    ctx.rectangle(x0, y - width / 2.0, x1 - x0, width)
    ctx.fill()


def prefilter(surface, cells=1):
    """The framework scales pictures down by sampling them bilinearly, without averaging: at a
    third of the size it reads one pixel in nine. A 3 x 3 box blur beforehand makes that pixel
    the average of its block, so thin lines and small text survive the reduction. Each cell
    of a stacked picture is blurred on its own, so no cell bleeds into the next."""
    surface.flush()
    width, height = surface.get_width(), surface.get_height()
    pixels = numpy.ndarray(
        (height, surface.get_stride() // 4, 4), numpy.uint8, surface.get_data()
    )[:, :width, :]
    cell_height = height // cells
    for cell in range(cells):
        rows = slice(cell * cell_height, (cell + 1) * cell_height)
        block = pixels[rows].astype(numpy.float32)  # premultiplied, so averaging is exact
        padded = numpy.pad(block, ((1, 1), (1, 1), (0, 0)), mode="edge")
        across = padded[:, :-2] + padded[:, 1:-1] + padded[:, 2:]
        blurred = (across[:-2] + across[1:-1] + across[2:]) / 9.0
        pixels[rows] = numpy.clip(numpy.rint(blurred), 0, 255).astype(numpy.uint8)
    surface.mark_dirty()


def save(surface, path, cells=1):
    prefilter(surface, cells)
    surface.write_to_png(path)


def design_surface(fmt=cairo.FORMAT_ARGB32):
    surface = cairo.ImageSurface(fmt, CANVAS_W * SCALE, CANVAS_H * SCALE)
    ctx = cairo.Context(surface)
    ctx.scale(SCALE, SCALE)
    return surface, ctx


# ------------------------------------------------------------------------- background


def draw_background(ctx):
    # Base: a neutral charcoal that darkens a little towards the bottom.
    base = cairo.LinearGradient(0, 0, 0, CANVAS_H)
    base.add_color_stop_rgb(0.0, *rgb(0x1C1C1E)[:3])
    base.add_color_stop_rgb(0.45, *rgb(0x19191B)[:3])
    base.add_color_stop_rgb(1.0, *rgb(0x141415)[:3])
    ctx.set_source(base)
    ctx.paint()

    # Soft light behind the pad, so the centre of the editor reads as the stage.
    glow = cairo.RadialGradient(260, 330, 0, 260, 330, 300)
    glow.add_color_stop_rgba(0.0, 1, 1, 1, 0.035)
    glow.add_color_stop_rgba(0.6, 1, 1, 1, 0.012)
    glow.add_color_stop_rgba(1.0, 1, 1, 1, 0.0)
    ctx.set_source(glow)
    ctx.paint()

    draw_header(ctx)
    draw_preset_bar(ctx)
    draw_pad_marks(ctx)
    draw_footer(ctx)
    draw_grip(ctx)

    # Darker corners keep the eye inside.
    vignette = cairo.RadialGradient(260, 322, 260, 260, 322, 480)
    vignette.add_color_stop_rgba(0.0, 0, 0, 0, 0.0)
    vignette.add_color_stop_rgba(1.0, 0, 0, 0, 0.28)
    ctx.set_source(vignette)
    ctx.paint()


def draw_header(ctx):
    # The top strip holding the logo and the preset bar sits a step darker.
    top = 88.0
    band = cairo.LinearGradient(0, 0, 0, top)
    band.add_color_stop_rgba(0.0, 0, 0, 0, 0.30)
    band.add_color_stop_rgba(1.0, 0, 0, 0, 0.22)
    ctx.set_source(band)
    ctx.rectangle(0, 0, CANVAS_W, top)
    ctx.fill()
    hairline(ctx, 0, CANVAS_W, top - 0.25, 0x000000, 0.55, width=0.5)
    hairline(ctx, 0, CANVAS_W, top + 0.25, 0xFFFFFF, 0.045, width=0.5)

    # A quiet descriptor opposite the logo.
    set_font(ctx, "regular", 7.5)
    set_colour(ctx, 0x6E6E70)
    baseline = baseline_for_centre(ctx, 30.0, "x")
    draw_text(ctx, "parallel compressor", 470, baseline, align="right", tracking=1.1)


def draw_preset_bar(ctx):
    # The well that holds the load button, the preset name, prev/next and save.
    x, y, w, h = 80.0, 54.0, 360.0, 22.0
    rounded_rect(ctx, x, y, w, h, h / 2)
    fill = cairo.LinearGradient(0, y, 0, y + h)
    fill.add_color_stop_rgb(0.0, *rgb(0x0E0E0F)[:3])
    fill.add_color_stop_rgb(1.0, *rgb(0x131314)[:3])
    ctx.set_source(fill)
    ctx.fill_preserve()
    ctx.set_line_width(0.6)
    set_colour(ctx, 0x2F2F31)
    ctx.stroke()
    # Light catching the lower lip of the well.
    ctx.save()
    rounded_rect(ctx, x, y, w, h, h / 2)
    ctx.clip()
    rounded_rect(ctx, x + 0.3, y + 1.0, w - 0.6, h - 0.7, h / 2)
    ctx.set_line_width(0.5)
    set_colour(ctx, 0x000000, 0.5)
    ctx.stroke()
    ctx.restore()

    # Dividers between the load button, the name and the stepping buttons.
    for divider_x in (104.5, 376.5, 415.5):
        grad = cairo.LinearGradient(0, y + 4, 0, y + h - 4)
        grad.add_color_stop_rgba(0.0, *rgb(0x3A3A3C, 0.0))
        grad.add_color_stop_rgba(0.5, *rgb(0x3A3A3C, 1.0))
        grad.add_color_stop_rgba(1.0, *rgb(0x3A3A3C, 0.0))
        ctx.set_source(grad)
        ctx.rectangle(divider_x - 0.25, y + 4, 0.5, h - 8)
        ctx.fill()

    # The bar's own quick-step zones near its left end.
    set_colour(ctx, 0x4A4A4C)
    ctx.set_line_width(0.9)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    for cx, direction in ((124.0, -1), (144.0, 1)):
        ctx.move_to(cx - direction * 1.2, 62.0)
        ctx.line_to(cx + direction * 1.2, 64.5)
        ctx.line_to(cx - direction * 1.2, 67.0)
        ctx.stroke()


def draw_pad_marks(ctx):
    # Scale ticks above the pad at every tenth of the amount, where the knob's centre lands.
    for k in range(11):
        x = 75 + 10.75 + k * 35.0
        major = k in (0, 5, 10)
        length = 4.0 if major else 2.5
        set_colour(ctx, 0x4A4A4C if major else 0x353537)
        ctx.rectangle(x - 0.3, 147.0 - length, 0.6, length)
        ctx.fill()


def draw_footer(ctx):
    top = 586.0
    band = cairo.LinearGradient(0, top, 0, CANVAS_H)
    band.add_color_stop_rgba(0.0, 0, 0, 0, 0.22)
    band.add_color_stop_rgba(1.0, 0, 0, 0, 0.32)
    ctx.set_source(band)
    ctx.rectangle(0, top, CANVAS_W, CANVAS_H - top)
    ctx.fill()
    hairline(ctx, 0, CANVAS_W, top - 0.25, 0xFFFFFF, 0.045, width=0.5)
    hairline(ctx, 0, CANVAS_W, top + 0.25, 0x000000, 0.55, width=0.5)

    # Tracks under the two panel sliders: the sliders draw only the value line and dot.
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for x0, x1 in ((93.0, 181.0), (336.0, 424.0)):
        ctx.set_line_width(1.5)
        set_colour(ctx, 0x000000, 0.55)
        ctx.move_to(x0, 616.5)
        ctx.line_to(x1, 616.5)
        ctx.stroke()
        ctx.set_line_width(1.1)
        set_colour(ctx, 0x343436)
        ctx.move_to(x0, 616.0)
        ctx.line_to(x1, 616.0)
        ctx.stroke()
        for tick_x in (x0, (x0 + x1) / 2.0, x1):
            set_colour(ctx, 0x3C3C3E)
            ctx.rectangle(tick_x - 0.3, 620.0, 0.6, 2.0)
            ctx.fill()

    # A recess under the calibrate button.
    x, y, w, h = 219.0, 605.0, 82.0, 24.0
    shadow = cairo.LinearGradient(0, y, 0, y + h + 3)
    shadow.add_color_stop_rgba(0.0, 0, 0, 0, 0.0)
    shadow.add_color_stop_rgba(1.0, 0, 0, 0, 0.35)
    rounded_rect(ctx, x - 1, y + 1.5, w + 2, h + 1.5, (h + 1.5) / 2)
    ctx.set_source(shadow)
    ctx.fill()


def draw_grip(ctx):
    # The window's resize grip is invisible; three short diagonals say it is there.
    set_colour(ctx, 0x3E3E40)
    ctx.set_line_width(0.8)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for inset in (0.0, 4.0, 8.0):
        ctx.move_to(514.0 - 12.0 + inset, 638.0)
        ctx.line_to(514.0, 638.0 - 12.0 + inset)
        ctx.stroke()


def make_background(path):
    surface, ctx = design_surface(cairo.FORMAT_RGB24)
    draw_background(ctx)
    save(surface, path)


# ------------------------------------------------------------------------ wordmark


def draw_wordmark(ctx, x_centre, y_centre, cap_height, alpha, colour=0xFFFFFF):
    """OXAL-2 with its O drawn as a power ring: the logo is also the bypass switch."""
    set_font(ctx, "semibold", cap_height / 0.727)
    tracking = cap_height * 0.28
    ring_r = cap_height * 0.56
    ring_w = cap_height * 0.19
    rest = "XAL"
    suffix = "2"
    gap = cap_height * 0.3
    dash_w = cap_height * 0.48
    width_rest = text_width(ctx, rest, tracking)
    set_font(ctx, "light", cap_height / 0.727)
    width_suffix = text_width(ctx, suffix)
    total = 2 * ring_r + tracking + width_rest + gap + dash_w + gap + width_suffix
    x = x_centre - total / 2.0
    baseline = y_centre + cap_height / 2.0

    set_colour(ctx, colour, alpha)
    # Ring with an opening at the top and a short stem through it.
    cx, cy = x + ring_r, y_centre
    ctx.set_line_width(ring_w)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    opening = math.radians(38)
    ctx.arc(cx, cy, ring_r - ring_w / 2, -math.pi / 2 + opening, 1.5 * math.pi - opening)
    ctx.stroke()
    ctx.move_to(cx, cy - ring_r - ring_w * 0.1)
    ctx.line_to(cx, cy - ring_r * 0.18)
    ctx.stroke()
    x += 2 * ring_r + tracking

    set_font(ctx, "semibold", cap_height / 0.727)
    draw_text(ctx, rest, x, baseline, tracking=tracking)
    x += width_rest + gap
    ctx.rectangle(x, y_centre - ring_w * 0.35, dash_w, ring_w * 0.7)
    ctx.fill()
    x += dash_w + gap
    set_font(ctx, "light", cap_height / 0.727)
    draw_text(ctx, suffix, x, baseline)


def make_bypass_button(path):
    # Three cells of 252 x 54; the button shows cell 2 at rest and the faint cell 0 on hover.
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, 252, 162)
    ctx = cairo.Context(surface)
    for cell, alpha in enumerate((77, 102, 179)):
        ctx.save()
        ctx.translate(0, cell * 54)
        ctx.scale(SCALE, SCALE)
        draw_wordmark(ctx, 42.0, 9.0, 9.5, alpha / 255.0)
        ctx.restore()
    save(surface, path, cells=3)


# -------------------------------------------------------------------- bypass overlay


def make_bypass_overlay(path):
    surface, ctx = design_surface()
    # Almost black, with the editor only just showing through at the centre.
    ctx.set_source_rgba(*rgb(0x0B0B0C, 0.955))
    ctx.paint()
    edge = cairo.RadialGradient(260, 322, 150, 260, 322, 470)
    edge.add_color_stop_rgba(0.0, 0, 0, 0, 0.0)
    edge.add_color_stop_rgba(1.0, 0, 0, 0, 0.6)
    ctx.set_operator(cairo.OPERATOR_OVER)
    ctx.set_source(edge)
    ctx.paint()

    centre_y = 322.0
    draw_wordmark(ctx, 260.0, centre_y - 38.0, 7.0, 0.42)

    set_font(ctx, "light", 17.0)
    set_colour(ctx, 0xD6D6D6)
    baseline = baseline_for_centre(ctx, centre_y - 6.0, "x")
    caption_w = draw_text(ctx, "bypassed", 260.0, baseline, align="center", tracking=3.2)

    set_font(ctx, "regular", 8.5)
    set_colour(ctx, 0x8A8A8A)
    baseline = baseline_for_centre(ctx, centre_y + 14.0, "x")
    draw_text(ctx, "click anywhere to continue", 260.0, baseline, align="center", tracking=0.9)

    # Rules either side of the caption, fading away from it.
    gap = 16.0
    length = 92.0
    left_end = 260.0 - caption_w / 2.0 - gap
    right_start = 260.0 + caption_w / 2.0 + gap
    for x0, x1, inner_at_end in ((left_end - length, left_end, True), (right_start, right_start + length, False)):
        grad = cairo.LinearGradient(x0, 0, x1, 0)
        grad.add_color_stop_rgba(0.0, *rgb(0x6A6A6A, 1.0 if not inner_at_end else 0.0))
        grad.add_color_stop_rgba(1.0, *rgb(0x6A6A6A, 1.0 if inner_at_end else 0.0))
        ctx.set_source(grad)
        ctx.rectangle(x0, centre_y - 6.0 - 0.25, x1 - x0, 0.5)
        ctx.fill()
    save(surface, path)


# ---------------------------------------------------------------- calibrate filmstrip

FLAP_CELLS = 14
CELL_W, CELL_H = 258, 84
SUPER = 4  # the flap is drawn four times finer and then reduced, for smooth edges


def draw_flap_face(label, open_face):
    """One flat face of the pill at the supersampled size (3x design units x SUPER)."""
    w, h = CELL_W * SUPER, CELL_H * SUPER
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surface)
    ctx.scale(SCALE * SUPER, SCALE * SUPER)
    # Pill in design units inside the 86 x 28 cell.
    px, py, pw, ph = 4.0, 3.0, 78.0, 22.0
    rounded_rect(ctx, px, py, pw, ph, ph / 2)
    fill = cairo.LinearGradient(0, py, 0, py + ph)
    if open_face:
        fill.add_color_stop_rgb(0.0, *rgb(0x35352E)[:3])
        fill.add_color_stop_rgb(1.0, *rgb(0x27271F)[:3])
    else:
        fill.add_color_stop_rgb(0.0, *rgb(0x333335)[:3])
        fill.add_color_stop_rgb(1.0, *rgb(0x252527)[:3])
    ctx.set_source(fill)
    ctx.fill()

    # Outline and a highlight along the top edge.
    rounded_rect(ctx, px + 0.4, py + 0.4, pw - 0.8, ph - 0.8, (ph - 0.8) / 2)
    ctx.set_line_width(0.8)
    if open_face:
        set_colour(ctx, HIGHLIGHT, 0.55)
    else:
        set_colour(ctx, OUTLINE)
    ctx.stroke()
    ctx.save()
    rounded_rect(ctx, px + 0.8, py + 0.8, pw - 1.6, ph - 1.6, (ph - 1.6) / 2)
    ctx.clip()
    rounded_rect(ctx, px + 0.8, py + 1.4, pw - 1.6, ph - 1.6, (ph - 1.6) / 2)
    ctx.set_line_width(0.6)
    set_colour(ctx, 0xFFFFFF, 0.07)
    ctx.stroke()
    ctx.restore()

    colour = HIGHLIGHT if open_face else TEXT_GREY
    set_font(ctx, "medium", 10.5)
    set_colour(ctx, colour)
    word_w = text_width(ctx, label, 0.55)
    chevron_w = 5.0
    spacing = 4.5
    total = word_w + spacing + chevron_w
    x = 43.0 - total / 2.0
    centre_y = py + ph / 2.0
    draw_text(ctx, label, x, baseline_for_centre(ctx, centre_y, "x"), tracking=0.55)

    # Chevron: up while closed (the panel opens above), down while open.
    cx = x + word_w + spacing + chevron_w / 2.0
    dy = 1.2 if not open_face else -1.2
    ctx.set_line_width(1.1)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.move_to(cx - chevron_w / 2.0, centre_y + dy)
    ctx.line_to(cx, centre_y - dy)
    ctx.line_to(cx + chevron_w / 2.0, centre_y + dy)
    ctx.stroke()
    return surface


def draw_flap_cell(front, back, theta):
    """The flap turned by theta about its horizontal axis, seen in perspective."""
    w, h = CELL_W * SUPER, CELL_H * SUPER
    cell = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(cell)
    cx, cy = w / 2.0, h / 2.0
    distance = 5.0 * h
    cos_t, sin_t = math.cos(theta), math.sin(theta)
    showing_back = cos_t < 0.0
    face = back if showing_back else front

    for row in range(h):
        ys = row + 0.5 - cy
        denom = distance * cos_t - ys * sin_t
        if abs(denom) < 1e-9:
            continue
        v = ys * distance / denom
        if abs(v) > h / 2.0:
            continue
        k = distance / (distance + v * sin_t)
        if k <= 0.0:
            continue
        source_row = (cy - v) if showing_back else (cy + v)
        pattern = cairo.SurfacePattern(face)
        pattern.set_filter(cairo.FILTER_BILINEAR)
        # Pattern space from cell space: x' = (x - cx) / k + cx, y' = y - row + source_row - 0.5.
        pattern.set_matrix(cairo.Matrix(1.0 / k, 0.0, 0.0, 1.0, cx - cx / k, source_row - 0.5 - row))
        ctx.save()
        ctx.rectangle(0, row, w, 1)
        ctx.clip()
        ctx.set_source(pattern)
        ctx.paint()
        ctx.restore()

    # The flap darkens as it turns away from the viewer, more so on its far half.
    shade = 0.62 * (1.0 - abs(cos_t))
    if shade > 0.0:
        grad = cairo.LinearGradient(0, 0, 0, h)
        lit_top = sin_t > 0.0
        grad.add_color_stop_rgba(0.0, 0, 0, 0, shade * (0.7 if lit_top else 1.0))
        grad.add_color_stop_rgba(1.0, 0, 0, 0, shade * (1.0 if lit_top else 0.7))
        ctx.set_operator(cairo.OPERATOR_ATOP)
        ctx.set_source(grad)
        ctx.paint()
    return cell


def make_calibrate_filmstrip(path):
    front = draw_flap_face("tweak", open_face=False)
    back = draw_flap_face("close", open_face=True)
    strip = cairo.ImageSurface(cairo.FORMAT_ARGB32, CELL_W, CELL_H * FLAP_CELLS)
    ctx = cairo.Context(strip)
    for index in range(FLAP_CELLS):
        theta = math.pi * index / (FLAP_CELLS - 1)
        cell = draw_flap_cell(front, back, theta)
        ctx.save()
        ctx.rectangle(0, index * CELL_H, CELL_W, CELL_H)
        ctx.clip()
        ctx.translate(0, index * CELL_H)
        ctx.scale(1.0 / SUPER, 1.0 / SUPER)
        pattern = cairo.SurfacePattern(cell)
        pattern.set_filter(cairo.FILTER_GOOD)
        ctx.set_source(pattern)
        ctx.paint()
        ctx.restore()
    save(strip, path, cells=FLAP_CELLS)


# ----------------------------------------------------------------------------- icons

ICON = 54.0
STROKE = 5.0
RING_R = 22.5
RING_W = 3.6


def icon_stroke(ctx, width=STROKE):
    ctx.set_line_width(width)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


def ring(ctx):
    ctx.arc(27, 27, RING_R, 0, 2 * math.pi)
    icon_stroke(ctx, RING_W)


def icon_chevron(ctx, direction):
    """direction +1 points left, -1 points right."""
    tip = 27 - direction * 6.5
    back = 27 + direction * 6.5
    ctx.move_to(back, 13.5)
    ctx.line_to(tip, 27)
    ctx.line_to(back, 40.5)
    icon_stroke(ctx, 5.5)


def tray(ctx):
    ctx.move_to(9.5, 31)
    ctx.line_to(9.5, 44.5)
    ctx.line_to(44.5, 44.5)
    ctx.line_to(44.5, 31)
    icon_stroke(ctx)


def icon_save(ctx):
    tray(ctx)
    ctx.move_to(27, 36)
    ctx.line_to(27, 9)
    icon_stroke(ctx)
    ctx.move_to(18, 18)
    ctx.line_to(27, 9)
    ctx.line_to(36, 18)
    icon_stroke(ctx)


def icon_load(ctx):
    tray(ctx)
    ctx.move_to(27, 9)
    ctx.line_to(27, 36)
    icon_stroke(ctx)
    ctx.move_to(18, 27)
    ctx.line_to(27, 36)
    ctx.line_to(36, 27)
    icon_stroke(ctx)


def icon_reset(ctx):
    # An open circle running anticlockwise with its head at the upper right.
    r = 15.5
    head_at = math.radians(-62)
    ctx.arc(27, 27, r, head_at, math.radians(212))
    icon_stroke(ctx)
    ex, ey = 27 + r * math.cos(head_at), 27 + r * math.sin(head_at)
    tx, ty = math.sin(head_at), -math.cos(head_at)  # travel direction, anticlockwise
    nx, ny = math.cos(head_at), math.sin(head_at)
    ctx.move_to(ex + tx * 8.0, ey + ty * 8.0)
    ctx.line_to(ex + nx * 7.0 - tx * 1.5, ey + ny * 7.0 - ty * 1.5)
    ctx.line_to(ex - nx * 7.0 - tx * 1.5, ey - ny * 7.0 - ty * 1.5)
    ctx.close_path()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_width(1.5)
    ctx.fill_preserve()
    ctx.stroke()


def icon_save_default(ctx):
    ring(ctx)
    # Floppy disk: body with a clipped corner, shutter at the top, label at the bottom.
    x0, y0, s, cut = 16.0, 16.0, 22.0, 5.5
    ctx.move_to(x0 + 2, y0)
    ctx.line_to(x0 + s - cut, y0)
    ctx.line_to(x0 + s, y0 + cut)
    ctx.line_to(x0 + s, y0 + s - 2)
    ctx.arc(x0 + s - 2, y0 + s - 2, 2, 0, math.pi / 2)
    ctx.line_to(x0 + 2, y0 + s)
    ctx.arc(x0 + 2, y0 + s - 2, 2, math.pi / 2, math.pi)
    ctx.line_to(x0, y0 + 2)
    ctx.arc(x0 + 2, y0 + 2, 2, math.pi, 1.5 * math.pi)
    ctx.close_path()
    icon_stroke(ctx, 3.2)
    ctx.rectangle(x0 + 5.5, y0, 8.5, 6.0)
    ctx.fill()
    ctx.rectangle(x0 + 5.0, y0 + 12.5, 12.0, 9.5)
    ctx.fill()


def icon_info(ctx):
    ring(ctx)
    ctx.arc(27, 17.2, 2.9, 0, 2 * math.pi)
    ctx.fill()
    ctx.move_to(27, 24.5)
    ctx.line_to(27, 37.5)
    icon_stroke(ctx, 5.0)


def icon_solo(ctx):
    ring(ctx)
    set_font(ctx, "semibold", 28.0)
    ext = ctx.text_extents("S")
    x = 27 - (ext.x_bearing + ext.width / 2.0)
    y = 27 - (ext.y_bearing + ext.height / 2.0)
    ctx.move_to(x, y)
    ctx.text_path("S")
    ctx.fill()


ICONS = [
    ("icon_prev.png", lambda ctx: icon_chevron(ctx, 1)),
    ("icon_next.png", lambda ctx: icon_chevron(ctx, -1)),
    ("icon_save.png", icon_save),
    ("icon_load.png", icon_load),
    ("icon_reset.png", icon_reset),
    ("icon_savedefault.png", icon_save_default),
    ("icon_info.png", icon_info),
    ("icon_solo.png", icon_solo),
]


def make_icon(path, draw):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, 54, 162)
    ctx = cairo.Context(surface)
    for cell, colour in enumerate((ICON_GREY, ICON_YELLOW, ICON_DIM)):
        ctx.save()
        ctx.translate(0, cell * 54)
        ctx.rectangle(0, 0, 54, 54)
        ctx.clip()
        set_colour(ctx, colour)
        draw(ctx)
        ctx.restore()
    save(surface, path, cells=3)


# ------------------------------------------------------------------------------ main


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", default=OUT_DIR, help="folder for the PNG files")
    args = parser.parse_args()
    check_fonts()
    os.makedirs(args.out, exist_ok=True)

    make_background(os.path.join(args.out, "background.png"))
    make_bypass_overlay(os.path.join(args.out, "bypass_overlay.png"))
    make_bypass_button(os.path.join(args.out, "bypass_button.png"))
    make_calibrate_filmstrip(os.path.join(args.out, "calibrate_filmstrip.png"))
    for name, draw in ICONS:
        make_icon(os.path.join(args.out, name), draw)


if __name__ == "__main__":
    main()
