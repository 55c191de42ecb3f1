"""The finish pad with its arch, the "Win" volume under the arch and the "EndGame" volume behind it, one easy
jump after the last section."""
import mover
from scenelib import PALETTE, box, pit_floor, shape

PAD_LENGTH = 16


def build(course):
    start = course.z
    pad_start = course.z + round(0.5 * mover.edge_gap(mover.SMALL), 2)
    finish_z = pad_start + PAD_LENGTH / 2
    course.add(box("FinishPad", (0, -0.5, finish_z), (20, 1, PAD_LENGTH), PALETTE["finish"]))
    course.add(pit_floor("FinishPit", start, pad_start))
    course.add(box("Win", (0, 1.5, finish_z - 3), (20, 3, 1), PALETTE["finish"], tag="Win", trigger=True, visible=False))
    course.add(box("EndGame", (0, 1.5, finish_z), (20, 3, 2), PALETTE["finish"], tag="EndGame", trigger=True, visible=False,
                   extra=[{"type": "FinishLine", "winPanel": "@/WinPanel#WinPanel"}]))
    course.add(shape("FinishArchLeft", "primitive:Box", (-9, 3, finish_z), (1, 6, 1), PALETTE["platform2"], solid=True))
    course.add(shape("FinishArchRight", "primitive:Box", (9, 3, finish_z), (1, 6, 1), PALETTE["platform2"], solid=True))
    course.add(shape("FinishArchTop", "primitive:Box", (0, 6.5, finish_z), (19, 1, 1), PALETTE["platform2"], solid=True))
    course.finish_z = finish_z
    course.z = finish_z + PAD_LENGTH / 2
