#!/usr/bin/env python3
"""battues-bilan --csv (and --html, the class's page) against what a teacher may name as output and what a hostile pupil may
leave in a home: devices (tried in a private mount namespace, as root, so that the machine's own
/dev is left alone), a FIFO, links, the standard output, options in any order, names of any
length; folder names with terminal escapes or Latin-1 bytes; links between homes."""

import csv
import os
import shutil
import stat
import subprocess
import sys
import tempfile

BUILD = os.environ["BATTUES_BUILD_DIR"]
PROGRAM = os.path.join(BUILD, "summary", "battues-bilan")

HEADER = "Résultat des tests".encode("cp1252") + b"\r\n"


def exercise(date_time, questions, right, grade):
    return (f"{date_time} Reconnaissance auditive de battues , Questions: {questions}, "
            f"Justes: {right}, Fausses: 0, Abandons: {questions - right}, "
            f"Rapidité: 4 sec., Note: {grade}").encode("cp1252") + b"\r\n"


failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, file=sys.stderr)


def run(*arguments, cwd=None):
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    return subprocess.run([PROGRAM, *arguments], capture_output=True, timeout=60,
                          env=environment, cwd=cwd)


def write_home(homes, name, content):
    """A pupil's results file; `name` may be bytes (a name that is not UTF-8)."""
    folder = os.path.join(os.fsencode(homes), os.fsencode(name), b"Solfanterra")
    os.makedirs(folder)
    with open(os.path.join(folder, "Résultats.txt".encode()), "wb") as f:
        f.write(HEADER + content)


def kind(path):
    mode = os.lstat(path).st_mode
    if stat.S_ISLNK(mode):
        return "link"
    if stat.S_ISFIFO(mode):
        return "fifo"
    if stat.S_ISCHR(mode):
        return "char"
    return "file" if stat.S_ISREG(mode) else "other"


def csv_rows(path, delimiter=","):
    # Strict UTF-8, as Python's csv module and iconv read it: one byte that is not fails all.
    try:
        with open(path, newline="", encoding="utf-8-sig", errors="strict") as f:
            return list(csv.reader(f, delimiter=delimiter))
    except UnicodeDecodeError as error:
        check(False, f"{path} is not UTF-8: {error}")
        return [[]]


PRIVATE_DEV = "mount -t tmpfs tmpfs /dev && mknod -m 666 /dev/null c 1 3"


def check_devices(homes):
    # Root in a container without the right to mount or to make devices cannot make a /dev of
    # its own: said, not failed, since the machine's own /dev must not be touched instead.
    probe = None
    if os.geteuid() == 0 and shutil.which("unshare") is not None:
        probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                                PRIVATE_DEV], capture_output=True, timeout=60)
    if probe is None or probe.returncode != 0:
        print("devices: skipped (a private /dev needs root allowed to mount and make devices)")
        return
    script = r'''
        set -u
        mount -t tmpfs tmpfs /dev
        mknod -m 666 /dev/null c 1 3
        mknod -m 666 /dev/full c 1 7
        ln -s /proc/self/fd/1 /dev/stdout
        "$PROGRAM" --csv /dev/null "$HOMES" 2>/dev/null; echo "null $? $(stat -c %F /dev/null)" >&2
        "$PROGRAM" --csv /dev/full "$HOMES" 2>"$WORK/full.err"; echo "full $? $(stat -c %F /dev/full)" >&2
        "$PROGRAM" --csv /dev/stdout "$HOMES"; echo "stdout $? $(stat -c %F /dev/stdout)" >&2
    '''
    result = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c", script],
                            capture_output=True, timeout=120,
                            env={**os.environ, "PROGRAM": PROGRAM, "HOMES": homes,
                                 "WORK": os.path.dirname(homes)})
    report = result.stderr.decode(errors="replace")
    check("null 0 character special file" in report, f"--csv /dev/null: {report!r}")
    check("full 1 character special file" in report, f"--csv /dev/full: {report!r}")
    with open(os.path.join(os.path.dirname(homes), "full.err"), "rb") as f:
        full_error = f.read().decode(errors="replace")
    check("erreur d'écriture" in full_error, f"--csv /dev/full says: {full_error!r}")
    check("stdout 0 symbolic link" in report, f"--csv /dev/stdout: {report!r}")
    check(result.stdout.startswith(b"\xef\xbb\xbf\xc3\x89l\xc3\xa8ve,"),
          f"--csv /dev/stdout wrote: {result.stdout[:40]!r}")


def check_outputs(work, homes):
    # A FIFO with a reader gets the CSV and stays a FIFO; without one, a message at once.
    fifo = os.path.join(work, "pipe")
    os.mkfifo(fifo)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    result = run("--csv", fifo, homes)
    os.set_blocking(reader, True)
    received = b""
    while chunk := os.read(reader, 65536):
        received += chunk
    os.close(reader)
    check(result.returncode == 0, f"FIFO with a reader: {result.returncode} {result.stderr!r}")
    check(received.startswith(b"\xef\xbb\xbf") and b"alice" in received,
          f"the FIFO's reader got {received[:40]!r}")
    check(kind(fifo) == "fifo", "the FIFO was replaced")
    result = run("--csv", fifo, homes)
    check(result.returncode == 1 and "aucun programme ne lit ce tube" in result.stderr.decode(errors="replace"),
          f"FIFO without a reader: {result.returncode} {result.stderr!r}")
    check(kind(fifo) == "fifo", "the FIFO without a reader was replaced")

    # A link is written through and stays a link; a dangling one creates its target.
    target = os.path.join(work, "real.csv")
    with open(target, "w") as f:
        f.write("old")
    link = os.path.join(work, "link.csv")
    os.symlink("real.csv", link)
    result = run("--csv", link, homes)
    check(result.returncode == 0 and kind(link) == "link", f"link: {result.returncode}")
    check(csv_rows(target)[0][0] == "Élève", "the link's target did not get the CSV")
    dangling = os.path.join(work, "dangling.csv")
    os.symlink("created.csv", dangling)
    result = run("--csv", dangling, homes)
    check(result.returncode == 0 and kind(dangling) == "link" and
          kind(os.path.join(work, "created.csv")) == "file", "dangling link")

    # The standard output.
    result = run("--csv", "-", homes)
    check(result.returncode == 0 and result.stdout.startswith(b"\xef\xbb\xbf"), "--csv -")

    # Options in any order, "--" ending them; a forgotten name is not taken from the next option.
    dash_home = os.path.join(work, "-dash")
    write_home(dash_home, "dora", exercise("05/03/2024 14:07:09", 2, 2, "20"))
    orders = [[homes, "--decimal-comma", "--csv", "a.csv"],
              ["--csv", "b.csv", homes, "--decimal-comma"],
              ["--decimal-comma", "--csv=c.csv", "--", homes, "-dash"]]
    for arguments, name in zip(orders, ["a.csv", "b.csv", "c.csv"]):
        result = run(*arguments, cwd=work)
        rows = csv_rows(os.path.join(work, name), ";") if result.returncode == 0 else [[]]
        check(result.returncode == 0 and rows[0][:2] == ["Élève", "Nom complet"],
              f"{arguments}: {result.returncode} {result.stderr!r}")
    check(any(row and row[0] == "dora" for row in csv_rows(os.path.join(work, "c.csv"), ";")),
          "a source after -- that begins with - was not read")
    result = run("--csv", "--decimal-comma", "old.csv", cwd=work)
    check(result.returncode == 2 and "--csv demande le nom" in result.stderr.decode(errors="replace"),
          f"--csv --decimal-comma old.csv: {result.returncode} {result.stderr!r}")
    check(not os.path.exists(os.path.join(work, "--decimal-comma")),
          "a file named --decimal-comma was written")

    # Names of any length the file system takes.
    for length in (249, 255):
        name = "n" * (length - 4) + ".csv"
        result = run("--csv", name, homes, cwd=work)
        check(result.returncode == 0 and os.path.isfile(os.path.join(work, name)),
              f"a name of {length} bytes: {result.returncode} {result.stderr!r}")


def check_hostile_names(work):
    homes = os.path.join(work, "hostile")
    os.makedirs(homes)
    escape = b"e\x1b]0;pwned\x07\x1b[2J\x9b31mvil"
    write_home(homes, escape, exercise("05/03/2024 14:07:09", 2, 2, "20") + b"\x1b[31mbroken\r\n")
    write_home(homes, b"j\xe9r\xf4me", exercise("06/03/2024 10:00:00", 4, 3, "15"))
    out = os.path.join(work, "hostile.csv")
    result = run("--csv", out, homes)
    check(result.returncode == 0, f"hostile names: {result.returncode} {result.stderr!r}")
    for control in (b"\x1b", b"\x07", b"\x9b", b"\xc2\x9b"):
        check(control not in result.stderr, f"{control!r} reached the terminal: {result.stderr!r}")
    check("e?]0;pwned??[2J" in result.stderr.decode(errors="replace"), f"the escaped name: {result.stderr!r}")
    check("n'est pas en UTF-8" in result.stderr.decode(errors="replace"), "the Latin-1 name is not reported")
    rows = csv_rows(out)
    pupils = sorted(row[0] for row in rows[1:])
    check(pupils == ["e\x1b]0;pwned\x07\x1b[2J\ufffd31mvil", "j\ufffdr\ufffdme"],
          f"pupils in the CSV: {pupils!r}")
    check(all("\ufffd" in row[10] or "pwned" in row[10] for row in rows[1:]), "file column")


def check_links(work):
    homes = os.path.join(work, "linked")
    os.makedirs(homes)
    # Whole numbers show no decimal comma: a day above 12 tells the order.
    write_home(homes, "alice", exercise("15/03/2024 14:07:09", 2, 2, "20"))
    write_home(homes, "zoe", exercise("17/03/2024 09:00:00", 4, 1, "5"))
    # aaron's home holds a link to zoe's; bob's results file is a link to alice's.
    os.makedirs(os.path.join(homes, "aaron", "Documents"))
    os.symlink(os.path.join(homes, "zoe"), os.path.join(homes, "aaron", "zz"))
    os.makedirs(os.path.join(homes, "bob", "Solfanterra"))
    os.symlink(os.path.join(homes, "alice", "Solfanterra", "Résultats.txt"),
               os.path.join(homes, "bob", "Solfanterra", "Résultats.txt"))
    out = os.path.join(work, "linked.csv")
    result = run("--csv", out, homes)
    check(result.returncode == 0, f"links: {result.returncode} {result.stderr!r}")
    rows = csv_rows(out)
    check(sorted((row[0], row[2]) for row in rows[1:]) ==
          [("alice", "2024-03-15T14:07:09"), ("zoe", "2024-03-17T09:00:00")],
          f"each file once, for the pupil whose home holds it: {rows[1:]}")
    stderr = result.stderr.decode(errors="replace")
    check("bob/Solfanterra/Résultats.txt: lien vers le fichier d'un autre élève" in stderr and
          "compté pour alice, pas pour bob" in stderr, f"the link in bob's home: {stderr!r}")


def check_html(work):
    """The class's page from the hostile and linked homes above, and onto what --csv met."""
    # A results file that is a FIFO: never opened, told as a problem.
    piped = os.path.join(work, "piped")
    os.makedirs(os.path.join(piped, "noah", "Solfanterra"))
    os.mkfifo(os.path.join(piped, "noah", "Solfanterra", "Résultats.txt"))
    out = os.path.join(work, "hostile.html")
    result = run("--html", out, os.path.join(work, "hostile"), os.path.join(work, "linked"), piped)
    check(result.returncode == 0, f"--html: {result.returncode} {result.stderr!r}")
    with open(out, "rb") as f:
        page = f.read()
    try:
        text = page.decode("utf-8")
    except UnicodeDecodeError as error:
        check(False, f"the page is not UTF-8: {error}")
        return
    raw = [c for c in text if (ord(c) < 0x20 and c != "\n") or 0x7F <= ord(c) <= 0x9F]
    check(not raw, f"control characters in the page: {raw!r}")
    for shown in ("e\ufffd]0;pwned\ufffd\ufffd[2J\ufffd31mvil", "j\ufffdr\ufffdme", "?[31mbroken",
                  "lien vers le fichier d&#39;un autre élève", "noah/Solfanterra/Résultats.txt : "):
        check(shown in text, f"{shown!r} not in the page")

    # Onto a FIFO without a reader, a link, a plain file, the standard output: the CSV's rules.
    homes = os.path.join(work, "home")
    fifo = os.path.join(work, "page-pipe")
    os.mkfifo(fifo)
    result = run("--html", fifo, homes)
    check(result.returncode == 1 and "aucun programme ne lit ce tube" in result.stderr.decode(errors="replace")
          and kind(fifo) == "fifo", f"--html onto a FIFO without a reader: {result.returncode} {result.stderr!r}")
    target = os.path.join(work, "real.html")
    with open(target, "w") as f:
        f.write("old")
    os.symlink("real.html", os.path.join(work, "link.html"))
    result = run("--html", os.path.join(work, "link.html"), homes)
    with open(target, "rb") as f:
        written = f.read()
    check(result.returncode == 0 and kind(os.path.join(work, "link.html")) == "link" and
          written.startswith(b"<!DOCTYPE html>") and b"alice" in written, f"--html onto a link: {result.returncode}")
    result = run("--html", "-", homes)
    check(result.returncode == 0 and result.stdout.startswith(b"<!DOCTYPE html>"), "--html -")
    result = run("--html", os.path.join(work, "nothing.html"), os.path.join(work, "absent"))
    check(result.returncode == 1 and not os.path.exists(os.path.join(work, "nothing.html")) and
          "une source est introuvable" in result.stderr.decode(errors="replace"),
          f"--html of a missing source: {result.returncode} {result.stderr!r}")


def main():
    work = tempfile.mkdtemp(prefix="battues-summary-hostile.")
    try:
        homes = os.path.join(work, "home")
        write_home(homes, "alice", exercise("05/03/2024 14:07:09", 11, 9, "12,85"))
        check_devices(homes)
        check_outputs(work, homes)
        check_hostile_names(work)
        check_links(work)
        check_html(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} check(s) failed", file=sys.stderr)
        return 1
    print("summary output and hostile folder checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
