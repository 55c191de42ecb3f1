"""Hide and seek: the entry portal on the gate hub's `HideAndSeekPortalSpot`, and the walled garden off to the side
of the course where the portal builds the `HideAndSeekMap` prefab.

The garden's floor and walls are static scene geometry, so the navmesh baked with the scene already covers them and
entering the portal never waits for a bake. The prefab holds what each visit makes afresh: the player's start (child
0), the hiding spots, the bots, the starting door with its countdown, the exit portal and the escape camera. Obstacles
(crates, bushes) carve the navmesh where they stand and stop carving when the hammer breaks them."""
from scenelib import PALETTE, box, group, shape

GARDEN_X = -110          # the garden's centre, far enough west of the arenas to stay out of sight
GARDEN_HALF = 20         # the garden is 40 x 40
START_DEPTH = 12        # the start room south of the garden, behind the door
DOOR_WIDTH = 6
SPOT_GRID = [(x, z) for z in (-14, -7, 0, 7, 14) for x in (-14, -5, 5, 14)][:18]  # 18 hiding spots
BOT_COUNT = 11
TARGET = 10
PROP_COLOURS = {"barrel": "#C0392B", "cone": "#FF8C1A", "leaf": "#2ECC71", "pot": "#8E5B3A"}

MAP = "/HideAndSeekMap"


def garden(z):
    """The static garden: floor, hedge walls with a gap for the door in the south wall, the start room."""
    h = GARDEN_HALF
    wall_h = 6  # high enough that even the biggest player cannot jump out
    hedge = "#3E8E41"
    side = (h * 2 - DOOR_WIDTH) / 2
    south_x = DOOR_WIDTH / 2 + side / 2
    sz = -h - START_DEPTH
    # The scene's navmesh settings: with them the scene's static geometry, the garden included, is baked when the
    # scene loads (and cached on disk), so the bots find their way the moment the map is built.
    return group("HideAndSeekGarden", (GARDEN_X, 0, z), components=[{"type": "NavMeshSettings"}], children=[
        box("Floor", (0, -0.5, 0), (h * 2, 1, h * 2), "#A8E6A1"),
        box("WallNorth", (0, wall_h / 2, h), (h * 2 + 1, wall_h, 1), hedge),
        box("WallWest", (-h, wall_h / 2, 0), (1, wall_h, h * 2), hedge),
        box("WallEast", (h, wall_h / 2, 0), (1, wall_h, h * 2), hedge),
        box("WallSouthWest", (-south_x, wall_h / 2, -h), (side, wall_h, 1), hedge),
        box("WallSouthEast", (south_x, wall_h / 2, -h), (side, wall_h, 1), hedge),
        box("StartFloor", (0, -0.5, -h - START_DEPTH / 2), (DOOR_WIDTH + 4, 1, START_DEPTH), PALETTE["plaza"]),
        box("StartWallWest", (-DOOR_WIDTH / 2 - 2, wall_h / 2, -h - START_DEPTH / 2), (1, wall_h, START_DEPTH), hedge),
        box("StartWallEast", (DOOR_WIDTH / 2 + 2, wall_h / 2, -h - START_DEPTH / 2), (1, wall_h, START_DEPTH), hedge),
        box("StartWallSouth", (0, wall_h / 2, sz), (DOOR_WIDTH + 5, wall_h, 1), hedge),
        # A few hedges inside to hide behind.
        box("HedgeA", (-9.5, 1, -3.5), (6, 2, 1), hedge),
        box("HedgeB", (9.5, 1, 3.5), (6, 2, 1), hedge),
        box("HedgeC", (0, 1, 10.5), (1, 2, 5), hedge),
    ])


def obstacle_crate():
    return {"name": "HnsCrate", "tag": "Obstacle", "layer": "Bot",
            "transform": {"scale": [1.6, 1.6, 1.6]},
            "components": [{"type": "MeshFilter", "mesh": "primitive:Box"},
                           {"type": "MeshRenderer", "sharedMaterials": [{"color": "#B5793A"}]},
                           {"type": "BoxCollider", "center": [0, 0.5, 0]},
                           {"type": "NavMeshObstacle", "shape": "Box", "center": [0, 0.5, 0]}]}


def obstacle_bush():
    return {"name": "HnsBush", "tag": "Obstacle", "layer": "Bot",
            "components": [{"type": "BoxCollider", "center": [0, 0.75, 0], "size": [1.8, 1.5, 1.8]},
                           {"type": "NavMeshObstacle", "shape": "Box", "center": [0, 0.75, 0], "size": [1.8, 1.5, 1.8]}],
            "children": [shape("Leaves", "primitive:Dome", (0, 0, 0), (1, 1.5, 1), "#27AE60")]}


def puff():
    """The puff a bot makes when it changes form; it removes itself."""
    return {"name": "HnsPuff",
            "components": [{"type": "ParticleEffect", "playOnAwake": True, "loop": False, "emissionRate": 90,
                            "duration": 0.3, "startLifetime": 0.6, "startSpeed": 2.5},
                           {"type": "TimeToLive", "LifeTime": 1.2}]}


def bot(i, pos):
    """A hiding bot: child 0 its body, child 1 the props it turns into (one shows while it hides)."""
    colour = ["#FF5A5F", "#4C9AFF", "#FFD23F", "#B388FF", "#4CD964"][i % 5]
    return {
        "name": f"Bot{i + 1}", "tag": "Enemy", "layer": "Bot", "transform": {"position": list(pos)},
        "components": [
            {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.45, "height": 1.8},
            {"type": "NavMeshAgent", "speed": 4.5, "acceleration": 12, "angularSpeed": 360, "radius": 0.45,
             "height": 1.8},
            {"type": "Animator", "runtimeAnimatorController": "controllers/Bot"},
            {"type": "BotMovement", "HideEff": "prefab:prefabs/HnsPuff"},
        ],
        "children": [
            group("Body", (0, 0, 0), [
                shape("Torso", "primitive:Capsule", (0, 0.85, 0), (0.55, 0.6, 0.45), colour),
                shape("Head", "primitive:Sphere", (0, 1.6, 0), 0.45, PALETTE["skin"],
                      children=[shape("EyeL", "primitive:Sphere", (-0.22, 0.08, 0.42), 0.18, PALETTE["dark"]),
                                shape("EyeR", "primitive:Sphere", (0.22, 0.08, 0.42), 0.18, PALETTE["dark"])]),
            ]),
            {"name": "Props", "active": False, "transform": {}, "children": [
                shape("Barrel", "primitive:Cylinder", (0, 0.6, 0), (0.6, 0.6, 0.6), PROP_COLOURS["barrel"]),
                group("Cone", (0, 0, 0), [shape("Top", "primitive:Dome", (0, 0, 0), (0.6, 1.6, 0.6), PROP_COLOURS["cone"]),
                                          shape("Base", "primitive:Box", (0, 0.05, 0), (1.1, 0.1, 1.1), PROP_COLOURS["cone"])]),
                group("Plant", (0, 0, 0), [shape("Pot", "primitive:Cylinder", (0, 0.35, 0), (0.45, 0.35, 0.45), PROP_COLOURS["pot"]),
                                           shape("Leaves", "primitive:Sphere", (0, 1.1, 0), (1, 0.9, 1), PROP_COLOURS["leaf"])]),
            ]},
        ],
    }


def countdown_label():
    """A world-space sign over the door, read from the start room."""
    return {"name": "Countdown", "layer": "UI", "transform": {"position": [0, 4.2, -GARDEN_HALF - 0.6], "scale": 0.01},
            "components": [{"type": "RectTransform", "sizeDelta": [300, 160]},
                           {"type": "Canvas", "renderMode": "WorldSpace"}],
            "children": [{"name": "Label", "layer": "UI",
                          "components": [{"type": "RectTransform", "sizeDelta": [300, 160]},
                                         {"type": "Text", "text": "7", "fontSize": 140, "color": "#FFFFFF",
                                          "alignment": 4, "bold": True}]}]}


def hide_and_seek_map():
    h = GARDEN_HALF
    spots = [group(f"Spot{i + 1}", (x, 0, z), [shape("Marker", "primitive:Cylinder", (0, 0.02, 0), (1.2, 0.02, 1.2), "#FFFFFF")])
             for i, (x, z) in enumerate(SPOT_GRID)]
    bots = [bot(i, (-12 + 2.4 * i, 0, -17)) for i in range(BOT_COUNT)]
    # The door (6 high) hangs in a frame scaled 24 high, so its short local drop sinks it fully into the ground.
    door_frame = {"name": "DoorFrame", "transform": {"position": [0, 0, -h], "scale": [1, 24, 1]}, "children": [
        box("Door", (0, 0.125, 0), (DOOR_WIDTH, 0.25, 0.6), "#8B5A2B")]}
    portal_out = {"name": "PortalOut", "active": False, "transform": {"position": [0, 0, 14.5]},
                  "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0], "size": [2.5, 3, 2.5]},
                                 {"type": "TeleportPortal", "isIn": False}],
                  "children": [
                      shape("Ring", "primitive:Cylinder", (0, 0.1, 0), (2.6, 0.1, 2.6), "#00E5FF"),
                      shape("Swirl", "primitive:Sphere", (0, 4.5, 0), 1.2, "#7C4DFF"),
                  ]}
    cam_escape = {"name": "CamEscape", "active": False, "transform": {"position": [0, 11, -3], "rotation": [36, 0, 0]},
                  "components": [{"type": "VirtualCamera", "priority": 100}]}
    return {
        "name": "HideAndSeekMap",
        "components": [{"type": "HideNSeek",
                        "Obstacle": ["prefab:prefabs/HnsCrate", "prefab:prefabs/HnsBush"],
                        "SpawnPos": f"@{MAP}/SpawnPos#Transform", "botHolder": f"@{MAP}/Bots",
                        "door": f"@{MAP}/DoorFrame/Door#Transform", "cdTxt": f"@{MAP}/Countdown/Label#Text", "cd": 7,
                        "portalOut": f"@{MAP}/PortalOut", "camEscape": f"@{MAP}/CamEscape", "TargetToKill": TARGET}],
        "children": [
            group("PlayerStart", (0, 0.5, -h - 5), []),
            group("SpawnPos", (0, 0, 0), spots),
            {"name": "Bots", "active": False, "transform": {}, "children": bots},
            door_frame,
            countdown_label(),
            portal_out,
            cam_escape,
        ],
    }


def entry_portal():
    """The portal on the gate hub, and the spot in front of it where the exit portal puts the player back."""
    return [
        {"name": "HideAndSeekPortal",
         "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0], "size": [2.5, 3, 1]},
                        {"type": "TeleportPortal", "isIn": True,
                         "minigameHolder": "@/Course/HideAndSeekHolder#Transform",
                         "templateHNS": "prefab:prefabs/HideAndSeekMap"}],
         "children": [
             shape("PostLeft", "primitive:Box", (-1.6, 1.75, 0), (0.4, 3.5, 0.4), "#7C4DFF"),
             shape("PostRight", "primitive:Box", (1.6, 1.75, 0), (0.4, 3.5, 0.4), "#7C4DFF"),
             shape("Top", "primitive:Box", (0, 3.6, 0), (3.6, 0.4, 0.4), "#7C4DFF"),
             shape("Veil", "primitive:Box", (0, 1.6, 0), (2.8, 3.2, 0.1), "#00E5FF"),
         ]},
        group("WayOut", (0, 0.5, 4), []),  # on the gates' side, so walking on leads away from the portal
    ]


def build(course):
    spot = next((o for o in course.objects if o.get("name") == "HideAndSeekPortalSpot"), None)
    if spot is None:
        raise ValueError("hide_and_seek: the gate hub has no HideAndSeekPortalSpot")
    spot.setdefault("children", []).extend(entry_portal())
    z = spot["transform"]["position"][2]
    course.add(garden(z))
    course.add(group("HideAndSeekHolder", (GARDEN_X, 0, z), []))
    course.prefab("HideAndSeekMap", hide_and_seek_map())
    course.prefab("HnsCrate", obstacle_crate())
    course.prefab("HnsBush", obstacle_bush())
    course.prefab("HnsPuff", puff())
