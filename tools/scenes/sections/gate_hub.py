"""The gate hub after the finish: four gates, each over a bridge into its mini-game arena, a lane back from each
arena, and the spot where the hide-and-seek portal stands.

Gate 1's bridge ends in a portal onto the red-light field (section redlight_field, off to the side at x = 150),
whose return portal brings the player back beside Gate 1; the brawl ring (BrawlArena) stands behind gate 4. Each
other arena is its own prefab (Arena2, Arena3), replaced by its mini-game's own build; until then it is a marked,
empty floor whose "EndGame" volume, on the lane back, ends the mini-game and takes the player's checkpoint."""
from scenelib import PALETTE, box, group, mat, shape
from sections import brawl_arena, glass_bridge, puzzle_rooms

GATE_X = [-36, -12, 12, 36]
ARENA_COLOURS = ["#FF8C42", "#6FD3FF", "#B388FF", "#4CD964"]
ARENA_SIZE = 22
BRIDGE_LENGTH = 14
RETURN_LANE_X = 8  # from the gate's line
# The arenas built by their mini-games, by gate: prefab name and builder (the others keep the placeholder).
MINI_GAMES = {2: ("GlassBridge", glass_bridge.glass_bridge), 3: ("PuzzleRooms", puzzle_rooms.puzzle_rooms)}


def arena(n, colour):
    """A placeholder arena: a floor in the gate's colour, a corner post per side and a flag with n stripes, and the
    "EndGame" volume at the head of the lane back to the hub (at the arena's near edge, local z = -size/2)."""
    half = ARENA_SIZE / 2
    posts = [shape(f"Post{i + 1}", "primitive:Cylinder", (x, 1, z), (0.4, 1, 0.4), PALETTE["dark"])
             for i, (x, z) in enumerate([(-half, -half), (half, -half), (-half, half), (half, half)])]
    stripes = [shape(f"Stripe{i + 1}", "primitive:Box", (1.2, 5.6 - i * 0.5, 0), (2, 0.3, 0.05), colour) for i in range(n)]
    return {"name": f"Arena{n}", "children": [
        box("Floor", (0, -0.5, 0), (ARENA_SIZE, 1, ARENA_SIZE), colour),
        *posts,
        group("Marker", (0, 0, half - 2), [shape("Pole", "primitive:Cylinder", (0, 3, 0), (0.2, 3, 0.2), PALETTE["dark"]),
                                           *stripes]),
        box("EndGame", (RETURN_LANE_X, 1.5, -half + 0.5), (3, 3, 1), colour, tag="EndGame", trigger=True, visible=False),
    ]}


def gate(n, x, z):
    """The arch of gate n with its "Gate<n>" volume; crossing it starts mini-game n."""
    return group(f"Gate{n}Arch", (x, 0, z), [
        shape("PostLeft", "primitive:Box", (-3, 2.5, 0), (0.6, 5, 0.6), PALETTE["platform2"]),
        shape("PostRight", "primitive:Box", (3, 2.5, 0), (0.6, 5, 0.6), PALETTE["platform2"]),
        shape("Top", "primitive:Box", (0, 5.2, 0), (6.6, 0.6, 0.6), PALETTE["platform2"]),
        *[shape(f"Number{i + 1}", "primitive:Sphere", (-1.2 * (n - 1) / 2 + 1.2 * i, 6.1, 0), 0.6, PALETTE["finish"])
          for i in range(n)],
        box(f"Gate{n}", (0, 1.5, 0), (5.4, 3, 1), PALETTE["finish"], tag=f"Gate{n}", trigger=True, visible=False),
    ])


def red_light_link(course, x, edge):
    """The end of Gate 1's bridge: a pad with the portal onto the red-light field (it lands the player at the
    field's start and makes that the checkpoint), and "RedLightReturn" on the hub beside the gate, where the
    field's return portal lands the player."""
    far = edge + BRIDGE_LENGTH
    course.add(box("RedLightPad", (x + 3.25, -0.5, far + 3), (13, 1, 6), PALETTE["platform"]))
    course.add(group("RedLightPortal", (x, 0, far + 3), [
        shape("PostLeft", "primitive:Box", (-3, 2.5, 0), (0.6, 5, 0.6), ARENA_COLOURS[0]),
        shape("PostRight", "primitive:Box", (3, 2.5, 0), (0.6, 5, 0.6), ARENA_COLOURS[0]),
        shape("Top", "primitive:Box", (0, 5.2, 0), (6.6, 0.6, 0.6), ARENA_COLOURS[0]),
        {"name": "Glow", "transform": {"position": [0, 2.5, 0], "scale": [5.4, 4.8, 0.2]},
         "components": [{"type": "MeshFilter", "mesh": "primitive:Box"},
                        {"type": "MeshRenderer", "sharedMaterials": [mat("#FF8C4280", transparent=True)]}]},
        box("ToRedLight", (0, 1.5, 0), (5.4, 3, 1), ARENA_COLOURS[0], trigger=True, visible=False,
            extra=[{"type": "TeleportVolume", "destination": "@/Course/RedLightField/PlayerStart#Transform",
                    "setCheckpoint": True}]),
    ]))
    course.add({"name": "RedLightReturn", "transform": {"position": [x + RETURN_LANE_X, 0.5, edge - 3]}})


def build(course):
    z = course.z + 2.0
    hub_depth = 20
    hub_z = z + hub_depth / 2
    course.add(box("HubPad", (0, -0.5, hub_z), (2 * GATE_X[-1] + 16, 1, hub_depth), PALETTE["plaza"]))
    course.add(box("HubEntry", (0, -0.5, z - 1), (10, 1, 2), PALETTE["plaza"]))
    course.add(group("HideAndSeekPortalSpot", (0, 0, hub_z), []))
    # Where the win panel's "on to the gates" puts the player: just inside the hub, short of the portal at
    # its middle, facing the gates.
    course.add(group("GatesArrival", (0, 0.5, z + 3), []))
    edge = z + hub_depth
    arena_z = edge + BRIDGE_LENGTH + ARENA_SIZE / 2
    for i, x in enumerate(GATE_X):
        n = i + 1
        course.add(gate(n, x, edge + 1))
        course.add(box(f"Bridge{n}", (x, -0.5, edge + BRIDGE_LENGTH / 2), (6, 1, BRIDGE_LENGTH), PALETTE["platform"]))
        course.add(box(f"ReturnLane{n}", (x + RETURN_LANE_X, -0.5, edge + BRIDGE_LENGTH / 2), (3, 1, BRIDGE_LENGTH),
                       PALETTE["cp"]))
        if n == 1:
            red_light_link(course, x, edge)
            continue
        if n == 4:
            course.instance("BrawlArena", brawl_arena.arena(), (x, 0, arena_z))
        elif n in MINI_GAMES:
            name, build_arena = MINI_GAMES[n]
            course.instance(name, build_arena(), (x, 0, arena_z))
        else:
            course.instance(f"Arena{n}", arena(n, ARENA_COLOURS[i]), (x, 0, arena_z))
    course.z = arena_z + ARENA_SIZE / 2
