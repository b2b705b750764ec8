#!/usr/bin/python3
"""An arrow's lag while a metre plays, in headless Chromium over the real core (goal: 0.3 s at
most, as a screen reader names the drawing once the focus has moved).

Usage: bench/web_arrow_lag.py [SITE] [QUESTIONS]   (default build-web/site, 5 questions)
Each question: Space, then after 1 s eight arrows 237 ms apart (so they fall anywhere in the
notes' waits), then Escape. Measured in the page: from each arrow's keydown to the focus moving
to the framed drawing's button. The page may run silent (no sound device): the notes' waits are
the core's clock either way.
"""
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import page_session  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

site = sys.argv[1] if len(sys.argv) > 1 else os.path.join(page_session.SOURCE, "build-web", "site")
questions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
KEYS = {"Space": (" ", 32), "ArrowRight": ("ArrowRight", 39), "ArrowLeft": ("ArrowLeft", 37),
        "Escape": ("Escape", 27)}

server = page_session.Server(site)
downloads = tempfile.mkdtemp()
driver = page_session.chromium(downloads)


def key(code):
    name, virtual = KEYS[code]
    text = {"text": name} if name == " " else {}
    driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyDown", "key": name, "code": code,
                                                      "windowsVirtualKeyCode": virtual, **text})
    driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyUp", "key": name, "code": code,
                                                      "windowsVirtualKeyCode": virtual})


try:
    driver.get(server.url + "index.html")
    WebDriverWait(driver, 30).until(lambda d: d.execute_script("return document.documentElement.dataset.ready"))
    driver.execute_script("""
      window.lags = []; window.downs = [];
      document.addEventListener('keydown', (e) => {
        if (e.key === 'ArrowRight' || e.key === 'ArrowLeft') window.downs.push(performance.now());
      }, true);
      document.getElementById('stage').addEventListener('focusin', () => {
        const down = window.downs.shift();
        if (down !== undefined) window.lags.push(performance.now() - down);
      });""")
    for question in range(questions):
        key("Space")
        time.sleep(1.0)
        driver.execute_script("window.downs = []")
        # The first question's two first arrows frame the first and second drawings; from then
        # on Left and Right take turns between them, never at the board's edge.
        for i in range(8):
            key("ArrowRight" if i % 2 == 0 or (question == 0 and i == 1) else "ArrowLeft")
            time.sleep(0.237)
        key("Escape")
        time.sleep(2.5)
    lags = driver.execute_script("return window.lags")
finally:
    driver.quit()
    server.stop()
    shutil.rmtree(downloads, ignore_errors=True)
print("arrow keydown to focus moved while a metre plays, %d arrows: median %.1f ms, max %.1f ms"
      % (len(lags), statistics.median(lags), max(lags)))
