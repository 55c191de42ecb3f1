"""The brawl arena behind "Gate4": a walled ring whose fighters wake when the player walks in, a sign counting those
left, and a door over the lane back that opens when the last one is gone.

Built as the prefab `BrawlArena` in the gate hub's fourth slot. Local frame: the bridge from the gate arrives at
(0, 0, -11), the lane back to the hub leaves at (8, 0, -11), with its "EndGame" volume at (8, 1.5, -10.5)."""
from scenelib import PALETTE, PLAYER_LAYER, box, group, shape

FIGHTER_LAYER = "Fighter"
SIZE = 22
HALF = SIZE / 2
WALL_Z = -9       # the near wall; the strip in front of it holds the way in and the way out
EXIT_X = 8        # the lane back
ROOT = "@/BrawlArena/"
FIGHTER_COLOURS = ["#4D7CFE", "#9B59B6", "#1ABC9C", "#E67E22", "#34495E"]
FIGHTER_SPOTS = [(-4, 4), (4, 4), (0, 7), (-6, 0), (6, 0)]


def fighter(n, pos, colour):
    """A fighter: tagged "Enemy" on the fighters' layer, a capsule body held upright, a path agent, the fighter's
    controller and rig, and its three-punch combo."""
    limb = PALETTE["dark"]
    return {
        "name": f"Brawler{n}", "tag": "Enemy", "layer": FIGHTER_LAYER,
        "transform": {"position": [pos[0], 0, pos[1]], "rotation": [0, 180, 0]},
        "components": [
            {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.5, "height": 1.8},
            {"type": "Rigidbody", "mass": 60, "isKinematic": True, "constraints": 112},
            {"type": "NavMeshAgent", "speed": 3.2, "radius": 0.5, "stoppingDistance": 1},
            {"type": "Animator", "runtimeAnimatorController": "controllers/Fighter"},
            {"type": "PoseRig"},
            {"type": "NPCBasicCombat", "punch": ["data/FighterPunch1", "data/FighterPunch2", "data/FighterPunch3"],
             "radius": 8, "targetMask": [FIGHTER_LAYER, PLAYER_LAYER], "limitTimeGetHit": 2,
             "delayAfterGetTooMuchHit": 1.5, "originDamage": 10, "originHp": 80, "speed": 1},
            {"type": "NPCBasicMovement"},
        ],
        "children": [
            {"name": "Hips", "transform": {"position": [0, 0.6, 0]}, "children": [
                {"name": "Spine", "children": [
                    shape("Body", "primitive:Capsule", (0, 0.25, 0), (0.6, 0.6, 0.5), colour),
                    {"name": "Head", "transform": {"position": [0, 0.75, 0]}, "children": [
                        shape("Face", "primitive:Sphere", (0, 0.2, 0), 0.42, PALETTE["skin"],
                              children=[shape("Band", "primitive:Box", (0, 0.28, 0), (1.05, 0.2, 1.05), colour),
                                        shape("EyeL", "primitive:Sphere", (-0.22, 0.05, 0.42), 0.16, limb),
                                        shape("EyeR", "primitive:Sphere", (0.22, 0.05, 0.42), 0.16, limb)])]},
                    {"name": "LeftArm", "transform": {"position": [-0.4, 0.55, 0]}, "children": [
                        shape("Mesh", "primitive:Capsule", (0, -0.2, 0), (0.17, 0.3, 0.17), colour),
                        shape("Glove", "primitive:Sphere", (0, -0.5, 0), 0.26, "#E53935")]},
                    {"name": "RightArm", "transform": {"position": [0.4, 0.55, 0]}, "children": [
                        shape("Mesh", "primitive:Capsule", (0, -0.2, 0), (0.17, 0.3, 0.17), colour),
                        shape("Glove", "primitive:Sphere", (0, -0.5, 0), 0.26, "#E53935")]},
                ]},
                {"name": "LeftLeg", "transform": {"position": [-0.15, 0, 0]}, "children": [
                    shape("Mesh", "primitive:Capsule", (0, -0.3, 0), (0.19, 0.3, 0.19), limb)]},
                {"name": "RightLeg", "transform": {"position": [0.15, 0, 0]}, "children": [
                    shape("Mesh", "primitive:Capsule", (0, -0.3, 0), (0.19, 0.3, 0.19), limb)]},
            ]},
        ],
    }


def counter_sign():
    """The board over the door, read from inside the ring: how many fighters are left."""
    full = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}
    return {"name": "Counter", "transform": {"position": [EXIT_X, 3.6, WALL_Z + 0.4], "rotation": [0, 180, 0],
                                             "scale": [0.01, 0.01, 0.01]},
            "components": [{"type": "RectTransform", "sizeDelta": [360, 120]}, {"type": "Canvas", "renderMode": 2}],
            "children": [
                {"name": "Panel", "components": [dict(full), {"type": "Image", "color": "#2E2E48DD", "cornerRadius": 30}]},
                {"name": "Label", "components": [dict(full), {"type": "Text", "text": "5 Left", "fontSize": 72,
                                                              "color": "#FFD23F", "alignment": 4, "bold": True,
                                                              "wrap": False}]},
            ]}


def ring():
    """Corner posts and ropes round the fighting square; they are for the eye, the walls hold the fighters in."""
    r = 6.5
    posts = [shape(f"Post{i + 1}", "primitive:Cylinder", (x, 0.9, z + 2), (0.3, 0.9, 0.3), "#E8E8F0")
             for i, (x, z) in enumerate([(-r, -r), (r, -r), (-r, r), (r, r)])]
    ropes = []
    for level, y in enumerate((0.8, 1.4)):
        for side, (pos, size) in enumerate([((0, y, -r + 2), (2 * r, 0.08, 0.08)), ((0, y, r + 2), (2 * r, 0.08, 0.08)),
                                            ((-r, y, 2), (0.08, 0.08, 2 * r)), ((r, y, 2), (0.08, 0.08, 2 * r))]):
            ropes.append(shape(f"Rope{level + 1}{side + 1}", "primitive:Box", pos, size, "#FF3B5C"))
    mat = shape("Mat", "primitive:Box", (0, 0.01, 2), (2 * r, 0.02, 2 * r), "#F5F0E1")
    return group("Ring", (0, 0, 0), [mat, *posts, *ropes])


def arena():
    wall = "#5B2A86"
    wall_h = 2.4
    near = WALL_Z
    door_w = 3
    return {"name": "BrawlArena", "children": [
        box("Floor", (0, -0.5, 0), (SIZE, 1, SIZE), "#4CD964"),
        ring(),
        # Walls: far, left and right in full; the near wall leaves the way in (x -3..3) and the door (x 6.5..9.5).
        box("WallFar", (0, wall_h / 2, HALF - 0.25), (SIZE, wall_h, 0.5), wall),
        box("WallLeft", (-HALF + 0.25, wall_h / 2, (near + HALF) / 2), (0.5, wall_h, HALF - near), wall),
        box("WallRight", (HALF - 0.25, wall_h / 2, (near + HALF) / 2), (0.5, wall_h, HALF - near), wall),
        box("WallNearLeft", ((-HALF - 3) / 2, wall_h / 2, near), (HALF - 3, wall_h, 0.5), wall),
        box("WallNearMiddle", ((3 + EXIT_X - door_w / 2) / 2, wall_h / 2, near), (EXIT_X - door_w / 2 - 3, wall_h, 0.5),
            wall),
        box("WallNearRight", ((EXIT_X + door_w / 2 + HALF) / 2, wall_h / 2, near), (HALF - EXIT_X - door_w / 2, wall_h, 0.5),
            wall),
        # In front of the near wall a divider keeps the way in apart from the way out.
        box("Divider", (5, wall_h / 2, (near - HALF) / 2), (0.5, wall_h, HALF + near), wall),
        box("Door", (EXIT_X, wall_h / 2, near), (door_w, wall_h, 0.4), "#FF3B5C"),
        counter_sign(),
        # Walking in wakes the fighters.
        box("FightManager", (0, 1.5, near + 2), (6, 3, 1.5), "#FFFFFF", trigger=True, visible=False,
            extra=[{"type": "FightManager", "botHolder": ROOT + "Fighters", "botLeft": ROOT + "Counter/Label#Text",
                    "door": ROOT + "Door"}]),
        {"name": "Fighters", "active": False, "children": [
            fighter(i + 1, spot, FIGHTER_COLOURS[i]) for i, spot in enumerate(FIGHTER_SPOTS)]},
        box("EndGame", (EXIT_X, 1.5, -HALF + 0.5), (3, 3, 1), "#4CD964", tag="EndGame", trigger=True, visible=False),
    ]}
