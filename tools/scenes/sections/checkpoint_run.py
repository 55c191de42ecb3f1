"""A checkpoint pad, the size tutorial's second trigger, and steps up only a big character clears.

Each step rises by `mover.big_step_rise()`: above the small character's double jump (with the mover's
step-up), inside the big one's single jump. The gap before a step is short, so the rise is the test.
"""
import mover
from scenelib import PALETTE, PIT_DEPTH, box, pit_floor, shape

STEP_LENGTH = 6
STEP_GAP = 2.0
LANDING_LENGTH = 14  # the drop back to the ground: at the big run speed a fall of one step carries ~10 ahead


def build(course):
    start = course.z
    z = course.z + round(mover.edge_gap(mover.SMALL) * 0.5, 2)
    cp_z = z + 6
    course.add(box("CheckpointPad", (0, -0.5, cp_z), (14, 1, 12), PALETTE["cp"]))
    course.add(box("CP", (0, 1.5, cp_z), (14, 3, 2), PALETTE["cp"], tag="CP", trigger=True, visible=False))
    course.add(shape("CPFlagPole", "primitive:Cylinder", (-6, 1.5, cp_z), (0.2, 1.5, 0.2), PALETTE["dark"], solid=True))
    course.add(shape("CPFlag", "primitive:Box", (-5.4, 2.6, cp_z), (1.2, 0.7, 0.05), PALETTE["cp"]))
    course.add(box("TutorialBig", (0, 3, cp_z + 3.5), (14, 6, 5), "#FFFFFF", visible=False, trigger=True,
                   extra=[{"type": "CheckTut", "id": 1}]))

    rise = round(mover.big_step_rise(), 2)
    z = cp_z + 6
    # Two steps at the same height: the first rises straight from the pad, a wall the small character
    # cannot climb; a short gap lies between the two.
    for i in range(2):
        z += STEP_GAP if i > 0 else 0
        height = rise - (PIT_DEPTH + 0.5)
        course.add(box(f"BigStep{i + 1}", (0, rise - height / 2, z + STEP_LENGTH / 2), (10, height, STEP_LENGTH),
                       PALETTE["platform" if i == 0 else "platform2"]))
        z += STEP_LENGTH
    course.add(box("StepLanding", (0, -0.5, z + LANDING_LENGTH / 2), (14, 1, LANDING_LENGTH), PALETTE["plaza"]))
    z += LANDING_LENGTH
    course.add(pit_floor("CheckpointPit", start, z))
    course.z = z
