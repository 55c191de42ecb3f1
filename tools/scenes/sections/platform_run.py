"""Platform run: jumps, a double jump, spikes and a saw over deadly ground."""
from scenelib import DEADLY_LAYER, PALETTE, box, shape

# (length along z, gap before it, width, height, colour)
PLATFORMS = [
    (8, 3.0, 8, 0.0, "platform"),
    (6, 3.5, 6, 0.5, "platform2"),
    (10, 4.0, 6, 1.0, "platform"),
    (6, 7.5, 6, 1.0, "platform2"),   # the double-jump gap
    (12, 3.0, 8, 0.5, "platform"),
    (6, 4.0, 5, 1.5, "platform2"),
]


def spike(name, pos):
    x, y, z = pos
    return {"name": name, "transform": {"position": [x, y, z]},
            "children": [
                shape("Cone", "primitive:Capsule", (0, 0.5, 0), (0.5, 0.5, 0.5), PALETTE["spike"]),
                box("Hurt", (0, 0.5, 0), (0.8, 1.0, 0.8), PALETTE["spike"], tag="Trap", trigger=True, visible=False),
            ]}


def saw(name, pos):
    return {"name": name, "transform": {"position": list(pos)},
            "children": [
                shape("Blade", "primitive:Cylinder", (0, 0, 0), (1.6, 0.05, 1.6), PALETTE["saw"], rot=(90, 0, 0)),
                box("Hurt", (0, 0, 0), (1.6, 1.6, 0.3), PALETTE["saw"], tag="Trap", trigger=True, visible=False),
            ]}


def build(course):
    # Deadly ground: a pit floor under the run; touching it kills (the player's GroundLayers).
    course.add(box("PitFloor", (0, -8, 80), (60, 1, 130), PALETTE["pit"], layer=DEADLY_LAYER))
    z = course.z
    for i, (length, gap, width, height, colour) in enumerate(PLATFORMS):
        z += gap
        centre = z + length / 2
        course.add(box(f"Platform{i + 1}", (0, height - 0.5, centre), (width, 1, length), PALETTE[colour]))
        if i == 2:
            # Spikes across the middle of the long platform, with a lane to pass on the left.
            for k in range(3):
                course.add(spike(f"Spike{k + 1}", (0.5 + k * 1.2, height, centre)))
        if i == 4:
            course.add(saw("Saw", (1.5, height + 1.0, centre)))
        z += length
    course.z = z
