#!/usr/bin/python3
"""The browser page's files over the fixture core: the results kept and downloaded, a storage
that refuses them, a teacher's exercise by link and by the file picker.
Usage: test_page_files.py LAYOUT_DUMP [unittest arguments]"""
import os
import tempfile

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

import page_session
from page_case import PageCase, main

HEADER = "Résultat des tests\r\n".encode("cp1252")
# Lines as the core hands them over: Windows-1252 bytes, CR LF; the page never reads into them.
LINES = ["Élève;03/01/2027 10:12:05;12;15,5;Niveau 2 – régulières\r\n".encode("cp1252"),
         "Élève;03/01/2027 10:20:41;20;17,25;\r\n".encode("cp1252")]

FAILING_STORAGE = {
    "refused": "IDBFactory.prototype.open = function () { throw new DOMException('refused', 'SecurityError'); };",
    "full": "IDBObjectStore.prototype.add = function () { throw new DOMException('full', 'QuotaExceededError'); };",
}


class ResultsTest(PageCase):
    def setUp(self):
        super().setUp()
        # A storage of the origin's own, emptied, with no page holding it open.
        self.driver.get(self.server.url + "layout.json")
        self.driver.execute_async_script(
            "const done = arguments[0]; const r = indexedDB.deleteDatabase('battues');"
            "r.onsuccess = r.onerror = r.onblocked = () => done();")

    def store(self, line):
        return self.js("return battuesPage.storeResultLine(new Uint8Array(arguments[0]))", list(line))

    def test_lines_are_kept_listed_and_downloaded_as_the_file_holds_them(self):
        self.open()
        for line in LINES:
            self.assertEqual(self.store(line), "")
        self.open()  # kept across a reload
        self.driver.find_element("id", "show-results").click()
        page_session.wait_for(self.driver, "document.getElementById('results-view').open")
        shown = self.js("return [...document.querySelectorAll('#results-list li')].map(li => li.textContent)")
        self.assertEqual(shown, [line.decode("cp1252").rstrip("\r\n") for line in LINES])
        self.driver.find_element("id", "results-download").click()
        self.assertEqual(self.downloaded(), HEADER + b"".join(LINES))
        # Closed, the view hands the keys back to the exercise.
        self.driver.find_element("id", "results-close").click()
        ActionChains(self.driver).send_keys(Keys.SPACE).perform()
        self.assertEqual([event["key"] for event in self.posted()], ["Space"])

    def test_a_line_the_storage_will_not_keep_is_offered_at_once(self):
        for case, script in FAILING_STORAGE.items():
            with self.subTest(case):
                self.setUp()
                added = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})
                try:
                    self.open()
                    reason = self.store(LINES[0])
                    page_session.wait_for(self.driver, "!document.getElementById('notice').hidden")
                    notice = self.driver.find_element("id", "notice").text
                    self.assertIn("Résultats.txt", notice)
                    if reason:  # refused at once: the reason handed back is the one shown
                        self.assertIn(reason, notice)
                    self.assertEqual(reason != "", case == "refused")
                    self.assertEqual(self.downloaded(), HEADER + LINES[0])
                finally:
                    self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                                {"identifier": added["identifier"]})


class ExerciseFileTest(PageCase):
    def level(self, name):
        with open(os.path.join(page_session.SOURCE, "packaging", "levels", name), encoding="utf-8") as f:
            return f.read()

    def test_a_link_names_the_exercise_served_beside_the_page(self):
        self.open("?exercice=niveau-2.battues")
        self.assertEqual(self.posted(), [{"type": "exercise", "text": self.level("niveau-2.battues"),
                                          "name": "niveau-2.battues"}])
        self.assertEqual(self.js("return window.postedBeforeStart"), 1)

    def test_a_link_to_no_exercise_says_so_and_starts_the_exercise_without_it(self):
        for query, named in [("?exercice=..%2Findex.html", "../index.html"),
                             ("?exercice=absent.battues", "absent.battues")]:
            with self.subTest(query):
                self.driver.get(self.server.url + "index.html" + query)
                page_session.wait_for(self.driver, "document.getElementById('error-box').open")
                self.assertIn(named, self.driver.find_element("id", "error-text").text)
                self.assertFalse(self.js("return window.battuesStarted"))
                self.driver.find_element("id", "error-ok").click()
                page_session.wait_for(self.driver, "window.battuesStarted")
                self.assertEqual(self.posted(), [])

    def choose(self, path):
        document = self.driver.execute_cdp_cmd("DOM.getDocument", {})
        node = self.driver.execute_cdp_cmd("DOM.querySelector", {"nodeId": document["root"]["nodeId"],
                                                                 "selector": "#exercise-file"})
        self.driver.execute_cdp_cmd("DOM.setFileInputFiles", {"files": [path], "nodeId": node["nodeId"]})

    def test_the_file_picker_opens_a_teachers_exercise(self):
        self.open()
        folder = tempfile.mkdtemp(prefix="battues-exercise-")
        text = 'nom = "Ma classe – mesures à 5"\nbattues = ["5 temps 2+3", "5 temps 3+2"]\n'
        good = os.path.join(folder, "ma-classe.battues")
        with open(good, "w", encoding="utf-8") as f:
            f.write(text)
        latin = os.path.join(folder, "ancien.battues")
        with open(latin, "wb") as f:
            f.write(text.replace("–", "-").encode("latin-1"))
        try:
            self.choose(good)
            page_session.wait_for(self.driver, "window.battuesPosted.length > 0")
            self.assertEqual(self.posted(), [{"type": "exercise", "text": text, "name": "ma-classe.battues"}])
            self.choose(latin)
            page_session.wait_for(self.driver, "document.getElementById('error-box').open")
            self.assertIn("ancien.battues", self.driver.find_element("id", "error-text").text)
            self.assertEqual(self.posted(), [])
        finally:
            for name in os.listdir(folder):
                os.remove(os.path.join(folder, name))
            os.rmdir(folder)


if __name__ == "__main__":
    main()
