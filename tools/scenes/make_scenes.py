#!/usr/bin/env python3
"""Writes the game's scene files: assets/scenes/Loading.json and assets/scenes/Game.json.

The course is laid out along +Z from the origin (start plaza, platform run, checkpoint, finish). Edit the
layout here and rerun: `python3 tools/scenes/make_scenes.py`. The output is committed.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
SCENES = os.path.join(ROOT, "assets", "scenes")

# Layers (assets/settings/physics.json).
PLAYER_LAYER = "Player"
DEADLY_LAYER = "Deadly"
UI_LAYER = "UI"

PALETTE = {
    "plaza": "#7BD3F7",
    "platform": "#FFB347",
    "platform2": "#FF6F91",
    "pit": "#5B2A86",
    "spike": "#E8E8F0",
    "saw": "#C0C0D0",
    "cp": "#4CD964",
    "finish": "#FFD23F",
    "player": "#FF5A5F",
    "skin": "#FFD1B3",
    "dark": "#2E2E48",
}


def mat(color, **extra):
    m = {"color": color}
    m.update(extra)
    return m


def box(name, pos, size, color, tag=None, layer=None, trigger=False, visible=True, rot=None, extra=None, children=None):
    """A box with a collider (and a visible mesh unless `visible` is false)."""
    comps = []
    if visible:
        comps.append({"type": "MeshFilter", "mesh": "primitive:Box"})
        comps.append({"type": "MeshRenderer", "sharedMaterials": [mat(color)]})
    comps.append({"type": "BoxCollider", "isTrigger": trigger})
    comps.extend(extra or [])
    o = {"name": name, "transform": {"position": list(pos), "scale": list(size)}, "components": comps}
    if rot:
        o["transform"]["rotation"] = list(rot)
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    if children:
        o["children"] = children
    return o


def shape(name, primitive, pos, scale, color, rot=None, children=None):
    o = {"name": name, "transform": {"position": list(pos), "scale": list(scale) if isinstance(scale, (list, tuple)) else [scale] * 3},
         "components": [{"type": "MeshFilter", "mesh": primitive}, {"type": "MeshRenderer", "sharedMaterials": [mat(color)]}]}
    if rot:
        o["transform"]["rotation"] = list(rot)
    if children:
        o["children"] = children
    return o


# ------------------------------------------------------------------------------------------------ course

def course():
    objs = []
    # 1. Start plaza: safe ground around the origin.
    objs.append(box("Plaza", (0, -0.5, 0), (30, 1, 30), PALETTE["plaza"]))
    objs.append(box("TutorialSmall", (0, 1.5, 8), (12, 3, 2), "#FFFFFF", visible=False, trigger=True,
                    extra=[{"type": "CheckTut", "id": 0}]))

    # Deadly ground: a pit floor the length of the course; touching it kills (the player's GroundLayers).
    objs.append(box("PitFloor", (0, -8, 80), (60, 1, 130), PALETTE["pit"], layer=DEADLY_LAYER))

    # 2. Platform run: jumps, a double jump, spikes and a saw.
    z = 15.0
    platforms = [
        # (length along z, gap before it, width, height, colour)
        (8, 3.0, 8, 0.0, "platform"),
        (6, 3.5, 6, 0.5, "platform2"),
        (10, 4.0, 6, 1.0, "platform"),
        (6, 7.5, 6, 1.0, "platform2"),   # the double-jump gap
        (12, 3.0, 8, 0.5, "platform"),
        (6, 4.0, 5, 1.5, "platform2"),
    ]
    for i, (length, gap, width, height, colour) in enumerate(platforms):
        z += gap
        centre = z + length / 2
        objs.append(box(f"Platform{i + 1}", (0, height - 0.5, centre), (width, 1, length), PALETTE[colour]))
        if i == 2:
            # Spikes across the middle of the long platform, with a lane to pass on the left.
            for k in range(3):
                objs.append(spike(f"Spike{k + 1}", (0.5 + k * 1.2, height, centre)))
        if i == 4:
            objs.append(saw("Saw", (1.5, height + 1.0, centre)))
        z += length

    # 3. Checkpoint pad.
    z += 3.0
    cp_z = z + 6
    objs.append(box("CheckpointPad", (0, -0.5, cp_z), (14, 1, 12), PALETTE["cp"]))
    objs.append(box("CP", (0, 1.5, cp_z), (14, 3, 2), PALETTE["cp"], tag="CP", trigger=True, visible=False))
    objs.append(shape("CPFlagPole", "primitive:Cylinder", (-6, 1.5, cp_z), (0.2, 1.5, 0.2), PALETTE["dark"]))
    objs.append(shape("CPFlag", "primitive:Box", (-5.4, 2.6, cp_z), (1.2, 0.7, 0.05), PALETTE["cp"]))
    objs.append(box("TutorialBig", (0, 1.5, cp_z + 4), (14, 3, 2), "#FFFFFF", visible=False, trigger=True,
                    extra=[{"type": "CheckTut", "id": 1}]))

    # A wide gap where being big helps: long steps only a big character clears.
    z = cp_z + 6
    for i in range(3):
        z += 5.0
        objs.append(box(f"BigStep{i + 1}", (0, -0.5, z + 2), (10, 1, 4), PALETTE["platform"]))
        z += 4

    # 4. Finish.
    z += 5.0
    finish_z = z + 8
    objs.append(box("FinishPad", (0, -0.5, finish_z), (20, 1, 16), PALETTE["finish"]))
    objs.append(box("EndGame", (0, 1.5, finish_z), (20, 3, 2), PALETTE["finish"], tag="EndGame", trigger=True, visible=False))
    objs.append(shape("FinishArchLeft", "primitive:Box", (-9, 3, finish_z), (1, 6, 1), PALETTE["platform2"]))
    objs.append(shape("FinishArchRight", "primitive:Box", (9, 3, finish_z), (1, 6, 1), PALETTE["platform2"]))
    objs.append(shape("FinishArchTop", "primitive:Box", (0, 6.5, finish_z), (19, 1, 1), PALETTE["platform2"]))
    return {"name": "Course", "children": objs}


def spike(name, pos):
    x, y, z = pos
    return {"name": name, "transform": {"position": [x, y, z]},
            "children": [
                shape("Cone", "primitive:Capsule", (0, 0.5, 0), (0.5, 0.5, 0.5), PALETTE["spike"]),
                box("Hurt", (0, 0.5, 0), (0.8, 1.0, 0.8), PALETTE["spike"], tag="Trap", trigger=True, visible=False),
            ]}


def saw(name, pos):
    return {"name": name, "transform": {"position": list(pos)},
            "children": [
                shape("Blade", "primitive:Cylinder", (0, 0, 0), (1.6, 0.05, 1.6), PALETTE["saw"], rot=(90, 0, 0)),
                box("Hurt", (0, 0, 0), (1.6, 1.6, 0.3), PALETTE["saw"], tag="Trap", trigger=True, visible=False),
            ]}


# ------------------------------------------------------------------------------------------------ player

def player():
    body_color = PALETTE["player"]
    return {
        "name": "Player", "tag": "Player", "layer": PLAYER_LAYER,
        "transform": {"position": [0, 5, 0]},
        "components": [
            {"type": "CharacterController", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8, "stepOffset": 0.3},
            {"type": "Animator", "runtimeAnimatorController": "controllers/Player"},
            {"type": "PoseRig"},
            {"type": "Stats", "player": True, "slider": "@/Canvas/SizeSlider#Slider",
             "speedBoosterTxt": "@/Canvas/Boosters/Speed/Badge/Count#Text",
             "shieldBoosterTxt": "@/Canvas/Boosters/Shield/Badge/Count#Text",
             "ic_adsForX2Speed": "@/Canvas/Boosters/Speed/Ad", "ic_adsForShield": "@/Canvas/Boosters/Shield/Ad",
             "hpTxt": "@/Canvas/Lives/Count#Text", "shieldEff": "@/Player/ShieldBubble#ParticleEffect"},
            {"type": "ControlPlayer", "TouchZone": "@/Canvas/LookArea#FixedTouchField",
             "joystick": "@/Canvas/Joystick#Joystick", "VexloCameraTarget": "@/Player/CameraRoot",
             "targetSpeed": 6, "JumpHeight": 1.2, "JumpTimeout": -1, "FallTimeout": 0.15, "Gravity": -15,
             "GroundLayers": [DEADLY_LAYER], "footTrail": "@/Player/FootTrail#ParticleEffect",
             "_vexloTargetYaw": 0, "fillSpeed": "@/Canvas/Boosters/Speed/Fill#Image", "fillShield": "@/Canvas/Boosters/Shield/Fill#Image",
             "x2Speed": "@/Canvas/Boosters/X2"},
        ],
        "children": [
            {"name": "CameraRoot", "transform": {"position": [0, 1.4, 0]}},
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
            {"name": "ShieldBubble", "transform": {"position": [0, 0.9, 0]},
             "components": [{"type": "ParticleEffect", "playOnAwake": False, "loop": True, "emissionRate": 30,
                             "startLifetime": 0.6, "startSpeed": 0.2}]},
        ],
    }


# ------------------------------------------------------------------------------------------------ UI

def rect(name, anchor, pos, size, pivot=(0.5, 0.5), comps=None, children=None, active=True, anchor_max=None):
    r = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
         "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}
    o = {"name": name, "layer": UI_LAYER, "components": [r] + (comps or [])}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def image(color, **kw):
    c = {"type": "Image", "color": color}
    c.update(kw)
    return c


def text(s, size=32, color="#FFFFFF", align=4, bold=False, wrap=False):
    return {"type": "Text", "text": s, "fontSize": size, "color": color, "alignment": align, "bold": bold, "wrap": wrap}


def sound_toggle(name, label, x, is_music):
    return rect(name, (1, 1), (x, -70), (150, 60),
                comps=[image("#00000050", cornerRadius=30),
                       {"type": "Button", "onClick": [{"target": "@/Audio#AudioPlayer", "operation": "ToggleSound", "arg": is_music}]}],
                children=[rect("Track", (0, 0), (0, 0), (0, 0), pivot=(0, 0), anchor_max=(1, 1),
                               children=[rect("Knob", (0.5, 0.5), (0, 0), (56, 56), pivot=(0, 0.5),
                                              comps=[image("#FFFFFF", cornerRadius=28, raycastTarget=False)])]),
                          rect("Label", (0.5, 0), (0, -24), (150, 40), comps=[text(label, 26)])])


def booster(name, label, color, y, operation):
    """A booster button with its timer gauge, stock badge and advert icon."""
    path = "@/Canvas/Boosters/" + name
    return rect(name, (0.5, 1), (0, y), (120, 120),
                comps=[image(color, cornerRadius=60),
                       {"type": "Button", "onClick": [{"target": "@/Player#ControlPlayer", "operation": operation}]}],
                children=[rect("Fill", (0.5, 0.5), (0, 0), (120, 120),
                               comps=[image("#FFFFFF80", imageType=3, fillMethod=4, fillAmount=0, cornerRadius=60, raycastTarget=False)]),
                          rect("Label", (0.5, 0.5), (0, 0), (120, 120), comps=[text(label, 30, bold=True)]),
                          rect("Badge", (1, 1), (-10, -10), (48, 48), comps=[image("#FF3B5C", cornerRadius=24, raycastTarget=False)],
                               children=[rect("Count", (0.5, 0.5), (0, 0), (48, 48), comps=[text("0", 28, bold=True)])]),
                          rect("Ad", (0, 1), (10, -10), (48, 48), comps=[image("#FFD23F", cornerRadius=10, raycastTarget=False)],
                               children=[rect("Play", (0.5, 0.5), (0, 0), (48, 48), comps=[text("AD", 22, color="#2E2E48", bold=True)])])])


def hud():
    children = [
        # Look area: the right half of the screen turns the camera.
        rect("LookArea", (0.5, 0), (0, 0), (0, 0), pivot=(0, 0), anchor_max=(1, 1),
             comps=[image("#00000000"), {"type": "FixedTouchField"}]),
        rect("Joystick", (0, 0), (220, 220), (260, 260),
             comps=[image("#FFFFFF40", cornerRadius=130), {"type": "Joystick", "handle": "@/Canvas/Joystick/Handle#RectTransform"}],
             children=[rect("Handle", (0.5, 0.5), (0, 0), (120, 120), comps=[image("#FFFFFFC0", cornerRadius=60, raycastTarget=False)])]),
        rect("JumpButton", (1, 0), (-200, 200), (200, 200),
             comps=[image("#FFB347E0", cornerRadius=100), {"type": "JumpButton"}],
             children=[rect("Label", (0.5, 0.5), (0, 0), (200, 200), comps=[text("跳", 64, bold=True)])]),
        # Size slider, upright on the left.
        rect("SizeSlider", (0, 0.5), (90, 60), (60, 420),
             comps=[image("#00000050", cornerRadius=30),
                    {"type": "Slider", "direction": 2, "minValue": 2, "maxValue": 5, "value": 5,
                     "fillRect": "@/Canvas/SizeSlider/Fill#RectTransform",
                     "handleRect": "@/Canvas/SizeSlider/Handle#RectTransform",
                     "onValueChanged": [
                         {"target": "@/Player#ControlPlayer", "operation": "OnSliderValueChanged", "pass": "sender"},
                         {"target": "@/CM vcam#MainCamVexlaCustomize", "operation": "OnSliderValueChanged", "pass": "sender"},
                         {"target": "@/TutorialController#TutorialController", "operation": "OnSliderValueChanged", "pass": "sender"}]}],
             children=[rect("Fill", (0, 0), (0, 0), (0, 0), pivot=(0.5, 0), anchor_max=(1, 1), comps=[image("#4CD964C0", cornerRadius=30, raycastTarget=False)]),
                       rect("Handle", (0.5, 1), (0, 0), (90, 90), comps=[image("#FFFFFF", cornerRadius=45, raycastTarget=False)]),
                       rect("Label", (0.5, 0), (0, -75), (160, 50), comps=[text("大小", 30)]),
                       rect("Min", (0.5, 0), (60, 20), (10, 10)),
                       rect("Max", (0.5, 1), (60, -20), (10, 10))]),
        rect("Lives", (0, 1), (130, -70), (200, 80),
             comps=[image("#00000050", cornerRadius=20)],
             children=[rect("Heart", (0, 0.5), (45, 0), (56, 56), comps=[image("#FF3B5C", cornerRadius=28)]),
                       rect("Count", (0, 0.5), (120, 0), (100, 80), comps=[text("3", 44, bold=True)])]),
        rect("Money", (1, 1), (-170, -70), (280, 80),
             comps=[image("#00000050", cornerRadius=20)],
             children=[rect("Coin", (0, 0.5), (45, 0), (56, 56), comps=[image("#FFD23F", cornerRadius=28)]),
                       rect("Amount", (0, 0.5), (170, 0), (200, 80), comps=[text("0", 40, bold=True)])]),
        rect("Clock", (0.5, 1), (0, -60), (300, 70), comps=[text("00:00", 40)]),
        rect("Coins", (0.5, 0.5), (0, 0), (10, 10)),
        # The two sound toggles: a track with a knob that slides to "on" (left) or "off" (right).
        sound_toggle("MusicToggle", "音乐", -420, 1),
        sound_toggle("SfxToggle", "音效", -600, 0),
        rect("Tip", (0.5, 1), (0, -150), (1200, 80), comps=[text("", 44, color="#FFF6A0", bold=True)]),
        rect("Boosters", (1, 0.5), (-110, 120), (160, 400),
             children=[
                 booster("Speed", "加速", "#3FA9F5C0", -70, "BoostSpeed"),
                 booster("Shield", "护盾", "#9B59B6C0", -210, "UseShield"),
                 rect("X2", (0.5, 1), (0, -320), (120, 60), comps=[text("x2", 44, color="#FFD23F", bold=True)], active=False),
             ]),
        # Size tutorial: the dimming overlay and the pointing finger.
        rect("TutorialOverlay", (0, 0), (0, 0), (0, 0), pivot=(0, 0), anchor_max=(1, 1), active=False,
             comps=[image("#00000070", raycastTarget=False)]),
        rect("Finger", (0, 0.5), (170, 0), (90, 90), comps=[image("#FFFFFF", cornerRadius=20, raycastTarget=False)],
             children=[rect("Tip", (0.5, 1), (0, 10), (30, 40), comps=[image("#FFD1B3", cornerRadius=12, raycastTarget=False)])]),
        rect("PlayButton", (0.5, 0.5), (0, -120), (420, 140),
             comps=[image("#4CD964", cornerRadius=40), {"type": "PanelSwitch"}, {"type": "BtnAnim", "btn": "@/Canvas/PlayButton#Button"},
                    {"type": "Button", "onClick": [{"target": "@/GameManager#GameManager", "operation": "StartGame"},
                                                   {"target": "@/Canvas/PlayButton#PanelSwitch", "operation": "Hide"}]}],
             children=[rect("Label", (0.5, 0.5), (0, 0), (420, 140), comps=[text("开始游戏", 56, bold=True)])]),
        rect("Loser", (0.5, 0.5), (0, 0), (900, 600), active=False,
             comps=[image("#2E2E48E8", cornerRadius=40), {"type": "PanelSwitch"}],
             children=[rect("Title", (0.5, 1), (0, -90), (800, 100), comps=[text("生命耗尽！", 64, bold=True)]),
                       rect("Revive", (0.5, 0.5), (0, 0), (520, 150),
                            comps=[image("#4CD964", cornerRadius=30),
                                   {"type": "Button", "onClick": [{"target": "@/Player#Stats", "operation": "OnRewardRevive"}]}],
                            children=[rect("Label", (0.5, 0.5), (-40, 0), (400, 150), comps=[text("看视频复活", 44, bold=True)]),
                                      rect("Countdown", (1, 0.5), (-70, 0), (100, 100),
                                           comps=[image("#FFFFFF60", imageType=3, fillMethod=4, fillAmount=1, cornerRadius=50, raycastTarget=False),
                                                  {"type": "ReviveUI", "fill": "@/Canvas/Loser/Revive/Countdown#Image",
                                                   "timeTxt": "@/Canvas/Loser/Revive/Countdown/Time#Text",
                                                   "BackToHome": "@/Canvas/Loser/Home"}],
                                           children=[rect("Time", (0.5, 0.5), (0, 0), (100, 100), comps=[text("5s", 36, bold=True)])])]),
                       rect("Home", (0.5, 0), (0, 100), (360, 110), active=False,
                            comps=[image("#FF6F91", cornerRadius=30),
                                   {"type": "Button", "onClick": [{"target": "@/Player#Stats", "operation": "ResetGame"},
                                                                  {"target": "@/Canvas/Loser#PanelSwitch", "operation": "Hide"}]}],
                            children=[rect("Label", (0.5, 0.5), (0, 0), (360, 110), comps=[text("回到起点", 44)])])]),
    ]
    return {"name": "Canvas", "layer": UI_LAYER,
            "components": [{"type": "RectTransform"},
                           {"type": "Canvas", "scaleMode": 1, "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}],
            "children": children}


SOUNDS = ["BGM", "BGMHNS", "Button", "Buy", "CheckPoint", "Dead", "GoodBye", "Jump", "MissedPunch", "OnLand",
          "Punch", "TakeCoin"]


def audio_player():
    rows = []
    for name in SOUNDS:
        row = {"name": name, "volume": 1, "MinTimeBetweenCall": 0.1 if name in ("Jump", "OnLand") else 0,
               "loop": False, "clip": ["Resources/Audio/" + name]}
        if name.startswith("BGM"):
            row["volume"] = 0.6
        rows.append(row)
    return {"type": "AudioPlayer", "AudioList": rows, "settings": {"MusicVolume": 0.7, "SFXVolume": 0.9},
            "musicBtn": "@/Canvas/MusicToggle/Track/Knob#RectTransform",
            "sfxBtn": "@/Canvas/SfxToggle/Track/Knob#RectTransform"}


def game_scene():
    objs = [
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 8, -10], "rotation": [25, 0, 0]},
         "components": [{"type": "Camera", "fieldOfView": 55, "skyTopColor": "#6EC6FF"}, {"type": "AudioListener"}]},
        {"name": "Directional Light", "transform": {"rotation": [50, -30, 0]},
         "components": [{"type": "Light", "color": "#FFF4E0", "intensity": 1.1}]},
        {"name": "CM vcam", "transform": {"position": [0, 8, -10]},
         "components": [{"type": "VirtualCamera", "follow": "@/Player/CameraRoot#Transform"},
                        {"type": "ThirdPersonFollow", "cameraDistance": 4, "shoulderOffset": [0.6, 0.4, 0], "damping": [0.1, 0.3, 0.1]},
                        {"type": "MainCamVexlaCustomize"}]},
        {"name": "UIManager", "components": [{"type": "UIManager", "tipText": "@/Canvas/Tip#Text",
                                                 "loser": "@/Canvas/Loser", "jumpBtn": "@/Canvas/JumpButton",
                                                 "playBtn": "@/Canvas/PlayButton",
                                                 "SomeThingHolder": "@/Canvas/Coins#Transform"}]},
        {"name": "GameScene", "components": [{"type": "GameScene"}]},
        {"name": "GameManager", "components": [{"type": "GameManager", "player": "@/Player",
                                                 "moneyTxt": "@/Canvas/Money/Amount#Text",
                                                 "timePlayedTxt": "@/Canvas/Clock#Text",
                                                 "animCoinTemplate": "prefab:prefabs/FlyingCoin"}]},
        # The publisher framework's entry object with its minor-protection component.
        {"name": "GameEntry", "components": [{"type": "Kelvanor::GameEntry"}, {"type": "Kelvanor::Antiaddiction"}]},
        {"name": "TutorialController", "components": [{"type": "TutorialController",
                                                          "scalingBtn": "@/Canvas/SizeSlider/Handle#Transform",
                                                          "fingy": "@/Canvas/Finger#Transform",
                                                          "slider": "@/Canvas/SizeSlider#Slider",
                                                          "min": "@/Canvas/SizeSlider/Min#Transform",
                                                          "max": "@/Canvas/SizeSlider/Max#Transform",
                                                          "BackGround": "@/Canvas/TutorialOverlay"}]},
        {"name": "Audio", "components": [{"type": "AudioSource", "playOnAwake": False}, audio_player()]},
        course(),
        player(),
        hud(),
    ]
    return {"objects": objs}


def loading_scene():
    return {"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera", "skyTopColor": "#6EC6FF"}]},
        {"name": "Canvas", "layer": UI_LAYER,
         "components": [{"type": "RectTransform"},
                        {"type": "Canvas", "scaleMode": 1, "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}],
         "children": [
             rect("Background", (0, 0), (0, 0), (0, 0), pivot=(0, 0), anchor_max=(1, 1), comps=[image("#7BD3F7")]),
             rect("Title", (0.5, 0.6), (0, 0), (1400, 200), comps=[text("泡泡跑酷 Foamrun", 110, bold=True)]),
             rect("BarBack", (0.5, 0.3), (0, 0), (1000, 60), comps=[image("#00000050", cornerRadius=30)],
                  children=[rect("Bar", (0.5, 0.5), (0, 0), (1000, 60),
                                 comps=[image("#FFD23F", imageType=3, fillMethod=0, fillAmount=0, cornerRadius=30),
                                        {"type": "LoadingScene", "image": "@/Canvas/BarBack/Bar#Image"}])]),
             rect("Hint", (0.5, 0.2), (0, 0), (1200, 80), comps=[text("加载中…", 40)]),
         ]},
    ]}


def main():
    os.makedirs(SCENES, exist_ok=True)
    for name, scene in (("Game", game_scene()), ("Loading", loading_scene())):
        path = os.path.join(SCENES, name + ".json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(scene, f, ensure_ascii=False, indent=1)
            f.write("\n")
        print(path)


if __name__ == "__main__":
    main()
