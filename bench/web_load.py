#!/usr/bin/python3
"""Page load to board shown, in headless Chromium from a local server (goal: 1 s at most).

Usage: bench/web_load.py [SITE] [RUNS]   (default build-web/site, 10 runs)
Measured in the page: from the navigation's start to the page's "battues-board-shown" mark,
set once the core has laid the window out and the board picture is decoded. Each run is a
fresh browser profile, so nothing comes from its cache.
"""
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import page_session  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

site = sys.argv[1] if len(sys.argv) > 1 else os.path.join(page_session.SOURCE, "build-web", "site")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
server = page_session.Server(site)
times = []
try:
    for _ in range(runs):
        downloads = tempfile.mkdtemp()
        driver = page_session.chromium(downloads)
        try:
            driver.get(server.url + "index.html")
            WebDriverWait(driver, 30).until(lambda d: d.execute_script("return document.documentElement.dataset.ready"))
            times.append(driver.execute_script(
                "return performance.getEntriesByName('battues-board-shown')[0].startTime"))
        finally:
            driver.quit()
            shutil.rmtree(downloads, ignore_errors=True)
finally:
    server.stop()
print("page load to board shown over %d runs: median %.0f ms, max %.0f ms, min %.0f ms"
      % (runs, statistics.median(times), max(times), min(times)))
