#!/usr/bin/python3
"""The driver of bench/web_render_margin.sh: how far past the currentTime a page reads Chromium
has already rendered. An empty page, its context resumed by one press, schedules pairs of
one-sample impulses: the first at currentTime + MARGIN (read just before), the second 4800
frames (0.1 s) after it, far enough ahead to start on time. Started on time, the first lies
exactly 4800 frames before the second in the recording; started late, nearer. Every other
round of margins keeps the page busy 0.2 to 1.7 ms before the read, as the core is after a
press, and every third trial a few ms afterwards, as the page's own tasks do.

Usage: web_render_margin.py WORK_DIR TRIALS MARGIN_FRAMES...   (writes WORK_DIR/trials.json)
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import page_session  # noqa: E402

PAGE = """<!doctype html><meta charset="utf-8"><title>render margin</title>
<body style="margin:0"><div id="pad" style="width:600px;height:400px"></div><script>
"use strict";
const query = new URLSearchParams(location.search);
const trials = Number(query.get("trials"));
const margins = query.get("margins").split(",").map(Number);
const context = new AudioContext({latencyHint: "interactive", sampleRate: 48000});
function impulse(gain) {
  const buffer = context.createBuffer(1, 4, 48000);
  buffer.getChannelData(0)[0] = gain;
  return buffer;
}
const early = impulse(0.5), reference = impulse(0.9);
window.done = false;
window.margins = [];
function play(buffer, at) {
  const source = context.createBufferSource();
  source.buffer = buffer;
  source.connect(context.destination);
  source.start(at);
}
function trial(n) {
  if (n >= trials) { window.done = true; return; }
  const margin = margins[n % margins.length];
  // Every other trial the page works first, 0.2 to 1.7 ms, as the core does after a press.
  if (Math.floor(n / margins.length) % 2 === 1) {
    const until = performance.now() + 0.2 + Math.random() * 1.5;
    while (performance.now() < until) {}
  }
  const rendered = context.currentTime;
  play(early, rendered + margin / 48000);
  play(reference, rendered + (margin + 4800) / 48000);
  window.margins.push(margin);
  if (n % 3 === 0) { const until = performance.now() + Math.random() * 8; while (performance.now() < until) {} }
  setTimeout(() => trial(n + 1), 190 + Math.random() * 21);
}
document.getElementById("pad").addEventListener("pointerdown", () => {
  context.resume().then(() => setTimeout(() => trial(0), 500));
});
</script>"""

work, trials, margins = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
site = os.path.join(work, "margin")
os.makedirs(site, exist_ok=True)
with open(os.path.join(site, "index.html"), "w") as f:
    f.write(PAGE)
server = page_session.Server(site)
driver = page_session.chromium(os.path.join(work, "downloads"), headless=False)
try:
    driver.get(server.url + "index.html?trials=%d&margins=%s" % (trials, ",".join(margins)))
    at = {"x": 300, "y": 200, "button": "left", "clickCount": 1}
    driver.execute_cdp_cmd("Input.dispatchMouseEvent", {"type": "mousePressed", **at})
    driver.execute_cdp_cmd("Input.dispatchMouseEvent", {"type": "mouseReleased", **at})
    while not driver.execute_script("return window.done"):
        time.sleep(0.5)
    time.sleep(0.5)  # the last pair heard
    with open(os.path.join(work, "trials.json"), "w") as f:
        json.dump(driver.execute_script("return window.margins"), f)
finally:
    driver.quit()
    server.stop()
