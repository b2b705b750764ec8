#!/usr/bin/python3
"""A pupil's exercise in Chromium over the real core (build-web/site), in the private desktop
the calling script started (Xvfb, a sound server's null sink being recorded): a teacher's
exercise of two metres opened by its link, a question by a click, a wrong answer by a tap and
a right one by the keyboard, the scoreboard, the quit button, then the results downloaded from
"Mes résultats". What a screen reader hears is read from the live region: the keys at the start,
nothing while the metre plays, each outcome with its grade, the save at the quit.

Usage: web_exercise.py LAYOUT_DUMP SITE WORK_DIR RECORDING
Prints "metre M", "heard_until S" (seconds into the recording at the first answer) and
"results PATH"; exits non-zero with a message on what went wrong.
"""
import json
import os
import struct
import subprocess
import sys
import time

from selenium.webdriver.support.ui import WebDriverWait

import page_session

sys.path.insert(0, os.path.join(page_session.SOURCE, "tests", "e2e"))
import analyse_clicks  # noqa: E402

# Two metres of five beats, told apart by where the group's accent (72) lies: 84 60 72 60 60
# for 2+3, three beats before the next cycle's accent (84); 84 60 60 72 60 for 3+2, two before.
EXERCISE = ('nom = "Essai navigateur"\nbattues = ["5 temps 2+3", "5 temps 3+2"]\n'
            'tempo = [100, 132]\nquestions = 3\n')
BEATS_FROM_GROUP_TO_CYCLE = {3: "5 temps 2+3", 2: "5 temps 3+2"}
CYCLE, GROUP = 84, 72
# Two cycles and more at the slowest tempo (5 beats of 0.6 s), and the sound's start: the
# recording is read once, after it, so that reading it never takes the page's processor.
LISTEN_S = 8

def served_site(site, work, exercise=EXERCISE):
    """The built site, plus the exercise file, in a folder of links."""
    folder = os.path.join(work, "site")
    os.makedirs(folder)
    for name in os.listdir(site):
        os.symlink(os.path.join(site, name), os.path.join(folder, name))
    with open(os.path.join(folder, "essai.battues"), "w", encoding="utf-8") as f:
        f.write(exercise)
    return folder


def recorded_seconds(recording):
    return max(0, os.path.getsize(recording) - 44) / 4 / 48000


def clicks_so_far(recording):
    """The clicks of the recording still being written, as (onset s, MIDI note)."""
    with open(recording, "rb") as f:
        data = f.read()
    start = data.index(b"data") + 8
    count = (len(data) - start) // 4
    values = struct.unpack("<%dh" % (2 * count), data[start:start + 4 * count])
    mono = [(values[2 * i] + values[2 * i + 1]) / 65536.0 for i in range(count)]
    rate = 48000
    told_before = len(mono) - int((analyse_clicks.PITCH_FROM_S + analyse_clicks.PITCH_SPAN_S) * rate)
    return [(onset / rate, analyse_clicks.midi_note(analyse_clicks.pitch(rate, mono, onset)))
            for onset in analyse_clicks.onsets(rate, mono) if onset <= told_before]


class Pupil:
    def __init__(self, driver, layout):
        self.driver = driver
        self.layout = layout

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def press(self, x, y):
        box = self.js("const b = document.getElementById('stage').getBoundingClientRect(); return [b.left, b.top, b.width];")
        scale = box[2] / self.layout["width"]
        at = {"x": box[0] + (x + 0.5) * scale, "y": box[1] + (y + 0.5) * scale, "button": "left", "clickCount": 1}
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {"type": "mousePressed", **at})
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {"type": "mouseReleased", **at})

    def tap(self, x, y):
        """A tap of one finger at (x, y), window pixels, under touch emulation."""
        box = self.js("const b = document.getElementById('stage').getBoundingClientRect(); return [b.left, b.top, b.width];")
        scale = box[2] / self.layout["width"]
        point = [{"x": box[0] + (x + 0.5) * scale, "y": box[1] + (y + 0.5) * scale}]
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})

    def key(self, name):
        """A press of a key, as the keyboard sends it."""
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(self.driver).send_keys(name).perform()

    def press_button(self, name):
        area = self.layout["buttons"][name]["area"]
        self.press(area["left"] + area["width"] // 2, area["top"] + area["height"] // 2)

    def tap_cell(self, index):
        point = self.layout["cells"][index]["pressPoint"]
        self.tap(self.layout["board"]["left"] + point["x"], self.layout["board"]["top"] + point["y"])

    def told(self):
        return self.js("return document.getElementById('live').textContent")

    def captions(self):
        return self.js("return Object.fromEntries([...document.querySelectorAll('#stage .label')]"
                       ".map(l => [l.dataset.label, l.textContent]))")

    def wait(self, script, what, timeout=20):
        try:
            return WebDriverWait(self.driver, timeout).until(lambda d: d.execute_script("return " + script))
        except Exception:
            sys.exit("FAIL: %s (page told: %r, captions: %r)" % (what, self.told(), self.captions()))


def metre_heard(clicks):
    """The metre that a group's accent and the next cycle's accent name, or None. A pair with
    a click missing between them names neither and is passed over."""
    if len(clicks) < 2:
        return None
    spacing = sorted(b[0] - a[0] for a, b in zip(clicks, clicks[1:]))[(len(clicks) - 1) // 2]
    for i, (at, note) in enumerate(clicks):
        following = clicks[i + 1:]
        if note != GROUP:
            continue
        later = next((t for t, n in following if n == CYCLE), None)
        if later is None:
            return None
        beats = round((later - at) / spacing)
        between = sum(1 for t, _ in following if t < later)
        if beats in BEATS_FROM_GROUP_TO_CYCLE and between == beats - 1:
            return BEATS_FROM_GROUP_TO_CYCLE[beats]
    return None


def main():
    layout_dump, site, work, recording = sys.argv[1:5]
    layout = json.loads(subprocess.run([layout_dump], check=True, stdout=subprocess.PIPE).stdout)
    downloads = os.path.join(work, "downloads")
    os.makedirs(downloads)
    server = page_session.Server(served_site(site, work))
    driver = page_session.chromium(downloads, headless=False)
    try:
        driver.get(server.url + "index.html?exercice=essai.battues")
        WebDriverWait(driver, 30).until(lambda d: d.execute_script("return document.documentElement.dataset.ready"))
        pupil = Pupil(driver, layout)
        names = [cell["name"] for cell in pupil.layout["cells"]]
        offered = [names.index(name) for name in BEATS_FROM_GROUP_TO_CYCLE.values()]
        if not pupil.js("return document.title").endswith("Essai navigateur"):
            sys.exit("FAIL: the title strip does not name the exercise: %r" % pupil.js("return document.title"))
        veiled = pupil.js("return [...document.querySelectorAll('.cell')].map(c => c.getAttribute('aria-disabled') === 'true')")
        if veiled != [index not in offered for index in range(30)]:
            sys.exit("FAIL: the drawings not asked are not the veiled ones: %r" % veiled)
        pupil.wait("document.getElementById('live').textContent.startsWith('Touches : Espace')",
                   "the keys were not told at the start")
        # Every change of the live region from here on, for what is told while the metre plays.
        pupil.js("window.liveChanges = 0; new MutationObserver(() => { window.liveChanges += 1; })"
                 ".observe(document.getElementById('live'), {childList: true, subtree: true, characterData: true})")
        before = pupil.captions()
        pupil.press_button("question")
        pupil.wait("document.querySelector(\"[data-button='stop']\").hidden === false", "no question asked")
        time.sleep(LISTEN_S)
        told_meanwhile = pupil.js("return window.liveChanges")
        if told_meanwhile:
            sys.exit("FAIL: the live region changed while the metre played: %r" % pupil.told())
        clicks = clicks_so_far(recording)
        heard = metre_heard(clicks)
        print("heard_until %.3f" % recorded_seconds(recording))
        if heard not in names:
            sys.exit("FAIL: the clicks heard name neither metre: %r" % clicks)
        asked = names.index(heard)
        print("metre", asked + 1)
        wrong = offered[1] if asked == offered[0] else offered[0]
        # The wrong answer by a tap, the right one by the keyboard: the first arrow puts the
        # frame on the first drawing asked, the next one on the other, Return answers with it.
        pupil.tap_cell(wrong)
        graded = "/^%s\\b.*Note : [0-9,]+ sur 20/.test(document.getElementById('live').textContent)"
        pupil.wait(graded % "faux", "a wrong tap was not told wrong with the grade")
        from selenium.webdriver.common.keys import Keys
        pupil.key(Keys.ARROW_RIGHT)
        if asked != min(offered):
            pupil.key(Keys.ARROW_RIGHT)
        pupil.wait("document.querySelector('.focus-frame').hidden === false", "no keyboard frame")
        # A screen reader follows the frame: the framed drawing's button has the focus.
        pupil.wait("document.activeElement.dataset.cell === '%d'" % asked, "the framed drawing has not the focus")
        pupil.key(Keys.ENTER)
        pupil.wait(graded % "juste", "Return on the frame was not told right with the grade")
        # The outcome is told as soon as it is decided; the scoreboard follows its signal.
        pupil.wait("document.querySelector('[data-label=Label4]').textContent !== %s" % json.dumps(before["Label4"]),
                   "the right answers' count did not change")
        after = pupil.captions()
        changed = [label for label in before if before[label] != after[label]]
        print("scoreboard", json.dumps(after, ensure_ascii=False))
        for label in ("Label3", "Label4", "Label5"):
            if label not in changed:
                sys.exit("FAIL: %s did not change: %r then %r" % (label, before, after))
        pupil.press_button("quit")
        pupil.wait("document.querySelector('.closed-note') !== null", "the quit button did not end the exercise")
        if pupil.told() != "Résultats enregistrés":
            sys.exit("FAIL: the quit did not tell the results saved: %r" % pupil.told())
        driver.find_element("id", "show-results").click()
        pupil.wait("document.querySelectorAll('#results-list li').length === 1", "Mes résultats does not list the line")
        driver.find_element("id", "results-download").click()
        path = os.path.join(downloads, "Résultats.txt")
        WebDriverWait(driver, 20).until(lambda d: os.path.exists(path))
        print("results", path)
    finally:
        for entry in driver.get_log("browser"):
            print("browser:", entry["message"], file=sys.stderr)
        driver.quit()
        server.stop()


if __name__ == "__main__":
    main()
