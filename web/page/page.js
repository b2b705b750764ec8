// The page's start: the view the core drives (window.battuesPage), the core's loader, the
// layout from the core's tables, the scale to the screen, then the exercise's start.

import { WindowView } from "./window_view.js";
import { attachInput } from "./input.js";
import { ResultsStore, offerDownload, storageMessages } from "./results_store.js";
import { attachResultsView, showErrorBox } from "./boxes.js";
import { attachExercisePicker, exerciseOfLink } from "./exercise_open.js";

const closedText = "L'exercice est terminé. Vous pouvez fermer cette page, ou la recharger pour recommencer.";

let view = null;
let core = null;
let closed = false;
let boxOpen = 0;
let sound = null;

function showNotice(text, link) {
  const notice = document.getElementById("notice");
  notice.replaceChildren(document.createTextNode(text));
  if (link) notice.appendChild(link);
  notice.hidden = false;
}

async function showError(text) {
  boxOpen += 1;
  try {
    await showErrorBox(text);
  } finally {
    boxOpen -= 1;
  }
}

// The results file's first line, from the core, which writes the file's format.
function header() {
  return new Uint8Array(core.battuesResultsHeader());
}

const store = new ResultsStore(async (reason) => {
  let lines;
  try {
    lines = await store.lines();
  } catch {
    lines = store.unsaved.slice();
  }
  const link = offerDownload([header(), ...lines]);
  showNotice(`${reason} ${storageMessages.keepFile}`, link);
  link.click();
});

window.battuesPage = {
  setTitle: (text) => view.setTitle(text),
  setCaption: (label, text) => view.setCaption(label, text),
  setButtonVisible: (button, visible) => view.setButtonVisible(button, visible),
  setButtonEnabled: (button, enabled) => view.setButtonEnabled(button, enabled),
  setHighlight: (visible, left, top, width, height) => view.setHighlight(visible, left, top, width, height),
  setFocusFrame: (cell) => view.setFocusFrame(cell),
  setCellsAsked: (asked) => view.setCellsAsked(asked),
  setBeatLight: (cell, tick) => view.setBeatLight(cell, tick),
  announce(text) {
    // A new node each time, so that the same outcome twice is read twice.
    const message = document.createElement("p");
    message.textContent = text;
    document.getElementById("live").replaceChildren(message);
  },
  showError,
  closeWindow() {
    closed = true;
    view.close(closedText);
  },
  storeResultLine: (bytes) => store.storeLine(bytes),
};

// Fills the screen's width on a touch screen in landscape; elsewhere the whole window shows.
// The board's single pixels stay sharp at a whole scale and blend to grey between.
function fit() {
  const frame = document.getElementById("frame");
  const { width, height } = view.layout;
  const room = { width: document.documentElement.clientWidth, height: window.innerHeight - frame.offsetTop };
  const touchLandscape = matchMedia("(pointer: coarse)").matches && room.width >= window.innerHeight;
  const scale = Math.max(0.25, touchLandscape ? room.width / width : Math.min(room.width / width, room.height / height));
  view.stage.style.transform = `scale(${scale})`;
  view.stage.classList.toggle("whole-scale", Number.isInteger(scale));
  frame.style.width = `${width * scale}px`;
  frame.style.height = `${height * scale}px`;
}

function loadScript(source) {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = source;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`${source} introuvable`));
    document.head.appendChild(script);
  });
}

function unlockSound() {
  if (sound) sound.unlock();
}

async function start() {
  try {
    await loadScript("sound.js");
    // A classic script's top-level constant: reachable by its name, not as window's property.
    sound = typeof battuesSound === "undefined" ? null : battuesSound;
    if (sound) sound.prepare();
  } catch {
    sound = null;  // no sound: the exercise runs silent
  }
  try {
    await loadScript("battues.js");
    core = await globalThis.createBattues({});
  } catch (error) {
    document.body.appendChild(document.createTextNode(`Le programme n'a pas pu démarrer : ${error.message}`));
    return;
  }
  view = new WindowView(document.getElementById("stage"), JSON.parse(core.battuesLayout()));
  fit();
  window.addEventListener("resize", fit);
  attachInput(view, (event) => core.battuesPost(event), () => !closed && boxOpen === 0, unlockSound);
  attachResultsView(store, header);
  // Back from the toolbar's views, the keys are the exercise's again.
  const backToWindow = () => view.focusBoard();
  document.getElementById("results-view").addEventListener("close", backToWindow);
  document.getElementById("exercise-file").addEventListener("change", backToWindow);
  document.getElementById("exercise-file").addEventListener("cancel", backToWindow);
  attachExercisePicker((exercise) => { if (!closed) core.battuesPost({ type: "exercise", ...exercise }); }, showError);
  try {
    const exercise = await exerciseOfLink(location.search);
    if (exercise) core.battuesPost({ type: "exercise", ...exercise });
  } catch (error) {
    await showError(error.message);
  }
  await view.picture.decode().catch(() => undefined);
  performance.mark("battues-board-shown");
  document.documentElement.dataset.ready = "true";
  core.battuesStart();
}

start();
