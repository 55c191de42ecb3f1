"""The game scene's HUD canvas: stick, look area, jump, size slider, counters, toggles, boosters, panels."""
from ads_ui import hud_children as ad_widgets
from scenelib import CANVAS_MIN_SCALE, UI_LAYER, image, rect, text
from shop_ui import shop_button, shop_panel


def start_booster(name, title, color, x, reward):
    """A start-of-game offer: the card, a row, and the button whose advert grants `reward` (the button's
    grandparent is the card, hidden once granted). Low cards: the row of three fits between the progress
    bar and the play button on a wide phone."""
    return rect(name, (0.5, 0.5), (x, 0), (300, 130),
                comps=[image(color, cornerRadius=30)],
                children=[rect("Title", (0.5, 1), (0, -30), (280, 50), comps=[text(title, 36, bold=True)]),
                          rect("Row", (0.5, 0), (0, 42), (260, 70),
                               children=[rect("Get", (0.5, 0.5), (0, 0), (260, 70),
                                              comps=[image("#FFFFFF", cornerRadius=24), {"type": "Button"}],
                                              children=[rect("Ad", (0, 0.5), (40, 0), (60, 42),
                                                             comps=[image("#FFD23F", cornerRadius=8, raycastTarget=False)],
                                                             children=[rect("Play", (0.5, 0.5), (0, 0), (60, 42),
                                                                            comps=[text("AD", 34, color="#2E2E48", bold=True)])]),
                                                        rect("Label", (0.5, 0.5), (30, 0), (180, 70),
                                                             comps=[text("免费领取", 34, color="#2E2E48", bold=True)])])])],
                )


def sound_toggle(name, label, x, is_music):
    """A sound switch: its label and the track with the knob on one dark plate, all of it one button."""
    return rect(name, (1, 1), (x, -165), (250, 60),
                comps=[image("#00000040", cornerRadius=30),
                       {"type": "Button", "onClick": [{"target": "@/Audio#AudioPlayer", "operation": "ToggleSound", "arg": is_music}]}],
                children=[rect("Track", (1, 0.5), (0, 0), (150, 60), pivot=(1, 0.5),
                               comps=[image("#00000050", cornerRadius=30, raycastTarget=False)],
                               children=[rect("Knob", (0.5, 0.5), (0, 0), (56, 56), pivot=(0, 0.5),
                                              comps=[image("#FFFFFF", cornerRadius=28, raycastTarget=False)])]),
                          rect("Label", (0, 0.5), (50, 0), (90, 60), comps=[text(label, 34, bold=True)])])


def booster(name, label, color, y, operation):
    """A booster button with its timer gauge, stock badge and advert icon."""
    path = "@/Canvas/Boosters/" + name
    return rect(name, (0.5, 1), (0, y), (120, 120),
                comps=[image(color, cornerRadius=60),
                       {"type": "Button", "onClick": [{"target": "@/Player#ControlPlayer", "operation": operation}]}],
                children=[rect("Fill", (0.5, 0.5), (0, 0), (120, 120),
                               comps=[image("#FFFFFF80", imageType=3, fillMethod=4, fillAmount=0, cornerRadius=60, raycastTarget=False)]),
                          rect("Label", (0.5, 0.5), (0, 0), (120, 120), comps=[text(label, 36, bold=True)]),
                          rect("Badge", (1, 1), (-10, -10), (48, 48), comps=[image("#FF3B5C", cornerRadius=24, raycastTarget=False)],
                               children=[rect("Count", (0.5, 0.5), (0, 0), (48, 48), comps=[text("0", 34, bold=True)])]),
                          rect("Ad", (0, 1), (10, -10), (56, 42), comps=[image("#FFD23F", cornerRadius=10, raycastTarget=False)],
                               children=[rect("Play", (0.5, 0.5), (0, 0), (56, 42), comps=[text("AD", 34, color="#2E2E48", bold=True)])])])


def win_panel():
    """The finish: the run's time and coins, play again, and on to the gates (when they exist)."""
    def row(name, label, y, color):
        return rect(name, (0.5, 1), (0, y), (640, 90), comps=[image("#FFFFFF20", cornerRadius=20)],
                    children=[rect("Label", (0, 0.5), (170, 0), (300, 90), comps=[text(label, 44)]),
                              rect("Value", (1, 0.5), (-150, 0), (260, 90), comps=[text("", 52, color=color, bold=True)])])

    def button(name, label, y, color, operation):
        return rect(name, (0.5, 0), (0, y), (460, 110),
                    comps=[image(color, cornerRadius=30),
                           {"type": "Button", "onClick": [{"target": "@/WinPanel#WinPanel", "operation": operation}]}],
                    children=[rect("Label", (0.5, 0.5), (0, 0), (460, 110), comps=[text(label, 46, bold=True)])])

    return rect("Win", (0.5, 0.5), (0, 0), (820, 760), active=False,
                comps=[image("#2E2E48F0", cornerRadius=40)],
                children=[rect("Title", (0.5, 1), (0, -80), (760, 110), comps=[text("到达终点！", 72, color="#FFD23F", bold=True)]),
                          row("Time", "用时", -200, "#FFFFFF"),
                          row("Coins", "金币", -310, "#FFD23F"),
                          button("Gates", "前往关卡门", 190, "#3FA9F5", "OnToTheGates"),
                          button("Again", "再玩一次", 60, "#4CD964", "PlayAgain")])


def pause_panel():
    """The pause panel: resume, the two sound switches, back to the start, quit."""
    def button(name, label, y, color, calls):
        return rect(name, (0.5, 1), (0, y), (520, 100),
                    comps=[image(color, cornerRadius=30), {"type": "Button", "onClick": calls}],
                    children=[rect("Label", (0.5, 0.5), (0, 0), (520, 100), comps=[text(label, 44, bold=True)])])

    ui = "@/UIManager#UIManager"
    return rect("Pause", (0.5, 0.5), (0, 0), (700, 860), active=False,
                comps=[image("#2E2E48F0", cornerRadius=40)],
                children=[rect("Title", (0.5, 1), (0, -80), (600, 100), comps=[text("暂停", 68, bold=True)]),
                          button("Resume", "继续", -200, "#4CD964", [{"target": ui, "operation": "Resume"}]),
                          button("Music", "音乐 开/关", -320, "#3FA9F5",
                                 [{"target": "@/Audio#AudioPlayer", "operation": "ToggleSound", "arg": 1}]),
                          button("Sfx", "音效 开/关", -440, "#3FA9F5",
                                 [{"target": "@/Audio#AudioPlayer", "operation": "ToggleSound", "arg": 0}]),
                          button("Home", "回到起点", -560, "#FF6F91", [{"target": ui, "operation": "BackToStart"}]),
                          button("Quit", "退出游戏", -680, "#8E8EA0", [{"target": ui, "operation": "Exit"}])])


def hud():
    children = [
        # Look area: the right half of the screen turns the camera.
        rect("LookArea", (0.5, 0), (0, 0), (0, 0), pivot=(0, 0), anchor_max=(1, 1),
             comps=[image("#00000000"), {"type": "FixedTouchField"}]),
        rect("Joystick", (0, 0), (220, 220), (260, 260),
             comps=[image("#FFFFFF40", cornerRadius=130), {"type": "Joystick", "handle": "@/Canvas/Joystick/Handle#RectTransform"}],
             children=[rect("Handle", (0.5, 0.5), (0, 0), (120, 120), comps=[image("#FFFFFFC0", cornerRadius=60, raycastTarget=False)])]),
        # A press on the ground jumps (held: again on each landing); a press in the air is the second jump.
        rect("JumpButton", (1, 0), (-200, 200), (200, 200),
             comps=[image("#FFB347E0", cornerRadius=100),
                    {"type": "JumpButton", "onPointerDown": [{"target": "@/Player#ControlPlayer", "operation": "Jump"}]}],
             children=[rect("Label", (0.5, 0.5), (0, 0), (200, 200), comps=[text("跳", 64, bold=True)])]),
        # With the hammer out the smash button stands where the jump button was (HammerToggle swaps them).
        rect("SmashButton", (1, 0), (-200, 200), (200, 200), active=False,
             comps=[image("#FF3B5CE0", cornerRadius=100),
                    {"type": "Button", "onClick": [{"target": "@/Player#ControlPlayer", "operation": "Hit"}]}],
             children=[rect("Label", (0.5, 0.5), (0, 0), (200, 200), comps=[text("砸", 64, bold=True)])]),
        # In the brawl arena the punch button stands left of the jump button (the player's combat shows it there).
        rect("PunchButton", (1, 0), (-420, 170), (180, 180), active=False,
             comps=[image("#FF3B5CE0", cornerRadius=90),
                    {"type": "Button", "onClick": [{"target": "@/Player#PlayerCombat", "operation": "OnPressedPunchButton"}]}],
             children=[rect("Label", (0.5, 0.5), (0, 0), (180, 180), comps=[text("拳", 64, bold=True)])]),
        rect("Lives", (0, 1), (130, -70), (200, 80),
             comps=[image("#00000050", cornerRadius=20)],
             children=[rect("Heart", (0, 0.5), (45, 0), (56, 56), comps=[image("#FF3B5C", cornerRadius=28)]),
                       rect("Count", (0, 0.5), (120, 0), (100, 80), comps=[text("3", 44, bold=True)]),
                       # Two more lives for an advert, open below ten lives (wired by the player's Stats).
                       rect("AddHP", (1, 0.5), (45, 0), (64, 64),
                            comps=[image("#4CD964", cornerRadius=32), {"type": "Button"}],
                            children=[rect("Plus", (0.5, 0.5), (0, 0), (64, 64), comps=[text("+", 48, bold=True)]),
                                      rect("Ad", (1, 1), (-4, -4), (50, 34),
                                           comps=[image("#FFD23F", cornerRadius=8, raycastTarget=False)],
                                           children=[rect("Play", (0.5, 0.5), (0, 0), (50, 34),
                                                          comps=[text("AD", 34, color="#2E2E48", bold=True)])])])]),
        rect("PauseButton", (0.5, 1), (145, -70), (80, 80),
             comps=[image("#00000050", cornerRadius=20), {"type": "Button", "onClick": [{"target": "@/UIManager#UIManager", "operation": "TogglePause"}]}],
             children=[rect("BarL", (0.5, 0.5), (-12, 0), (14, 40), comps=[image("#FFFFFF", cornerRadius=4, raycastTarget=False)]),
                       rect("BarR", (0.5, 0.5), (12, 0), (14, 40), comps=[image("#FFFFFF", cornerRadius=4, raycastTarget=False)])]),
        rect("Money", (1, 1), (-170, -70), (280, 80),
             comps=[image("#00000050", cornerRadius=20)],
             children=[rect("Coin", (0, 0.5), (45, 0), (56, 56), comps=[image("#FFD23F", cornerRadius=28)]),
                       rect("Amount", (0, 0.5), (170, 0), (200, 80), comps=[text("0", 40, bold=True)])]),
        # The clock and the pause button keep clear of the money counter on a 1000-unit-wide canvas.
        rect("Clock", (0.5, 1), (0, -70), (200, 80), comps=[image("#00000050", cornerRadius=20), ],
             children=[rect("Time", (0.5, 0.5), (0, 0), (200, 80), comps=[text("00:00", 44, bold=True)])]),
        # Hide and seek's catch counter ("捕获 3 / 10"), empty outside the hunt.
        rect("CountEnemy", (0.5, 1), (0, -450), (600, 80), comps=[text("", 48, color="#FFFFFF", bold=True)]),
        rect("Coins", (0.5, 0.5), (0, 0), (10, 10)),
        # The two sound toggles: a track with a knob that slides to "on" (left) or "off" (right).
        sound_toggle("MusicToggle", "音乐", -155, 1),
        sound_toggle("SfxToggle", "音效", -425, 0),
        # How far along the course: the bar fills towards the flag; the count is the checkpoints behind.
        rect("Progress", (0.5, 1), (-40, -250), (520, 30),
             comps=[image("#00000060", cornerRadius=15, raycastTarget=False),
                    {"type": "CourseProgress", "player": "@/Player#Stats", "fill": "@/Canvas/Progress/Fill#Image",
                     "checkpointsTxt": "@/Canvas/Progress/Checkpoints/Count#Text", "finish": "@/Course/EndGame#Transform"}],
             children=[rect("Fill", (0, 0), (0, 0), (0, 0), pivot=(0, 0), anchor_max=(1, 1),
                            comps=[image("#4CD964", imageType=3, fillMethod=0, fillAmount=0, cornerRadius=15, raycastTarget=False)]),
                       rect("Flag", (1, 0.5), (0, 0), (36, 36), comps=[image("#FFD23F", cornerRadius=6, raycastTarget=False)]),
                       rect("Checkpoints", (1, 0.5), (90, 0), (110, 50), comps=[image("#4CD964E0", cornerRadius=14, raycastTarget=False)],
                            children=[rect("Count", (0.5, 0.5), (0, 0), (110, 50), comps=[text("0/2", 34, bold=True)])])]),
        # Boosters stand above the jump button, out of the way in both orientations.
        rect("Boosters", (1, 0), (-200, 330), (160, 420), pivot=(0.5, 0),
             children=[
                 rect("X2", (0.5, 1), (0, -30), (120, 60), comps=[text("x2", 44, color="#FFD23F", bold=True)], active=False),
                 booster("Speed", "加速", "#3FA9F5E0", -140, "BoostSpeed"),
                 booster("Shield", "护盾", "#9B59B6E0", -290, "UseShield"),
             ]),
        # Size tutorial: the dimming overlay and the pointing finger.
        rect("TutorialOverlay", (0, 0), (0, 0), (0, 0), pivot=(0, 0), anchor_max=(1, 1), active=False,
             comps=[image("#00000070", raycastTarget=False)]),
        # Size slider, upright above the stick; drawn over the tutorial's dimming so it stays bright.
        rect("SizeSlider", (0, 0), (90, 400), (60, 250), pivot=(0.5, 0),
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
                       # On a plate of its own: the label stands over the sky or the course.
                       rect("LabelPlate", (0.5, 1), (0, 75), (110, 50), comps=[image("#00000050", cornerRadius=20, raycastTarget=False)]),
                       rect("Label", (0.5, 1), (0, 75), (160, 50), comps=[text("大小", 36, bold=True)]),
                       rect("Min", (0.5, 0), (60, 20), (10, 10)),
                       rect("Max", (0.5, 1), (60, -20), (10, 10))]),
        rect("TutorialCaption", (0.5, 0.5), (0, 120), (1100, 90), comps=[text("", 46, color="#FFFFFF", bold=True, wrap=True)]),
        rect("Finger", (0, 0), (170, 610), (90, 90),
             comps=[image("#FFFFFF", cornerRadius=20, raycastTarget=False), {"type": "fingerScript"}],
             children=[rect("Tip", (0.5, 1), (0, 10), (30, 40), comps=[image("#FFD1B3", cornerRadius=12, raycastTarget=False)])]),
        # The start screen, from the top: the counters, the progress bar, the offers, the play button, and
        # below them the character's head. All hang from the top edge, so they keep their order and gaps on
        # short wide screens and stay above the character on tall ones.
        rect("PlayButton", (0.5, 1), (0, -480), (340, 100),
             comps=[image("#4CD964", cornerRadius=40), {"type": "PanelSwitch"}, {"type": "BtnAnim", "btn": "@/Canvas/PlayButton#Button"},
                    {"type": "Button", "onClick": [{"target": "@/GameManager#GameManager", "operation": "StartGame"},
                                                   {"target": "@/Canvas/PlayButton#PanelSwitch", "operation": "Hide"},
                                                   {"target": "@/Canvas/StartBoosters#PanelSwitch", "operation": "Hide"}]}],
             children=[rect("Label", (0.5, 0.5), (0, 0), (340, 100), comps=[text("开始游戏", 56, bold=True)])]),
        # The start-of-game offers, shown with the play button, under the progress bar.
        rect("StartBoosters", (0.5, 1), (0, -355), (1000, 130), comps=[{"type": "PanelSwitch"}],
             children=[start_booster("Speed", "双倍速度", "#3FA9F5E0", -340, "SpeedBooster"),
                       start_booster("Lives", "生命+2", "#FF6F91E0", 0, "AddHp"),
                       start_booster("Shield", "护盾", "#9B59B6E0", 340, "Addshield")]),
        # Tips show over the offers (a tapped offer without an advert says so here).
        # The tip line on a dark plate (shown with a tip only), clear of the top rows.
        rect("TipPlate", (0.5, 1), (0, -340), (1000, 100), active=False,
             comps=[image("#2E2E48C8", cornerRadius=30, raycastTarget=False)]),
        # Touches go through the tip to the offers under it.
        rect("Tip", (0.5, 1), (0, -340), (960, 100),
             comps=[dict(text("", 44, color="#FFF6A0", bold=True, wrap=True), raycastTarget=False)]),
        rect("Loser", (0.5, 0.5), (0, 0), (900, 600), active=False,
             comps=[image("#2E2E48E8", cornerRadius=40), {"type": "PanelSwitch"},
                    {"type": "LoserPopUP", "rect": "@/Canvas/Loser#RectTransform"}],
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
                                   {"type": "Button", "onClick": [{"target": "@/GameManager#GameManager", "operation": "SavePlayTime"},
                                                                  {"target": "@/Player#Stats", "operation": "ResetGame"},
                                                                  {"target": "@/Canvas/Loser#PanelSwitch", "operation": "Hide"}]}],
                            children=[rect("Label", (0.5, 0.5), (0, 0), (360, 110), comps=[text("回到起点", 44)])])]),
        # Red light, green light: the bar empties over the doll's current phase (shown while the player is
        # in that mini-game).
        rect("SquidGameUI", (0.5, 1), (0, -450), (700, 90), active=False,
             comps=[image("#00000060", cornerRadius=20, raycastTarget=False)],
             children=[rect("Label", (0, 0.5), (90, 0), (160, 80), comps=[text("木头人", 36, bold=True)]),
                       rect("Bar", (0.5, 0.5), (70, 0), (500, 40),
                            comps=[image("#FF5A5F", imageType=3, fillMethod=0, fillAmount=1, cornerRadius=20,
                                         raycastTarget=False)])]),
        # The shop: its button under the lives and the panel of item cards it opens.
        shop_button(),
        shop_panel(),
        # A red flash over everything on a death; a banner at a new checkpoint.
        rect("DeathFlash", (0, 0), (0, 0), (0, 0), pivot=(0, 0), anchor_max=(1, 1), active=False,
             comps=[image("#FF2040", raycastTarget=False)]),
        rect("CheckpointBanner", (0.5, 0.5), (0, 60), (700, 120), active=False,
             comps=[image("#4CD964E8", cornerRadius=40, raycastTarget=False)],
             children=[rect("Label", (0.5, 0.5), (0, 0), (700, 120), comps=[text("检查点！", 64, bold=True)])]),
        win_panel(),
        pause_panel(),
        # Where pop-up notices (the no-network notice) appear, above everything else.
        rect("Popups", (0.5, 0.5), (0, 0), (0, 0), pivot=(0.5, 0.5), anchor_max=(0.5, 0.5)),
    ] + ad_widgets()
    return {"name": "Canvas", "layer": UI_LAYER,
            "components": [{"type": "RectTransform"},
                           {"type": "Canvas", "scaleMode": 1, "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5,
                            "minScale": CANVAS_MIN_SCALE}],
            "children": children}
