"""The course sections in the order the player meets them. Each module has `build(course)`."""
from . import plaza, platform_run, checkpoint_run, foam_field, finish, redlight_field

SECTIONS = [plaza, platform_run, checkpoint_run, foam_field, finish, redlight_field]
