#!/usr/bin/env /usr/bin/python3
"""Headless Chromium opening a class's page: from the navigation's start to the table drawn
(the first frame after the load event, the page's script run), in milliseconds, once per run.
    /usr/bin/python3 bench/page_load.py PAGE.html RUNS"""

import os
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def main():
    page, runs = os.path.abspath(sys.argv[1]), int(sys.argv[2])
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="battues-page-load.")
    for argument in ("--headless=new", "--disable-gpu", "--disable-background-networking",
                     "--disable-component-update", "--no-first-run", "--disable-dev-shm-usage",
                     f"--user-data-dir={profile}"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        for _ in range(runs):
            driver.get("about:blank")
            driver.get("file://" + page)
            # get() returns after the load event; the next frame is the table drawn.
            drawn = driver.execute_async_script(
                "const done = arguments[0];"
                "requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now())));")
            rows = driver.execute_script("return document.querySelectorAll('#classe tbody tr').length")
            print(f"{drawn:.0f} ms ({rows} rows)")
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
