"""The puzzle rooms behind "Gate3": a lobby closed by the main gate, four rooms in a line (two groups that take
turns), the three-door room, and a walkway back along x = 8 to the "EndGame" volume where the hub's return lane
arrives.

The prefab `PuzzleRooms` replaces the gate hub's placeholder arena; its origin is the arena's centre, the hub's
bridge arrives at its near edge (local z = -11). The root carries the PuzzleManager (clock, gate, questions from
assets/data/PuzzleQuestions.json); each room (Room) is a child of it: a "Room" volume in its entrance strip, two
floor halves (Ground0 under answer 1 on the left, Ground1 on the right, each with its "Stand" point), their
"NoGround" replacements with carving obstacles, the splitter sunk in the floor between them, the exit door sunk
in the far wall, and the question board over the door: a world-space canvas with the question panel (text and
picture) and one panel per answer, in front of a screen whose two halves take the answer colours. "Abyss" lies
under the rooms. Bots wait in the hub in front of "Gate3" until the mini-game starts.
"""
import os

from scenelib import ASSETS, PALETTE, box, group, mat, shape
from sections.redlight_field import BOT_COLORS, GROUND_LAYER, contestant

ROOMS = 4
ROOM_DEPTH = 10.0
ROOM_WIDTH = 10.0
FIRST_ROOM_Z = -5.0
NEAR_EDGE = -11.0
WALL_HEIGHT = 6.0
WALKWAY_X = 8.0
DOOR_HALF = 2.2  # half the exit door's width: each half of the room keeps a wide way through
BOTS = 8
FLOOR = "#F4E1C1"
HALF_COLOURS = ["#FF9AA2", "#9AD0FF"]
WALL = "#C7B8EA"
DOOR = "#8E7CC3"
SCREEN_WRONG, SCREEN_RIGHT, SCREEN_NEUTRAL = "#E74C3C", "#2ECC71", "#34495E"
PICTURES = ["Circle", "ThreeStars", "Green", "ArrowRight"]


def root_path(*parts):
    return "@/PuzzleRooms/" + "/".join(parts)


def sized(name, pos, size, color, components=None, children=None, active=True, tag=None):
    """A visible box mesh of `size` on an unscaled object, so its children keep their own sizes."""
    o = {"name": name, "transform": {"position": list(pos)},
         "components": [{"type": "MeshFilter", "mesh": {"primitive": "Box", "size": list(size)}},
                        {"type": "MeshRenderer", "sharedMaterials": [mat(color)]}] + (components or [])}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    if tag:
        o["tag"] = tag
    return o


def ui(name, anchor, pos, size, comps=None, children=None, active=True):
    """A rectangle of a world-space canvas (drawn by the 3D camera, so on the default layer)."""
    o = {"name": name, "components": [{"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
                                       "pivot": [0.5, 0.5], "anchoredPosition": list(pos), "sizeDelta": list(size)}]
         + (comps or [])}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def label(s, size, color="#FFFFFF", align="UpperCenter"):
    return {"type": "Text", "text": s, "fontSize": size, "color": color, "alignment": align, "bold": True, "wrap": True}


def board():
    """The question board over the door: the screen with its two halves, and the canvas in front."""
    canvas = {"name": "Canvas", "transform": {"position": [0, 0, -0.08], "scale": [0.01, 0.01, 0.01]},
              "components": [{"type": "RectTransform", "sizeDelta": [900, 300]},
                             {"type": "Canvas", "renderMode": "WorldSpace"}],
              "children": [
                  ui("QuestionPanel", (0.5, 1), (0, -85), (880, 160), comps=[{"type": "Image", "color": "#00000060"}],
                     children=[ui("Picture", (0, 0.5), (80, 0), (140, 140), comps=[{"type": "Image", "color": "#FFFFFF"}]),
                               ui("Text", (0.5, 0.5), (70, 0), (700, 150), comps=[label("", 40)])]),
                  ui("AnswerPanel1", (0.25, 0), (0, 60), (420, 100), comps=[{"type": "Image", "color": "#FFFFFF30"}],
                     children=[ui("Text", (0.5, 0.5), (0, 0), (400, 96), comps=[label("", 44, align="MiddleCenter")])]),
                  ui("AnswerPanel2", (0.75, 0), (0, 60), (420, 100), comps=[{"type": "Image", "color": "#FFFFFF30"}],
                     children=[ui("Text", (0.5, 0.5), (0, 0), (400, 96), comps=[label("", 44, align="MiddleCenter")])],
                     active=False),
              ]}
    # A box has one submesh, so the screen's two halves are its first two children.
    return sized("Board", (0, 4.4, -0.3), (9.4, 3.2, 0.1), SCREEN_NEUTRAL, children=[
        sized("Side1", (-2.3, 0, -0.02), (4.5, 3.0, 0.05), SCREEN_NEUTRAL),
        sized("Side2", (2.3, 0, -0.02), (4.5, 3.0, 0.05), SCREEN_NEUTRAL),
        canvas])


def half(k, i):
    x = (-1 if i == 0 else 1) * (ROOM_WIDTH / 4 + 0.125)
    # From the entrance strip to under the door, where the next room's floor begins.
    size = (ROOM_WIDTH / 2 - 0.25, 1, ROOM_DEPTH - 2 + 0.2)
    cz = 2 + size[2] / 2
    ground = box(f"Ground{i}", (x, -0.5, cz), size, HALF_COLOURS[i], layer=GROUND_LAYER,
                 children=[{"name": "Stand", "transform": {"position": [0, 0.5, 0]}}])
    # The volume keeps clear of the middle, so contestants walking the right half's edge to the door stay up.
    outward = -1 if i == 0 else 1
    hole = {"name": f"NoGround{i}", "tag": "NoGround", "active": False, "transform": {"position": [x, 0.4, cz]},
            "components": [{"type": "BoxCollider", "isTrigger": True, "center": [outward * 0.4, 0, 0],
                            "size": [size[0] - 0.9, 1.2, size[2] - 0.2]},
                           {"type": "NavMeshObstacle", "shape": "Box", "size": [size[0], 1, size[2]], "carving": True}]}
    return [ground, hole]


def room(k):
    z0 = FIRST_ROOM_Z + k * ROOM_DEPTH
    path = f"Room{k + 1}"
    w = ROOM_WIDTH / 2
    objs = [
        box("Volume", (0, 1.5, 1), (ROOM_WIDTH, 3, 1.8), PALETTE["finish"], tag="Room", trigger=True, visible=False),
        box("Entrance", (0, -0.5, 1), (ROOM_WIDTH, 1, 2), FLOOR, layer=GROUND_LAYER),
        {"name": "Enter", "transform": {"position": [0, 0, 1]}},
        *half(k, 0), *half(k, 1),
        sized("Splitter", (0, -2.3, 2 + (ROOM_DEPTH - 2.5) / 2), (0.5, 4.4, ROOM_DEPTH - 2.5), "#FFFFFF",
              components=[{"type": "BoxCollider", "size": [0.5, 4.4, ROOM_DEPTH - 2.5]},
                          {"type": "NavMeshObstacle", "shape": "Box", "size": [0.6, 4.4, ROOM_DEPTH - 2.5],
                           "carving": True, "enabled": False}]),
        box("WallLeft", (-w - 0.2, WALL_HEIGHT / 2, ROOM_DEPTH / 2), (0.4, WALL_HEIGHT, ROOM_DEPTH), WALL),
        box("WallRight", (w + 0.2, WALL_HEIGHT / 2, ROOM_DEPTH / 2), (0.4, WALL_HEIGHT, ROOM_DEPTH), WALL),
        box("FarWallLeft", (-(w + DOOR_HALF) / 2, WALL_HEIGHT / 2, ROOM_DEPTH), (w - DOOR_HALF, WALL_HEIGHT, 0.4), WALL),
        box("FarWallRight", ((w + DOOR_HALF) / 2, WALL_HEIGHT / 2, ROOM_DEPTH), (w - DOOR_HALF, WALL_HEIGHT, 0.4), WALL),
        box("Lintel", (0, 3 + (WALL_HEIGHT - 3) / 2, ROOM_DEPTH), (2 * DOOR_HALF, WALL_HEIGHT - 3, 0.4), WALL),
        sized("Door", (0, -1.6, ROOM_DEPTH), (2 * DOOR_HALF, 3, 0.3), DOOR,
              components=[{"type": "BoxCollider", "size": [2 * DOOR_HALF, 3, 0.3]},
                          {"type": "NavMeshObstacle", "shape": "Box", "size": [2 * DOOR_HALF, 3, 0.5], "carving": True,
                           "enabled": False}]),
        group("BoardMount", (0, 0, ROOM_DEPTH), [board()]),
        {"name": "Exit", "transform": {"position": [0, 0, ROOM_DEPTH + 1]}},
    ]
    board_path = [path, "BoardMount", "Board"]
    return group(path, (0, 0, z0), objs, components=[{
        "type": "Room", "roomNumber": k,
        "textAnswer1": root_path(*board_path, "Canvas", "AnswerPanel1", "Text") + "#Text",
        "textAnswer2": root_path(*board_path, "Canvas", "AnswerPanel2", "Text") + "#Text",
        "textQuestion": root_path(*board_path, "Canvas", "QuestionPanel", "Text") + "#Text",
        "questionImage": root_path(*board_path, "Canvas", "QuestionPanel", "Picture") + "#Image",
        "splitter": root_path(path, "Splitter"),
        "door": root_path(path, "Door"),
        "grounds": [root_path(path, "Ground0"), root_path(path, "Ground1")],
        "noGrounds": [root_path(path, "NoGround0"), root_path(path, "NoGround1")],
        "screen": root_path(*board_path) + "#MeshRenderer",
        "exit": root_path(path, "Exit") + "#Transform"}])


def world_label(name, pos, text_size, canvas_size):
    return {"name": name, "transform": {"position": list(pos), "scale": [0.01, 0.01, 0.01]},
            "components": [{"type": "RectTransform", "sizeDelta": list(canvas_size)},
                           {"type": "Canvas", "renderMode": "WorldSpace"}],
            "children": [ui("Text", (0.5, 0.5), (0, 0), canvas_size, comps=[label("", text_size, align="MiddleCenter")])]}


def lobby():
    z = (NEAR_EDGE + FIRST_ROOM_Z) / 2
    w = ROOM_WIDTH / 2
    return [
        box("Lobby", (0, -0.5, z), (ROOM_WIDTH, 1, FIRST_ROOM_Z - NEAR_EDGE), FLOOR, layer=GROUND_LAYER),
        box("GateWallLeft", (-(w + 2) / 2, WALL_HEIGHT / 2, FIRST_ROOM_Z), (w - 2, WALL_HEIGHT, 0.4), WALL),
        box("GateWallRight", ((w + 2) / 2, WALL_HEIGHT / 2, FIRST_ROOM_Z), (w - 2, WALL_HEIGHT, 0.4), WALL),
        # Sunk in the floor (open) until the mini-game starts; 8.2 up it closes the way in.
        sized("Gate", (0, -4.2, FIRST_ROOM_Z), (4, 8, 0.4), "#5B2A86",
              components=[{"type": "BoxCollider", "size": [4, 8, 0.4]},
                          {"type": "NavMeshObstacle", "shape": "Box", "size": [4, 8, 0.6], "carving": True,
                           "enabled": False}]),
        world_label("GateLabel", (0, 7, FIRST_ROOM_Z - 0.3), 160, (300, 200)),
        box("LobbyWallLeft", (-w - 0.2, WALL_HEIGHT / 2, z), (0.4, WALL_HEIGHT, FIRST_ROOM_Z - NEAR_EDGE), WALL),
        box("LobbyWallRight", (w + 0.2, WALL_HEIGHT / 2, z), (0.4, WALL_HEIGHT, FIRST_ROOM_Z - NEAR_EDGE), WALL),
    ]


def door_room():
    """The three-door room after the last puzzle room: the middle door counts down ten seconds when the player
    steps up to it, then all three doors drop away for two seconds."""
    z0 = FIRST_ROOM_Z + ROOMS * ROOM_DEPTH
    w = ROOM_WIDTH / 2
    far = 8.0
    doors = []
    for i, x in enumerate((-3.2, 0.0, 3.2)):
        solid = sized("Panel", (0, 1.5, 0), (2.4, 3, 0.3), DOOR, components=[{"type": "BoxCollider", "size": [2.4, 3, 0.3]}])
        if i == 1:
            doors.append({"name": "DoorMiddle", "transform": {"position": [x, 0, far]},
                          "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, -1.2],
                                          "size": [2.4, 3, 2]},
                                         {"type": "WhichDoor", "CDTxt": root_path("DoorRoom", "Countdown", "Text") + "#Text",
                                          "WrongDoor1": root_path("DoorRoom", "DoorLeft") + "#Transform",
                                          "WrongDoor2": root_path("DoorRoom", "DoorRight") + "#Transform"}],
                          "children": [solid]})
        else:
            doors.append({"name": "DoorLeft" if i == 0 else "DoorRight", "transform": {"position": [x, 0, far]},
                          "children": [solid]})
    objs = [
        box("Floor", (0, -0.5, far / 2), (ROOM_WIDTH, 1, far), FLOOR, layer=GROUND_LAYER),
        box("WallLeft", (-w - 0.2, WALL_HEIGHT / 2, far / 2), (0.4, WALL_HEIGHT, far), WALL),
        box("WallRight", (w + 0.2, WALL_HEIGHT / 2, far / 2), (0.4, WALL_HEIGHT, far), WALL),
        box("Post1", (-4.7, WALL_HEIGHT / 2, far), (0.6, WALL_HEIGHT, 0.4), WALL),
        box("Post2", (-1.6, WALL_HEIGHT / 2, far), (0.8, WALL_HEIGHT, 0.4), WALL),
        box("Post3", (1.6, WALL_HEIGHT / 2, far), (0.8, WALL_HEIGHT, 0.4), WALL),
        box("Post4", (4.7, WALL_HEIGHT / 2, far), (0.6, WALL_HEIGHT, 0.4), WALL),
        box("Header", (0, 4.5, far), (ROOM_WIDTH, 3, 0.4), WALL),
        *doors,
        world_label("Countdown", (0, 4.2, far - 0.3), 140, (300, 160)),
    ]
    return group("DoorRoom", (0, 0, z0), objs), z0 + far


def way_back(z_end):
    """Past the doors, a landing, a ramp up and a raised walkway back along x = 8 that drops onto the hub's return
    lane: the player steps down it, while the bots' navigation, which cannot climb the step, never takes the
    walkway as a way into the rooms."""
    import math
    landing, ramp, rise = 4.0, 4.0, 0.8
    walk_end = z_end - ramp
    length = walk_end - NEAR_EDGE
    angle = math.degrees(math.atan2(rise, ramp))
    return [
        box("Landing", ((WALKWAY_X + 1.5 - ROOM_WIDTH / 2) / 2, -0.5, z_end + landing / 2),
            (ROOM_WIDTH / 2 + WALKWAY_X + 1.5, 1, landing), FLOOR, layer=GROUND_LAYER),
        box("Ramp", (WALKWAY_X, rise / 2 - 0.5, walk_end + ramp / 2), (3, 1, math.hypot(ramp, rise)), PALETTE["cp"],
            rot=(angle, 0, 0)),
        box("Walkway", (WALKWAY_X, rise - 0.5, NEAR_EDGE + length / 2), (3, 1, length), PALETTE["cp"]),
        box("EndGame", (WALKWAY_X, 1.5, NEAR_EDGE + 0.5), (3, 3, 1), PALETTE["cp"], tag="EndGame", trigger=True,
            visible=False),
    ]


def waiting_bot(i):
    row_, col = divmod(i, 4)
    return contestant(f"Bot{i + 1}", (-3 + col * 2, 0, -31 - row_ * 2), 3.0 + (i * 3 % 8) * 0.2,
                      BOT_COLORS[(i * 5 + 2) % len(BOT_COLORS)], stats={"playing": 0, "gameFinished": 1}, stopping=0.3)


def puzzle_rooms():
    door_objs, z_end = door_room()
    objs = [*lobby(), *[room(k) for k in range(ROOMS)], door_objs, *way_back(z_end),
            box("Abyss", (0, -8, (NEAR_EDGE + z_end) / 2), (ROOM_WIDTH + 10, 1, z_end - NEAR_EDGE + 10), "#000000",
                tag="Abyss", trigger=True, visible=False),
            group("Contestants", (0, 0, 0), [waiting_bot(i) for i in range(BOTS)])]
    return group("PuzzleRooms", (0, 0, 0), objs, components=[{
        "type": "PuzzleManager", "gate": root_path("Gate"),
        "rooms": [root_path(f"Room{k + 1}") + "#Room" for k in range(ROOMS)],
        "waitTime": 5, "answerTime": 10, "textGate": root_path("GateLabel", "Text") + "#Text",
        "colorScreen": [mat(SCREEN_WRONG), mat(SCREEN_RIGHT), mat(SCREEN_NEUTRAL)],
        "questionFile": "data/PuzzleQuestions",
        "contestants": [root_path("Contestants", f"Bot{i + 1}") + "#BotController" for i in range(BOTS)],
        "entry": root_path("Room1", "Enter") + "#Transform"}])


def picture(name):
    """The quiz pictures: a circle, three stars, a green square, an arrow pointing right."""
    size = 64

    def pixel(x, y):
        u, v = (x - 31.5) / 32, (y - 31.5) / 32
        if name == "Circle":
            return (52, 152, 219, 255) if u * u + v * v < 0.7 else (255, 255, 255, 255)
        if name == "Green":
            return (46, 204, 113, 255) if abs(u) < 0.8 and abs(v) < 0.8 else (255, 255, 255, 255)
        if name == "ArrowRight":
            shaft = abs(v) < 0.15 and -0.8 < u < 0.2
            head = 0.2 <= u < 0.8 and abs(v) < 0.6 * (0.8 - u) / 0.6
            return (231, 76, 60, 255) if shaft or head else (255, 255, 255, 255)
        for cx in (-0.55, 0.0, 0.55):  # three stars, as diamonds
            if abs(u - cx) + abs(v) * 1.3 < 0.22:
                return (241, 196, 15, 255)
        return (255, 255, 255, 255)

    return size, size, pixel


def write_pictures():
    from make_scenes import png, write_png  # the generator's PNG writer
    for name in PICTURES:
        w, h, pixel = picture(name)
        write_png(os.path.join(ASSETS, "Resources", "Puzzle", name + ".png"), png(w, h, pixel))


def build(course):
    write_pictures()
