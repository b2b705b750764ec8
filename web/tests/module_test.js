// The built module as the page loads it, under Node: its layout, its loop with a press handled
// inside a playback, a teacher's exercise posted before the start, and the results line's bytes.
//   node --no-experimental-fetch module_test.js build-web/site/battues.js
"use strict";
const assert = require("assert");
const path = require("path");

const modulePath = path.resolve(process.argv[2]);
require(path.join(path.dirname(modulePath), "sound.js"));  // no Web Audio under Node

const page = {
  title: "", captions: {}, shown: {}, enabled: {}, asked: [], errors: [], spoken: [],
  lines: [], closes: 0, highlight: false,
};
globalThis.battuesPage = {
  setTitle(text) { page.title = text; },
  setCaption(label, text) { page.captions[label] = text; },
  setButtonVisible(button, visible) { page.shown[button] = visible; },
  setButtonEnabled(button, enabled) { page.enabled[button] = enabled; },
  setHighlight(visible) { page.highlight = visible; },
  setFocusFrame() {},
  setCellsAsked(cells) { page.asked = cells; },
  setBeatLight() {},
  announce(text) { page.spoken.push(text); },
  showError(text) { page.errors.push(text); return new Promise((resolve) => setTimeout(resolve, 5)); },
  closeWindow() { page.closes += 1; },
  storeResultLine(bytes) { page.lines.push(Buffer.from(bytes)); return ""; },
};

function frenchDate(date) {
  const two = (n) => String(n).padStart(2, "0");
  return `${two(date.getDate())}/${two(date.getMonth() + 1)}/${date.getFullYear()}`;
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function main() {
  const createBattues = require(modulePath);
  const module = await createBattues();

  const layout = JSON.parse(module.battuesLayout());
  assert.strictEqual(layout.width, 640);
  assert.strictEqual(layout.height, 480);
  assert.strictEqual(layout.cells.length, 30);
  assert.strictEqual(new Set(layout.cells.map((cell) => cell.name)).size, 30);
  assert.strictEqual(layout.cells[1].name, "2 temps réguliers");
  for (const cell of layout.cells) assert.ok(cell.ticks.length >= 1, cell.name);
  assert.deepStrictEqual(Array.from(module.battuesResultsHeader()),
                         Array.from(Buffer.from("R\xe9sultat des tests\r\n", "latin1")));

  const dayBefore = frenchDate(new Date());
  module.battuesPost({type: "exercise", name: "deux.toml",
                      text: 'nom = "Deux"\nbattues = ["2 temps réguliers", "3 temps réguliers"]\n'});
  const over = module.battuesStart();
  await pause(50);
  assert.ok(page.title.includes("Deux"), page.title);
  // The keys, told once at the start for a screen reader.
  assert.ok(page.spoken.length === 1 && page.spoken[0].startsWith("Touches : Espace"), page.spoken.join("|"));
  const cellNamed = (name) => layout.cells.findIndex((cell) => cell.name === name);
  assert.deepStrictEqual(page.asked.map((asked, i) => asked ? i : -1).filter((i) => i >= 0),
                         [cellNamed("2 temps réguliers"), cellNamed("3 temps réguliers")].sort((a, b) => a - b));
  // No Web Audio: the core says so, and the exercise runs silently with its timing.
  assert.deepStrictEqual(page.errors, ["Aucun instrument MIDI n'a été trouvé"]);

  module.battuesPost({type: "button", button: "question"});
  await pause(300);
  assert.strictEqual(page.shown.stop, true, "the question is open while its metre plays");
  // A press on a drawing asked, while the metre plays: handled inside the playback.
  const cell = layout.cells[1];
  module.battuesPost({type: "press", x: layout.board.left + cell.pressPoint.x,
                      y: layout.board.top + cell.pressPoint.y});
  await pause(1500);
  // Told with the grade: "juste : 2 temps réguliers. Note : 20 sur 20" or "faux. Note : 0 sur 20".
  assert.ok(page.spoken.some((text) => /^(juste : .*|faux)\. Note : [0-9,]+ sur 20$/.test(text)), page.spoken.join("|"));
  module.battuesPost({type: "key", key: "Escape", control: false, shift: false, alt: false, repeat: false});
  await pause(1500);
  module.battuesPost({type: "button", button: "quit"});
  await over;
  const dayAfter = frenchDate(new Date());

  assert.strictEqual(page.closes, 1);
  assert.strictEqual(page.lines.length, 1);
  const line = page.lines[0];
  const text = line.toString("latin1");
  assert.ok(text.startsWith(dayBefore) || text.startsWith(dayAfter), text);
  assert.match(text, /^\d\d\/\d\d\/\d{4} \d\d:\d\d:\d\d /);
  assert.ok(text.includes("(Deux)"), text);
  assert.ok(text.endsWith("\r\n"), "the line ends with CR LF");
  assert.ok(line.includes(0xe9) && !line.includes(Buffer.from("é", "utf8")), "Windows-1252, not UTF-8");
  console.log("module test passed:", JSON.stringify(text));
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
