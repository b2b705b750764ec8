#!/usr/bin/env python3
"""battues-bilan --csv, as a script or a school tool runs it: no display, exit codes, stderr
messages, the CSV read by Python's csv module, then opened by LibreOffice Calc (headless, with
the settings of its Text Import dialog left as they come) and its cells checked."""

import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

BUILD = os.environ["BATTUES_BUILD_DIR"]
PROGRAM = os.path.join(BUILD, "summary", "battues-bilan")

# The line the exercise writes, in its file's bytes (Windows-1252, CR LF); a teacher's exercise
# names itself after the title.
def exercise(date_time, questions, right, wrong, given_up, average, grade, name=""):
    title = f"Reconnaissance auditive de battues ({name})" if name else "Reconnaissance auditive de battues"
    return (f"{date_time} {title} , Questions: {questions}, "
            f"Justes: {right}, Fausses: {wrong}, Abandons: {given_up}, "
            f"Rapidité: {average} sec., Note: {grade}").encode("cp1252") + b"\r\n"

HEADER = "Résultat des tests".encode("cp1252") + b"\r\n"
COLUMNS = ["Élève", "Nom complet", "Date et heure", "Exercice", "Questions", "Justes", "Fausses",
           "Abandons", "Rapidité (s)", "Note sur 20", "Fichier", "Ligne"]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, file=sys.stderr)


def run(*arguments):
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY",
                                                                    "QT_QPA_PLATFORM")}
    return subprocess.run([PROGRAM, *arguments], capture_output=True, text=True, timeout=60,
                          env=environment)


def calc_cells(csv_file, separators, language, work):
    """The first rows of the CSV as Calc imports it: (type, value) per cell. The filter options
    are the Text Import dialog's defaults (comma, semicolon and tab separators, double quotes,
    numbers not detected beyond the language's own form) with the dialog's language."""
    profile = os.path.join(work, "lo-profile-" + language)
    out = os.path.join(work, "ods-" + language)
    options = f"CSV:{separators},34,76,1,,{language}"
    subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless",
                    f"--infilter={options}", "--convert-to", "ods", "--outdir", out, csv_file],
                   check=True, capture_output=True, timeout=120)
    name = os.path.splitext(os.path.basename(csv_file))[0] + ".ods"
    content = zipfile.ZipFile(os.path.join(out, name)).read("content.xml").decode()
    rows = []
    for row in re.findall(r"<table:table-row[^>]*>(.*?)</table:table-row>", content):
        cells = []
        for attributes, body in re.findall(
                r"<table:table-cell([^>]*?)(?:/>|>(.*?)</table:table-cell>)", row):
            kind = re.search(r'office:value-type="(\w+)"', attributes)
            value = re.search(r'office:(?:date-)?value="([^"]+)"', attributes)
            text = re.sub(r"<[^>]+>", "", body)
            repeated = re.search(r'table:number-columns-repeated="(\d+)"', attributes)
            cell = (kind.group(1) if kind else "empty", value.group(1) if value else text)
            cells.extend([cell] * (int(repeated.group(1)) if repeated else 1))
        rows.append(cells)
    return rows


def main():
    work = tempfile.mkdtemp(prefix="battues-summary-csv.")
    try:
        homes = os.path.join(work, "home")
        alice = os.path.join(homes, "alice", "Solfanterra")
        bob = os.path.join(homes, "bob", "Solfanterra")
        os.makedirs(alice)
        os.makedirs(bob)
        with open(os.path.join(alice, "Résultats.txt"), "wb") as f:
            f.write(HEADER + exercise("05/03/2024 14:07:09", 11, 9, 3, 2, "7,90", "12,85"))
            f.write(exercise("06/03/2024", 1, 0, 0, 0, "0", "21", "Débutants"))
        with open(os.path.join(bob, "Résultats.txt"), "wb") as f:
            f.write(HEADER + b"05/03/2024 15:00:00 garbage\r\n")
            # A name a spreadsheet would take for a formula, with quotes in it.
            f.write(exercise("05/03/2024 15:10:00", 4, 4, 0, 0, "3,5", "20", '=1+1 "x"'))

        # The standard form, read by Python's csv module.
        out = os.path.join(work, "bilan.csv")
        result = run("--csv", out, homes)
        check(result.returncode == 0, f"--csv exits {result.returncode}: {result.stderr}")
        check("bob/Solfanterra/Résultats.txt:2: ligne illisible" in result.stderr,
              f"the damaged line is not reported with its file and line: {result.stderr!r}")
        with open(out, "rb") as f:
            raw = f.read()
        check(raw.startswith(b"\xef\xbb\xbf"), "the CSV has no UTF-8 byte-order mark")
        check(b"\r\n" in raw, "the CSV rows do not end with CR LF")
        with open(out, newline="", encoding="utf-8-sig") as f:
            rows = list(csv.reader(f))
        check(rows[0] == COLUMNS, f"header row: {rows[0]}")
        expected = [
            ["alice", "", "2024-03-05T14:07:09", "Exercice complet", "11", "9", "3", "2", "7.9", "12.85"],
            ["alice", "", "2024-03-06T00:00:00", "Débutants", "1", "0", "0", "0", "0", ""],
            ["bob", "", "2024-03-05T15:10:00", "'=1+1 \"x\"", "4", "4", "0", "0", "3.5", "20"],
        ]
        check([r[:10] for r in rows[1:]] == expected, f"rows: {rows[1:]}")
        check(all(r[10].endswith("Solfanterra/Résultats.txt") for r in rows[1:]), "file column")
        check([r[11] for r in rows[1:]] == ["2", "3", "3"], "line numbers")

        # The French form.
        out_fr = os.path.join(work, "bilan-fr.csv")
        result = run("--csv", out_fr, "--decimal-comma", homes)
        check(result.returncode == 0, f"--decimal-comma exits {result.returncode}")
        with open(out_fr, newline="", encoding="utf-8-sig") as f:
            rows_fr = list(csv.reader(f, delimiter=";"))
        check(rows_fr[1][8:10] == ["7,9", "12,85"], f"French numbers: {rows_fr[1]}")

        # LibreOffice Calc, English then French: numbers are numbers, dates are dates.
        if shutil.which("soffice") is None:
            check(False, "soffice is missing: install libreoffice-calc-nogui (tools/setup.sh test)")
        else:
            for csv_file, language in ((out, "1033"), (out_fr, "1036")):
                cells = calc_cells(csv_file, "44/59/9", language, work)
                check([c[1] for c in cells[0]] == COLUMNS,
                      f"Calc {language}: header {cells[0]}")
                first = cells[1]
                check(first[2] == ("date", "2024-03-05T14:07:09"), f"Calc {language}: date {first[2]}")
                check(first[3] == ("string", "Exercice complet"), f"Calc {language}: exercise {first[3]}")
                check(cells[3][3][0] == "string", f"Calc {language}: a name like a formula {cells[3][3]}")
                check(first[4] == ("float", "11"), f"Calc {language}: questions {first[4]}")
                check(first[8] == ("float", "7.9"), f"Calc {language}: average {first[8]}")
                check(first[9] == ("float", "12.85"), f"Calc {language}: mark {first[9]}")
                check(cells[2][9][0] == "empty", f"Calc {language}: no mark {cells[2][9]}")

        # Failures: a clear message on stderr and a non-zero exit, nothing half written.
        result = run("--csv", os.path.join(work, "x.csv"), os.path.join(work, "nowhere"))
        check(result.returncode == 1 and "introuvable" in result.stderr,
              f"missing source: {result.returncode} {result.stderr!r}")
        check(not os.path.exists(os.path.join(work, "x.csv")), "a CSV was written for a missing source")
        result = run("--csv", os.path.join(work, "no-folder", "x.csv"), homes)
        check(result.returncode == 1 and "ne peut créer" in result.stderr,
              f"unwritable output: {result.returncode} {result.stderr!r}")
        result = run("--frobnicate")
        check(result.returncode == 2 and "option inconnue" in result.stderr,
              f"unknown option: {result.returncode} {result.stderr!r}")
        result = run("--csv")
        check(result.returncode == 2, f"--csv without a file: {result.returncode}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} check(s) failed", file=sys.stderr)
        return 1
    print("summary CSV checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
