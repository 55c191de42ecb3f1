"""Platform run: jumps, a double jump, spikes and a saw over deadly ground.

Gaps come from the mover's figures (`mover.py`) at the small size, the one the tutorial asks for here:
every plain gap is a share of what a jump taken at the very edge clears, so a newcomer's late jump
lands; the double-jump gap is beyond any single jump and well inside the double jump.
"""
import mover
from scenelib import PALETTE, box, pit_floor, spike, saw

# (length along z, gap: a share of the edge jump or "double", width, top height, colour)
PLATFORMS = [
    (8, 0.45, 8, 0.0, "platform"),
    (7, 0.6, 7, 0.5, "platform2"),
    (12, 0.7, 7, 1.0, "platform"),     # spikes across the middle, a lane on the left
    (8, "double", 7, 1.0, "platform2"),
    (12, 0.8, 8, 0.5, "platform"),     # the saw
    (7, 0.9, 6, 1.5, "platform2"),
]


def gap_before(share, rise):
    if share == "double":
        return round(mover.double_gap(rise), 2)
    return round(share * mover.edge_gap(mover.SMALL, rise), 2)


def build(course):
    start = course.z
    z = course.z
    previous = 0.0  # the plaza's top
    for i, (length, share, width, height, colour) in enumerate(PLATFORMS):
        z += gap_before(share, height - previous)
        centre = z + length / 2
        course.add(box(f"Platform{i + 1}", (0, height - 0.5, centre), (width, 1, length), PALETTE[colour]))
        if i == 2:
            for k in range(3):
                course.add(spike(f"Spike{k + 1}", (1.2 + k * 0.9, height, centre)))
        if i == 4:
            course.add(saw("Saw", (2.0, height + 1.0, centre)))
        z += length
        previous = height
    course.z = z
    course.add(pit_floor("PitFloor", start, z))
