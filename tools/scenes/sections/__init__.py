"""The course sections in the order the player meets them. Each module has `build(course)`."""
from . import (plaza, platform_run, checkpoint_run, foam_field, prop_run, moving_run, finish, gate_hub, redlight_field,
               hide_and_seek, puzzle_rooms)

SECTIONS = [plaza, platform_run, checkpoint_run, foam_field, prop_run, moving_run, finish, gate_hub, redlight_field, hide_and_seek,
            puzzle_rooms]
