"""The glass bridge behind "Gate2": rows of three glass panels over a deep drop, of which one per row holds.

The prefab `GlassBridge` replaces the gate hub's placeholder arena; its origin is the arena's centre, the hub's
bridge arrives at its near edge (local z = -11). A start platform, then ROWS rows of panels with a narrow platform
after each, then the far platform with the "Win" line and a walkway back along x = 8 to the "EndGame" volume where
the hub's return lane arrives. Glass walls keep the bridge and the walkway apart.

The root carries the BridgeGameManager: it draws the holding panel of each row when the scene loads and, when the
mini-game starts, sends the contestants waiting in the hub in front of "Gate2". Each panel (GlassPanel) has, by
child index, 0 "Across" (on the platform beyond), 1 "Front" (on the platform before), 2 its glass, 3 its hole (a
"NoGround" volume with a carving obstacle, shown when the glass breaks). In front of each row a BridgeRowEntry
volume hands the row to the bots that reach it.
"""
from scenelib import PALETTE, box, group, mat, shape
from sections.redlight_field import BOT_COLORS, GROUND_LAYER, contestant

ROWS = 7
PANEL = 2.4             # panel width and depth
PITCH_X = 2.8           # panel centres across a row
PLATFORM_DEPTH = 2.0    # between two rows
ROW_PITCH = PANEL + PLATFORM_DEPTH
WIDTH = 2 * PITCH_X + PANEL + 0.8
START_NEAR, START_FAR = -11.0, -5.0
FAR_DEPTH = 8.0
WALKWAY_X = 8.0
BOTS = 8
GLASS = "#A8ECFF99"
STEEL = "#6B7B8C"


def see_through(obj):
    """Draws a box's mesh blended, as glass."""
    for c in obj["components"]:
        if c["type"] == "MeshRenderer":
            c["sharedMaterials"] = [mat(c["sharedMaterials"][0]["color"], transparent=True)]
    return obj


def row_z(r):
    """Near edge of row r (0-based)."""
    return START_FAR + r * ROW_PITCH


def far_platform_z():
    return row_z(ROWS - 1) + PANEL


def panel(r, i, x):
    z0 = row_z(r)
    cz = z0 + PANEL / 2
    path = f"@/GlassBridge/Bridge/Row{r + 1}/Panel{i}"
    # Beyond the last row the bots walk on well past the "Win" line, so crowding never pushes them back over it.
    across = PLATFORM_DEPTH / 2 if r < ROWS - 1 else 4.0
    return {"name": f"Panel{i}", "transform": {"position": [x, 0, cz]},
            "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 0.5, 0],
                            "size": [PANEL - 0.1, 0.8, PANEL - 0.1]},
                           {"type": "GlassPanel", "row": r + 1, "index": i,
                            "glass": f"{path}/Glass", "hole": f"{path}/Hole"}],
            "children": [
                {"name": "Across", "transform": {"position": [0, 0, PANEL / 2 + across]}},
                {"name": "Front", "transform": {"position": [0, 0, -PANEL / 2 - 0.6]}},
                see_through(box("Glass", (0, -0.1, 0), (PANEL, 0.2, PANEL), GLASS, layer=GROUND_LAYER)),
                {"name": "Hole", "active": False, "tag": "NoGround", "transform": {"position": [0, 0.2, 0]},
                 "components": [{"type": "BoxCollider", "isTrigger": True, "size": [PANEL - 0.2, 1.2, PANEL - 0.2]},
                                {"type": "NavMeshObstacle", "shape": "Box", "size": [PANEL, 1, PANEL], "carving": True}],
                 "children": [shape(f"Shard{k}", "primitive:Box", (sx, -0.05, sz), (0.3, 0.1, 0.2), GLASS,
                                    rot=(0, 25 * k, 0))
                              for k, (sx, sz) in enumerate(((-1.05, -1.05), (1.0, -1.1), (-1.1, 0.9), (1.05, 1.0)))]},
            ]}


def row(r):
    return group(f"Row{r + 1}", (0, 0, 0), [panel(r, i, (i - 1) * PITCH_X) for i in range(3)])


def entry(r):
    """The volume on the platform in front of row r, and the spot where a bot stands while it chooses."""
    z_near = START_FAR - PLATFORM_DEPTH if r == 0 else row_z(r) - PLATFORM_DEPTH
    cz = z_near + PLATFORM_DEPTH / 2
    return group(f"Entry{r + 1}", (0, 0, cz), [
        box("Volume", (0, 1.5, 0), (WIDTH, 3, PLATFORM_DEPTH - 0.2), PALETTE["finish"], trigger=True, visible=False,
            extra=[{"type": "BridgeRowEntry", "rowNumber": r + 1, "row": f"@/GlassBridge/Bridge/Row{r + 1}#Transform",
                    "wait": f"@/GlassBridge/Bridge/Entry{r + 1}/Wait#Transform"}]),
        {"name": "Wait", "transform": {"position": [0, 0, 0]}},
    ])


def platforms():
    objs = [box("StartPlatform", (0, -0.5, (START_NEAR + START_FAR) / 2), (WIDTH, 1, START_FAR - START_NEAR), STEEL,
                layer=GROUND_LAYER)]
    for r in range(ROWS - 1):
        z = row_z(r) + PANEL + PLATFORM_DEPTH / 2
        objs.append(box(f"Platform{r + 1}", (0, -0.5, z), (WIDTH, 1, PLATFORM_DEPTH), STEEL, layer=GROUND_LAYER))
    # Beams under the panels, so the rows read as a bridge.
    end = far_platform_z()
    for x in (-WIDTH / 2 + 0.2, -PITCH_X / 2, PITCH_X / 2, WIDTH / 2 - 0.2):
        objs.append(shape(f"Beam{len(objs)}", "primitive:Box", (x, -0.45, (START_FAR + end) / 2), (0.2, 0.3, end - START_FAR),
                          PALETTE["dark"]))
    return objs


def far_side():
    z0 = far_platform_z()
    cz = z0 + FAR_DEPTH / 2
    walk_len = z0 + FAR_DEPTH - START_NEAR
    return [
        box("FarPlatform", ((WALKWAY_X + 1.5 - WIDTH / 2) / 2, -0.5, cz), (WIDTH / 2 + WALKWAY_X + 1.5, 1, FAR_DEPTH), STEEL,
            layer=GROUND_LAYER),
        box("Win", (0, 1.5, z0 + 0.6), (WIDTH, 3, 1), PALETTE["finish"], tag="Win", trigger=True, visible=False),
        shape("WinLine", "primitive:Box", (0, 0.01, z0 + 0.6), (WIDTH, 0.02, 0.5), PALETTE["finish"]),
        {"name": "FarEnd", "transform": {"position": [0, 0, z0 + 4]}},
        box("Walkway", (WALKWAY_X, -0.5, START_NEAR + (walk_len - FAR_DEPTH) / 2), (3, 1, walk_len - FAR_DEPTH), PALETTE["cp"]),
        box("EndGame", (WALKWAY_X, 1.5, START_NEAR + 0.5), (3, 3, 1), PALETTE["cp"], tag="EndGame", trigger=True,
            visible=False),
        # Glass walls on both sides of the bridge, tall enough that nobody jumps across to the walkway.
        see_through(box("WallLeft", (-WIDTH / 2 - 0.1, 3, (START_NEAR + z0) / 2), (0.2, 6, z0 - START_NEAR), "#FFFFFF30")),
        see_through(box("WallRight", (WIDTH / 2 + 0.1, 3, (START_NEAR + z0) / 2), (0.2, 6, z0 - START_NEAR), "#FFFFFF30")),
        # Whoever falls is caught far below.
        box("Drop", (WALKWAY_X / 2, -14, (START_FAR + z0) / 2), (40, 1, z0 - START_FAR + 10), "#000000", tag="Trap",
            trigger=True, visible=False),
    ]


def waiting_bot(i):
    """A bot waiting on the hub pad in front of "Gate2" (local z -24) until the mini-game starts: out of every
    mini-game, and done with red light, until a gate says otherwise."""
    row_, col = divmod(i, 4)
    return contestant(f"Bot{i + 1}", (-3 + col * 2, 0, -31 - row_ * 2), 3.0 + (i * 5 % 8) * 0.2,
                      BOT_COLORS[(i * 3 + 1) % len(BOT_COLORS)], stats={"playing": 0, "gameFinished": 1}, stopping=0.2)


def glass_bridge():
    bridge = [row(r) for r in range(ROWS)] + [entry(r) for r in range(ROWS)]
    objs = [group("Bridge", (0, 0, 0), bridge), *platforms(), *far_side(),
            group("Contestants", (0, 0, 0), [waiting_bot(i) for i in range(BOTS)])]
    return group("GlassBridge", (0, 0, 0), objs, components=[{
        "type": "BridgeGameManager",
        "bridgseCollection": [f"@/GlassBridge/Bridge/Row{r + 1}#Transform" for r in range(ROWS)],
        "contestants": [f"@/GlassBridge/Contestants/Bot{i + 1}#BotController" for i in range(BOTS)],
        "entry": "@/GlassBridge/Bridge/Entry1/Wait#Transform"}])
