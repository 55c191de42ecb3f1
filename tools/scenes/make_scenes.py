#!/usr/bin/env python3
"""Writes the game's scene files (assets/scenes/Loading.json, assets/scenes/Game.json) and the prefabs the
course sections build (assets/prefabs/<name>.json).

The course is laid out along +Z from the origin, one module per section in `sections/` (listed in order in
`sections/__init__.py`); shared building blocks are in `scenelib.py`, the player in `player.py`, the HUD in
`hud.py`. Edit a module and rerun: `python3 tools/scenes/make_scenes.py`. The output is committed.
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from scenelib import ASSETS, HAZARD_STRIPES, UI_LAYER, Course, hazard_stripes, image, rect, text, write_json  # noqa: E402
from ads_ui import notification, root_objects as ad_objects  # noqa: E402
from hud import hud  # noqa: E402
from player import pets, player  # noqa: E402
from sections import SECTIONS  # noqa: E402
from sections.prop_run import BELT_STRIPES, belt_stripes  # noqa: E402


def course():
    c = Course()
    for section in SECTIONS:
        section.build(c)
    return c


SOUNDS = ["BGM", "BGMHNS", "Button", "Buy", "CheckPoint", "Dead", "Footstep", "GoodBye", "Jump", "MissedPunch",
          "OnLand", "Punch", "TakeCoin"]


def audio_player(names=SOUNDS, toggles=True):
    """The sound table over `names`; with `toggles` the HUD's music and effects switches are bound."""
    rows = []
    for name in names:
        row = {"name": name, "volume": 1, "MinTimeBetweenCall": 0.1 if name in ("Jump", "OnLand", "Footstep") else 0,
               "loop": False, "clip": ["Resources/Audio/" + name]}
        if name.startswith("BGM"):
            row["volume"] = 0.6
        rows.append(row)
    player = {"type": "AudioPlayer", "AudioList": rows, "settings": {"MusicVolume": 0.7, "SFXVolume": 0.9}}
    if toggles:
        player.update({"statusBtn": ["Resources/UI/ToggleOn", "Resources/UI/ToggleOff"],
                       "musicBtn": "@/Canvas/MusicToggle/Track/Knob#RectTransform",
                       "sfxBtn": "@/Canvas/SfxToggle/Track/Knob#RectTransform"})
    return player


def no_network_notice():
    """The no-network notice: rises and fades out by itself (NotiPopUp)."""
    return {"name": "NoNetworkNotice", "layer": UI_LAYER,
            "components": [{"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                            "sizeDelta": [900, 110]},
                           {"type": "Image", "color": "#2E2E48E0", "cornerRadius": 30, "raycastTarget": False},
                           {"type": "CanvasGroup"}, {"type": "NotiPopUp"}],
            "children": [rect("Label", (0.5, 0.5), (0, 0), (880, 110), comps=[text("网络连接失败，请检查网络", 40)])]}


def png(width, height, pixel):
    """An RGBA picture as PNG bytes; pixel(x, y) gives (r, g, b, a) with y = 0 at the top."""
    raw = b"".join(b"\0" + b"".join(struct.pack("4B", *pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def toggle_picture(color, mark):
    """A round knob of `color` with a white tick (mark "on") or cross (mark "off")."""
    size = 64
    c = (size - 1) / 2

    def pixel(x, y):
        dx, dy = x - c, y - c
        if dx * dx + dy * dy > (c - 1) ** 2:
            return (0, 0, 0, 0)
        u, v = dx / c, dy / c
        if mark == "on":
            on_mark = (abs(v - (u + 0.3)) < 0.12 and -0.45 < u < -0.05) or (abs(v + 2 * u - 0.2) < 0.16 and -0.05 <= u < 0.5)
        else:
            on_mark = (abs(u - v) < 0.14 or abs(u + v) < 0.14) and abs(u) < 0.45 and abs(v) < 0.45
        return (255, 255, 255, 255) if on_mark else color + (255,)

    return png(size, size, pixel)


def write_png(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print(os.path.relpath(path, os.path.join(ASSETS, "..")))


def game_scene(track):
    objs = [
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 8, -10], "rotation": [25, 0, 0]},
         "components": [{"type": "Camera", "fieldOfView": 55, "skyTopColor": "#6EC6FF"}, {"type": "AudioListener"},
                        {"type": "InitInGameAds", "mainCamera": "@/Main Camera#Camera"}]},
        {"name": "Directional Light", "transform": {"rotation": [50, -30, 0]},
         "components": [{"type": "Light", "color": "#FFF4E0", "intensity": 1.1}]},
        {"name": "CM vcam", "transform": {"position": [0, 8, -10]},
         "components": [{"type": "VirtualCamera", "follow": "@/Player/CameraRoot#Transform"},
                        {"type": "ThirdPersonFollow", "cameraDistance": 4, "shoulderOffset": [0.6, 0.4, 0], "damping": [0.1, 0.3, 0.1]},
                        {"type": "MainCamVexlaCustomize"}]},
        {"name": "UIManager", "components": [{"type": "UIManager", "tipText": "@/Canvas/Tip#Text", "tipPlate": "@/Canvas/TipPlate", "pausePanel": "@/Canvas/Pause",
                                                 "loser": "@/Canvas/Loser", "jumpBtn": "@/Canvas/JumpButton",
                                                 "smashBtn": "@/Canvas/SmashButton",
                                                 "countEnemy": "@/Canvas/CountEnemy#Text",
                                                 "mainControl": "@/Canvas/Joystick",
                                                 "playBtn": "@/Canvas/PlayButton",
                                                 "SomeThingHolder": "@/Canvas/Coins#Transform",
                                                 "noti": "prefab:prefabs/NoNetworkNotice",
                                                 "uiParent": "@/Canvas/Popups#Transform",
                                                 "squidGameUI": "@/Canvas/SquidGameUI"}]},
        {"name": "GameScene", "components": [{"type": "GameScene"}]},
        {"name": "PlayerFeedback", "components": [{"type": "PlayerFeedback", "player": "@/Player#Stats",
                                                    "deathFlash": "@/Canvas/DeathFlash#Image",
                                                    "checkpointBanner": "@/Canvas/CheckpointBanner",
                                                    "shieldBubble": "@/Player/ShieldSphere"}]},
        {"name": "WinPanel", "components": [{"type": "WinPanel", "panel": "@/Canvas/Win", "timeTxt": "@/Canvas/Win/Time/Value#Text",
                                              "coinsTxt": "@/Canvas/Win/Coins/Value#Text", "gatesBtn": "@/Canvas/Win/Gates",
                                              "gatesPoint": "@/Course/GatesArrival#Transform", "player": "@/Player#Stats"}]},
        {"name": "GameManager", "components": [{"type": "GameManager", "player": "@/Player",
                                                 "moneyTxt": "@/Canvas/Money/Amount#Text",
                                                 "timePlayedTxt": "@/Canvas/Clock/Time#Text",
                                                 "squidGameManager": "@/Course/RedLightField#SquidGameManager",
                                                 "wayOutOfHideNSeek": "@/Course/HideAndSeekPortalSpot/WayOut#Transform",
                                                 "animCoinTemplate": "prefab:prefabs/FlyingCoin"}]},
        {"name": "TutorialController", "components": [{"type": "TutorialController",
                                                          "scalingBtn": "@/Canvas/SizeSlider/Handle#Transform",
                                                          "fingy": "@/Canvas/Finger#Transform",
                                                          "slider": "@/Canvas/SizeSlider#Slider",
                                                          "min": "@/Canvas/SizeSlider/Min#Transform",
                                                          "max": "@/Canvas/SizeSlider/Max#Transform",
                                                          "BackGround": "@/Canvas/TutorialOverlay",
                                                          "caption": "@/Canvas/TutorialCaption#Text"}]},
        {"name": "Audio", "components": [{"type": "AudioSource", "playOnAwake": False}, audio_player()]},
        {"name": "Course", "children": track.objects},
        player(),
        pets(),
        hud(),
    ] + ad_objects()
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
        # The main music starts with the loading bar, at the saved music volume (a muted player hears nothing).
        {"name": "Audio", "components": [{"type": "AudioSource", "playOnAwake": False},
                                         audio_player(["BGM"], toggles=False)]},
    ]}


def main():
    track = course()
    write_json(os.path.join(ASSETS, "scenes", "Game.json"), game_scene(track))
    write_json(os.path.join(ASSETS, "scenes", "Loading.json"), loading_scene())
    write_json(os.path.join(ASSETS, "prefabs", "NoNetworkNotice.json"), no_network_notice())
    write_json(os.path.join(ASSETS, "Resources", "Notification.json"), notification())
    write_png(os.path.join(ASSETS, "Resources", "UI", "ToggleOn.png"), toggle_picture((76, 217, 100), "on"))
    write_png(os.path.join(ASSETS, "Resources", "UI", "ToggleOff.png"), toggle_picture((150, 150, 160), "off"))
    write_png(os.path.join(ASSETS, BELT_STRIPES + ".png"), png(64, 16, belt_stripes))
    write_png(os.path.join(ASSETS, HAZARD_STRIPES + ".png"), png(32, 32, hazard_stripes))
    for name, root in track.prefabs.items():
        write_json(os.path.join(ASSETS, "prefabs", name + ".json"), root)


if __name__ == "__main__":
    main()
