#!/usr/bin/python3
"""Writes the Lottie animations of the tweak panel's nine rotary controls.

Each control has a value animation (yellow lines and a white handle that travel from one
end of the control's range at frame 0 to the other at frame 127) and a static background
animation of the same canvas (the area the value lines sweep, in dark olive).

Usage: /usr/bin/python3 tools/animations/make_animations.py [--check] [output folder]
The default output folder is assets/animations of this repository. With --check nothing is
written: the script fails when the folder's files differ from what it would write.
The output depends only on this script: running it twice gives the same bytes.
"""

import json
import math
import os
import sys

FRAME_RATE = 30
IN_POINT = 0
OUT_POINT = 128
LAST_FRAME = OUT_POINT - 1
MIDDLE_FRAME = 64

LINE_COLOUR = (242, 241, 145)
HANDLE_COLOUR = (246, 246, 246)
BACKGROUND_COLOUR = (57, 55, 42)
STROKE_WIDTH = 6
HANDLE_RADIUS = 9

# Cubic Bezier circle: control distance per unit radius.
KAPPA = 0.5522847498


def num(value):
    """Three decimals keep the files small and the output reproducible."""
    rounded = round(float(value), 3)
    if rounded == int(rounded):
        return int(rounded)
    return rounded


def colour(rgb):
    """Rounded up, so that a renderer that truncates channel * 255 still gets the channel."""
    return [math.ceil(c / 255.0 * 1e6) / 1e6 for c in rgb] + [1]


class Path:
    """A Lottie Bezier path: vertices with tangents relative to their vertex."""

    def __init__(self, vertices, ins, outs, closed):
        assert len(vertices) == len(ins) == len(outs)
        self.vertices = vertices
        self.ins = ins
        self.outs = outs
        self.closed = closed

    def to_json(self):
        pair = lambda p: [num(p[0]), num(p[1])]
        return {
            "i": [pair(p) for p in self.ins],
            "o": [pair(p) for p in self.outs],
            "v": [pair(p) for p in self.vertices],
            "c": self.closed,
        }

    def mirrored(self, width):
        flip = lambda p: (width - p[0], p[1])
        flip_tangent = lambda p: (-p[0], p[1])
        return Path([flip(v) for v in self.vertices], [flip_tangent(t) for t in self.ins],
                    [flip_tangent(t) for t in self.outs], self.closed)


def polyline(points, closed=False):
    zero = [(0.0, 0.0)] * len(points)
    return Path(list(points), list(zero), list(zero), closed)


def smooth(points, closed=False, corners=()):
    """Catmull-Rom through the points; vertices listed in corners keep sharp joins."""
    count = len(points)
    ins, outs = [], []
    for index in range(count):
        if index in corners:
            ins.append((0.0, 0.0))
            outs.append((0.0, 0.0))
            continue
        previous = points[(index - 1) % count] if (closed or index > 0) else points[index]
        following = points[(index + 1) % count] if (closed or index < count - 1) else points[index]
        scale = 6.0 if (closed or 0 < index < count - 1) else 3.0
        dx = (following[0] - previous[0]) / scale
        dy = (following[1] - previous[1]) / scale
        ins.append((-dx, -dy))
        outs.append((dx, dy))
    return Path(list(points), ins, outs, closed)


def join(*paths):
    """One open path from several, each starting where the last ended (shared vertex)."""
    vertices, ins, outs = [], [], []
    for path in paths:
        if vertices:
            assert math.dist(vertices[-1], path.vertices[0]) < 1e-6
            outs[-1] = path.outs[0]
            vertices += path.vertices[1:]
            ins += path.ins[1:]
            outs += path.outs[1:]
        else:
            vertices, ins, outs = list(path.vertices), list(path.ins), list(path.outs)
    return Path(vertices, ins, outs, False)


def closed(path):
    return Path(path.vertices, path.ins, path.outs, True)


def reversed_path(path):
    return Path(path.vertices[::-1], path.outs[::-1], path.ins[::-1], path.closed)


def circle(cx, cy, radius):
    k = radius * KAPPA
    vertices = [(cx, cy - radius), (cx + radius, cy), (cx, cy + radius), (cx - radius, cy)]
    ins = [(-k, 0), (0, -k), (k, 0), (0, k)]
    outs = [(k, 0), (0, k), (-k, 0), (0, -k)]
    return Path(vertices, ins, outs, True)


def arc(cx, cy, radius, start_degrees, end_degrees, segments=4):
    """Circular arc as Bezier segments; angles in screen degrees (y down, clockwise)."""
    vertices, ins, outs = [], [], []
    step = math.radians(end_degrees - start_degrees) / segments
    handle = 4.0 / 3.0 * math.tan(step / 4.0) * radius
    for index in range(segments + 1):
        angle = math.radians(start_degrees) + step * index
        x, y = cx + radius * math.cos(angle), cy + radius * math.sin(angle)
        tx, ty = -math.sin(angle), math.cos(angle)
        vertices.append((x, y))
        ins.append((-tx * handle, -ty * handle))
        outs.append((tx * handle, ty * handle))
    ins[0] = (0.0, 0.0)
    outs[-1] = (0.0, 0.0)
    return Path(vertices, ins, outs, False)


def sample(function, start, end, count):
    return [function(start + (end - start) * i / (count - 1)) for i in range(count)]


# ---------------------------------------------------------------- Lottie document parts

def static(value):
    return {"a": 0, "k": value}


def animated(keyframes):
    """Linear keyframes [(frame, value)]; the last one only ends the previous segment."""
    frames = []
    for index, (frame, value) in enumerate(keyframes):
        entry = {"t": frame, "s": value}
        if index < len(keyframes) - 1:
            entry["i"] = {"x": [1], "y": [1]}
            entry["o"] = {"x": [0], "y": [0]}
        frames.append(entry)
    return {"a": 1, "k": frames}


def path_property(keyed_paths):
    if isinstance(keyed_paths, Path):
        return static(keyed_paths.to_json())
    return animated([(frame, [path.to_json()]) for frame, path in keyed_paths])


def layer_transform(position=(0, 0), anchor=(0, 0), rotation=None):
    return {
        "o": static(100),
        "r": rotation if rotation is not None else static(0),
        "p": position if isinstance(position, dict) else static([num(position[0]),
                                                                  num(position[1]), 0]),
        "a": static([num(anchor[0]), num(anchor[1]), 0]),
        "s": static([100, 100, 100]),
    }


def group(name, items):
    return {
        "ty": "gr",
        "nm": name,
        "np": len(items),
        "it": items + [{
            "ty": "tr",
            "nm": "Transform",
            "p": static([0, 0]),
            "a": static([0, 0]),
            "s": static([100, 100]),
            "r": static(0),
            "o": static(100),
            "sk": static(0),
            "sa": static(0),
        }],
    }


def path_item(name, keyed_paths):
    return {"ty": "sh", "nm": name, "ks": path_property(keyed_paths)}


def stroke():
    return {"ty": "st", "nm": "Stroke", "c": static(colour(LINE_COLOUR)), "o": static(100),
            "w": static(STROKE_WIDTH), "lc": 2, "lj": 2, "ml": 4}


def fill(rgb):
    return {"ty": "fl", "nm": "Fill", "c": static(colour(rgb)), "o": static(100), "r": 1}


def shape_layer(index, name, shapes, parent=None, transform=None):
    layer = {
        "ddd": 0,
        "ind": index,
        "ty": 4,
        "nm": name,
        "sr": 1,
        "ks": transform or layer_transform(),
        "ao": 0,
        "shapes": shapes,
        "ip": IN_POINT,
        "op": OUT_POINT,
        "st": 0,
        "bm": 0,
    }
    if parent is not None:
        layer["parent"] = parent
    return layer


def null_layer(index, name, transform):
    return {"ddd": 0, "ind": index, "ty": 3, "nm": name, "sr": 1, "ks": transform, "ao": 0,
            "ip": IN_POINT, "op": OUT_POINT, "st": 0, "bm": 0}


def line_layer(index, name, keyed_paths, parent=None):
    return shape_layer(index, name, [group(name, [path_item("Path", keyed_paths), stroke()])],
                       parent)


def handle_layer(index, keyed_paths, parent=None, transform=None):
    return shape_layer(index, "Handle",
                       [group("Handle", [path_item("Path", keyed_paths), fill(HANDLE_COLOUR)])],
                       parent, transform)


def area_layer(index, name, paths):
    shapes = [group(f"{name} {n + 1}" if len(paths) > 1 else name,
                    [path_item("Path", path), fill(BACKGROUND_COLOUR)])
              for n, path in enumerate(paths)]
    return shape_layer(index, name, shapes)


def document(name, width, height, layers):
    return {
        "v": "5.8.1",
        "fr": FRAME_RATE,
        "ip": IN_POINT,
        "op": OUT_POINT,
        "w": width,
        "h": height,
        "nm": name,
        "ddd": 0,
        "assets": [],
        "layers": layers,
        "markers": [],
    }


def two_ends(path_at):
    """Keyframes at the two ends of travel from a function of the travel (0 to 1)."""
    return [(0, path_at(0.0)), (LAST_FRAME, path_at(1.0))]


def three_points(path_at):
    return [(0, path_at(0.0)), (MIDDLE_FRAME, path_at(0.5)), (LAST_FRAME, path_at(1.0))]


# ---------------------------------------------------------------- the controls

def envelope_curve(start, end, count, steepness):
    """A one-pole (RC) charge or discharge between two points: quick first, then settling."""
    norm = 1.0 - math.exp(-steepness)

    def point(t):
        shape = (1.0 - math.exp(-steepness * t)) / norm
        return (start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * shape)

    return sample(point, 0.0, 1.0, count)


# Attack and release sit side by side in the panel, release three pixels lower and 32 pixels
# to the right at a scale of 0.3125, so release's lines are offset by these canvas units to
# continue attack's envelope.
ENVELOPE_BASE = 82.0
ENVELOPE_TOP = 24.0
RELEASE_SHIFT_X = 32.0 / 0.3125
RELEASE_SHIFT_Y = 3.0 / 0.3125


def attack():
    width, height = 128, 100
    start = (10.0, ENVELOPE_BASE)
    rise_from = (22.0, ENVELOPE_BASE)
    sustain_end = (122.0, ENVELOPE_TOP)

    def peak_x(travel):
        return 36.0 + (104.0 - 36.0) * travel

    def line(travel):
        peak = (peak_x(travel), ENVELOPE_TOP)
        rise = smooth(envelope_curve(rise_from, peak, 9, 3.2), corners=(0, 8))
        return join(polyline([start, rise_from]), rise, polyline([peak, sustain_end]))

    def handle(travel):
        return circle(peak_x(travel), ENVELOPE_TOP, HANDLE_RADIUS)

    fastest = smooth(envelope_curve(rise_from, (peak_x(0), ENVELOPE_TOP), 9, 3.2), corners=(0, 8))
    slowest = smooth(envelope_curve(rise_from, (peak_x(1), ENVELOPE_TOP), 9, 3.2), corners=(0, 8))
    area = closed(join(fastest, polyline([(peak_x(0), ENVELOPE_TOP), (peak_x(1), ENVELOPE_TOP)]),
                       reversed_path(slowest)))

    value = document("Attack", width, height, [
        handle_layer(1, two_ends(handle)),
        line_layer(2, "Line", two_ends(line)),
    ])
    background = document("Attack_BG", width, height, [area_layer(1, "Area", [area])])
    return value, background


def release():
    width, height = 128, 100
    top = ENVELOPE_TOP - RELEASE_SHIFT_Y
    base = ENVELOPE_BASE - RELEASE_SHIFT_Y
    start = (4.0, top)
    fall_from = (20.0, top)
    end = (122.0, base)

    def tail_x(travel):
        return 46.0 + (106.0 - 46.0) * travel

    def fall(travel):
        return smooth(envelope_curve(fall_from, (tail_x(travel), base), 9, 3.2), corners=(0, 8))

    def line(travel):
        tail = (tail_x(travel), base)
        return join(polyline([start, fall_from]), fall(travel), polyline([tail, end]))

    def handle(travel):
        return circle(tail_x(travel), base, HANDLE_RADIUS)

    area = closed(join(fall(0.0), polyline([(tail_x(0), base), (tail_x(1), base)]),
                       reversed_path(fall(1.0))))

    value = document("Release", width, height, [
        handle_layer(1, two_ends(handle)),
        line_layer(2, "Line", two_ends(line)),
    ])
    background = document("Release_BG", width, height, [area_layer(1, "Area", [area])])
    return value, background


def ratio():
    """Transfer curve: 1:1 up to the knee, then a line that turns from flat (20:1) to 45 deg."""
    width, height = 120, 120
    knee = (52.0, 64.0)
    low = (16.0, 100.0)
    length = 50.0
    end = (knee[0] + length, knee[1])

    pivot = null_layer(1, "Pivot", layer_transform(
        position=knee, anchor=knee,
        rotation=animated([(0, [0]), (LAST_FRAME, [-45])])))
    below_knee = polyline([low, knee])

    radius = length + 4.0
    sector = join(polyline([knee, (knee[0] + radius, knee[1])]),
                  arc(knee[0], knee[1], radius, 0.0, -45.0, 2),
                  polyline([(knee[0] + radius * math.cos(math.radians(-45)),
                             knee[1] + radius * math.sin(math.radians(-45))), knee]))

    value = document("Ratio", width, height, [
        pivot,
        handle_layer(2, circle(end[0], end[1], HANDLE_RADIUS), parent=1),
        line_layer(3, "Above knee", polyline([knee, end]), parent=1),
        line_layer(4, "Below knee", [(0, below_knee), (LAST_FRAME, below_knee)]),
    ])
    background = document("Ratio_BG", width, height, [area_layer(1, "Area", [closed(sector)])])
    return value, background


PUNCH_FROM = (124.25, 99.5)
PUNCH_TO = (88.75, 62.5)


def punch():
    """A flat line that kicks up into a steep rise ending at the handle."""
    width, height = 140, 120
    base = PUNCH_FROM[1]
    start = (14.0, base)

    def kick(travel):
        tip = (PUNCH_FROM[0] + (PUNCH_TO[0] - PUNCH_FROM[0]) * travel,
               PUNCH_FROM[1] + (PUNCH_TO[1] - PUNCH_FROM[1]) * travel)
        bend = (tip[0] - 44.0 - 6.0 * travel, base)

        def point(t):
            # Rises slowly, then ever faster: the height grows as t to the third power.
            return (bend[0] + (tip[0] - bend[0]) * t, base + (tip[1] - base) * t ** 3)

        return polyline([start, bend]), smooth(sample(point, 0.0, 1.0, 9), corners=(8,))

    def line(travel):
        flat, rise = kick(travel)
        return join(flat, rise)

    _, highest = kick(1.0)
    area = closed(join(highest, polyline([PUNCH_TO, PUNCH_FROM, highest.vertices[0]])))

    handle_motion = animated([(0, [PUNCH_FROM[0], PUNCH_FROM[1], 0]),
                              (LAST_FRAME, [PUNCH_TO[0], PUNCH_TO[1], 0])])
    value = document("Punch_New3", width, height, [
        handle_layer(1, circle(0, 0, HANDLE_RADIUS), transform=layer_transform(handle_motion)),
        line_layer(2, "Line", two_ends(line)),
    ])
    background = document("Punch_New3_BG", width, height, [area_layer(1, "Area", [area])])
    return value, background


def harmonics():
    """One period of a sine that saturates towards a square wave; the handle rides the
    wave on its first fall, just before the middle crossing, where saturation lifts it most."""
    width, height = 160, 120
    left, right, centre, amplitude = 16.0, 144.0, 60.0, 38.0
    drives = (0.001, 1.8, 5.0)

    def wave(drive):
        def point(t):
            s = math.sin(2.0 * math.pi * t)
            return (left + (right - left) * t,
                    centre - amplitude * math.tanh(drive * s) / math.tanh(drive))
        return point

    def line(drive):
        return smooth(sample(wave(drive), 0.0, 1.0, 33))

    def handle(drive):
        x, y = wave(drive)(7.0 / 16.0)
        return circle(x, y, HANDLE_RADIUS)

    keyed = lambda make: [(frame, make(drive))
                          for frame, drive in zip((0, MIDDLE_FRAME, LAST_FRAME), drives)]
    widest = line(drives[-1])
    area = closed(join(widest, polyline([widest.vertices[-1], (left, centre)])))

    value = document("Harmonics", width, height, [
        handle_layer(1, keyed(handle)),
        line_layer(2, "Line", keyed(line)),
    ])
    background = document("Harmonics_BG", width, height, [area_layer(1, "Area", [area])])
    return value, background


def shape():
    """An equaliser curve whose low and high shelves rise together from flat."""
    width, height = 180, 120
    left, right, base, lift = 14.0, 166.0, 84.0, 46.0
    handle_x = 158.0

    def curve(travel):
        def point(x):
            low = 1.0 / (1.0 + math.exp((x - 50.0) / 8.0))
            high = 1.0 / (1.0 + math.exp(-(x - 130.0) / 8.0))
            return (x, base - lift * travel * (low + high))
        return point

    def line(travel):
        return smooth(sample(curve(travel), left, right, 39))

    def handle(travel):
        x, y = curve(travel)(handle_x)
        return circle(x, y, HANDLE_RADIUS)

    highest = line(1.0)
    area = closed(join(highest, polyline([highest.vertices[-1], (right, base), (left, base)])))

    value = document("Shape", width, height, [
        handle_layer(1, two_ends(handle)),
        line_layer(2, "Line", two_ends(line)),
    ])
    background = document("Shape_BG", width, height, [area_layer(1, "Area", [area])])
    return value, background


def tilt():
    """A see-saw line turning about the handle: -30 deg (highs up) to +30 deg (lows up)."""
    width, height = 160, 120
    centre = (80.0, 60.0)
    half = 60.0

    pivot = null_layer(1, "Pivot", layer_transform(
        position=centre, anchor=centre,
        rotation=animated([(0, [-30]), (MIDDLE_FRAME, [0]), (LAST_FRAME, [30])])))
    beam = polyline([(centre[0] - half, centre[1]), (centre[0] + half, centre[1])])
    still = circle(centre[0], centre[1], HANDLE_RADIUS + 1)

    radius = half + 4.0
    wedges = []
    for middle in (180.0, 0.0):
        rim = arc(centre[0], centre[1], radius, middle - 30.0, middle + 30.0, 2)
        wedges.append(closed(join(polyline([centre, rim.vertices[0]]), rim,
                                  polyline([rim.vertices[-1], centre]))))

    value = document("Tilt", width, height, [
        pivot,
        handle_layer(2, [(0, still), (MIDDLE_FRAME, still), (LAST_FRAME, still)]),
        line_layer(3, "Line", beam, parent=1),
    ])
    background = document("Tilt_BG", width, height, [area_layer(1, "Area", wedges)])
    return value, background


def preserve(name, mirror):
    """A band-limit: a flat line that ends in a roll-off below the cutoff. The cutoff (the
    handle) starts at the outer edge and travels inwards; the hi version is the mirror."""
    width, height = 86, 86
    level, floor_y, inner = 30.0, 70.0, 74.0

    def knee_x(travel):
        return 14.0 + (62.0 - 14.0) * travel

    def roll_off(travel):
        knee = knee_x(travel)
        depth = travel

        def point(t):
            # From the knee out and down to the floor; collapses onto the knee at travel 0.
            return (knee - (knee - 8.0) * t * depth, level + (floor_y - level) * depth * t ** 2)

        return smooth(sample(point, 0.0, 1.0, 7))

    def flat(travel):
        return polyline([(knee_x(travel), level), (inner, level)])

    def handle(travel):
        return circle(knee_x(travel), level, HANDLE_RADIUS + 1)

    widest = roll_off(1.0)
    area = closed(join(polyline([(knee_x(0.0), level), (knee_x(1.0), level)]), widest,
                       polyline([widest.vertices[-1], (knee_x(0.0), level)])))

    place = (lambda p: p.mirrored(width)) if mirror else (lambda p: p)
    ends = lambda make: [(frame, place(path)) for frame, path in two_ends(make)]
    value = document(name, width, height, [
        handle_layer(1, ends(handle)),
        line_layer(2, "Flat", ends(flat)),
        line_layer(3, "Roll-off", ends(roll_off)),
    ])
    background = document(name + "_BG", width, height, [area_layer(1, "Area", [place(area)])])
    return value, background


CONTROLS = [
    punch,
    attack,
    release,
    ratio,
    harmonics,
    shape,
    tilt,
    lambda: preserve("Preserve_L", mirror=False),
    lambda: preserve("Preserve_R", mirror=True),
]


def render_all():
    """Every animation's file name and text."""
    texts = {}
    for make in CONTROLS:
        for doc in make():
            texts[doc["nm"] + ".json"] = json.dumps(doc, separators=(",", ":")) + "\n"
    return texts


def main():
    arguments = [a for a in sys.argv[1:] if a != "--check"]
    check = "--check" in sys.argv[1:]
    here = os.path.dirname(os.path.abspath(__file__))
    out = arguments[0] if arguments else os.path.join(here, "..", "..", "assets", "animations")

    if check:
        # Fails when the kept files are not what this script writes (edited by hand, or the
        # script changed without running it).
        stale = []
        for name, text in render_all().items():
            path = os.path.join(out, name)
            try:
                with open(path, encoding="utf-8", newline="") as file:
                    if file.read() != text:
                        stale.append(name)
            except FileNotFoundError:
                stale.append(name)
        if stale:
            print("not as generated: " + ", ".join(stale))
            return 1
        print("all animations are as generated")
        return 0

    os.makedirs(out, exist_ok=True)
    for name, text in render_all().items():
        path = os.path.join(out, name)
        with open(path, "w", encoding="utf-8", newline="\n") as file:
            file.write(text)
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
