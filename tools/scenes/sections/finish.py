"""The finish pad with its arch, the "Win" volume under the arch and the "EndGame" volume behind it."""
from scenelib import PALETTE, box, shape


def build(course):
    finish_z = course.z + 5.0 + 8
    course.add(box("FinishPad", (0, -0.5, finish_z), (20, 1, 16), PALETTE["finish"]))
    course.add(box("Win", (0, 1.5, finish_z - 3), (20, 3, 1), PALETTE["finish"], tag="Win", trigger=True, visible=False))
    course.add(box("EndGame", (0, 1.5, finish_z), (20, 3, 2), PALETTE["finish"], tag="EndGame", trigger=True, visible=False))
    course.add(shape("FinishArchLeft", "primitive:Box", (-9, 3, finish_z), (1, 6, 1), PALETTE["platform2"]))
    course.add(shape("FinishArchRight", "primitive:Box", (9, 3, finish_z), (1, 6, 1), PALETTE["platform2"]))
    course.add(shape("FinishArchTop", "primitive:Box", (0, 6.5, finish_z), (19, 1, 1), PALETTE["platform2"]))
    course.z = finish_z + 8
