#!/usr/bin/python3
"""The driver of bench/web_sound.sh: questions asked by clicks in Chromium over the real core,
each listened to, then given up. Prints where each press fell in the energy recording, and
writes PRESSES (the steady clock's ns around each press, for monitor_record).

Usage: web_sound.py SITE WORK_DIR RECORDING QUESTIONS PRESSES
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import json  # noqa: E402
import subprocess  # noqa: E402
import page_session  # noqa: E402
import web_exercise  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

LISTEN_S = 5.0
AFTER_STOP_S = 2.0

site, work, recording, questions, presses_path = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
layout_dump = os.environ["BATTUES_LAYOUT_DUMP"]
layout = json.loads(subprocess.run([layout_dump], check=True, stdout=subprocess.PIPE).stdout)
downloads = os.path.join(work, "downloads")
os.makedirs(downloads)
exercise = web_exercise.EXERCISE.replace("questions = 3", "questions = %d" % (questions + 1))
server = page_session.Server(web_exercise.served_site(site, work, exercise))
driver = page_session.chromium(downloads, headless=False)
presses = open(presses_path, "w")
try:
    started = time.monotonic_ns()
    driver.get(server.url + "index.html?exercice=essai.battues")
    WebDriverWait(driver, 30).until(lambda d: d.execute_script("return document.documentElement.dataset.ready"))
    print("start %d %d" % (started, time.monotonic_ns()), file=presses)
    pupil = web_exercise.Pupil(driver, layout)
    for question in range(questions):
        pressed_at = web_exercise.recorded_seconds(recording)
        # The press's events, sent as a mouse sends them: the press is the instant before they
        # are dispatched (the page acts on it), the release once Chromium has handled both.
        press_ns = time.monotonic_ns()
        pupil.press_button("question")
        release_ns = time.monotonic_ns()
        time.sleep(LISTEN_S)
        print("question %d %.4f %.4f" % (question + 1, pressed_at, web_exercise.recorded_seconds(recording)))
        print("question %d %d %d question %d" % (press_ns, release_ns, time.monotonic_ns(), question + 1),
              file=presses)
        pupil.press_button("stop")
        # STOP is taken after the sounding note, then the give-up signal's half second plays: the
        # next press must find the core idle, as the goal's press does, not behind the signal.
        time.sleep(AFTER_STOP_S)
    for entry in driver.get_log("browser"):
        if "battues:" in entry["message"]:
            print(entry["message"], file=sys.stderr)
finally:
    presses.close()
    driver.quit()
    server.stop()
