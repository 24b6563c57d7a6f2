#!/usr/bin/env python3
"""Writes the app's two loading animations as Lottie JSON: "airplane_loading" (a paper plane
bobbing on a dotted trail) and "magic" (a hopping mushroom with twinkling sparkles).

Drawn here from plain shapes; run it again after a change and commit the JSON it writes."""
import json
import os

FPS = 30
FRAMES = 60  # a two-second loop
SIZE = 200


def static(value):
    return {"a": 0, "k": value}


def keyframes(times_values, ease=(0.42, 0.58)):
    """An animated property through (frame, value) pairs, eased in and out, ending where it began."""
    out = []
    for (t, v), (_, nxt) in zip(times_values, times_values[1:]):
        n = len(v) if isinstance(v, list) else 1
        out.append({
            "t": t, "s": v if isinstance(v, list) else [v], "e": nxt if isinstance(nxt, list) else [nxt],
            "o": {"x": [ease[0]] * n, "y": [0] * n},
            "i": {"x": [ease[1]] * n, "y": [1] * n},
        })
    last_t, last_v = times_values[-1]
    out.append({"t": last_t, "s": last_v if isinstance(last_v, list) else [last_v]})
    return {"a": 1, "k": out}


def transform(position=None, scale=None, rotation=None, opacity=None, anchor=(0, 0)):
    return {
        "o": opacity or static(100),
        "r": rotation or static(0),
        "p": position or static([SIZE / 2, SIZE / 2, 0]),
        "a": static([anchor[0], anchor[1], 0]),
        "s": scale or static([100, 100, 100]),
    }


def group_transform(opacity=None, scale=None, position=None, rotation=None):
    return {"ty": "tr", "p": position or static([0, 0]), "a": static([0, 0]),
            "s": scale or static([100, 100]), "r": rotation or static(0), "o": opacity or static(100)}


def fill(rgb, opacity=100):
    return {"ty": "fl", "c": static([c / 255 for c in rgb] + [1]), "o": static(opacity), "r": 1}


def polygon(points):
    n = len(points)
    return {"ty": "sh", "ks": static({"i": [[0, 0]] * n, "o": [[0, 0]] * n, "v": points, "c": True})}


def path(vertices, ins, outs):
    return {"ty": "sh", "ks": static({"i": ins, "o": outs, "v": vertices, "c": True})}


def group(name, items, tr=None):
    return {"ty": "gr", "nm": name, "it": items + [tr or group_transform()]}


def rect(w, h, x, y, r):
    return {"ty": "rc", "d": 1, "s": static([w, h]), "p": static([x, y]), "r": static(r)}


def ellipse(w, h, x, y):
    return {"ty": "el", "d": 1, "s": static([w, h]), "p": static([x, y])}


def star(x, y, outer, inner):
    return {"ty": "sr", "sy": 1, "d": 1, "pt": static(4), "p": static([x, y]), "r": static(0),
            "ir": static(inner), "is": static(0), "or": static(outer), "os": static(0)}


def layer(index, name, shapes, ks):
    return {"ddd": 0, "ind": index, "ty": 4, "nm": name, "sr": 1, "ks": ks, "ao": 0,
            "shapes": shapes, "ip": 0, "op": FRAMES, "st": 0, "bm": 0}


def composition(name, layers):
    return {"v": "5.7.0", "fr": FPS, "ip": 0, "op": FRAMES, "w": SIZE, "h": SIZE, "nm": name,
            "ddd": 0, "assets": [], "layers": layers}


TEAL = (0x38, 0xB2, 0xCD)
DEEP_TEAL = (0x1F, 0x7A, 0x8F)
PALE_TEAL = (0x8E, 0xD4, 0xE2)


def airplane():
    # Trail: three dashes drifting left and fading, one after another.
    dashes = []
    for i in range(3):
        # Each dash glows for a third of the loop, one after another.
        start = i * 20
        phase = [(t, max(0, 90 - abs(((t - start) % FRAMES) - 20) * 4.5)) for t in range(0, FRAMES + 1, 10)]
        dashes.append(group(f"dash{i}", [rect(16, 6, -40 - i * 22, 28 + i * 8, 3), fill(PALE_TEAL)],
                            group_transform(opacity=keyframes(phase))))
    trail = layer(2, "trail", dashes, transform(position=keyframes(
        [(0, [SIZE / 2, SIZE / 2, 0]), (30, [SIZE / 2 - 6, SIZE / 2 - 4, 0]), (FRAMES, [SIZE / 2, SIZE / 2, 0])])))

    tip, tail, fold, keel = [58, -30], [-52, -2], [-12, 10], [0, 36]
    plane_shapes = [
        group("upper wing", [polygon([tip, tail, fold]), fill(TEAL)]),
        group("lower wing", [polygon([tip, fold, keel]), fill(DEEP_TEAL)]),
        group("crease", [polygon([fold, [-2, 22], [-22, 20]]), fill((0x16, 0x5E, 0x6E))]),
    ]
    bob = keyframes([(0, [SIZE / 2, SIZE / 2 - 4, 0]), (30, [SIZE / 2 + 4, SIZE / 2 - 16, 0]),
                     (FRAMES, [SIZE / 2, SIZE / 2 - 4, 0])])
    tilt = keyframes([(0, -4), (30, 4), (FRAMES, -4)])
    plane = layer(1, "plane", plane_shapes, transform(position=bob, rotation=tilt))
    return composition("airplane_loading", [plane, trail])


def magic():
    red, dot, stem = (0xE8, 0x4A, 0x5F), (0xFF, 0xF4, 0xE8), (0xF3, 0xE3, 0xC7)
    cap = path([[-56, 12], [0, -44], [56, 12]],
               [[18, 8], [-34, 0], [0, -32]],
               [[0, -32], [34, 0], [-18, 8]])
    mushroom_shapes = [
        group("dots", [ellipse(16, 12, -22, -14), ellipse(20, 14, 14, -24), ellipse(12, 10, 34, -2),
                       ellipse(10, 8, -38, 2), fill(dot)]),
        group("cap", [cap, fill(red)]),
        group("stem", [rect(40, 50, 0, 34, 16), fill(stem)]),
        group("shadow", [ellipse(70, 10, 0, 62), fill((0, 0, 0), 18)]),
    ]
    # The anchor is the foot of the stem; the mushroom stands centred in the frame.
    foot = SIZE / 2 + 50
    hop = keyframes([(0, [SIZE / 2, foot, 0]), (15, [SIZE / 2, foot - 16, 0]),
                     (30, [SIZE / 2, foot, 0]), (FRAMES, [SIZE / 2, foot, 0])])
    squash = keyframes([(0, [108, 92, 100]), (15, [96, 104, 100]), (30, [108, 92, 100]),
                        (40, [100, 100, 100]), (FRAMES, [108, 92, 100])])
    mushroom = layer(1, "mushroom", mushroom_shapes, transform(position=hop, scale=squash, anchor=(0, 60)))

    gold = (0xF5, 0xC4, 0x3B)
    sparkles = []
    for i, (x, y, size) in enumerate([(-62, -58, 12), (60, -48, 9), (70, 18, 7), (-70, 6, 8)]):
        start = i * 15
        phase = [(t, max(0, 100 - abs(((t - start) % FRAMES) - 15) * 8)) for t in range(0, FRAMES + 1, 5)]
        sparkles.append(group(f"sparkle{i}", [star(x, y, size, size * 0.35), fill(gold)],
                              group_transform(opacity=keyframes(phase))))
    twinkle = layer(2, "sparkles", sparkles, transform())
    return composition("magic", [twinkle, mushroom])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for animation in (airplane(), magic()):
        with open(os.path.join(here, animation["nm"] + ".json"), "w", encoding="utf-8") as out:
            json.dump(animation, out, separators=(",", ":"))
            out.write("\n")


if __name__ == "__main__":
    main()
