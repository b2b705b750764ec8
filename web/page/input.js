// The pupil's presses, taps and keys, turned into the core's events. Presses are measured in
// the window's own pixels, whatever the page's scale.

const namedKeys = {
  " ": "Space", Spacebar: "Space", Escape: "Escape", Esc: "Escape", Enter: "Enter",
  ArrowLeft: "Left", ArrowRight: "Right", ArrowUp: "Up", ArrowDown: "Down",
  Left: "Left", Right: "Right", Up: "Up", Down: "Down", F1: "F1",
};

// The core's name of a key: a letter "A".."Z" (the letter the key types, as the desktop takes
// it), one of the named keys, or "" for a key the core does not name.
export function keyNameOf(event) {
  if (namedKeys[event.key]) return namedKeys[event.key];
  if (/^[a-zA-Z]$/.test(event.key)) return event.key.toUpperCase();
  // With Control or Alt held some layouts give another character: the key's place names it.
  const place = /^Key([A-Z])$/.exec(event.code || "");
  if (place && (event.ctrlKey || event.altKey)) return place[1];
  return "";
}

const actOnPress = new Set(["question", "speaker"]);

// Wires `view` (a WindowView) to `post` (module.battuesPost). `accepting()` says whether input
// is still taken (false once the window is closed or while a box is open); `gesture()` runs on
// each press or key first, for the audio's unlock.
export function attachInput(view, post, accepting, gesture) {
  const { stage } = view;
  let pointerPress = false;
  let pressedButton = null;  // the button whose pointer press has acted already

  const windowPoint = (event) => {
    const box = stage.getBoundingClientRect();
    const scale = box.width / view.layout.width;
    return { x: Math.floor((event.clientX - box.left) / scale), y: Math.floor((event.clientY - box.top) / scale) };
  };

  stage.addEventListener("pointerdown", (event) => {
    gesture();
    pointerPress = true;
    pressedButton = null;
    if (!accepting() || !event.isPrimary) return;
    const glyph = event.target.closest(".glyph");
    if (glyph) {
      // The buttons that sound act as they are pressed, as the board does: a tap lasts a tenth
      // of a second or so, and the metre starts with the touch, not with the lift. STOP and
      // quit wait for the release, as a desktop button does, so that sliding off takes them back.
      const name = glyph.dataset.button;
      if (event.button === 0 && actOnPress.has(name) && !glyph.disabled) {
        pressedButton = name;
        post({ type: "button", button: name });
      }
      return;  // the others: the button's own click
    }
    post({ type: "press", ...windowPoint(event) });
  });
  // A press never moves the keyboard's focus off the board, as on the desktop.
  stage.addEventListener("mousedown", (event) => {
    if (event.target.closest(".glyph")) event.preventDefault();
  });
  stage.addEventListener("contextmenu", (event) => event.preventDefault());

  // A click that no pointer made is a screen reader's press of a cell: a press in its middle.
  stage.addEventListener("click", (event) => {
    const cell = event.target.closest(".cell");
    if (!cell) return;
    if (pointerPress || event.detail > 0) { pointerPress = false; return; }
    if (!accepting()) return;
    post({ type: "press", ...view.cellPressPoint(Number(cell.dataset.cell)) });
  });

  for (const [name, button] of Object.entries(view.buttons)) {
    button.addEventListener("click", (event) => {
      pointerPress = false;
      // A pointer's click after its press acted; a key's or a screen reader's click acts here.
      const acted = pressedButton === name && event.detail > 0;
      pressedButton = null;
      if (!acted && accepting()) post({ type: "button", button: name });
    });
  }

  const outsideWindow = (event) =>
    event.target instanceof Element && event.target.closest("dialog, #toolbar, #notice") !== null;
  document.addEventListener("keydown", (event) => {
    if (outsideWindow(event)) return;
    gesture();
    const key = keyNameOf(event);
    if (!key) return;
    // The browser's own shortcuts (reload, new tab...) stay the browser's.
    if (event.metaKey || ((event.ctrlKey || event.altKey) && key !== "Q")) return;
    // F1 too: the keys told again, not the browser's help.
    event.preventDefault();
    if (!accepting()) return;
    post({ type: "key", key, control: event.ctrlKey, shift: event.shiftKey, alt: event.altKey, repeat: event.repeat });
  });
  // No button's own activation on the key's release: the core has had the key.
  document.addEventListener("keyup", (event) => {
    if (!outsideWindow(event) && keyNameOf(event) && !event.ctrlKey && !event.altKey && !event.metaKey)
      event.preventDefault();
  });
}
