#!/usr/bin/python3
"""What the browser page downloads, as a server that compresses serves it (goal: 2 MB at most).

Usage: bench/web_page_bytes.py [SITE]   (default build-web/site)
Each file the page fetches is gzipped at level 6, a web server's usual setting.
"""
import gzip
import os
import sys

site = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build-web", "site")
fetched = [name for name in sorted(os.listdir(site))
           if name.endswith((".html", ".css", ".js", ".wasm", ".png"))]
total_raw = total_gzip = 0
for name in fetched:
    with open(os.path.join(site, name), "rb") as f:
        data = f.read()
    packed = len(gzip.compress(data, compresslevel=6))
    total_raw += len(data)
    total_gzip += packed
    print("%-20s %9d bytes, %9d gzipped" % (name, len(data), packed))
print("total: %d bytes, %d gzipped (%.2f MB)" % (total_raw, total_gzip, total_gzip / 1e6))
