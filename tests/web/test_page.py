#!/usr/bin/python3
"""The browser page's window over the fixture core: layout, presses, taps, keys, screen readers.
Usage: test_page.py LAYOUT_DUMP [unittest arguments]"""
import io
import os

from PIL import Image
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

import page_session
from page_case import PageCase, main


class PageTest(PageCase):
    # The window where the desktop has it.

    def test_board_and_buttons_lie_where_the_desktop_window_has_them(self):
        self.open()
        _, _, scale = self.stage_origin()
        self.assertEqual(scale, 1)
        for name, look in self.layout["buttons"].items():
            box = self.js("const s = document.getElementById('stage').getBoundingClientRect();"
                          "const b = document.querySelector(`[data-button='${arguments[0]}']`).getBoundingClientRect();"
                          "return [b.left - s.left, b.top - s.top, b.width, b.height];", name)
            area = look["area"]
            self.assertEqual(box, [area["left"], area["top"], area["width"], area["height"]], name)
        board = self.layout["board"]
        shot = self.window_shot()
        picture = Image.open(os.path.join(page_session.SOURCE, "assets", "board.png")).convert("RGB")
        shown = shot.crop((board["left"], board["top"], board["left"] + board["width"], board["top"] + board["height"]))
        expected = picture.crop((0, 0, board["width"], board["height"]))
        self.assertEqual(list(shown.getdata()), list(expected.getdata()))

    def window_shot(self):
        left, top, _ = self.stage_origin()
        shot = Image.open(io.BytesIO(self.driver.get_screenshot_as_png())).convert("RGB")
        return shot.crop((int(left), int(top), int(left) + self.layout["width"], int(top) + self.layout["height"]))

    def test_highlight_inverts_the_board_and_a_veil_dims_a_cell_not_asked(self):
        self.open()
        high = self.layout["firstHighlight"]
        board = self.layout["board"]
        self.js("battuesPage.setHighlight(true, ...arguments);"
                "battuesPage.setCellsAsked(Array.from({length: 30}, (_, i) => i !== 20));",
                high["left"], high["top"], high["width"], high["height"])
        shot = self.window_shot()
        picture = Image.open(os.path.join(page_session.SOURCE, "assets", "board.png")).convert("RGB")
        for x in range(high["left"], high["left"] + high["width"], 7):
            for y in range(high["top"], high["top"] + high["height"], 5):
                under = picture.getpixel((x - board["left"], y - board["top"]))
                self.assertEqual(shot.getpixel((x, y)), tuple(255 - c for c in under), (x, y))
        drawing = self.layout["cells"][20]["drawing"]
        at = (board["left"] + (drawing["left"] + drawing["right"]) // 2, board["top"] + drawing["top"] + 10)
        veil = (193, 210, 255)
        under = picture.getpixel((at[0] - board["left"], at[1] - board["top"]))
        mixed = tuple(round(v * 190 / 255 + u * 65 / 255) for v, u in zip(veil, under))
        for shown, wanted in zip(shot.getpixel(at), mixed):
            self.assertLessEqual(abs(shown - wanted), 2)
        self.assertEqual(self.js("return document.querySelectorAll('.cell')[20].getAttribute('aria-disabled')"), "true")

    def test_a_beat_light_lies_on_its_tick(self):
        self.open()
        board = self.layout["board"]
        for cell, tick in [(7, 0), (29, 3)]:
            with self.subTest(cell=cell, tick=tick):
                self.js("battuesPage.setBeatLight(arguments[0], arguments[1])", cell, tick)
                place = self.layout["cells"][cell]["ticks"][tick]
                centre = (int(board["left"] + place["x"]), int(board["top"] + place["y"]))
                self.assertEqual(self.window_shot().getpixel(centre), tuple(self.layout["colours"]["beatLight"]))
        self.js("battuesPage.setBeatLight(29, -1)")
        self.assertNotEqual(self.window_shot().getpixel(centre), tuple(self.layout["colours"]["beatLight"]))

    # Presses, taps and keys.

    def test_presses_reach_the_core_in_window_pixels_and_buttons_by_name(self):
        self.open()
        board = self.layout["board"]
        cases = [("on the board", board["left"] + 50, board["top"] + 40),
                 ("in the margin", 1, 240), ("on the frame", 300, 470)]
        for name, x, y in cases:
            with self.subTest(name):
                self.mouse_press(x, y)
                self.assertEqual(self.posted(), [{"type": "press", "x": x, "y": y}])
        # The buttons that sound act at the press, STOP and quit at the release; each once.
        self.js("battuesPage.setButtonVisible('stop', true)")
        for button, at_press in [("question", True), ("speaker", True), ("stop", False), ("quit", False)]:
            area = self.layout["buttons"][button]["area"]
            x, y = area["left"] + area["width"] // 2, area["top"] + area["height"] // 2
            posted = [{"type": "button", "button": button}]
            with self.subTest(button):
                self.mouse_event("mousePressed", x, y)
                self.assertEqual(self.posted(), posted if at_press else [])
                self.mouse_event("mouseReleased", x, y)
                self.assertEqual(self.posted(), [] if at_press else posted)
        # Slid off before the release, STOP is taken back.
        area = self.layout["buttons"]["stop"]["area"]
        self.mouse_event("mousePressed", area["left"] + 5, area["top"] + 5)
        self.mouse_event("mouseReleased", 1, 240)
        self.assertEqual(self.posted(), [])
        # A screen reader's press, or a key's on the button: its click alone, taken once.
        self.js("document.querySelector(\"[data-button='question']\").click()")
        self.assertEqual(self.posted(), [{"type": "button", "button": "question"}])
        self.js("battuesPage.setButtonEnabled('question', false)")
        area = self.layout["buttons"]["question"]["area"]
        self.mouse_press(area["left"] + 5, area["top"] + 5)
        self.assertEqual(self.posted(), [])

    def test_a_larger_screen_scales_the_window_and_presses_keep_its_pixels(self):
        self.driver.set_window_size(1280, 1200)
        try:
            self.open()
            _, _, scale = self.stage_origin()
            self.assertEqual(scale, 2)
            x, y = self.layout["board"]["left"] + 5 * 103 + 7, self.layout["board"]["top"] + 4 * 81 + 9
            self.mouse_press(x, y)
            self.assertEqual(self.posted(), [{"type": "press", "x": x, "y": y}])
        finally:
            self.driver.set_window_size(*page_session.WINDOW)

    def test_a_phone_fills_its_width_and_in_portrait_says_to_turn_it(self):
        for width, height, hint in [(844, 390, False), (390, 844, True)]:
            with self.subTest(width=width, height=height):
                metrics = {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": True}
                self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", metrics)
                self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
                try:
                    self.open()
                    shown = self.js("return document.getElementById('stage').getBoundingClientRect().width")
                    self.assertEqual(round(shown), self.js("return document.documentElement.clientWidth"))
                    self.assertEqual(self.js("return getComputedStyle(document.getElementById('portrait-hint')).display !== 'none'"), hint)
                finally:
                    self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
                    self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_a_closed_window_takes_no_more_input(self):
        self.open()
        self.js("battuesPage.closeWindow()")
        board = self.layout["board"]
        self.mouse_press(board["left"] + 50, board["top"] + 40)
        area = self.layout["buttons"]["question"]["area"]
        self.mouse_press(area["left"] + 5, area["top"] + 5)
        ActionChains(self.driver).send_keys(Keys.SPACE).perform()
        self.assertEqual(self.posted(), [])
        self.assertTrue(self.js("return document.querySelector('.closed-note').textContent.length > 0"))

    def test_a_tap_is_one_press(self):
        self.open()
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        try:
            left, top, scale = self.stage_origin()
            board = self.layout["board"]
            question = self.layout["buttons"]["question"]["area"]
            cases = [("on the board", board["left"] + 3 * 103 + 20, board["top"] + 81 + 30),
                     ("on the question button", question["left"] + 10, question["top"] + 10)]
            for name, x, y in cases:
                with self.subTest(name):
                    point = [{"x": left + (x + 0.5) * scale, "y": top + (y + 0.5) * scale}]
                    self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
                    # Taken as the finger touches, not as it lifts.
                    page_session.wait_for(self.driver, "window.battuesPosted.length > 0")
                    self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
                    wanted = ({"type": "press", "x": x, "y": y} if name == "on the board"
                              else {"type": "button", "button": "question"})
                    # The click the lift makes is not taken again.
                    self.js("return new Promise((done) => setTimeout(done, 100))")
                    self.assertEqual(self.posted(), [wanted])
            self.assertEqual(self.js("return getComputedStyle(document.getElementById('stage')).touchAction"), "manipulation")
        finally:
            self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})

    def test_keys_reach_the_core_by_their_names(self):
        self.open()
        plain = {"control": False, "shift": False, "alt": False, "repeat": False}
        cases = [
            (Keys.SPACE, [], "Space"), (Keys.ESCAPE, [], "Escape"), (Keys.ENTER, [], "Enter"),
            (Keys.ARROW_LEFT, [], "Left"), (Keys.ARROW_RIGHT, [], "Right"), (Keys.ARROW_UP, [], "Up"),
            (Keys.ARROW_DOWN, [], "Down"), ("r", [], "R"), ("n", [], "N"), (Keys.F1, [], "F1"),
            ("q", [Keys.CONTROL], "Q"),
        ]
        for key, held, name in cases:
            with self.subTest(name):
                chain = ActionChains(self.driver)
                for modifier in held:
                    chain.key_down(modifier)
                chain.send_keys(key)
                for modifier in held:
                    chain.key_up(modifier)
                chain.perform()
                wanted = {"type": "key", "key": name, **plain, "control": bool(held)}
                self.assertEqual(self.posted(), [wanted])
        # A key the core does not name is not posted.
        ActionChains(self.driver).send_keys("5").perform()
        self.assertEqual(self.posted(), [])

    def test_the_frame_takes_the_focus_and_return_on_it_posts_one_key(self):
        self.open()
        self.js("document.querySelector('.cell').focus(); battuesPage.setFocusFrame(4)")
        self.assertEqual(self.js("return document.activeElement.dataset.cell"), "4")
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        self.assertEqual(self.posted(), [{"type": "key", "key": "Enter", "control": False, "shift": False,
                                          "alt": False, "repeat": False}])

    # Screen readers.

    def ax_nodes(self):
        self.driver.execute_cdp_cmd("Accessibility.enable", {})
        return self.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]

    @staticmethod
    def value(node, key):
        return (node.get(key) or {}).get("value")

    def test_accessibility_tree_names_the_drawings_and_tells_outcomes(self):
        self.open()
        self.js("document.querySelector('.cell').focus(); battuesPage.setFocusFrame(12);"
                "battuesPage.setCaption('Label4', 'Justes : 1'); battuesPage.announce('juste : 5 temps 2+3')")
        nodes = self.ax_nodes()
        buttons = [self.value(n, "name") for n in nodes if self.value(n, "role") == "button" and not n.get("ignored")]
        metres = [cell["name"] for cell in self.layout["cells"]]
        self.assertEqual(len(set(metres)), 30)
        for metre in metres:
            self.assertIn(metre, buttons)
        for look in self.layout["buttons"].values():
            if look["name"] != self.layout["buttons"]["stop"]["name"]:  # hidden until a question is asked
                self.assertIn(look["name"], buttons)
        focused = [self.value(n, "name") for n in nodes if self.value(n, "role") == "button"
                   and any(p["name"] == "focused" and p["value"]["value"] for p in n.get("properties", []))]
        self.assertEqual(focused, [metres[12]])
        status = [n for n in nodes if self.value(n, "role") == "status"]
        self.assertEqual(len(status), 1)
        live = {p["name"]: p["value"]["value"] for p in status[0].get("properties", [])}
        self.assertEqual(live.get("live"), "polite")
        texts = [self.value(n, "name") for n in nodes if self.value(n, "role") in ("StaticText", "paragraph")]
        self.assertIn("juste : 5 temps 2+3", texts)
        self.assertIn("Justes : 1", texts)  # the scoreboard reads as text
        grids = [n for n in nodes if self.value(n, "role") == "grid"]
        self.assertEqual([self.value(n, "name") for n in grids], [self.layout["boardName"]])
        self.assertEqual(self.value(grids[0], "description"), self.layout["boardDescription"])

    def test_the_board_is_a_grid_of_rows_and_columns_for_screen_readers(self):
        self.open()
        nodes = self.ax_nodes()
        by_id = {n["nodeId"]: n for n in nodes}
        grid = next(n for n in nodes if self.value(n, "role") == "grid")
        rows = [by_id[i] for i in grid.get("childIds", []) if self.value(by_id[i], "role") == "row"]
        self.assertEqual(len(rows), self.layout["boardRows"])
        # Each drawing's button lies in the grid cell of its row and column, as a reader counts
        # them in the tree (Chromium's tree does not list aria-rowindex: the page's own is read).
        placed = {}
        for row_number, row in enumerate(rows, start=1):
            cells = [by_id[i] for i in row.get("childIds", [])]
            self.assertEqual([self.value(c, "role") for c in cells], ["gridcell"] * self.layout["boardColumns"])
            for column_number, cell in enumerate(cells, start=1):
                placed[self.value(cell, "name")] = (row_number, column_number)
        self.assertEqual(len(placed), 30)
        indices = self.js("return Array.from(document.querySelectorAll('.cell'), (b) => "
                          "[Number(b.closest('[role=row]').getAttribute('aria-rowindex')),"
                          " Number(b.parentElement.getAttribute('aria-colindex'))])")
        for index, cell in enumerate(self.layout["cells"]):
            self.assertEqual(placed[cell["name"]], (cell["row"], cell["column"]), cell["name"])
            self.assertEqual(tuple(indices[index]), (cell["row"], cell["column"]), cell["name"])
        # Row by row, as the desktop's reading order has them.
        self.assertEqual([self.layout["cells"][i]["row"] for i in (0, 5, 6, 29)], [1, 1, 2, 5])

    def test_what_the_core_tells_at_the_close_stays_in_the_live_region(self):
        self.open()
        self.js("battuesPage.announce('Résultats enregistrés'); battuesPage.closeWindow()")
        self.assertEqual(self.js("return document.getElementById('live').textContent"), "Résultats enregistrés")
        self.assertTrue(self.js("return document.getElementById('stage').classList.contains('closed')"))

    def test_error_box_is_a_modal_alert_that_waits_for_ok(self):
        self.open()
        self.js("window.dismissed = false;"
                "battuesPage.showError('Le fichier des résultats est illisible.').then(() => { window.dismissed = true; })")
        dialogs = [n for n in self.ax_nodes() if self.value(n, "role") == "alertdialog" and not n.get("ignored")]
        self.assertEqual(len(dialogs), 1)
        # While the box is open no key or press reaches the core.
        ActionChains(self.driver).send_keys("r").perform()
        board = self.layout["board"]
        self.mouse_press(board["left"] + 50, board["top"] + 40)
        self.assertEqual(self.posted(), [])
        self.assertFalse(self.js("return window.dismissed"))
        self.driver.find_element("id", "error-ok").click()
        page_session.wait_for(self.driver, "window.dismissed")
        self.assertEqual(self.js("return document.getElementById('error-box').open"), False)


if __name__ == "__main__":
    main()
