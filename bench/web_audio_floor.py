#!/usr/bin/python3
"""The floor under the browser build's press → first click: an empty page whose every press
starts one AudioBufferSourceNode at once (start(0)), in Chromium, through the null sink that
bench/web_audio_floor.sh starts. Prints, for each latencyHint, what the context reports
(baseLatency, outputLatency, how far currentTime runs ahead of getOutputTimestamp's heard
time over 2 s) and each press's steady-clock ns, for the recording's analysis.

Usage: web_audio_floor.py WORK_DIR PRESSES HINT[@load]...
"""
import http.server
import os
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import page_session  # noqa: E402

PAGE = """<!doctype html><meta charset="utf-8"><title>floor</title>
<body style="margin:0"><div id="pad" style="width:600px;height:400px"></div><script>
"use strict";
const query = new URLSearchParams(location.search);
const hint = query.get("hint");
let context = null, click = null;
function makeContext() {
  context = new AudioContext({latencyHint: isNaN(Number(hint)) ? hint : Number(hint), sampleRate: 48000});
  click = context.createBuffer(1, 480, 48000);
  const data = click.getChannelData(0);
  for (let i = 0; i < data.length; ++i) data[i] = 0.8 * Math.sin(2 * Math.PI * 2000 * i / 48000);
}
// "load": the context made as the page loads (suspended until a gesture), resumed by the press.
if (query.get("made") === "load") makeContext();
window.aheadStats = function () {
  return new Promise(function (done) {
    const aheads = [];
    const started = performance.now();
    (function sample() {
      const stamp = context.getOutputTimestamp();
      const heard = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
      if (stamp.performanceTime > 0) aheads.push((context.currentTime - heard) * 1000);
      if (performance.now() - started < 2000) setTimeout(sample, 3); else {
        aheads.sort(function (a, b) { return a - b; });
        done({base: context.baseLatency * 1000, output: context.outputLatency * 1000,
              min: aheads[0], median: aheads[aheads.length >> 1], max: aheads[aheads.length - 1],
              rate: context.sampleRate});
      }
    })();
  });
};
document.getElementById("pad").addEventListener("pointerdown", function () {
  if (context === null) makeContext();
  if (context.state !== "running") context.resume();
  const source = context.createBufferSource();
  source.buffer = click;
  source.connect(context.destination);
  source.start(0);
});
</script>"""

work, presses_path, hints = sys.argv[1], sys.argv[2], sys.argv[3:]
site = os.path.join(work, "floor")
os.makedirs(site, exist_ok=True)
with open(os.path.join(site, "index.html"), "w") as f:
    f.write(PAGE)
server = page_session.Server(site)
presses = open(presses_path, "w")
started = time.monotonic_ns()
print("start %d %d" % (started, started), file=presses)
try:
    for hint in hints:
        driver = page_session.chromium(os.path.join(work, "downloads"), headless=False)
        try:
            # HINT@load: the context made as the page loads rather than at the first press.
            name, _, made = hint.partition("@")
            driver.get(server.url + "index.html?hint=%s&made=%s" % (name, made))
            for press in range(8):
                time.sleep(1.0)
                at = {"x": 300, "y": 200, "button": "left", "clickCount": 1}
                press_ns = time.monotonic_ns()
                driver.execute_cdp_cmd("Input.dispatchMouseEvent", {"type": "mousePressed", **at})
                release_ns = time.monotonic_ns()
                driver.execute_cdp_cmd("Input.dispatchMouseEvent", {"type": "mouseReleased", **at})
                print("press %s %d %d" % (hint, press_ns, release_ns), file=presses)
            stats = driver.execute_async_script("window.aheadStats().then(arguments[arguments.length - 1])")
            print("latencyHint %s: rate %d, baseLatency %.1f ms, outputLatency %.1f ms, currentTime ahead of"
                  " heard min %.1f median %.1f max %.1f ms" % (hint, stats["rate"], stats["base"], stats["output"],
                                                              stats["min"], stats["median"], stats["max"]))
        finally:
            driver.quit()
finally:
    presses.close()
    server.stop()
