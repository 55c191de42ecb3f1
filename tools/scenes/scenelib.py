"""Building blocks shared by the scene generator's modules: layers, palette, primitives, UI rectangles,
prefabs and the course cursor.

A course section is a module in `sections/` with `build(course)`: it appends its objects to the course and
moves `course.z` to its far end, so the next section starts there. A section that repeats, or that its own
feature owns (an arena, a mini-game area), is written as a prefab with `course.prefab(...)` and instantiated.
"""
import itertools
import json
import math
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
ASSETS = os.path.join(ROOT, "assets")

# Layers (assets/settings/physics.json).
PLAYER_LAYER = "Player"
DEADLY_LAYER = "Deadly"
UI_LAYER = "UI"

# Screen canvases are laid out at 1920×1080 and never drawn smaller than this many screen pixels per
# reference pixel: on a 640×360 phone that keeps a 34-unit label 12 pixels tall. Every screen layout
# must fit the 1778×1000 (or, upright, 1000×1778) canvas this leaves there.
CANVAS_MIN_SCALE = 0.36

PALETTE = {
    "plaza": "#7BD3F7",
    "platform": "#FFB347",
    "platform2": "#FF6F91",
    "pit": "#3B1658",
    "spike": "#E8E8F0",
    "saw": "#C0C0D0",
    "cp": "#4CD964",
    "finish": "#FFD23F",
    "player": "#FF5A5F",
    "skin": "#FFD1B3",
    "dark": "#2E2E48",
    "warning": "#FFD23F",
    "danger": "#E8344E",
}


def mat(color, **extra):
    m = {"color": color}
    m.update(extra)
    return m


def box(name, pos, size, color, tag=None, layer=None, trigger=False, visible=True, rot=None, extra=None, children=None,
        material=None):
    """A box with a collider (and a visible mesh unless `visible` is false)."""
    comps = []
    if visible:
        comps.append({"type": "MeshFilter", "mesh": "primitive:Box"})
        comps.append({"type": "MeshRenderer", "sharedMaterials": [mat(color, **(material or {}))]})
    comps.append({"type": "BoxCollider", "isTrigger": trigger})
    comps.extend(extra or [])
    o = {"name": name, "transform": {"position": [round(v, 3) for v in pos], "scale": [round(v, 3) for v in size]},
         "components": comps}
    if rot:
        o["transform"]["rotation"] = list(rot)
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    if children:
        o["children"] = children
    return o


def shape(name, primitive, pos, scale, color, rot=None, children=None, solid=False):
    """A visible primitive, without a collider unless `solid` (then a box collider around it: posts, arches)."""
    o = {"name": name, "transform": {"position": list(pos), "scale": list(scale) if isinstance(scale, (list, tuple)) else [scale] * 3},
         "components": [{"type": "MeshFilter", "mesh": primitive}, {"type": "MeshRenderer", "sharedMaterials": [mat(color)]}]}
    if solid:
        tall = isinstance(primitive, str) and primitive in ("primitive:Cylinder", "primitive:Capsule")
        o["components"].append({"type": "BoxCollider", "size": [1, 2, 1] if tall else [1, 1, 1]})
    if rot:
        o["transform"]["rotation"] = list(rot)
    if children:
        o["children"] = children
    return o


def group(name, pos, children, rot=None, tag=None, components=None):
    """An empty object holding `children`."""
    o = {"name": name, "transform": {"position": list(pos)}, "children": children}
    if rot:
        o["transform"]["rotation"] = list(rot)
    if tag:
        o["tag"] = tag
    if components:
        o["components"] = components
    return o


# ------------------------------------------------------------------------------------------------ hazards

PIT_DEPTH = -8.0
HAZARD_STRIPES = "Resources/Props/HazardStripes"
HAZARD_TILE = 5.0  # world units per stripe repeat on the pit floor
PIT_STAGGER = 0.04
_pit_count = itertools.count()


def hazard_stripes(x, y):
    """The deadly floor's texture: diagonal bands of hot crimson on dark plum, soft-edged, tiling both ways."""
    u = ((x + y) % 32) / 32.0
    k = max(0.0, 1.0 - abs(u - 0.5) * 4.0)  # 1 in the middle of the hot band, 0 outside it
    k = min(1.0, k * 1.6)
    dark, hot = (42, 12, 62), (214, 36, 78)
    return tuple(int(d + (h - d) * k) for d, h in zip(dark, hot)) + (255,)


def pit_floor(name, z0, z1, width=60, x=0.0):
    """The deadly floor under a stretch of course from z0 to z1 (the player's GroundLayers): hot stripes
    crawling across a dark slab that throbs with a red glow, and a bright warning rim, so it reads as the
    thing not to fall on."""
    length = z1 - z0 + 8
    centre = (z0 + z1) / 2
    rim = PALETTE["warning"]
    surface = {"texture": HAZARD_STRIPES, "scale": [round(width / HAZARD_TILE, 2), round(length / HAZARD_TILE, 2)],
               "glossiness": 0.6}
    motion = [{"type": "ScrollingTexture_script", "ScrollX": 0.12, "ScrollY": -0.25},
              {"type": "EmissionPulse", "low": "#000000", "high": "#5A0A1E", "period": 1.6}]
    # Neighbouring floors overlap at their ends; every other one sits a little lower, so the overlap shows
    # one floor's stripes instead of two fighting.
    depth = PIT_DEPTH - PIT_STAGGER * (next(_pit_count) % 2)
    return box(name, (x, depth, centre), (width, 1, length), "#FFFFFF", layer=DEADLY_LAYER, material=surface,
               extra=motion,
               children=[shape("RimLeft", "primitive:Box", (-0.5, 0.52, 0), (0.02, 0.04, 1), rim),
                         shape("RimRight", "primitive:Box", (0.5, 0.52, 0), (0.02, 0.04, 1), rim)])


def spike(name, pos):
    """A spike: a cone with a hurting volume (tag "Trap")."""
    x, y, z = pos
    return {"name": name, "transform": {"position": [x, y, z]},
            "children": [
                shape("Cone", {"primitive": "Dome", "radius": 0.4, "height": 1.0, "segments": 12, "rings": 1},
                      (0, 0, 0), 1, PALETTE["spike"]),
                box("Hurt", (0, 0.5, 0), (0.8, 1.0, 0.8), PALETTE["spike"], tag="Trap", trigger=True, visible=False),
            ]}


def saw(name, pos):
    """A saw blade standing across the path with a dark rim and hub, and its hurting volume."""
    return {"name": name, "transform": {"position": list(pos)},
            "children": [
                # The blade spins: its teeth (small boxes on the rim) show the motion.
                group("Spin", (0, 0, 0), [
                    shape("Blade", "primitive:Cylinder", (0, 0, 0), (1.6, 0.05, 1.6), PALETTE["saw"], rot=(90, 0, 0)),
                    shape("Rim", "primitive:Cylinder", (0, 0, 0), (1.75, 0.03, 1.75), PALETTE["danger"], rot=(90, 0, 0)),
                    shape("Hub", "primitive:Cylinder", (0, 0, 0), (0.4, 0.12, 0.4), PALETTE["dark"], rot=(90, 0, 0)),
                ] + [shape(f"Tooth{k}", "primitive:Box", (0.85 * math.cos(k * math.pi / 4), 0.85 * math.sin(k * math.pi / 4), 0),
                           (0.22, 0.22, 0.08), PALETTE["dark"], rot=(0, 0, 45 * k + 45)) for k in range(8)],
                      components=[{"type": "SpinVisual", "axis": [0, 0, 1], "degreesPerSecond": -540}]),
                box("Hurt", (0, 0, 0), (1.6, 1.6, 0.3), PALETTE["saw"], tag="Trap", trigger=True, visible=False),
            ]}


# ------------------------------------------------------------------------------------------------ UI

def rect(name, anchor, pos, size, pivot=(0.5, 0.5), comps=None, children=None, active=True, anchor_max=None):
    r = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
         "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}
    o = {"name": name, "layer": UI_LAYER, "components": [r] + (comps or [])}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def image(color, **kw):
    c = {"type": "Image", "color": color}
    c.update(kw)
    return c


def text(s, size=32, color="#FFFFFF", align=4, bold=False, wrap=False):
    return {"type": "Text", "text": s, "fontSize": size, "color": color, "alignment": align, "bold": bold, "wrap": wrap}


# ------------------------------------------------------------------------------------------------ course

class Course:
    """The course under construction: laid out along +Z from the origin; `z` is where the next section starts."""

    def __init__(self):
        self.z = 0.0
        self.objects = []
        self.prefabs = {}

    def add(self, *objects):
        self.objects.extend(objects)

    def prefab(self, name, root):
        """Registers `root` as the prefab assets/prefabs/<name>.json and returns the path to instantiate it by."""
        if name in self.prefabs:
            raise ValueError(f"prefab {name} is built twice")
        self.prefabs[name] = root
        return "prefabs/" + name

    def instance(self, name, root, pos, rot=None, instance_name=None):
        """Registers `root` as a prefab and places one instance of it at `pos`."""
        o = {"prefab": self.prefab(name, root), "name": instance_name or name, "transform": {"position": list(pos)}}
        if rot:
            o["transform"]["rotation"] = list(rot)
        self.add(o)
        return o


def write_json(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")
    print(os.path.relpath(path, ROOT))
