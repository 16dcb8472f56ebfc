"""The six signature typefaces on a real X server: with a stand-in font installed under each typeface's
Chinese name (typeface_fixture.py, made anew in a temporary folder and the only fonts fontconfig sees),
every panel draws its name in its own typeface, pixel for pixel as Qt draws that font on its own
(moji_reference_render), and centred."""

import importlib.util
import itertools
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import MAIN_TITLE, expect, expect_equal  # noqa: E402

SCENARIO = "typefaces"
HERE = os.path.dirname(os.path.abspath(__file__))
PANELS = harness.PANELS
PANEL_RECTS = harness.PANEL_RECTS
EDIT_INTERIORS = harness.EDIT_INTERIORS
# The caption takes the top left corner, 12 pixels high from row 5; the name lies below this band.
NAME_TOP = 22
# 36 and 28 points at the 96 dots per inch of the harness's Xvfb.
CHINESE_PIXELS, ENGLISH_PIXELS = 48, 37
PANEL_WIDTH, PANEL_HEIGHT = PANEL_RECTS["画板1"][2:]
CHINESE_NAME, ENGLISH_NAME = harness.edit_box_text("main", "编辑框1"), harness.edit_box_text("main", "编辑框2")


def fonttools_python():
    """A python with fontTools: this one, or Debian's, which python3-fonttools serves."""
    if importlib.util.find_spec("fontTools") is not None:
        return sys.executable
    return "/usr/bin/python3"


def make_fixture(folder):
    out = subprocess.run([fonttools_python(), os.path.join(HERE, "typeface_fixture.py"), folder],
                         capture_output=True, timeout=60)
    if out.returncode != 0:
        raise harness.HarnessError(f"typeface_fixture.py failed: {out.stderr.decode(errors='replace').strip()}")
    return json.loads(out.stdout)


def reference_renderer(binary):
    path = os.environ.get("MOJI_REFERENCE_RENDER") or os.path.join(
        os.path.dirname(os.path.abspath(binary)), "tests", "e2e", "moji_reference_render")
    if not os.access(path, os.X_OK):
        raise harness.HarnessError(f"no reference renderer at {path}")
    return path


def render_reference(s, renderer, family, pixels, text, name):
    """Qt's own drawing of text in family, centred as a panel centres it; returns (Image, report)."""
    ppm = os.path.join(s.home, name + ".ppm")
    out = subprocess.run([renderer, family, str(pixels), text, ppm], env=s.env(), capture_output=True, timeout=30)
    if out.returncode != 0:
        raise harness.HarnessError(f"reference render of {family} failed: {out.stderr.decode(errors='replace')}")
    with open(ppm, "rb") as f:
        image = harness.parse_ppm(f.read())
    s.save(image, name + ".png")
    return image, json.loads(out.stdout)


def name_region(panel):
    return panel.crop((0, NAME_TOP, panel.width, panel.height - NAME_TOP))


def name_ink(region):
    """The ink box of a name region in panel coordinates, or None."""
    box = ink_box(region)
    return box and (box[0], box[1] + NAME_TOP, box[2], box[3] + NAME_TOP)


def ink_box(image):
    """The (left, top, right, bottom) of the pixels that are not black, inclusive, or None."""
    xs, ys = [], []
    for y in range(image.height):
        for x in range(image.width):
            if image.pixel(x, y) != (0, 0, 0):
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def check_references(fixture, reports):
    """Each reference was drawn in the stand-in asked for, not in a substitute, and its name lies below
    the caption band that the comparisons leave out."""
    for font, (image, report) in zip(fixture["fonts"], reports):
        expect_equal(report["family"], font["family"], f"the reference font for {font['face']}")
        box = ink_box(image)
        expect(box is not None, f"the reference for {font['face']} is blank")
        expect(box[1] >= NAME_TOP, f"the reference for {font['face']} has ink in row {box[1]}, above {NAME_TOP}")
    return "six references, each in its own stand-in"


def check_distinct(regions, names):
    """No two of the given panels show alike glyphs: each pair differs in many pixels."""
    least = None
    for a, b in itertools.combinations(names, 2):
        differing = regions[a].differing_pixels(regions[b])
        expect(differing >= 200, f"{a} and {b} differ in only {differing} pixels")
        least = differing if least is None else min(least, differing)
    return f"{', '.join(names)} pairwise different (at least {least} pixels)"


def check_matches_reference(panel, font, reference):
    shown, wanted = name_region(panel), name_region(reference)
    differing = shown.differing_pixels(wanted)
    expect(differing == 0, f"{differing} pixels differ from Qt's drawing of {font['family']} "
                           f"(ink {name_ink(shown)} against {name_ink(wanted)})")
    return f"in {font['family']} ({os.path.basename(font['source'])}), pixel for pixel"


def check_centred(region, report):
    """The name is centred by its advance and line height, as the font measures them: its ink lies where
    the font's outlines put it around that centred box. The ink itself need not be centred: "江月" ends
    in a narrow glyph whose right side bearing leaves the ink some pixels left of the middle."""
    box = name_ink(region)
    expect(box is not None, "the panel shows no name")
    advance_centre = report["x"] + report["width"] / 2
    expect(abs(advance_centre - PANEL_WIDTH / 2) <= 0.5,
           f"the advance box is centred on {advance_centre}, not on {PANEL_WIDTH / 2}")
    line_centre = report["y"] + (report["ascent"] + report["descent"]) / 2
    expect(abs(line_centre - PANEL_HEIGHT / 2) <= 0.5,
           f"the line is centred on {line_centre}, not on {PANEL_HEIGHT / 2}")
    baseline = report["y"] + report["ascent"]
    wanted = (report["x"] + report["inkLeft"], baseline + report["inkTop"],
              report["x"] + report["inkRight"] - 1, baseline + report["inkBottom"] - 1)
    for what, shown, expected in [("horizontal", (box[0] + box[2]) / 2, (wanted[0] + wanted[2]) / 2),
                                  ("vertical", (box[1] + box[3]) / 2, (wanted[1] + wanted[3]) / 2)]:
        expect(abs(shown - expected) <= 1.5, f"the ink's {what} centre is {shown}, the font puts it at {expected} "
                                             f"(ink {box}, from the metrics {wanted})")
    return f"ink {box}, from the metrics {wanted}; panel centre ({PANEL_WIDTH / 2}, {PANEL_HEIGHT / 2})"


def main(binary):
    results = harness.Results(SCENARIO)
    renderer = reference_renderer(binary)
    folder = tempfile.mkdtemp(prefix="moji-typefaces-")
    try:
        fixture = make_fixture(folder)
        env = {"FONTCONFIG_FILE": fixture["conf"]}
        with harness.Session(binary, SCENARIO, extra_env=env) as s:
            win = s.wait_window(MAIN_TITLE, ignore=EDIT_INTERIORS)
            shot = s.capture(win)
            print(f"     screenshot: {s.save(shot, 'typefaces.png')}")
            panels = {name: shot.crop(rect) for name, rect in PANEL_RECTS.items()}
            regions = {name: name_region(p) for name, p in panels.items()}
            references = []
            for i, font in enumerate(fixture["fonts"]):
                chinese = i < 4
                references.append(render_reference(s, renderer, font["family"],
                                                   CHINESE_PIXELS if chinese else ENGLISH_PIXELS,
                                                   CHINESE_NAME if chinese else ENGLISH_NAME, f"reference{i + 1}"))
            references_ok = results.check("the references are drawn in the stand-ins",
                                          lambda: check_references(fixture, references))
            results.check("the Chinese panels differ", lambda: check_distinct(regions, PANELS[:4]))
            results.check("the English panels differ", lambda: check_distinct(regions, PANELS[4:]))
            for name, font, (reference, report) in zip(PANELS, fixture["fonts"], references):
                if references_ok:
                    results.check(f"{name} is drawn in {font['face']}",
                                  lambda: check_matches_reference(panels[name], font, reference))
                results.check(f"{name} is centred", lambda: check_centred(regions[name], report))
            s.key(win, "Escape")
            results.check("Esc ends with 0", lambda: expect_equal(s.wait_exit(), 0))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return results.finish()


if __name__ == "__main__":
    harness.run(main)
