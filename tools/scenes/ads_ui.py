"""The advert layer's scene content: the publisher framework's object, the host command receiver, the
service buttons, the treasure box with its progress bar, the eye-care reminder, the interstitial
countdown and the development host's advert overlay.

`hud_children()` goes into the HUD canvas (hud.py); `root_objects()` are scene roots (make_scenes.py): the
persistent widgets keep their own canvases because they outlive the scene.
"""
from scenelib import CANVAS_MIN_SCALE, UI_LAYER, image, rect, text

# Service buttons in the order of their bit values; only those of the current channel are shown.
SERVICE_BUTTONS = [("CancelAccount", "注销账号"), ("MoreGames", "更多精彩"), ("Contact", "联系客服"),
                   ("Privacy", "隐私政策")]


def overlay_canvas(name, order, comps, children):
    return {"name": name, "layer": UI_LAYER,
            "components": [{"type": "RectTransform"},
                           {"type": "Canvas", "scaleMode": 1, "referenceResolution": [1920, 1080],
                            "matchWidthOrHeight": 0.5, "minScale": CANVAS_MIN_SCALE, "sortingOrder": order}] + comps,
            "children": children}


def service_button(name, caption, x):
    return rect(name, (0.5, 0.5), (x, 0), (200, 56),
                comps=[image("#2E2E48C0", cornerRadius=20), {"type": "Button"}, {"type": "APKButton", "btnType": caption}],
                children=[rect("Label", (0.5, 0.5), (0, 0), (220, 64), comps=[text(caption, 34)])])


def hud_children():
    return [
        # A row along the bottom edge, between the stick and the jump button.
        rect("ServiceButtons", (0.5, 0), (0, 50), (0, 0),
             children=[service_button(n, c, 225 * i - 337) for i, (n, c) in enumerate(SERVICE_BUTTONS)]),
        # Opens the treasure box of the current orientation.
        # Beside the shop button, a little clear of the lives counter above it.
        rect("TreasureChest", (0, 1), (265, -170), (100, 100),
             comps=[image("#FFB000", cornerRadius=30),
                    {"type": "Button", "onClick": [{"target": "@/TreasureBox#TreasureBox", "operation": "ShowBoxHanler"}]}],
             children=[rect("Label", (0.5, 0.5), (0, 0), (100, 100), comps=[text("宝箱", 38, color="#5A3200", bold=True)])]),
        # The countdown before an interstitial: label (child 0) and draining ring (child 1). It ends the
        # row of the shop button and the treasure chest, above the progress bar.
        rect("InterCountdown", (0, 1), (385, -170), (100, 100), active=False, comps=[{"type": "CDInter"}],
             children=[rect("Label", (0.5, 0.5), (0, 0), (100, 100), comps=[dict(text("5s", 44, bold=True), raycastTarget=False)]),
                       rect("Fill", (0.5, 0.5), (0, 0), (100, 100),
                            comps=[image("#FFFFFF80", imageType=3, fillMethod=4, fillAmount=1, cornerRadius=50, raycastTarget=False)])]),
    ]


def box_panel(name, size):
    """One orientation's box: a bar that fills with every tap and drains; half full pays the box video."""
    w, h = size
    return rect(name, (0.5, 0.5), (0, 0), size, active=False,
                comps=[image("#3A2A60F0", cornerRadius=40),
                       {"type": "TreasureBoxManager", "BoxSlider": f"@/TreasureBox/{name}/Bar#Slider", "MaxValue": 10,
                        "LostSpeed": 2, "Increment": 1}],
                children=[rect("Title", (0.5, 1), (0, -70), (w - 40, 80), comps=[text("疯狂点击开宝箱！", 48, bold=True)]),
                          rect("Bar", (0.5, 0.5), (0, 30), (w - 120, 50),
                               comps=[image("#00000060", cornerRadius=25),
                                      {"type": "Slider", "minValue": 0, "maxValue": 10,
                                       "fillRect": f"@/TreasureBox/{name}/Bar/Fill#RectTransform", "interactable": False}],
                               children=[rect("Fill", (0, 0), (0, 0), (0, 0), pivot=(0, 0), anchor_max=(1, 1),
                                              comps=[image("#FFD23F", cornerRadius=25, raycastTarget=False)])]),
                          rect("Open", (0.5, 0), (0, 90), (300, 110),
                               comps=[image("#FFB000", cornerRadius=30),
                                      {"type": "Button", "onClick": [{"target": f"@/TreasureBox/{name}#TreasureBoxManager",
                                                                      "operation": "OnClickOpenBox"}]}],
                               children=[rect("Label", (0.5, 0.5), (0, 0), (300, 110), comps=[text("点我！", 48, color="#5A3200", bold=True)])])])


def eye_panel(name, size):
    w, h = size
    return rect(name, (0.5, 0.5), (0, 0), size, active=False,
                comps=[image("#1F6F5CF0", cornerRadius=40)],
                children=[rect("Title", (0.5, 1), (0, -80), (w - 40, 90), comps=[text("护眼提醒", 56, bold=True)]),
                          rect("Body", (0.5, 0.5), (0, 20), (w - 80, 160),
                               comps=[text("已经玩了一会儿啦，休息一下眼睛吧！", 38, wrap=True)]),
                          rect("Close", (0.5, 0), (0, 80), (300, 100),
                               comps=[image("#FFFFFF", cornerRadius=30),
                                      {"type": "Button", "onClick": [{"target": "@/EyeCare#APK::EyeManager", "operation": "HideEye"}]}],
                               children=[rect("Label", (0.5, 0.5), (0, 0), (300, 100), comps=[text("知道了", 40, color="#1F6F5C", bold=True)])])])


def dev_ad_overlay():
    """What the development host shows for an advert or a service page (desktop runs only)."""
    return overlay_canvas("DevAdOverlay", 100, [{"type": "DevelopmentHostOverlay",
                                                 "panel": "@/DevAdOverlay/Panel",
                                                 "title": "@/DevAdOverlay/Panel/Title#Text",
                                                 "countdown": "@/DevAdOverlay/Panel/Countdown#Text"}],
                          [rect("Panel", (0, 0), (0, 0), (0, 0), pivot=(0, 0), anchor_max=(1, 1), active=False,
                                comps=[image("#101018F0")],
                                children=[rect("Title", (0.5, 0.5), (0, 80), (1400, 120), comps=[text("", 72, bold=True)]),
                                          rect("Countdown", (0.5, 0.5), (0, -60), (1000, 90), comps=[text("", 48, color="#FFD23F")]),
                                          rect("Close", (1, 1), (-110, -90), (140, 90),
                                               comps=[image("#FFFFFF40", cornerRadius=20),
                                                      {"type": "Button", "onClick": [{"target": "@/DevAdOverlay#DevelopmentHostOverlay",
                                                                                      "operation": "Close"}]}],
                                               children=[rect("Label", (0.5, 0.5), (0, 0), (140, 90), comps=[text("关闭", 40)])])])])


def root_objects():
    return [
        # The publisher framework's entry object; the host sends reward reports to it by this name.
        {"name": "Game Framework", "components": [{"type": "Kelvanor::GameEntry"}, {"type": "Kelvanor::Antiaddiction"},
                                                  {"type": "Kelvanor::AdComponent"},
                                                  {"type": "Kelvanor::LocalizationComponent"}]},
        # Receives the host's command lines; the configured channel is applied at start.
        {"name": "AutoAdSettings", "components": [{"type": "AutoAdSettings", "platform": "Hw"}]},
        overlay_canvas("TreasureBox", 40, [{"type": "TreasureBox", "boxEnabled": True, "adEnabled": False}],
                       [box_panel("Landscape", (1000, 560)), box_panel("Portrait", (800, 760))]),
        overlay_canvas("EyeCare", 50, [{"type": "APK::EyeManager"}],
                       [eye_panel("Landscape", (1000, 520)), eye_panel("Portrait", (800, 700))]),
        dev_ad_overlay(),
    ]


def notification():
    """The advert layer's notice (Resources/Notification): a panel (first child) with an image and a line."""
    return overlay_canvas("Notification", 90, [{"type": "AdEvent::Notification"}],
                          [rect("Panel", (0.5, 1), (0, -260), (1000, 110), active=False,
                                comps=[image("#2E2E48E8", cornerRadius=30, raycastTarget=False)],
                                children=[rect("Text", (0.5, 0.5), (0, 0), (960, 110), comps=[text("", 40)])])])
