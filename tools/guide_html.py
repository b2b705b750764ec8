#!/usr/bin/python3
"""Turns a French guide (Markdown) into the HTML page installed beside the programs, for the
menus' "Aide" to open in a browser.

    guide_html.py GUIDE.md OUT.html

Links to the other guides (*.md) lead to their pages (*.html); headings get the anchors the
Markdown links name. Python-Markdown from Debian (python3-markdown).
"""
import html
import re
import sys

import markdown
from markdown.extensions.toc import slugify_unicode

PAGE = """<!DOCTYPE html>
<html lang="fr">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{title}</title>
<style>
body {{ font-family: sans-serif; max-width: 48em; margin: 1em auto; padding: 0 1em; line-height: 1.5; }}
img {{ max-width: 100%; height: auto; border: 1px solid #ccc; }}
table {{ border-collapse: collapse; }}
th, td {{ border: 1px solid #ccc; padding: 0.2em 0.5em; text-align: left; vertical-align: top; }}
pre, code {{ background: #f4f4f4; }}
pre {{ padding: 0.5em; overflow-x: auto; }}
</style>
</head>
<body>
{body}
</body>
</html>
"""


def page(markdown_text):
    body = markdown.markdown(
        markdown_text,
        extensions=["tables", "fenced_code", "toc"],
        extension_configs={"toc": {"slugify": slugify_unicode}},
    )
    # A guide's link to another guide leads to that guide's page.
    body = re.sub(r'href="([^":#]+)\.md(#[^"]*)?"', r'href="\1.html\2"', body)
    heading = re.search(r"^#\s+(.*)$", markdown_text, re.MULTILINE)
    title = html.escape(heading.group(1) if heading else "Reconnaissance auditive de battues")
    return PAGE.format(title=title, body=body)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as source:
        text = source.read()
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write(page(text))
    return 0


if __name__ == "__main__":
    sys.exit(main())
