"""The shop panel of the HUD: a scrolling list of item cards, one per record of the catalogue
(assets/data/shop.json), each an ItemShop that reads its price from the catalogue at run time."""
import json
import os
import re

from outfits import SKIN_COLORS, SKIN_TITLES
from scenelib import ASSETS, image, rect, text

CATALOGUE = "data/shop"
PET_TITLES = ["小黄鸡", "小白兔", "小粉猪"]
PET_COLORS = ["#FFE14D", "#C8C8DC", "#FF9EB5"]  # the bunny is white: its icon is a shade darker than the card
BOOSTERS = {"speed": ("加速道具", "#3FA9F5"), "hp": ("生命+1", "#FF3B5C"), "shield": ("护盾道具", "#9B59B6")}
CARD_HEIGHT = 150
# The panel fits the narrowest canvas the HUD meets (1000 units, a small phone held upright); the cards
# fill its list.
PANEL_SIZE = (960, 780)
CARD_WIDTH = PANEL_SIZE[0] - 100


def catalogue():
    """The catalogue's records (the file allows // comments, as the game's data files do)."""
    with open(os.path.join(ASSETS, CATALOGUE + ".json"), encoding="utf-8") as f:
        body = re.sub(r"^\s*//.*$", "", f.read(), flags=re.M)
    return json.loads(body)


def title_and_color(item):
    kind = item["type"]
    if kind == "skins":
        return SKIN_TITLES[item["id"]], SKIN_COLORS[item["id"]]
    if kind == "pet":
        return PET_TITLES[item["id"]], PET_COLORS[item["id"]]
    return BOOSTERS[kind]


def card(item):
    name = item["card"]
    path = "@/Canvas/Shop/Viewport/Content/" + name
    title, color = title_and_color(item)
    owned = item["type"] in ("skins", "pet")
    fields = {"type": "ItemShop", "catalogue": CATALOGUE,
              "enoughBtn": path + "/Locked/EnoughMoneyBtn#Button",
              "notEnoughBtn": path + "/Locked/NotEnoughMoneyBtn#Button"}
    # "type" names the component in scene files: ItemShop's type field is read as "itemType".
    fields["itemType"] = item["type"]
    if owned:
        fields.update({"id": item["id"], "unlockedPet": path + "/Unlocked", "isUsingToken": path + "/UsingToken"})
    children = [
        rect("Icon", (0, 0.5), (90, 0), (110, 110), comps=[image(color, cornerRadius=55, raycastTarget=False)]),
        rect("Title", (0, 0.5), (305, 0), (270, 100), comps=[text(title, 44, color="#2E2E48", bold=True, align=3)]),
        rect("Locked", (1, 0.5), (-220, 0), (380, 120), children=[
            rect("EnoughMoneyBtn", (0.5, 0.5), (0, 0), (340, 110),
                 comps=[image("#4CD964", cornerRadius=28), {"type": "Button"}],
                 children=[rect("Coin", (0, 0.5), (50, 0), (50, 50), comps=[image("#FFD23F", cornerRadius=25, raycastTarget=False)]),
                           rect("Price", (0.5, 0.5), (30, 0), (220, 100), comps=[text("0", 44, bold=True)])]),
            rect("NotEnoughMoneyBtn", (0.5, 0.5), (0, 0), (340, 110), active=False,
                 comps=[image("#FF9F1C", cornerRadius=28), {"type": "Button"}],
                 children=[rect("Ad", (0, 0.5), (50, 0), (60, 42), comps=[image("#FFD23F", cornerRadius=8, raycastTarget=False)],
                                children=[rect("Play", (0.5, 0.5), (0, 0), (60, 42), comps=[text("AD", 34, color="#2E2E48", bold=True)])]),
                           rect("Label", (0.5, 0.5), (30, 0), (220, 100), comps=[text("免费领取", 38, bold=True)])])]),
    ]
    if owned:
        children += [
            rect("Unlocked", (1, 0.5), (-220, 0), (380, 120), active=False, children=[
                rect("Equip", (0.5, 0.5), (0, 0), (340, 110),
                     comps=[image("#3FA9F5", cornerRadius=28), {"type": "Button"}],
                     children=[rect("Label", (0.5, 0.5), (0, 0), (340, 110), comps=[text("装备", 44, bold=True)])]),
                rect("Using", (0.5, 0.5), (0, 0), (340, 110), active=False,
                     comps=[image("#B0B0C0", cornerRadius=28, raycastTarget=False)],
                     children=[rect("Label", (0.5, 0.5), (0, 0), (340, 110), comps=[text("使用中", 44, bold=True)])])]),
            # A tick on the icon while the item is worn.
            rect("UsingToken", (0, 0.5), (135, -35), (44, 44), active=False,
                 comps=[image("#4CD964", cornerRadius=22, raycastTarget=False)],
                 children=[rect("Tick", (0.5, 0.5), (0, 0), (44, 44), comps=[text("✓", 30, bold=True)])]),
        ]
    return rect(name, (0.5, 1), (0, 0), (CARD_WIDTH, CARD_HEIGHT),
                comps=[image("#FFFFFFF0", cornerRadius=30), fields], children=children)


def shop_panel():
    """The panel, hidden until the HUD's shop button opens it."""
    items = catalogue()
    names = [i["card"] for i in items]
    if len(set(names)) != len(names):
        raise ValueError("shop cards need unique names: the advert reward finds its card by name")
    # A little below the middle: on a short wide screen it stays clear of the bottom edge.
    return rect("Shop", (0.5, 0.5), (0, -70), PANEL_SIZE, active=False,
                comps=[image("#2E2E48F0", cornerRadius=40), {"type": "PanelSwitch"}],
                children=[
                    rect("Title", (0.5, 1), (0, -60), (600, 90), comps=[text("商店", 60, bold=True)]),
                    rect("Close", (1, 1), (-60, -60), (90, 90),
                         comps=[image("#FF3B5C", cornerRadius=45),
                                {"type": "Button", "onClick": [{"target": "@/Canvas/Shop#PanelSwitch", "operation": "Hide"}]}],
                         children=[rect("X", (0.5, 0.5), (0, 0), (90, 90), comps=[text("×", 60, bold=True)])]),
                    rect("Viewport", (0, 0), (0, 30), (-100, -160), pivot=(0.5, 0), anchor_max=(1, 1),
                         comps=[image("#00000000"), {"type": "RectMask2D"},
                                {"type": "ScrollRect", "content": "@/Canvas/Shop/Viewport/Content#RectTransform",
                                 "vertical": True, "horizontal": False, "movementType": 1}],
                         children=[rect("Content", (0, 1), (0, 0), (0, 0), pivot=(0.5, 1), anchor_max=(1, 1),
                                        comps=[{"type": "VerticalLayoutGroup", "spacing": 20, "childAlignment": 1,
                                                "childControlWidth": False, "childControlHeight": False,
                                                "padding": [0, 0, 10, 10]},
                                               {"type": "ContentSizeFitter", "verticalFit": 2}],
                                        children=[card(i) for i in items])]),
                ])


def shop_button():
    """The HUD button that opens the shop, under the lives counter (clear of the clock when upright)."""
    return rect("ShopButton", (0, 1), (110, -165), (160, 80),
                comps=[image("#FFD23F", cornerRadius=30),
                       {"type": "Button", "onClick": [{"target": "@/Canvas/Shop#PanelSwitch", "operation": "Show"}]}],
                children=[rect("Label", (0.5, 0.5), (0, 0), (160, 90), comps=[text("商店", 40, color="#2E2E48", bold=True)])])
