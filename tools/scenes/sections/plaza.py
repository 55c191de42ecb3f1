"""Start plaza: safe ground around the origin and the size tutorial's first trigger."""
from scenelib import PALETTE, box

HALF_SIZE = 15


def build(course):
    course.add(box("Plaza", (0, -0.5, 0), (2 * HALF_SIZE, 1, 2 * HALF_SIZE), PALETTE["plaza"]))
    # The first tutorial holds while the player is on the far half of the plaza; walking off it clears an ignored one.
    course.add(box("TutorialSmall", (0, 3, 9.5), (2 * HALF_SIZE, 6, 11), "#FFFFFF", visible=False, trigger=True,
                   extra=[{"type": "CheckTut", "id": 0}]))
    course.z = HALF_SIZE
