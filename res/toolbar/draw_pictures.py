#!/usr/bin/python3
# draw_pictures.py — draws the toolbar buttons (two sizes), the logo picture and the named
# mouse cursors of the desktop window into this folder. Run it after changing a picture;
# the PNG files are kept in the tree so that the build needs no Python.
import os
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"
S = 8                        # drawing scale: pictures are drawn on a 36 × 28 grid × S
BIG, SMALL = (36, 28), (24, 19)
INK, BLUE, PAPER, RED, GREEN = (20, 20, 20), (30, 70, 170), (250, 250, 245), (190, 30, 30), (30, 140, 60)


def font(size):
    return ImageFont.truetype(FONT, size * S)


def canvas():
    im = Image.new("RGBA", (BIG[0] * S, BIG[1] * S), (0, 0, 0, 0))
    return im, ImageDraw.Draw(im)


def box(d, x0, y0, x1, y1, fill=PAPER, outline=INK, w=1.5):
    d.rounded_rectangle([x0 * S, y0 * S, x1 * S, y1 * S], radius=2 * S, fill=fill, outline=outline, width=int(w * S))


def line(d, pts, fill=INK, w=2):
    d.line([(x * S, y * S) for x, y in pts], fill=fill, width=int(w * S), joint="curve")


def text(d, x, y, t, size, fill=INK):
    d.text((x * S, y * S), t, font=font(size), fill=fill, anchor="mm")


def circle(d, x, y, r, fill=None, outline=INK, w=2):
    d.ellipse([(x - r) * S, (y - r) * S, (x + r) * S, (y + r) * S], fill=fill, outline=outline, width=int(w * S))


def monitor(d):
    box(d, 5, 3, 31, 21)
    d.rectangle([8 * S, 6 * S, 28 * S, 18 * S], fill=(200, 220, 250))
    line(d, [(18, 21), (18, 24)])
    line(d, [(12, 25), (24, 25)])


def magnifier(d, cx=14, cy=12):
    circle(d, cx, cy, 7, fill=(220, 235, 255), w=2.5)
    line(d, [(cx + 5, cy + 5), (cx + 10, cy + 11)], w=3.5)


def arrow(d, x0, x1, y):
    line(d, [(x0, y), (x1, y)], fill=GREEN, w=2.5)
    tip = 3 if x1 > x0 else -3
    line(d, [(x1 - tip, y - 3), (x1, y), (x1 - tip, y + 3)], fill=GREEN, w=2.5)


def help_button(d, letter):
    circle(d, 13, 14, 10, fill=(255, 240, 150), outline=INK, w=1.5)
    text(d, 13, 14, "?", 16, BLUE)
    if letter:
        text(d, 29, 20, letter, 11, RED)


def draw(name, d):
    if name == "TELUN":
        box(d, 2, 2, 34, 26, fill=BLUE, outline=BLUE)
        text(d, 18, 14, "TL", 16, (255, 255, 255))
    elif name == "HELP":
        help_button(d, "")
    elif name == "HELPA":
        help_button(d, "A")
    elif name == "HELPC":
        help_button(d, "C")
    elif name == "F2":  # a disk
        box(d, 7, 3, 29, 25, fill=(60, 90, 160))
        d.rectangle([11 * S, 3 * S, 25 * S, 11 * S], fill=(230, 230, 230))
        d.rectangle([11 * S, 16 * S, 25 * S, 25 * S], fill=PAPER)
        text(d, 18, 20, "F2", 6)
    elif name == "CUT":  # scissors
        line(d, [(10, 3), (22, 19)], w=2)
        line(d, [(26, 3), (14, 19)], w=2)
        circle(d, 12, 22, 4, w=2)
        circle(d, 24, 22, 4, w=2)
    elif name == "COPY":  # two pages
        box(d, 6, 3, 21, 20)
        box(d, 15, 8, 30, 25)
        for y in (13, 16, 19, 22):
            line(d, [(18, y), (27, y)], w=1)
    elif name == "PASTE":  # a clipboard
        box(d, 7, 5, 29, 26, fill=(200, 150, 90))
        d.rectangle([11 * S, 9 * S, 25 * S, 23 * S], fill=PAPER)
        box(d, 13, 2, 23, 7, fill=(160, 160, 160))
    elif name in ("TPSCR", "GPSCR", "PSCR"):
        monitor(d)
        if name == "TPSCR":
            text(d, 18, 12, "Aa", 8, BLUE)
        elif name == "GPSCR":
            d.polygon([(9 * S, 18 * S), (15 * S, 9 * S), (20 * S, 15 * S), (23 * S, 11 * S), (28 * S, 18 * S)], fill=GREEN)
            circle(d, 24, 8, 1.5, fill=(240, 200, 0), outline=(240, 200, 0), w=0.5)
        else:
            text(d, 18, 12, "JPG", 7, RED)
    elif name == "KALK":  # a calculator
        box(d, 9, 2, 27, 26, fill=(200, 200, 200))
        d.rectangle([12 * S, 5 * S, 24 * S, 9 * S], fill=(180, 220, 180))
        for r in range(4):
            for c in range(3):
                d.rectangle([(12 + 4.5 * c) * S, (12 + 3.5 * r) * S, (15 + 4.5 * c) * S, (14 + 3.5 * r) * S], fill=INK)
    elif name == "UNIK":  # a door with an arrow out
        box(d, 6, 3, 20, 25, fill=(180, 130, 80))
        arrow(d, 16, 31, 14)
    elif name == "HLEDEJ":
        magnifier(d, 15, 12)
    elif name == "DALSI":
        magnifier(d, 11, 11)
        arrow(d, 20, 33, 23)
    elif name == "ZPET":
        magnifier(d, 11, 11)
        arrow(d, 33, 20, 23)
    elif name == "KLA":  # a keyboard
        box(d, 2, 7, 34, 23, fill=(220, 220, 220))
        for r in range(3):
            for c in range(7):
                d.rectangle([(5 + 4 * c) * S, (10 + 4 * r) * S, (7.5 + 4 * c) * S, (12 + 4 * r) * S], fill=INK)
    elif name == "NUM":  # a numeric keypad
        box(d, 8, 2, 28, 26, fill=(220, 220, 220))
        text(d, 18, 14, "123", 8)
    elif name == "ENTER":
        line(d, [(28, 5), (28, 17), (9, 17)], fill=BLUE, w=3)
        line(d, [(14, 12), (9, 17), (14, 22)], fill=BLUE, w=3)
    elif name == "SPACE":
        pass


BUTTONS = ["TELUN", "SPACE", "HELP", "HELPA", "HELPC", "F2", "CUT", "COPY", "PASTE", "TPSCR", "GPSCR", "KALK",
           "UNIK", "HLEDEJ", "DALSI", "ZPET", "PSCR", "KLA", "NUM", "ENTER"]


def small_name(name):
    return "F22" if name == "F2" else name + "2"


def save_buttons():
    for name in BUTTONS:
        im, d = canvas()
        draw(name, d)
        im.resize(BIG, Image.LANCZOS).save(os.path.join(HERE, name + ".png"))
        im.resize(SMALL, Image.LANCZOS).save(os.path.join(HERE, small_name(name) + ".png"))


def save_logo():
    w, h = 613, 337
    im = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(im)
    for y in range(h):
        d.line([(0, y), (w, y)], fill=(20, 40 + y * 60 // h, 110 + y * 100 // h))
    big = ImageFont.truetype(FONT, 64)
    small = ImageFont.truetype(FONT, 22)
    d.text((w // 2, h // 2 - 30), "WinTELUN", font=big, fill=(255, 255, 255), anchor="mm")
    d.text((w // 2, h // 2 + 40), "5.90", font=small, fill=(220, 230, 255), anchor="mm")
    im.save(os.path.join(HERE, "OBRAZ.png"))


# Named cursors: 32 × 32, drawn on a grid of 32 (× S); the hot spot is in main_cursors.cpp.
def cursor_canvas():
    im = Image.new("RGBA", (32 * S, 32 * S), (0, 0, 0, 0))
    return im, ImageDraw.Draw(im)


def pointer(d):
    pts = [(1, 1), (1, 20), (6, 15), (10, 23), (13, 22), (9, 14), (16, 14)]
    d.polygon([(x * S, y * S) for x, y in pts], fill=(255, 255, 255), outline=(0, 0, 0), width=S)


def save_cursors():
    shapes = {}
    im, d = cursor_canvas()  # MOVE: pointer with a four-way arrow
    pointer(d)
    line(d, [(18, 24), (30, 24)], w=2), line(d, [(24, 18), (24, 30)], w=2)
    shapes["MOVE"] = im
    im, d = cursor_canvas()  # COPY: pointer with a plus sign in a box
    pointer(d)
    d.rectangle([18 * S, 18 * S, 30 * S, 30 * S], fill=(255, 255, 255), outline=(0, 0, 0), width=S)
    line(d, [(20, 24), (28, 24)], w=2), line(d, [(24, 20), (24, 28)], w=2)
    shapes["COPY"] = im
    im, d = cursor_canvas()  # RUKA: a hand with a pointing finger
    d.rounded_rectangle([8 * S, 14 * S, 24 * S, 30 * S], radius=4 * S, fill=(255, 255, 255), outline=(0, 0, 0), width=S)
    d.rounded_rectangle([10 * S, 1 * S, 15 * S, 18 * S], radius=2 * S, fill=(255, 255, 255), outline=(0, 0, 0), width=S)
    shapes["RUKA"] = im
    im, d = cursor_canvas()  # PRAZD: no picture at all
    shapes["PRAZD"] = im
    im, d = cursor_canvas()  # ROZT: two bars pulled apart
    line(d, [(16, 2), (16, 30)], w=2)
    arrow_pts = [((4, 16), (13, 16)), ((28, 16), (19, 16))]
    for (x0, y0), (x1, y1) in arrow_pts:
        line(d, [(x0, y0), (x1, y1)], w=2)
    shapes["ROZT"] = im
    im, d = cursor_canvas()  # SPDL: an arrow down to a bar
    line(d, [(16, 2), (16, 24)], w=2)
    line(d, [(10, 18), (16, 24), (22, 18)], w=2)
    line(d, [(6, 29), (26, 29)], w=2)
    shapes["SPDL"] = im
    for name, im in shapes.items():
        im.resize((32, 32), Image.LANCZOS).save(os.path.join(HERE, "cursor_" + name + ".png"))


if __name__ == "__main__":
    save_buttons()
    save_logo()
    save_cursors()
