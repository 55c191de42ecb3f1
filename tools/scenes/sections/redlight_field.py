"""The red-light/green-light field: a long lane watched by a turning doll at its far end, with a row of
turrets beside her, a few crates to hide behind, the "Win" line and the end point the bots run for, and
18 bots in tracksuits of different colours waiting at the start.

The field is the prefab `RedLightField`, placed off to the side of the course at x = 150. The portal at the end
of the gate hub's Gate 1 bridge lands the player at "PlayerStart", behind the bots, and makes it the checkpoint,
so a player shot on the field comes back there; past the "Win" line the "ReturnPortal" across the field takes
the player back to the hub (its destination is bound by an override on the instance). Its root carries the SquidGameManager, which starts the doll's cycle. The doll is the
object "Head": TurningHead and FieldOfView, turned with its mount so that local yaw -90 faces the field
(red) and 90 looks away (green). The HUD's light bar is bound to the head by an override on the instance.
"""
from outfits import bot_outfit
from scenelib import PALETTE, box, group, mat, shape

ORIGIN = (150.0, 0.0, 0.0)
LENGTH = 100.0  # start line at z 0, "Win" at z 92
WIDTH = 30.0
WIN_Z = 92.0
START_Z = -3.0  # where the player lands, between the back wall and the bots
RETURN_Z = WIN_Z + 3
HUB_RETURN = "@/Course/RedLightReturn#Transform"  # built by the gate hub beside Gate 1
HEAD_Z = 102.0
BOT_COUNT = 18
BOT_COLORS = ["#26A65B", "#E74C3C", "#3498DB", "#F1C40F", "#9B59B6", "#1ABC9C", "#E67E22", "#FF6F91", "#2ECC71",
              "#34495E", "#FF9FF3", "#54A0FF", "#C8D6E5", "#5F27CD", "#01A3A4", "#EE5253", "#FECA57", "#8395A7"]
FIELD_COLOR = "#E8D3A8"
LINE_COLOR = "#FFFFFF"
DOLL_DRESS = "#F39C12"
DOLL_SKIN = "#FFE0BD"
DOLL_HAIR = "#2E2E48"
BULLET_FORCE = 3000  # a 1 kg bullet leaves at 60 wu/s

BOT_LAYER = "Bot"
GROUND_LAYER = "Ground"
PLAYER_LAYER = "Player"


def bot_rig(color):
    """A contestant in a tracksuit: the joints the bot animator drives, meshes below them."""
    def limb(name, pos, mesh_pos, scale, c):
        return {"name": name, "transform": {"position": list(pos)},
                "children": [shape("Mesh", "primitive:Capsule", mesh_pos, scale, c)]}

    return [{"name": "Hips", "transform": {"position": [0, 0.6, 0]}, "children": [
        {"name": "Spine", "transform": {"position": [0, 0, 0]}, "children": [
            shape("Body", "primitive:Capsule", (0, 0.25, 0), (0.5, 0.6, 0.4), color),
            shape("Number", "primitive:Box", (0, 0.35, 0.2), (0.22, 0.22, 0.02), LINE_COLOR),
            {"name": "Head", "transform": {"position": [0, 0.72, 0]}, "children": [
                shape("Face", "primitive:Sphere", (0, 0.18, 0), 0.36, PALETTE["skin"])]},
            limb("LeftArm", (-0.34, 0.5, 0), (0, -0.2, 0), (0.14, 0.28, 0.14), color),
            limb("RightArm", (0.34, 0.5, 0), (0, -0.2, 0), (0.14, 0.28, 0.14), color),
        ]},
        limb("LeftLeg", (-0.13, 0, 0), (0, -0.3, 0), (0.16, 0.3, 0.16), color),
        limb("RightLeg", (0.13, 0, 0), (0, -0.3, 0), (0.16, 0.3, 0.16), color),
    ]}]


def dress(rig, holders):
    """Puts the outfit holders under the rig's joints of the same names."""
    def walk(nodes):
        for n in nodes:
            if n.get("name") in holders:
                n.setdefault("children", []).append(holders[n["name"]])
            walk(n.get("children", []))
    walk(rig)
    return rig


def bot(index):
    name = f"Bot{index + 1:02d}"
    row, col = divmod(index, 6)
    x = -10 + col * 4 + (1 if row % 2 else 0)
    z = 2 + row * 2.5
    speed = 3.2 + (index * 7 % 10) * 0.18  # 3.2 to 4.8: the pack spreads out
    return contestant(name, (x, 0, z), speed, BOT_COLORS[index % len(BOT_COLORS)], path=f"@/RedLightField/Bots/{name}")


def contestant(name, pos, speed, color, stats=None, stopping=0.3, path=None):
    """A bot character: collider, kinematic body, animator and rig, path agent, Stats (with `stats` fields) and
    its BotController; with `path` (how scene references reach it) it also wears a random outfit."""
    holders, outfit = bot_outfit(path) if path else ({}, None)
    components = [
        {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": True},
        {"type": "Animator", "runtimeAnimatorController": "controllers/Bot"},
        {"type": "PoseRig"},
        {"type": "NavMeshAgent", "speed": 0, "radius": 0.35, "stoppingDistance": stopping, "acceleration": 12,
         "angularSpeed": 360},
        {"type": "Stats", **(stats or {})},
        {"type": "BotController", "speed": speed},
    ]
    if outfit:
        components.append(outfit)
    return {"name": name, "tag": "Bot", "layer": BOT_LAYER, "transform": {"position": list(pos)},
            "components": components, "children": dress(bot_rig(color), holders)}


def doll():
    """The doll's model: faces the head's local +Z, which points down the field while the light is red."""
    return [
        shape("Dress", "primitive:Cylinder", (0, 2.5, 0), (2.6, 2.5, 2.6), DOLL_DRESS),
        shape("Shirt", "primitive:Capsule", (0, 5.2, 0), (2.0, 1.6, 1.6), "#F7DC6F"),
        shape("Face", "primitive:Sphere", (0, 7.4, 0), 2.6, DOLL_SKIN, children=[
            shape("EyeL", "primitive:Sphere", (-0.18, 0.08, 0.45), 0.12, DOLL_HAIR),
            shape("EyeR", "primitive:Sphere", (0.18, 0.08, 0.45), 0.12, DOLL_HAIR),
            shape("Cheek", "primitive:Sphere", (0, -0.15, 0.46), (0.2, 0.06, 0.05), "#FF7F7F")]),
        shape("Hair", "primitive:Sphere", (0, 7.7, -0.35), (2.8, 2.6, 2.4), DOLL_HAIR),
        shape("BunL", "primitive:Sphere", (-1.1, 8.7, -0.3), 0.9, DOLL_HAIR),
        shape("BunR", "primitive:Sphere", (1.1, 8.7, -0.3), 0.9, DOLL_HAIR),
    ]


def head():
    return group("HeadMount", (0, 1, HEAD_Z), rot=(0, -90, 0), children=[{
        "name": "Head", "transform": {"position": [0, 0, 0], "rotation": [0, 90, 0]},
        "components": [
            {"type": "FieldOfView", "viewRadius": HEAD_Z + 6, "viewAngle": 40, "meshResolution": 0.5,
             "edgeResolveIterations": 4, "edgeDstThreshold": 0.5, "targetMask": [PLAYER_LAYER, BOT_LAYER],
             "obstacleMask": ["Default"], "viewMeshFilter": "@/RedLightField/HeadMount/Head/ViewCone#MeshFilter",
             "theDoll": "@/RedLightField/HeadMount/Head/Doll"},
            {"type": "TurningHead", "greenTime": [3, 7], "redTime": [2, 5], "countingTime": 30,
             "turrets": [f"@/RedLightField/Turrets/Turret{i + 1}#Turret" for i in range(4)]},
        ],
        "children": [
            # The fan is drawn just above the ground, below the head's eye line where the rays run.
            {"name": "ViewCone", "transform": {"position": [0, -0.9, 0]},
             "components": [{"type": "MeshFilter"},
                            {"type": "MeshRenderer",
                             "sharedMaterials": [mat("#FF303060", transparent=True)]}]},
            group("Doll", (0, -1, 0), doll()),
        ]}])


def turrets():
    children = []
    for i, x in enumerate((-9, -3, 3, 9)):
        children.append({"name": f"Turret{i + 1}", "transform": {"position": [x, 6, HEAD_Z + 2]},
                         "components": [{"type": "Turret", "bulletTemplate": "prefab:prefabs/RedLightBullet",
                                         "bulletSpeed": BULLET_FORCE}],
                         "children": [shape("Stand", "primitive:Cylinder", (0, -3, 0), (0.5, 3, 0.5), PALETTE["dark"]),
                                      shape("Barrel", "primitive:Box", (0, 0, -0.6), (0.6, 0.6, 1.6), "#7F8C8D")]})
    return group("Turrets", (0, 0, 0), children)


def bullet():
    """The turrets' bullet: a glowing ball with a trail, gone on its first touch (or after 4 s)."""
    return {"name": "RedLightBullet", "layer": "Projectile", "transform": {"scale": [0.3, 0.3, 0.3]},
            "components": [{"type": "MeshFilter", "mesh": "primitive:Sphere"},
                           {"type": "MeshRenderer", "sharedMaterials": [mat("#FFEE58")]},
                           {"type": "SphereCollider", "isTrigger": True},
                           {"type": "Rigidbody", "useGravity": False, "mass": 1},
                           {"type": "ProjectileScript", "impactParticle": "prefab:prefabs/RedLightImpact",
                            "projectileParticle": "prefab:prefabs/RedLightTrail"},
                           {"type": "TimeToLive", "LifeTime": 4}]}


def effect(name, rate, lifetime, speed, duration=None, loop=True):
    fx = {"type": "ParticleEffect", "playOnAwake": True, "loop": loop, "emissionRate": rate,
          "startLifetime": lifetime, "startSpeed": speed}
    if duration:
        fx["duration"] = duration
    return {"name": name, "components": [fx]}


def return_portal():
    """The way home after the "Win" line: a glowing band across the field that only the player uses."""
    return box("ReturnPortal", (0, 1.5, RETURN_Z), (WIDTH, 3, 1), LINE_COLOR, trigger=True, visible=False,
               extra=[{"type": "TeleportVolume", "setCheckpoint": True}],
               children=[{"name": "Glow", "transform": {"position": [0, 0, 0], "scale": [1, 1, 0.2]},
                          "components": [{"type": "MeshFilter", "mesh": "primitive:Box"},
                                         {"type": "MeshRenderer",
                                          "sharedMaterials": [mat("#4FC3F780", transparent=True)]}]}])


def field():
    objs = [
        box("Ground", (0, -0.5, LENGTH / 2), (WIDTH, 1, LENGTH + 16), FIELD_COLOR, layer=GROUND_LAYER),
        shape("StartLine", "primitive:Box", (0, 0.01, 9), (WIDTH, 0.02, 0.4), LINE_COLOR),
        shape("WinLine", "primitive:Box", (0, 0.01, WIN_Z), (WIDTH, 0.02, 0.6), "#E74C3C"),
        box("Win", (0, 1.5, WIN_Z), (WIDTH, 3, 1), LINE_COLOR, tag="Win", trigger=True, visible=False),
        {"name": "PlayerStart", "transform": {"position": [0, 0.5, START_Z]}},
        return_portal(),
        {"name": "EndPos", "transform": {"position": [0, 0, WIN_Z + 5]}},
        box("WallLeft", (-WIDTH / 2 - 0.5, 1, LENGTH / 2), (1, 2, LENGTH + 16), "#C0392B"),
        box("WallRight", (WIDTH / 2 + 0.5, 1, LENGTH / 2), (1, 2, LENGTH + 16), "#C0392B"),
        box("BackWall", (0, 1, -8.5), (WIDTH + 2, 2, 1), "#C0392B"),
        head(),
        turrets(),
    ]
    # Crates to hide behind while the doll looks.
    for i, (x, z) in enumerate(((-8, 25), (5, 35), (-2, 50), (9, 62), (-9, 74))):
        objs.append(box(f"Crate{i + 1}", (x, 1.25, z), (2.5, 2.5, 1.2), "#A0522D"))
    objs.append(group("Bots", (0, 0, 0), [bot(i) for i in range(BOT_COUNT)]))
    return group("RedLightField", (0, 0, 0), objs,
                 components=[{"type": "SquidGameManager", "endPos1": "@/RedLightField/EndPos#Transform"}])


def build(course):
    course.prefab("RedLightBullet", bullet())
    course.prefab("RedLightImpact", effect("RedLightImpact", 80, 0.5, 3, duration=0.3, loop=False))
    course.prefab("RedLightTrail", effect("RedLightTrail", 40, 0.3, 0.2))
    course.instance("RedLightField", field(), ORIGIN,
                    instance_name="RedLightField")["overrides"] = {
        "HeadMount/Head#TurningHead.filledBarTimer": "@/Canvas/SquidGameUI/Bar#Image",
        "ReturnPortal#TeleportVolume.destination": HUB_RETURN}
