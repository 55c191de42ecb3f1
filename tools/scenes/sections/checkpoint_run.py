"""A checkpoint pad, the size tutorial's second trigger, and long steps only a big character clears."""
from scenelib import PALETTE, box, shape


def build(course):
    z = course.z + 3.0
    cp_z = z + 6
    course.add(box("CheckpointPad", (0, -0.5, cp_z), (14, 1, 12), PALETTE["cp"]))
    course.add(box("CP", (0, 1.5, cp_z), (14, 3, 2), PALETTE["cp"], tag="CP", trigger=True, visible=False))
    course.add(shape("CPFlagPole", "primitive:Cylinder", (-6, 1.5, cp_z), (0.2, 1.5, 0.2), PALETTE["dark"]))
    course.add(shape("CPFlag", "primitive:Box", (-5.4, 2.6, cp_z), (1.2, 0.7, 0.05), PALETTE["cp"]))
    course.add(box("TutorialBig", (0, 1.5, cp_z + 4), (14, 3, 2), "#FFFFFF", visible=False, trigger=True,
                   extra=[{"type": "CheckTut", "id": 1}]))

    # A wide gap where being big helps.
    z = cp_z + 6
    for i in range(3):
        z += 5.0
        course.add(box(f"BigStep{i + 1}", (0, -0.5, z + 2), (10, 1, 4), PALETTE["platform"]))
        z += 4
    course.z = z
