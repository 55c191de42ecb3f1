"""The player's character: mover, animator, stats, controller and its rig of primitives."""
import mover
from scenelib import DEADLY_LAYER, PALETTE, PLAYER_LAYER, shape


def player():
    body_color = PALETTE["player"]
    return {
        "name": "Player", "tag": "Player", "layer": PLAYER_LAYER,
        "transform": {"position": [0, 5, 0]},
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
            {"type": "ControlPlayer", "TouchZone": "@/Canvas/LookArea#FixedTouchField",
             "joystick": "@/Canvas/Joystick#Joystick", "VexloCameraTarget": "@/Player/CameraRoot",
             "targetSpeed": mover.TARGET_SPEED, "JumpHeight": mover.JUMP_HEIGHT, "JumpTimeout": -1,
             "FallTimeout": mover.FALL_TIMEOUT, "Gravity": mover.GRAVITY,
             "GroundLayers": [DEADLY_LAYER], "footTrail": "@/Player/FootTrail#ParticleEffect",
             "landingPuff": "@/Player/LandingPuff#ParticleEffect",
             "_vexloTargetYaw": 0, "fillSpeed": "@/Canvas/Boosters/Speed/Fill#Image", "fillShield": "@/Canvas/Boosters/Shield/Fill#Image",
             "x2Speed": "@/Canvas/Boosters/X2", "CameraAngleOverride": 16},
        ],
        "children": [
            # The camera looks at a point above the head, pitched down: the character sits below the
            # centre of the picture and the next landing shows above it.
            {"name": "CameraRoot", "transform": {"position": [0, 2.1, 0]}},
            # The rig: joints are empty objects at the pivots, the meshes hang below them.
            {"name": "Hips", "transform": {"position": [0, 0.6, 0]}, "children": [
                {"name": "Spine", "transform": {"position": [0, 0, 0]}, "children": [
                    shape("Body", "primitive:Capsule", (0, 0.25, 0), (0.55, 0.6, 0.45), body_color),
                    {"name": "Head", "transform": {"position": [0, 0.75, 0]}, "children": [
                        shape("Face", "primitive:Sphere", (0, 0.2, 0), 0.42, PALETTE["skin"],
                              children=[shape("EyeL", "primitive:Sphere", (-0.22, 0.08, 0.42), 0.18, PALETTE["dark"]),
                                        shape("EyeR", "primitive:Sphere", (0.22, 0.08, 0.42), 0.18, PALETTE["dark"])])]},
                    {"name": "LeftArm", "transform": {"position": [-0.38, 0.55, 0]}, "children": [
                        shape("Mesh", "primitive:Capsule", (0, -0.2, 0), (0.16, 0.3, 0.16), body_color)]},
                    {"name": "RightArm", "transform": {"position": [0.38, 0.55, 0]}, "children": [
                        shape("Mesh", "primitive:Capsule", (0, -0.2, 0), (0.16, 0.3, 0.16), body_color)]},
                ]},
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
