"""Outfit parts of the characters, built from primitives: hair (`toc`), tops (`ao`) and bottoms (`quan`).

Each list holds one variant per index. The player wears top and bottom number `skin id` (the shop's skins;
skin 2 is the outfit every player starts with); bots draw each part at random (BotRandomSkins). The tops
hang under the rig's "Spine" joint, the bottoms under "Hips", the hair under "Head".
"""
from scenelib import PALETTE, group, shape

# One colour per skin id, shared by the shop's cards and the outfit parts.
SKIN_COLORS = ["#3FA9F5", "#4CD964", PALETTE["player"], "#FFC83D", "#2E2E48"]
SKIN_TITLES = ["蓝色卫衣", "绿色条纹", "红色T恤", "黄金铠甲", "黑色礼服"]


def tops():
    """The tops, over the body capsule (which sits at (0, 0.25, 0) under the spine)."""
    blue, green, red, gold, black = SKIN_COLORS
    return [
        group("Hoodie", (0, 0, 0), [
            shape("Body", "primitive:Capsule", (0, 0.25, 0), (0.62, 0.64, 0.52), blue),
            shape("Hood", "primitive:Sphere", (0, 0.62, -0.2), (0.5, 0.36, 0.3), blue),
            shape("Pocket", "primitive:Box", (0, 0.08, 0.24), (0.34, 0.14, 0.06), "#2B7FC0")]),
        group("Stripes", (0, 0, 0), [
            shape("Body", "primitive:Capsule", (0, 0.25, 0), (0.6, 0.63, 0.5), green),
            shape("Stripe1", "primitive:Box", (0, 0.38, 0), (0.63, 0.07, 0.53), "#FFFFFF"),
            shape("Stripe2", "primitive:Box", (0, 0.18, 0), (0.63, 0.07, 0.53), "#FFFFFF")]),
        group("Tee", (0, 0, 0), [
            shape("Body", "primitive:Capsule", (0, 0.25, 0), (0.58, 0.62, 0.48), red),
            shape("Star", "primitive:Sphere", (0, 0.32, 0.23), (0.16, 0.16, 0.05), "#FFFFFF")]),
        group("Armor", (0, 0, 0), [
            shape("Chest", "primitive:Box", (0, 0.4, 0), (0.64, 0.8, 0.52), gold),
            shape("ShoulderL", "primitive:Sphere", (-0.36, 0.52, 0), 0.24, gold),
            shape("ShoulderR", "primitive:Sphere", (0.36, 0.52, 0), 0.24, gold),
            shape("Gem", "primitive:Sphere", (0, 0.36, 0.26), 0.12, "#FF3B5C")]),
        group("Tuxedo", (0, 0, 0), [
            shape("Body", "primitive:Capsule", (0, 0.25, 0), (0.6, 0.63, 0.5), black),
            shape("Shirt", "primitive:Box", (0, 0.3, 0.2), (0.2, 0.4, 0.1), "#FFFFFF"),
            shape("Bow", "primitive:Box", (0, 0.5, 0.26), (0.2, 0.08, 0.05), "#FF3B5C")]),
    ]


def bottoms():
    """The bottoms, at the hips above the legs."""
    blue, green, red, gold, black = SKIN_COLORS
    return [
        group("Jeans", (0, 0, 0), [shape("Shorts", "primitive:Box", (0, -0.08, 0), (0.5, 0.26, 0.38), "#2B5FA0")]),
        group("Kilt", (0, 0, 0), [shape("Skirt", "primitive:Cylinder", (0, -0.12, 0), (0.58, 0.18, 0.46), green)]),
        group("Shorts", (0, 0, 0), [shape("Shorts", "primitive:Box", (0, -0.06, 0), (0.48, 0.22, 0.36), PALETTE["dark"])]),
        group("Greaves", (0, 0, 0), [shape("Belt", "primitive:Box", (0, 0, 0), (0.54, 0.12, 0.42), gold),
                                     shape("Plate", "primitive:Box", (0, -0.16, 0.12), (0.3, 0.22, 0.12), gold)]),
        group("Trousers", (0, 0, 0), [shape("Trousers", "primitive:Box", (0, -0.1, 0), (0.5, 0.3, 0.38), black)]),
    ]


def hair():
    """Hair for the bots, on the head (whose face sphere sits at (0, 0.2, 0))."""
    return [
        group("Bald", (0, 0, 0), []),
        group("Cap", (0, 0, 0), [shape("Cap", "primitive:Dome", (0, 0.36, 0), (0.46, 0.3, 0.46), "#FF6F91"),
                                 shape("Peak", "primitive:Box", (0, 0.38, 0.3), (0.3, 0.04, 0.2), "#FF6F91")]),
        group("Bun", (0, 0, 0), [shape("Top", "primitive:Dome", (0, 0.3, 0), (0.45, 0.32, 0.45), "#5B3A29"),
                                 shape("Bun", "primitive:Sphere", (0, 0.62, -0.05), 0.2, "#5B3A29")]),
        group("Spikes", (0, 0, 0), [shape("Spike" + str(i), "primitive:Capsule", (x, 0.55, 0), (0.1, 0.16, 0.1), "#FFD23F")
                                    for i, x in enumerate((-0.15, 0, 0.15))]),
    ]


def holder(name, variants, pos=(0, 0, 0), shown=None):
    """A group of outfit variants; only variant `shown` starts active (None: all, for a component to choose)."""
    children = []
    for i, v in enumerate(variants):
        if shown is not None and i != shown:
            v = dict(v, active=False)
        children.append(v)
    return group(name, pos, children)


def bot_outfit(bot_path):
    """A bot's random outfit for a character rig with the player's joints (Hips/Spine/Head): the holders to put
    under each joint and the BotRandomSkins component (for the bot's root object at `bot_path`) that draws
    one variant of each on every enable."""
    holders = {"Head": holder("Toc", hair()), "Spine": holder("Ao", tops()), "Hips": holder("Quan", bottoms())}
    component = {"type": "BotRandomSkins", "toc": bot_path + "/Hips/Spine/Head/Toc#Transform",
                 "ao": bot_path + "/Hips/Spine/Ao#Transform", "quan": bot_path + "/Hips/Quan#Transform"}
    return holders, component
