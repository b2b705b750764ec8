#!/usr/bin/env python3
"""Writes a fake class: ROOT/<pupil>/Solfanterra/Résultats.txt for each pupil, in the exercise's
own bytes (Windows-1252, CR LF, the header, French numbers and dates), with marks that drift
up or down over the year. For benchmarks and screenshots of battues-bilan.
    python3 bench/make_class_tree.py ROOT PUPILS LINES [--names]"""

import datetime
import os
import random
import sys

NAMES = ["alice", "bastien", "chloe", "dylan", "emma", "farid", "gaelle", "hugo", "ines",
         "jules", "lea", "mathis", "nina", "oscar"]


def cut(text, characters):
    return text[:characters]


def real_text(value):
    text = f"{value:.15g}"
    return text.replace(".", ",")


def main():
    root, pupils, lines = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    named = "--names" in sys.argv
    random.seed(13)
    start = datetime.datetime(2023, 9, 4, 8, 30, 0)
    for p in range(pupils):
        name = NAMES[p % len(NAMES)] + (str(p // len(NAMES)) if p >= len(NAMES) else "") \
            if named else f"eleve{p:04d}"
        folder = os.path.join(root, name, "Solfanterra")
        os.makedirs(folder, exist_ok=True)
        skill = random.uniform(0.3, 0.8)
        drift = random.uniform(-0.02, 0.04)
        out = ["Résultat des tests"]
        when = start + datetime.timedelta(hours=random.randint(0, 200))
        for _ in range(lines):
            questions = random.randint(5, 30)
            right = sum(random.random() < min(0.98, max(0.05, skill)) for _ in range(questions))
            wrong = random.randint(0, questions - right)
            given_up = questions - right
            answers = right + wrong + given_up
            grade = 21 if random.random() < 0.03 else right * 20 / answers
            average = random.uniform(2, 15)
            out.append(f"{when:%d/%m/%Y %H:%M:%S} Reconnaissance auditive de battues , "
                       f"Questions: {questions}, Justes: {right}, Fausses: {wrong}, "
                       f"Abandons: {given_up}, Rapidité: {cut(real_text(average), 4)} sec., "
                       f"Note: {cut(real_text(grade), 5)}")
            skill += drift
            when += datetime.timedelta(days=random.randint(1, 9), minutes=random.randint(0, 90))
        with open(os.path.join(folder, "Résultats.txt"), "wb") as f:
            f.write(("\r\n".join(out) + "\r\n").encode("cp1252"))


if __name__ == "__main__":
    main()
