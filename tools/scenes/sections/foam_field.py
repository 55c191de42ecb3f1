"""Foam field: a wide bubble-wrap sheet of small, medium and large bubbles that pop under the player and
grow back, then a keyboard laid as a bridge over a pit whose keys sink and click, and a checkpoint.

Bubbles are named with the romanised words the player's foam code recognises (xiaopaomo, zhongpaomo, dapaomo:
small, medium, large foam); each has a hidden flattened twin ("paomobian") beside it that is shown while it
is popped. One row of every medium patch is marked with FoamSurfaceObject instead, its trigger fitted to the
mesh. Keys alternate between rows marked with FoamSurfaceObject and rows known by name ("jianpan", "按键").
Bubbles and keys share a few meshes and materials, so thousands of them draw in a handful of instanced batches.
"""
from scenelib import PALETTE, box, mat, pit_floor

SHEET_WIDTH = 30.0
PATCH = 6.0  # bubble patches are 6 × 6 prefabs repeated over the sheet

# name word, dome scale (x = z, y), spacing, patch rows along z, colours of the two variants
SIZES = [
    ("xiaopaomo", (0.5, 0.4), 0.6, 3, ("#BFEFFF", "#D8F7FF")),
    ("zhongpaomo", (0.8, 0.5), 0.9, 2, ("#9FE3FF", "#C4EEFF")),
    ("dapaomo", (1.3, 0.6), 1.35, 2, ("#7FD6FF", "#A9E6FF")),
]
FLAT_COLOR = "#E6FAFF"
SHEET_COLOR = "#5FB8E6"

KEY_SIZE = 1.5
KEY_HEIGHT = 0.5
KEY_GAP = 0.35
KEY_PITCH = KEY_SIZE + KEY_GAP
KEY_COLUMNS = 6
KEY_PRESS_DEPTH = 0.56  # how far a key drops under the player
KEY_COLOR = "#F4F4F8"
KEY_NAMED_COLOR = "#E2E2EA"
KEY_CASE_COLOR = "#3A3A58"
KEY_MESH = {"primitive": "RoundedKey", "size": [KEY_SIZE, KEY_HEIGHT, KEY_SIZE], "cornerRadius": 0.2, "bevel": 0.08}


def dome(name, pos, scale, color, extra=None):
    comps = [{"type": "MeshFilter", "mesh": "primitive:Dome"}, {"type": "MeshRenderer", "sharedMaterials": [mat(color)]}]
    comps.extend(extra or [])
    return {"name": name, "transform": {"position": list(pos), "scale": [scale[0], scale[1], scale[0]]}, "components": comps}


def flat(name, pos, diameter):
    """The flattened twin: a thin disc, hidden until its bubble pops."""
    return {"name": name, "active": False,
            "transform": {"position": [pos[0], 0.015, pos[2]], "scale": [diameter * 1.05, 0.015, diameter * 1.05]},
            "components": [{"type": "MeshFilter", "mesh": "primitive:Cylinder"},
                           {"type": "MeshRenderer", "sharedMaterials": [mat(FLAT_COLOR)]}]}


def bubble_patch(word, scale, spacing, colors, marked_row=None):
    count = int(PATCH / spacing)
    offset = (PATCH - (count - 1) * spacing) / 2 - PATCH / 2
    children = []
    for r in range(count):
        variant = "01" if r % 2 == 0 else "02"
        color = colors[r % 2]
        for c in range(count):
            pos = (offset + c * spacing, 0, offset + r * spacing)
            if r == marked_row:
                # Known by its component, not by its name.
                name = f"Bubble_r{r}c{c}_{variant}"
                extra = [{"type": "BoxCollider", "isTrigger": True},
                         {"type": "FoamSurfaceObject", "kind": 0, "fitBoxColliderToMesh": True, "colliderPadding": 0.1}]
                children.append(dome(name, pos, scale, color, extra))
            else:
                children.append(dome(f"{word}_r{r}c{c}_{variant}", pos, scale, color))
            children.append(flat(f"paomobian_r{r}c{c}_{variant}", pos, scale[0]))
    return {"name": "BubblePatch", "children": children}


def key(name, pos, scale, marked):
    """A key and, beside it, the static base at the pressed depth that carries the player.

    A key that sinks under the feet is met by the next one standing at full height; the base under every key
    sits where a pressed key's top is, so the player walks at pressed height and each key drops to meet it.
    """
    sx, sz = scale
    t = {"position": list(pos), "scale": [sx, 1, sz]}
    comps = [{"type": "MeshFilter", "mesh": KEY_MESH},
             {"type": "MeshRenderer", "sharedMaterials": [mat(KEY_COLOR if marked else KEY_NAMED_COLOR)]}]
    if marked:
        # The trigger (fitted to the mesh, a little larger) tells the key the player is on it.
        comps += [{"type": "BoxCollider", "isTrigger": True},
                  {"type": "FoamSurfaceObject", "kind": 1, "fitBoxColliderToMesh": True, "colliderPadding": 0.2}]
    base_top = pos[1] + KEY_HEIGHT - KEY_PRESS_DEPTH
    base = {"name": "KeyBase_" + name.split("_", 1)[-1] + ("" if marked else "_n"),
            "transform": {"position": [pos[0], base_top - 0.25, pos[2]], "scale": [KEY_SIZE * sx, 0.5, KEY_SIZE * sz]},
            "components": [{"type": "BoxCollider"}]}
    return [{"name": name, "transform": t, "components": comps}, base]


def key_row(r, z, names, keys):
    width = KEY_COLUMNS * KEY_PITCH
    if r == 0:
        # Function keys: smaller, eight across.
        n, s = 8, 0.7
        pitch = width / n
        return [o for c in range(n)
                for o in key(f"{names}_r{r}c{c}", (-width / 2 + pitch * (c + 0.5), -KEY_HEIGHT, z), (s, s), True)]
    if r == keys - 1:
        # The space bar between two normal keys on each side.
        bar = 3.0
        half = KEY_SIZE * bar / 2
        row = key(f"{names}_space", (0, -KEY_HEIGHT, z), (bar, 1), True)
        for side in (-1, 1):
            for k in range(2):
                x = side * (half + KEY_GAP + KEY_SIZE / 2 + k * KEY_PITCH)
                row.extend(key(f"{names}_r{r}c{side}{k}", (x, -KEY_HEIGHT, z), (1, 1), True))
        return row
    return [o for c in range(KEY_COLUMNS)
            for o in key(f"{names}_r{r}c{c}", (-width / 2 + KEY_PITCH * (c + 0.5), -KEY_HEIGHT, z), (1, 1), names == "Key")]


def build(course):
    z0 = course.z + 0.5

    # ---- the bubble-wrap sheet ----
    length = sum(rows for _, _, _, rows, _ in SIZES) * PATCH
    course.add(box("BubbleSheet", (0, -0.5, z0 + length / 2), (SHEET_WIDTH, 1, length), SHEET_COLOR))
    z = z0
    for word, scale, spacing, rows, colors in SIZES:
        marked = int(PATCH / spacing) // 2 if word == "zhongpaomo" else None
        path = course.prefab(f"BubblePatch_{word}", bubble_patch(word, scale, spacing, colors, marked))
        for r in range(rows):
            for c in range(int(SHEET_WIDTH / PATCH)):
                x = -SHEET_WIDTH / 2 + PATCH * (c + 0.5)
                course.add({"prefab": path, "name": f"BubblePatch_{word}_{r}_{c}",
                            "transform": {"position": [x, 0, z + PATCH * (r + 0.5)]}})
        z += rows * PATCH

    # ---- the keyboard bridge over a pit ----
    z += KEY_GAP / 2
    keys = 9
    kb_length = keys * KEY_PITCH
    # Only the keys may carry the key words in their names ("keyboard", "jianpan", "按键", "键盘"): the player's
    # foam code takes any object so named for a key, and would press the case or the pit under the feet.
    course.add(pit_floor("KeyBridgePit", z + 1, z + kb_length - 1, width=30))
    course.add({"name": "KeyBridgeCase", "transform": {"position": [0, -1.45, z + kb_length / 2],
                                                       "scale": [KEY_COLUMNS * KEY_PITCH + 0.8, 0.6, kb_length + 0.8]},
                "components": [{"type": "MeshFilter", "mesh": "primitive:Box"},
                               {"type": "MeshRenderer", "sharedMaterials": [mat(KEY_CASE_COLOR)]}]})
    rows = []
    for r in range(keys):
        kz = z + KEY_PITCH * (r + 0.5)
        names = "Key" if r % 2 == 1 or r in (0, keys - 1) else ("jianpan_key" if r % 4 == 0 else "按键")
        rows.extend(key_row(r, kz, names, keys))
    course.add({"name": "KeyBridge", "children": rows})
    z += kb_length

    # ---- two steps back up to the checkpoint pad ----
    for i, top in enumerate((-KEY_PRESS_DEPTH / 2, 0.0)):
        course.add(box(f"KeyBridgeStep{i + 1}", (0, top - 0.5, z + 0.25 + 0.5 * i), (KEY_COLUMNS * KEY_PITCH, 1, 0.5),
                       KEY_CASE_COLOR))
    z += 1.0

    # ---- checkpoint ----
    cp_z = z + 5
    course.add(box("FoamCheckpointPad", (0, -0.5, cp_z), (14, 1, 10), PALETTE["cp"]))
    course.add(box("CP", (0, 1.5, cp_z), (14, 3, 2), PALETTE["cp"], tag="CP", trigger=True, visible=False))
    course.z = cp_z + 5
