"""The player's character: mover, animator, stats, controller and its rig of primitives."""
import mover
from outfits import bottoms, holder, tops
from scenelib import DEADLY_LAYER, PALETTE, PLAYER_LAYER, group, shape

PET_SCALE = 2.5
SKIN_AT_START = 2  # the outfit owned from the start; SkinController shows the saved one at first start
# The mover keeps its skin width (0.08, the CharacterController's default) between its feet and the ground:
# spawned at this height on the plaza the character stands there from the first frame.
REST_HEIGHT = 0.08


def player():
    body_color = PALETTE["player"]
    return {
        "name": "Player", "tag": "Player", "layer": PLAYER_LAYER,
        "transform": {"position": [0, REST_HEIGHT, 0]},
        "components": [
            {"type": "CharacterController", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8, "stepOffset": mover.STEP_OFFSET},
            {"type": "Animator", "runtimeAnimatorController": "controllers/Player"},
            {"type": "PoseRig"},
            {"type": "Stats", "player": True, "slider": "@/Canvas/SizeSlider#Slider",
             "speedBoosterTxt": "@/Canvas/Boosters/Speed/Badge/Count#Text",
             "shieldBoosterTxt": "@/Canvas/Boosters/Shield/Badge/Count#Text",
             "ic_adsForX2Speed": "@/Canvas/Boosters/Speed/Ad", "ic_adsForShield": "@/Canvas/Boosters/Shield/Ad",
             "hpTxt": "@/Canvas/Lives/Count#Text", "shieldEff": "@/Player/ShieldBubble#ParticleEffect",
             "AddHPInGame": "@/Canvas/Lives/AddHP#Button", "addHPEff": "@/Player/AddHpEffect#ParticleEffect",
             "cpEff": "@/Player/CheckpointEffect#ParticleEffect",
             "startBoosters": ["@/Canvas/StartBoosters/Speed/Row/Get#Button",
                               "@/Canvas/StartBoosters/Lives/Row/Get#Button",
                               "@/Canvas/StartBoosters/Shield/Row/Get#Button"]},
            # Punches in the brawl arena: a three-punch combo aimed at the nearest fighter.
            {"type": "PlayerCombat", "punch": ["data/PlayerPunch1", "data/PlayerPunch2", "data/PlayerPunch3"],
             "atkRange": 0.75, "targetMask": ["Fighter"], "radius": 6, "limitTimeGetHit": 2,
             "delayAfterGetTooMuchHit": 1.5, "originDamage": 30, "originHp": 100, "hp": 100,
             "punchButton": "@/Canvas/PunchButton"},
            {"type": "ControlPlayer", "TouchZone": "@/Canvas/LookArea#FixedTouchField",
             "joystick": "@/Canvas/Joystick#Joystick", "VexloCameraTarget": "@/Player/CameraRoot",
             "targetSpeed": mover.TARGET_SPEED, "JumpHeight": mover.JUMP_HEIGHT, "JumpTimeout": -1,
             "FallTimeout": mover.FALL_TIMEOUT, "Gravity": mover.GRAVITY,
             "GroundLayers": [DEADLY_LAYER], "footTrail": "@/Player/FootTrail#ParticleEffect",
             "landingPuff": "@/Player/LandingPuff#ParticleEffect",
             "_vexloTargetYaw": 0, "fillSpeed": "@/Canvas/Boosters/Speed/Fill#Image", "fillShield": "@/Canvas/Boosters/Shield/Fill#Image",
             "x2Speed": "@/Canvas/Boosters/X2", "CameraAngleOverride": 16,
             # The hammer, out only in hide-and-seek; its smash hits bots and the props they hide as.
             "hammer": "@/Player/Hips/Spine/RightArm/Hammer", "smashEff": "@/Player/SmashEffect#ParticleEffect",
             "targetMask": ["Bot"], "boxX": 1, "BoxY": 1, "BoxZ": 1},
            # Skins: child `id` of the top and bottom holders is worn.
            {"type": "SkinController", "ao": "@/Player/Hips/Spine/Ao#Transform", "quan": "@/Player/Hips/Quan#Transform"},
            # Keyboard and gamepad bindings (the save folder's controls.ini): look, jump, size, boosters, pause.
            {"type": "PlayerControls"},
        ],
        "children": [
            # The camera looks at a point above the head, pitched down: the character sits below the
            # centre of the picture and the next landing shows above it.
            {"name": "CameraRoot", "transform": {"position": [0, 2.1, 0]}},
            # Where the pet trots (behind, to the right) and what it looks at (ahead of the player).
            {"name": "PetSpot", "transform": {"position": [0.9, 0, -0.9]}},
            {"name": "PetLook", "transform": {"position": [0.9, 0.4, 3]}},
            # The rig: joints are empty objects at the pivots, the meshes hang below them.
            {"name": "Hips", "transform": {"position": [0, 0.6, 0]}, "children": [
                {"name": "Spine", "transform": {"position": [0, 0, 0]}, "children": [
                    shape("Body", "primitive:Capsule", (0, 0.25, 0), (0.55, 0.6, 0.45), body_color),
                    holder("Ao", tops(), shown=SKIN_AT_START),
                    {"name": "Head", "transform": {"position": [0, 0.75, 0]}, "children": [
                        shape("Face", "primitive:Sphere", (0, 0.2, 0), 0.42, PALETTE["skin"],
                              children=[shape("EyeL", "primitive:Sphere", (-0.22, 0.08, 0.42), 0.18, PALETTE["dark"]),
                                        shape("EyeR", "primitive:Sphere", (0.22, 0.08, 0.42), 0.18, PALETTE["dark"])])]},
                    {"name": "LeftArm", "transform": {"position": [-0.38, 0.55, 0]}, "children": [
                        shape("Mesh", "primitive:Capsule", (0, -0.2, 0), (0.16, 0.3, 0.16), body_color)]},
                    {"name": "RightArm", "transform": {"position": [0.38, 0.55, 0]}, "children": [
                        shape("Mesh", "primitive:Capsule", (0, -0.2, 0), (0.16, 0.3, 0.16), body_color),
                        {"name": "Hammer", "active": False, "transform": {"position": [0, -0.45, 0.1]}, "children": [
                            shape("Handle", "primitive:Cylinder", (0, 0, 0.3), (0.07, 0.35, 0.07), "#8B5A2B", rot=(90, 0, 0)),
                            shape("Head", "primitive:Box", (0, 0, 0.7), (0.5, 0.3, 0.3), PALETTE["saw"])]}]},
                ]},
                holder("Quan", bottoms(), shown=SKIN_AT_START),
                {"name": "LeftLeg", "transform": {"position": [-0.14, 0, 0]}, "children": [
                    shape("Mesh", "primitive:Capsule", (0, -0.3, 0), (0.18, 0.3, 0.18), PALETTE["dark"])]},
                {"name": "RightLeg", "transform": {"position": [0.14, 0, 0]}, "children": [
                    shape("Mesh", "primitive:Capsule", (0, -0.3, 0), (0.18, 0.3, 0.18), PALETTE["dark"])]},
            ]},
            {"name": "FootTrail", "transform": {"position": [0, 0.05, -0.2]},
             "components": [{"type": "ParticleEffect", "playOnAwake": False, "loop": True, "emissionRate": 20,
                             "startLifetime": 0.5, "startSpeed": 0.5}]},
            {"name": "LandingPuff", "transform": {"position": [0, 0.05, 0]},
             "components": [{"type": "ParticleEffect", "playOnAwake": False, "loop": False, "emissionRate": 80,
                             "duration": 0.15, "startLifetime": 0.4, "startSpeed": 1.8}]},
            # A burst of hearts when lives are added, a ring of sparks at a new checkpoint.
            {"name": "AddHpEffect", "transform": {"position": [0, 1.2, 0]},
             "components": [{"type": "ParticleEffect", "playOnAwake": False, "loop": False, "emissionRate": 40,
                             "duration": 0.6, "startLifetime": 0.8, "startSpeed": 1.5}]},
            {"name": "CheckpointEffect", "transform": {"position": [0, 0.2, 0]},
             "components": [{"type": "ParticleEffect", "playOnAwake": False, "loop": False, "emissionRate": 60,
                             "duration": 0.5, "startLifetime": 0.7, "startSpeed": 2.5}]},
            {"name": "SmashEffect", "transform": {"position": [0, 0.5, 2]},
             "components": [{"type": "ParticleEffect", "playOnAwake": False, "loop": False, "emissionRate": 80,
                             "duration": 0.3, "startLifetime": 0.5, "startSpeed": 3}]},
            # The shield: a see-through bubble around the character while it lasts.
            {"name": "ShieldSphere", "active": False, "transform": {"position": [0, 0.9, 0], "scale": [1.5, 1.5, 1.5]},
             "components": [{"type": "MeshFilter", "mesh": "primitive:Sphere"},
                            {"type": "MeshRenderer", "sharedMaterials": [{"color": "#7FD8FF55", "transparent": True,
                                                                          "rimLight": 1.0, "receiveShadows": False}]}]},
            {"name": "ShieldBubble", "transform": {"position": [0, 0.9, 0]},
             "components": [{"type": "ParticleEffect", "playOnAwake": False, "loop": True, "emissionRate": 30,
                             "startLifetime": 0.6, "startSpeed": 0.2}]},
        ],
    }


def pet_models():
    """One small animal per pet id, facing +Z, feet at the holder's origin."""
    return [
        group("Chick", (0, 0, 0), [
            shape("Body", "primitive:Sphere", (0, 0.25, 0), 0.42, "#FFE14D"),
            shape("Head", "primitive:Sphere", (0, 0.52, 0.1), 0.28, "#FFE14D"),
            shape("Beak", "primitive:Box", (0, 0.5, 0.26), (0.1, 0.06, 0.12), "#FF9F1C"),
            shape("EyeL", "primitive:Sphere", (-0.08, 0.57, 0.22), 0.05, PALETTE["dark"]),
            shape("EyeR", "primitive:Sphere", (0.08, 0.57, 0.22), 0.05, PALETTE["dark"])]),
        group("Bunny", (0, 0, 0), [
            shape("Body", "primitive:Sphere", (0, 0.22, 0), (0.4, 0.36, 0.46), "#F4F4F4"),
            shape("Head", "primitive:Sphere", (0, 0.45, 0.18), 0.28, "#F4F4F4"),
            shape("EarL", "primitive:Capsule", (-0.07, 0.7, 0.14), (0.07, 0.2, 0.05), "#FFC0CB"),
            shape("EarR", "primitive:Capsule", (0.07, 0.7, 0.14), (0.07, 0.2, 0.05), "#FFC0CB"),
            shape("Tail", "primitive:Sphere", (0, 0.25, -0.24), 0.12, "#FFFFFF")]),
        group("Piglet", (0, 0, 0), [
            shape("Body", "primitive:Capsule", (0, 0.24, 0), (0.36, 0.28, 0.36), "#FF9EB5", rot=(90, 0, 0)),
            shape("Snout", "primitive:Cylinder", (0, 0.27, 0.36), (0.14, 0.04, 0.14), "#FF7A9C", rot=(90, 0, 0)),
            shape("EarL", "primitive:Box", (-0.1, 0.45, 0.22), (0.08, 0.08, 0.03), "#FF7A9C"),
            shape("EarR", "primitive:Box", (0.1, 0.45, 0.22), (0.08, 0.08, 0.03), "#FF7A9C")]),
    ]


def pets():
    """The pet holder, beside the player and outside its hierarchy: BasicPetMovement shows the equipped model
    and moves the holder after the player."""
    holder = group("Pets", (0.9, REST_HEIGHT, -0.9), [dict(m, active=False) for m in pet_models()],
                   components=[{"type": "BasicPetMovement", "targetToMove": "@/Player/PetSpot#Transform",
                                "targetToLook": "@/Player/PetLook#Transform"}])
    holder["transform"]["scale"] = [PET_SCALE] * 3  # about knee-high to the player at its usual size
    return holder
