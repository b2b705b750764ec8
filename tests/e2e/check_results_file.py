#!/usr/bin/python3
"""Checks a results file after one exercise: its header, then exactly one line with the
exercise's counts and grade, in Windows-1252 with CR LF.

Usage: check_results_file.py FILE COUNTS GRADE DATE_PATTERN SECONDS_PATTERN
DATE_PATTERN and SECONDS_PATTERN are the regular expressions of the date (and time) and of the
average's number as the locale the program ran under writes them.
"""
import re
import sys

path, counts, grade, date_pattern, seconds_pattern = sys.argv[1:6]
data = open(path, "rb").read()
header = "Résultat des tests\r\n".encode("cp1252")
assert data.startswith(header), data[:40]
line = data[len(header):]
pattern = (date_pattern.encode() + rb" Reconnaissance auditive de battues , " + re.escape(counts.encode())
           + rb", Rapidit\xe9: " + seconds_pattern.encode() + rb" sec\., Note: " + re.escape(grade.encode())
           + rb"\r\n")
assert re.fullmatch(pattern, line), line
