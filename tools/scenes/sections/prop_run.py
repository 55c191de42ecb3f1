"""Prop run: a conveyor belt with loose crates and balls, spinning bars to jump, a door, coin lines, a sign that
shows while you stand by it, the trigger that wakes the bots behind it, and the turret pair that guards the belt's
left end: stepping onto its red strip draws a volley from both turrets."""
from scenelib import PALETTE, box, group, mat, shape
from .redlight_field import BULLET_FORCE

BELT_STRIPES = "Resources/Props/BeltStripes"


def belt_stripes(x, y):
    """The belt's texture: dark and light bands across the direction of travel."""
    return (70, 70, 90, 255) if (x // 8) % 2 == 0 else (120, 120, 150, 255)


def coin_burst():
    """The sparkle of a taken coin: a quick spray of gold sparks that fall and fade (outside the model, which hides)."""
    return {"name": "Burst", "components": [{"type": "ParticleEffect", "playOnAwake": False, "loop": False,
                                             "emissionRate": 0, "burstCount": 24, "duration": 0.3,
                                             "startLifetime": 0.6, "startSpeed": 4, "startSize": 0.3,
                                             "endSizeScale": 0.3, "startColor": "#FFE066", "endColor": "#FFF2B000",
                                             "spreadAngle": 180, "gravityModifier": 0.6, "drag": 1.5,
                                             "additive": True}]}


def coin(name, pos, amount=5, parent="@/Course/"):
    """A coin: a trigger that pays once; its model (child 0) spins, glints now and then, and hides when taken,
    with a burst of sparks. `parent` is the path of the object the coin is placed under."""
    # Neighbouring coins glint one after another rather than all at once.
    glint = round((pos[0] * 0.37 + pos[2] * 0.19) % 1.0, 3)
    disc = shape("Disc", "primitive:Cylinder", (0, 0, 0), (0.7, 0.08, 0.7), PALETTE["finish"], rot=(90, 0, 0))
    disc["components"].append({"type": "EmissionPulse", "low": "#201800", "high": "#FFE9A0", "period": 1.8,
                               "phase": glint, "sharpness": 8})
    return {"name": name, "transform": {"position": list(pos)},
            "components": [{"type": "BoxCollider", "isTrigger": True, "size": [0.9, 0.9, 0.9]},
                           {"type": "TakeCoin", "amount": amount, "burst": f"{parent}{name}/Burst#ParticleEffect"}],
            "children": [{"name": "Model", "components": [{"type": "AnimObject"}], "children": [disc]}, coin_burst()]}


def coin_line(prefix, start, step, count):
    x, y, z = start
    dx, dy, dz = step
    return [coin(f"{prefix}{i + 1}", (x + dx * i, y + dy * i, z + dz * i)) for i in range(count)]


def spinner(name, pos, radius, height):
    """A round platform with a bar turning over it through the physics step: jump the bar or be pushed."""
    return group(name, pos, [
        box("Floor", (0, -0.5, 0), (radius * 2, 1, radius * 2), PALETTE["platform2"]),
        shape("Hub", "primitive:Cylinder", (0, height, 0), (0.6, height, 0.6), PALETTE["dark"]),
        {"name": "Bar", "transform": {"position": [0, height, 0], "scale": [radius * 2 - 0.4, 0.4, 0.4]},
         "components": [{"type": "MeshFilter", "mesh": "primitive:Box"},
                        {"type": "MeshRenderer", "sharedMaterials": [{"color": PALETTE["saw"]}]},
                        {"type": "BoxCollider"},
                        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                        {"type": "Rotation_physics_script"}],
         "children": []},
    ])


def door(name, pos, width, height):
    """A door that swings open as anything comes near and shuts as anything walks off (the "Door" controller
    turns the "Hinge" joint)."""
    return {"name": name, "transform": {"position": list(pos)},
            "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, height / 2, 0],
                            "size": [width + 2, height, 8]},
                           {"type": "Animator", "runtimeAnimatorController": "controllers/Door"},
                           {"type": "PoseRig"}, {"type": "Opendoor"}],
            "children": [
                box("PostLeft", (-width / 2 - 0.3, height / 2 + 0.25, 0), (0.6, height + 0.5, 0.6), PALETTE["dark"]),
                box("PostRight", (width / 2 + 0.3, height / 2 + 0.25, 0), (0.6, height + 0.5, 0.6), PALETTE["dark"]),
                box("Lintel", (0, height + 0.7, 0), (width + 1.2, 0.4, 0.6), PALETTE["dark"]),
                {"name": "Hinge", "transform": {"position": [-width / 2, 0, 0]},
                 "children": [box("Leaf", (width / 2, height / 2, 0), (width, height - 0.2, 0.2), PALETTE["plaza"])]},
            ]}


def turret_pair(spot):
    """Two turrets on posts beyond the belt, looking back over it, and the red strip along the belt's left end
    (off the way in) whose trigger has them fire at the player."""
    turrets = []
    for i, x in enumerate((-6.5, 6.5)):
        turrets.append({"name": f"Turret{i + 1}", "transform": {"position": [x, 4, 5]},
                        "components": [{"type": "Turret", "bulletTemplate": "prefab:prefabs/RedLightBullet",
                                        "bulletSpeed": BULLET_FORCE}],
                        "children": [shape("Stand", "primitive:Cylinder", (0, -2.5, 0), (0.4, 2.5, 0.4), PALETTE["dark"]),
                                     shape("Barrel", "primitive:Box", (0, 0, -0.6), (0.5, 0.5, 1.4), "#7F8C8D")]})
    zone = {"name": "TurretZone", "transform": {"position": [-5.75, 1.5, 0], "scale": [2.5, 3, 8]},
            "components": [{"type": "BoxCollider", "isTrigger": True},
                           {"type": "TurretTrigger",
                            "turrets": [f"{spot}Turret{i + 1}#Turret" for i in range(len(turrets))]}],
            "children": [{"name": "Strip", "transform": {"position": [0, -0.49, 0], "scale": [1, 0.01, 1]},
                          "components": [{"type": "MeshFilter", "mesh": "primitive:Box"},
                                         {"type": "MeshRenderer",
                                          "sharedMaterials": [mat("#E74C3CA0", transparent=True)]}]}]}
    return turrets + [zone]


def build(course):
    z = course.z + 3.0
    top = 0.0
    root = "@/Course/"

    # The belt runs across the course towards a wall, carrying loose crates and balls at the player's feet.
    belt_z = z + 6
    course.add(box("BeltEntry", (0, top - 0.5, z + 1), (8, 1, 2), PALETTE["platform"]))
    course.add(box("Belt", (0, top - 0.5, belt_z), (14, 1, 8), "#FFFFFF", visible=False,
                   extra=[{"type": "MeshFilter", "mesh": "primitive:Box"},
                          {"type": "MeshRenderer", "sharedMaterials": [{"color": "#FFFFFF", "texture": BELT_STRIPES, "scale": [4, 1]}]},
                          {"type": "ConveyorBelt_script", "speed": 2.5, "direction": [1, 0, 0]},
                          {"type": "ScrollingTexture_script", "ScrollX": -0.6, "ScrollY": 0}]))
    course.add(box("BeltWall", (7.5, top + 0.5, belt_z), (1, 2, 8), PALETTE["dark"]))
    for i, (x, dz) in enumerate([(-5, -2), (-2, 1.5), (1, -1)]):
        course.add(box(f"Crate{i + 1}", (x, top + 0.5, belt_z + dz), (0.9, 0.9, 0.9), "#B5835A",
                       extra=[{"type": "Rigidbody", "mass": 2}]))
    for i, (x, dz) in enumerate([(-4, 2.5), (3, 0.5)]):
        course.add({"name": f"Ball{i + 1}", "transform": {"position": [x, top + 0.6, belt_z + dz], "scale": [0.9, 0.9, 0.9]},
                    "components": [{"type": "MeshFilter", "mesh": "primitive:Sphere"},
                                   {"type": "MeshRenderer", "sharedMaterials": [{"color": PALETTE["player"]}]},
                                   {"type": "SphereCollider"}, {"type": "Rigidbody", "mass": 1}]})
    course.add(group("TurretSpot", (0, top, belt_z), turret_pair(root + "TurretSpot/")))
    course.add(*coin_line("BeltCoin", (-4, top + 1.2, belt_z), (2, 0, 0), 5))
    z = belt_z + 4

    # Two spinning bars to jump, with a windmill and a turning sign beside them.
    for i in range(2):
        z += 2.5
        # The bar sweeps at knee height: too high to step over, low enough to jump.
        course.add(spinner(f"Spinner{i + 1}", (0, top, z + 5), 5, 0.8))
        z += 10
    course.add(group("Windmill", (-8, top, z - 12), [
        shape("Mast", "primitive:Cylinder", (0, 3, 0), (0.3, 3, 0.3), PALETTE["dark"]),
        {"name": "Blades", "transform": {"position": [0, 6, 0.4]}, "components": [{"type": "xSpin", "dir": 2, "rotationSpeed": 60}],
         "children": [shape("BladeA", "primitive:Box", (0, 0, 0), (5, 0.4, 0.1), PALETTE["platform2"]),
                      shape("BladeB", "primitive:Box", (0, 0, 0), (0.4, 5, 0.1), PALETTE["platform2"])]}]))
    course.add(group("TurningSign", (8, top + 3, z - 6), [
        shape("Panel", "primitive:Box", (0, 0, 0), (2.5, 1.2, 0.1), PALETTE["finish"])],
        components=[{"type": "Rotation_script", "_rotation": [0, 45, 0]}]))

    # A door on a wide pad, with coins behind it.
    z += 2
    pad_z = z + 8
    course.add(box("DoorPad", (0, top - 0.5, pad_z), (12, 1, 16), PALETTE["platform"]))
    # Tall enough for the character at size 2; bigger ones make themselves small to pass.
    course.add(door("Door", (0, top, pad_z - 2), 4, 5))
    course.add(box("DoorWallLeft", (-4.3, top + 2.75, pad_z - 2), (3.4, 5.5, 0.6), PALETTE["platform2"]))
    course.add(box("DoorWallRight", (4.3, top + 2.75, pad_z - 2), (3.4, 5.5, 0.6), PALETTE["platform2"]))
    course.add(*coin_line("DoorCoin", (0, top + 1.2, pad_z + 1), (0, 0, 1.5), 4))

    # A sign that shows while you stand by it, and the trigger that wakes the bots waiting further on.
    course.add(box("WaiterArea", (4, top + 1, pad_z + 4), (4, 2, 4), "#FFFFFF", trigger=True, visible=False,
                   extra=[{"type": "Waiter", "waiter1": root + "WaiterPost", "waiter2": root + "WaiterSign"}]))
    course.add(shape("WaiterPost", "primitive:Cylinder", (5.5, top + 1, pad_z + 4), (0.15, 1, 0.15), PALETTE["dark"]))
    sign = shape("WaiterSign", "primitive:Box", (5.5, top + 2.4, pad_z + 4), (1.8, 0.9, 0.1), PALETTE["cp"])
    sign["active"] = False
    course.add(sign)
    course.add(group("Bots", (0, top, pad_z + 6), []))
    course.objects[-1]["active"] = False
    course.add(box("BotSpawn", (0, top + 1.5, pad_z + 6), (12, 3, 1), "#FFFFFF", trigger=True, visible=False,
                   extra=[{"type": "SpawnTrigger", "BotHolder": root + "Bots"}]))
    course.z = pad_z + 8
