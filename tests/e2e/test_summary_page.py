#!/usr/bin/env /usr/bin/python3
"""battues-bilan --html, opened in Debian's Chromium (headless, driven by chromedriver) as a
teacher would: the rows and chart points of a known class, a click on a header sorts, the filter
by exercise, a folder and an exercise named with markup show as text and run nothing (no alert,
the DOM, the browser's console), the table whole with scripts off, and the print to PDF: A4
pages, every row whole."""

import base64
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

BUILD = os.environ["BATTUES_BUILD_DIR"]
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRAM = os.path.join(BUILD, "summary", "battues-bilan")
# A folder's name holds no "/": the closing tag is left out, the opening one is there.
HOSTILE = "<b onmouseover=alert(1)>\"'<script>alert(1)"
HOSTILE_EXERCISE = "<img src=x onerror=alert(2)>"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, file=sys.stderr)


def exercise(date_time, questions, right, grade, name=""):
    title = f"Reconnaissance auditive de battues ({name})" if name else "Reconnaissance auditive de battues"
    return (f"{date_time} {title} , Questions: {questions}, Justes: {right}, Fausses: 0, "
            f"Abandons: {questions - right}, Rapidité: 4,5 sec., Note: {grade}").encode("cp1252") + b"\r\n"


def write_home(homes, name, lines):
    folder = os.path.join(homes, name, "Solfanterra")
    os.makedirs(folder)
    with open(os.path.join(folder, "Résultats.txt"), "wb") as f:
        f.write("Résultat des tests".encode("cp1252") + b"\r\n" + b"".join(lines))


# The known class: (pupil, exercise, date, mark); the marks' span is 01/03 to 21/03/2024.
CLASS = [
    ("alice", "", "01/03/2024 10:00:00", 10, 8, "16"),
    ("alice", "", "11/03/2024 10:00:00", 10, 5, "10"),
    ("alice", "Binaires", "21/03/2024 10:00:00", 4, 4, "20"),
    ("bob", "", "06/03/2024 10:00:00", 20, 9, "9"),
    (HOSTILE, HOSTILE_EXERCISE, "16/03/2024 10:00:00", 10, 7, "14"),
]
# The table's rows, as the page shows them sorted by pupil (the hostile name sorts first).
ROWS = [
    [HOSTILE, HOSTILE_EXERCISE, "1", "14,00", "14,00", "14,00", "—", "16/03/2024 10:00"],
    ["alice", "Exercice complet", "2", "10,00", "16,00", "13,00", "—", "11/03/2024 10:00"],
    ["alice", "Binaires", "1", "20,00", "20,00", "20,00", "—", "21/03/2024 10:00"],
    ["bob", "Exercice complet", "1", "9,00", "9,00", "9,00", "—", "06/03/2024 10:00"],
]
# Each chart's lines: per exercise, (day of March, mark).
CHARTS = {
    HOSTILE: [[(16, 14)]],
    "alice": [[(1, 16), (11, 10)], [(21, 20)]],
    "bob": [[(6, 9)]],
}


def browser(work):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--disable-gpu", "--disable-background-networking",
                     "--disable-component-update", "--disable-default-apps", "--disable-sync",
                     "--no-first-run", "--no-default-browser-check", "--disable-dev-shm-usage",
                     f"--user-data-dir={os.path.join(work, 'chromium')}"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def table_rows(driver):
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('#classe tbody tr'))"
        ".filter(r => !r.hidden).map(r => Array.from(r.cells).map(c => c.textContent));")


def no_alert(driver, when):
    try:
        text = driver.switch_to.alert.text
        check(False, f"{when}: an alert opened: {text!r}")
    except NoAlertPresentException:
        pass


def check_page(driver, page):
    driver.get("file://" + page)
    no_alert(driver, "loaded")
    check(table_rows(driver) == ROWS, f"rows: {table_rows(driver)!r}")
    check(driver.execute_script("return document.scripts.length") == 1, "more than the page's script")
    check(not driver.find_elements(By.CSS_SELECTOR, "img"), "an img element from a name")
    check(driver.execute_script("return document.documentElement.lang") == "fr", "lang")
    # The script ran (its hash is the policy's): the headers became buttons.
    script = driver.execute_script("return document.scripts[0].textContent")
    policy = driver.find_element(By.CSS_SELECTOR, "meta[http-equiv='Content-Security-Policy']").get_attribute("content")
    digest = base64.b64encode(hashlib.sha256(script.encode()).digest()).decode()
    check(f"'sha256-{digest}'" in policy and "default-src 'none'" in policy, f"policy: {policy!r}")
    check(len(driver.find_elements(By.CSS_SELECTOR, "#classe thead th [role=button]")) == 8, "headers not buttons")

    # Chart points: x on the class's span (500 units for 20 days), y 5 units a mark from 20 down.
    for figure in driver.find_elements(By.CSS_SELECTOR, "figure.chart"):
        caption = figure.find_element(By.TAG_NAME, "figcaption").text
        pupil = caption.split(" : ")[0]
        lines = driver.execute_script(
            "return Array.from(arguments[0].querySelectorAll('polyline'))"
            ".map(l => Array.from(l.points).map(p => [p.x, p.y]));", figure)
        marks = [[(round(x / 25) + 1, 20 - y / 5) for x, y in line] for line in lines]
        check(pupil in CHARTS and marks == [[(d, float(m)) for d, m in line] for line in CHARTS[pupil]],
              f"chart of {pupil!r}: {marks!r}")
    check(len(driver.find_elements(By.CSS_SELECTOR, "figure.chart")) == len(CHARTS), "one chart per pupil")

    # A click on "Moyenne" sorts by it, a second one the other way.
    header = driver.find_element(By.XPATH, "//table[@id='classe']//th[normalize-space()='Moyenne']")
    header.find_element(By.CSS_SELECTOR, "[role=button]").click()
    means = [row[5] for row in table_rows(driver)]
    check(means == ["9,00", "13,00", "14,00", "20,00"] and header.get_attribute("aria-sort") == "ascending",
          f"sorted by mean: {means} {header.get_attribute('aria-sort')}")
    header.find_element(By.CSS_SELECTOR, "[role=button]").click()
    means = [row[5] for row in table_rows(driver)]
    check(means == ["20,00", "14,00", "13,00", "9,00"] and header.get_attribute("aria-sort") == "descending",
          f"sorted by mean, descending: {means}")
    # The keyboard too: Enter on a header sorts by it.
    count_header = driver.find_element(By.XPATH, "//table[@id='classe']//th[normalize-space()='Exercices']")
    count_header.find_element(By.CSS_SELECTOR, "[role=button]").send_keys(Keys.ENTER)
    check(count_header.get_attribute("aria-sort") == "ascending" and header.get_attribute("aria-sort") is None,
          "Enter on a header did not sort by it")
    pupil_header = driver.find_element(By.XPATH, "//table[@id='classe']//th[normalize-space()='Élève']")
    check(pupil_header.get_attribute("aria-sort") is None, "the pupil column still says it sorts")

    # The filter by exercise: its rows, and the charts that have a line of it.
    Select(driver.find_element(By.ID, "exercice")).select_by_visible_text("Binaires")
    check([row[:2] for row in table_rows(driver)] == [["alice", "Binaires"]], f"filtered: {table_rows(driver)}")
    shown = driver.execute_script("return Array.from(document.querySelectorAll('figure.chart'))"
                                  ".filter(f => !f.hidden).length")
    check(shown == 1, f"charts shown with the filter: {shown}")
    no_alert(driver, "after the clicks")
    severe = [entry for entry in driver.get_log("browser") if entry["level"] in ("SEVERE", "WARNING")]
    check(not severe, f"the console: {severe!r}")

    # Scripts off: the whole table still reads, in the page's order, and the filter does not show.
    driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
    driver.get("file://" + page)
    check(table_rows(driver) == ROWS, f"rows without scripts: {table_rows(driver)}")
    check(driver.find_element(By.CSS_SELECTOR, "#classe tbody tr").text.startswith(HOSTILE),
          "the hostile name as text without scripts")
    check(not driver.find_element(By.ID, "filtre").is_displayed(), "the filter shows without scripts")
    driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})


def check_print(driver, work):
    classes = os.path.join(work, "big")
    subprocess.run([sys.executable, os.path.join(SOURCE, "bench", "make_class_tree.py"), classes, "80", "3"],
                   check=True)
    page = os.path.join(work, "big.html")
    result = subprocess.run([PROGRAM, "--html", page, classes], capture_output=True, timeout=120)
    check(result.returncode == 0, f"--html of 80 pupils: {result.returncode} {result.stderr!r}")
    driver.get("file://" + page)
    pdf = base64.b64decode(driver.execute_cdp_cmd("Page.printToPDF", {"preferCSSPageSize": True})["data"])
    pdf_file = os.path.join(work, "big.pdf")
    with open(pdf_file, "wb") as f:
        f.write(pdf)
    info = subprocess.run(["pdfinfo", pdf_file], capture_output=True, text=True, check=True).stdout
    pages = int(re.search(r"Pages:\s+(\d+)", info).group(1))
    # Every page A4 (595.28 x 841.89 points, to the PDF's rounding), not only the first.
    sizes = subprocess.run(["pdfinfo", "-f", "1", "-l", str(pages), pdf_file], capture_output=True,
                           text=True, check=True).stdout
    found = [(float(w), float(h)) for w, h in re.findall(r"Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts", sizes)]
    check(len(found) == pages and all(abs(w - 595.28) < 1 and abs(h - 841.89) < 1 for w, h in found),
          f"pages not A4: {found}")
    # Each of the 80 rows whole on one line of one page: its pupil, its count and its last date.
    rows = driver.execute_script(
        "return Array.from(document.querySelectorAll('#classe tbody tr')).map(r => Array.from(r.cells).map(c => c.textContent));")
    text = subprocess.run(["pdftotext", "-layout", pdf_file, "-"], capture_output=True, text=True, check=True).stdout
    table_pages = set()
    for row in rows:
        line = re.compile(re.escape(row[0]) + r"\s+" + re.escape(row[1]) + r"\s+" + row[2] + r"\s.*" + re.escape(row[7]))
        found = [n for n, page_text in enumerate(text.split("\f")) if line.search(page_text)]
        check(len(found) == 1, f"row {row[0]} whole on one page: {found}")
        table_pages.update(found)
    check(len(rows) == 80 and len(table_pages) > 1, f"80 rows over several pages: {len(rows)} {table_pages}")
    # The header row repeated on each of the table's pages.
    for n in table_pages:
        check("Élève" in text.split("\f")[n] and "Dernière date" in text.split("\f")[n], f"page {n + 1}: no header")


def main():
    work = tempfile.mkdtemp(prefix="battues-summary-page.")
    driver = None
    try:
        homes = os.path.join(work, "home")
        by_pupil = {}
        for pupil, name, when, questions, right, grade in CLASS:
            by_pupil.setdefault(pupil, []).append(exercise(when, questions, right, grade, name))
        for pupil, lines in by_pupil.items():
            write_home(homes, pupil, lines)
        page = os.path.join(work, "bilan.html")
        result = subprocess.run([PROGRAM, "--html", page, homes], capture_output=True, timeout=60)
        check(result.returncode == 0, f"--html: {result.returncode} {result.stderr!r}")
        with open(page, "rb") as f:
            page_bytes = f.read()
        page_bytes.decode("utf-8")
        check(b"<script>alert" not in page_bytes and b"<img" not in page_bytes, "raw markup in the page")
        driver = browser(work)
        check_page(driver, page)
        check_print(driver, work)
    finally:
        if driver is not None:
            driver.quit()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} check(s) failed", file=sys.stderr)
        return 1
    print("summary page checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
