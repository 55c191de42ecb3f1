"""Moving run, between the prop run and the finish: a platform that slides to and fro across a gap too wide
to jump, a narrow pad with two hammers swinging across it, then two blocks rising and sinking in turn.

The slider rests at each end flush with the pad there (the gap left is far narrower than the character), so
a newcomer walks on, stands while it carries them, and walks off; the gap is beyond even the double jump,
so riding it is the way over. The hammers swing a quarter of a swing apart: a player who sets off as the
first one swings away runs past both at the small size's speed without breaking stride. The blocks never
rise beyond what a jump clears with room to spare, and are long enough that a running jump taken at the
very edge lands on the next one whether it is up or down.
"""
import mover
from scenelib import PALETTE, box, group, pit_floor, shape

GAP = 18.0              # the slider's gap; beyond the small character's double jump
SLIDER_LENGTH = 6.0
SLIDER_WIDTH = 5.0
SLIDER_CLEARANCE = 0.15  # between the resting slider and the pad
SLIDER_PERIOD = 9.0      # seconds there and back
SLIDER_REST = 1.6        # seconds at each end
PAD_LENGTH = 20.0
PAD_WIDTH = 6.0
HAMMER_AT = (7.0, 13.0)  # from the pad's start
HAMMER_PHASES = (0.0, 0.25)
HAMMER_PERIOD = 2.6
HAMMER_SWING = 65.0      # degrees either side
PIVOT_HEIGHT = 7.0
ARM_LENGTH = 6.0
LIFT_GAP = 2.0
LIFT_LENGTH = 12.0
LIFT_RISE = 1.5          # how far a block rises above the pad's height
LIFT_PERIOD = 4.0
LIFT_REST = 0.6
LIFT_DEPTH = 4.0         # the block's height, so it reads as a block and not a slab


def slider(name, near, far_z):
    """The sliding platform, resting at first against the near pad; it travels along +z to the far one."""
    start = near + SLIDER_CLEARANCE + SLIDER_LENGTH / 2
    travel = round(far_z - SLIDER_CLEARANCE - SLIDER_LENGTH / 2 - start, 3)
    o = box(name, (0, -0.5, start), (SLIDER_WIDTH, 1, SLIDER_LENGTH), PALETTE["cp"],
            extra=[{"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                   {"type": "PlatformMover", "travel": [0, 0, travel], "period": SLIDER_PERIOD, "rest": SLIDER_REST}],
            children=[shape("Stripe", "primitive:Box", (0, 0.51, 0), (0.9, 0.02, 0.15), PALETTE["warning"])])
    return o


def hammer(name, z, phase):
    """A frame over the pad with a hammer hanging from it, swinging across the path (about the path's axis);
    its head hurts ("Trap")."""
    head_y = -ARM_LENGTH
    return group(name, (0, 0, z), [
        shape("PostLeft", "primitive:Box", (-PAD_WIDTH / 2 - 1.2, PIVOT_HEIGHT / 2 + 0.3, 0), (0.5, PIVOT_HEIGHT + 0.6, 0.5),
              PALETTE["dark"]),
        shape("PostRight", "primitive:Box", (PAD_WIDTH / 2 + 1.2, PIVOT_HEIGHT / 2 + 0.3, 0), (0.5, PIVOT_HEIGHT + 0.6, 0.5),
              PALETTE["dark"]),
        shape("Beam", "primitive:Box", (0, PIVOT_HEIGHT + 0.4, 0), (PAD_WIDTH + 2.9, 0.5, 0.5), PALETTE["dark"]),
        group("Pivot", (0, PIVOT_HEIGHT, 0), [
            shape("Arm", "primitive:Box", (0, -ARM_LENGTH / 2, 0), (0.18, ARM_LENGTH, 0.18), PALETTE["saw"]),
            shape("Head", "primitive:Box", (0, head_y, 0), (1.3, 1.3, 1.7), PALETTE["danger"]),
            shape("BandLeft", "primitive:Box", (-0.66, head_y, 0), (0.04, 1.32, 1.72), PALETTE["warning"]),
            shape("BandRight", "primitive:Box", (0.66, head_y, 0), (0.04, 1.32, 1.72), PALETTE["warning"]),
            box("Hurt", (0, head_y, 0), (1.3, 1.3, 1.7), PALETTE["danger"], tag="Trap", trigger=True, visible=False),
        ], components=[{"type": "Pendulum", "axis": [0, 0, 1], "amplitude": HAMMER_SWING, "period": HAMMER_PERIOD,
                        "phase": phase}]),
    ])


def lift(name, z0, phase):
    """A block whose top rises from the pads' height by LIFT_RISE and sinks back, carrying whoever stands on it."""
    return box(name, (0, -LIFT_DEPTH / 2, z0 + LIFT_LENGTH / 2), (PAD_WIDTH, LIFT_DEPTH, LIFT_LENGTH),
               PALETTE["platform2"],
               extra=[{"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                      {"type": "PlatformMover", "travel": [0, LIFT_RISE, 0], "period": LIFT_PERIOD, "rest": LIFT_REST,
                       "phase": phase}],
               children=[shape("Edge", "primitive:Box", (0, 0.5 - 0.02 / LIFT_DEPTH, -0.5 + 0.1 / LIFT_LENGTH),
                               (1.02, 0.04 / LIFT_DEPTH, 0.2 / LIFT_LENGTH), PALETTE["warning"])])


def build(course):
    start = course.z
    near = course.z  # the previous pad's far edge: the slider rests against it
    far = near + GAP
    assert GAP > mover.reach(mover.SMALL, double=True), "the slider's gap can be jumped"
    course.add(slider("Slider", near, far))
    pad_z = far + PAD_LENGTH / 2
    course.add(box("HammerPad", (0, -0.5, pad_z), (PAD_WIDTH, 1, PAD_LENGTH), PALETTE["platform"]))
    for i, (at, phase) in enumerate(zip(HAMMER_AT, HAMMER_PHASES)):
        course.add(hammer(f"Hammer{i + 1}", far + at, phase))
    z = far + PAD_LENGTH
    assert LIFT_RISE + mover.step_offset(mover.SMALL) < mover.peak(mover.SMALL), "a risen block cannot be jumped onto"
    assert LIFT_GAP < 0.5 * mover.edge_gap(mover.SMALL, LIFT_RISE), "the gap to a risen block is too wide"
    for i in range(2):
        z += LIFT_GAP
        course.add(lift(f"Lift{i + 1}", z, 0.5 * i))
        z += LIFT_LENGTH
    course.z = z
    course.add(pit_floor("MovingPit", start, course.z))
