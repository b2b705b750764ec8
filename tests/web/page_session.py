"""The browser page served from a folder of its own, in Debian's Chromium driven by Selenium.

A site is the page's files, the pictures, the shipped levels and a battues.js: the real core's
build (build-web/), or the fixture core with the layout printed from the core's tables.
"""
import functools
import http.server
import os
import shutil
import subprocess
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PICTURES = ["board.png", "question.png", "stop.png", "speaker.png", "quit.png", "icon.png"]


def fixture_site(layout_dump):
    """A temporary folder holding the page over the fixture core; the caller removes it."""
    site = tempfile.mkdtemp(prefix="battues-web-")
    page = os.path.join(SOURCE, "web", "page")
    for name in os.listdir(page):  # every file of the page, as the build copies them
        shutil.copy(os.path.join(page, name), site)
    for name in PICTURES:
        shutil.copy(os.path.join(SOURCE, "assets", name), site)
    levels = os.path.join(SOURCE, "packaging", "levels")
    for name in os.listdir(levels):
        shutil.copy(os.path.join(levels, name), site)
    shutil.copy(os.path.join(SOURCE, "tests", "web", "fixture_core.js"), os.path.join(site, "battues.js"))
    with open(os.path.join(site, "layout.json"), "wb") as out:
        out.write(subprocess.run([layout_dump], check=True, stdout=subprocess.PIPE).stdout)
    return site


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".js": "text/javascript", ".wasm": "application/wasm", ".battues": "text/plain"}

    def log_message(self, *args):
        pass


class Server:
    """Serves `folder` on a free local port until stop()."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


# The browser's window: the page's 640 pixels wide, so the window shows at its own scale.
WINDOW = (640, 700)


def chromium(downloads, width=WINDOW[0], height=WINDOW[1], headless=True, extra=()):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    if headless:
        options.add_argument("--headless=new")
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    for argument in ["--window-size=%d,%d" % (width, height), "--disable-gpu", "--no-first-run",
                     "--disable-dev-shm-usage", "--force-device-scale-factor=1", *extra]:
        options.add_argument(argument)
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    return driver


def wait_for(driver, script, timeout=20):
    """Waits until `script` (a JS expression) is truthy in the page; returns its value."""
    from selenium.webdriver.support.ui import WebDriverWait
    return WebDriverWait(driver, timeout).until(lambda d: d.execute_script("return " + script))
