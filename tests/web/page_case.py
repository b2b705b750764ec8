"""The base of the page's tests over the fixture core: the test drives battuesPage as the core
would and reads the events the page posts."""
import json
import os
import shutil
import sys
import tempfile
import unittest

from selenium.webdriver.support.ui import WebDriverWait

import page_session


class PageCase(unittest.TestCase):
    """A page over the fixture core in a Chromium of its own, with its downloads' folder."""

    layout_dump = None
    @classmethod
    def setUpClass(cls):
        cls.site = page_session.fixture_site(cls.layout_dump)
        with open(os.path.join(cls.site, "layout.json"), encoding="utf-8") as f:
            cls.layout = json.load(f)
        cls.server = page_session.Server(cls.site)
        cls.downloads = tempfile.mkdtemp(prefix="battues-downloads-")
        cls.driver = page_session.chromium(cls.downloads)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.stop()
        shutil.rmtree(cls.site, ignore_errors=True)
        shutil.rmtree(cls.downloads, ignore_errors=True)

    def setUp(self):
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))

    def open(self, query=""):
        self.driver.get(self.server.url + "index.html" + query)
        page_session.wait_for(self.driver, "window.battuesStarted === true")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def posted(self):
        return self.js("return window.battuesPosted.splice(0)")

    def stage_origin(self):
        box = self.js("const b = document.getElementById('stage').getBoundingClientRect();"
                      "return [b.left, b.top, b.width];")
        return box[0], box[1], box[2] / self.layout["width"]

    def mouse_press(self, x, y):
        """A left-button press and release at (x, y), window pixels."""
        self.mouse_event("mousePressed", x, y)
        self.mouse_event("mouseReleased", x, y)

    def mouse_event(self, kind, x, y):
        """One half of a left-button press ("mousePressed" or "mouseReleased") at (x, y)."""
        left, top, scale = self.stage_origin()
        at = {"x": left + (x + 0.5) * scale, "y": top + (y + 0.5) * scale, "button": "left", "clickCount": 1}
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {"type": kind, **at})

    def downloaded(self):
        path = os.path.join(self.downloads, "Résultats.txt")
        WebDriverWait(self.driver, 20).until(lambda d: os.path.exists(path))
        with open(path, "rb") as f:
            return f.read()


def main():
    """Runs the tests of the calling module: ARGV is LAYOUT_DUMP [unittest arguments]."""
    PageCase.layout_dump = sys.argv[1]
    unittest.main(module="__main__", argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
