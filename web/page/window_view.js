// The exercise's 640×480 window in HTML, laid out from the core's layout: labels, the sunken
// frame, the board picture with its veils, focus frame and, for screen readers, a grid of 5 rows
// of 6 cell buttons, the highlight, the beat light and the picture buttons. It only shows what
// the core says.

const glyphFiles = { question: "question.png", stop: "stop.png", speaker: "speaker.png" };
const cellCount = 30;

function element(tag, className, parent) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (parent) parent.appendChild(node);
  return node;
}

// A layout colour ([red, green, blue]) in CSS, with an opacity of `alpha` of 255.
function css(rgb, alpha = 255) {
  return `rgba(${rgb[0]}, ${rgb[1]}, ${rgb[2]}, ${alpha / 255})`;
}

// A rectangle given by its edges, both included, as an area.
function areaOf(rect) {
  return { left: rect.left, top: rect.top, width: rect.right - rect.left + 1, height: rect.bottom - rect.top + 1 };
}

// The desktop keeps these two captions hidden: they hold the question's workings.
const hiddenLabels = new Set(["Label1", "Label2"]);

function place(node, area) {
  node.style.left = `${area.left}px`;
  node.style.top = `${area.top}px`;
  if (area.width !== undefined) node.style.width = `${area.width}px`;
  if (area.height !== undefined) node.style.height = `${area.height}px`;
}

export class WindowView {
  // Builds the window inside `stage` (an empty element) from `layout` (battuesLayout()'s JSON).
  constructor(stage, layout) {
    this.layout = layout;
    this.stage = stage;
    this.asked = new Array(cellCount).fill(true);
    this.focusCell = -1;
    this.highlightSize = { width: layout.firstHighlight.width, height: layout.firstHighlight.height };
    stage.style.width = `${layout.width}px`;
    stage.style.height = `${layout.height}px`;
    stage.style.background = css(layout.colours.window);
    stage.style.fontSize = `${layout.labelFontPx}px`;
    this.labels = {};
    // Creation order is stacking order, as in the desktop window.
    for (const name of ["Label3", "Label4", "Label1", "Label2", "Label5", "Label6", "Label7", "Label8", "Label9"])
      this.labels[name] = this.makeLabel(name);
    const bevel = element("div", "bevel", stage);
    place(bevel, layout.bevel);
    const [shadow, light] = [css(layout.colours.bevelShadow), css(layout.colours.bevelLight)];
    bevel.style.borderColor = `${shadow} ${light} ${light} ${shadow}`;
    bevel.setAttribute("aria-hidden", "true");
    this.title = this.makeLabel("Label11");
    this.title.classList.add("title-strip");
    this.title.style.maxWidth = `${layout.titleStripRight - layout.labels.Label11.left}px`;
    this.title.setAttribute("role", "heading");
    this.title.setAttribute("aria-level", "1");
    this.makeBoard();
    this.highlightNode = element("div", "highlight", stage);
    this.highlightNode.hidden = true;
    this.highlightNode.setAttribute("aria-hidden", "true");
    this.beatLight = element("div", "beat-light", stage);
    this.beatLight.hidden = true;
    this.beatLight.style.background = css(layout.colours.beatLight);
    this.beatLight.setAttribute("aria-hidden", "true");
    this.buttons = {};
    for (const name of ["question", "stop", "speaker", "quit"]) this.buttons[name] = this.makeButton(name);
    this.buttons.stop.hidden = true;
    this.setTitle(layout.title);
  }

  makeLabel(name) {
    const look = this.layout.labels[name];
    const label = element("p", "label", this.stage);
    label.dataset.label = name;
    place(label, look);
    label.style.color = css(look.colour);
    if (look.background) label.style.background = css(look.background);
    label.hidden = hiddenLabels.has(name);
    return label;
  }

  makeBoard() {
    const { layout } = this;
    this.board = element("div", "board", this.stage);
    place(this.board, layout.board);
    // A grid for screen readers: they tell a drawing's row and column, and leave the arrows
    // to the page while a cell has the focus; the captions around stay readable as text. Its
    // words are the core's, as the desktop windows say them.
    this.board.setAttribute("role", "grid");
    this.board.setAttribute("aria-label", layout.boardName);
    this.board.setAttribute("aria-description", layout.boardDescription);
    this.board.setAttribute("aria-rowcount", String(layout.boardRows));
    this.board.setAttribute("aria-colcount", String(layout.boardColumns));
    const picture = element("img", "", this.board);
    picture.src = "board.png";
    picture.alt = "";
    picture.draggable = false;
    picture.setAttribute("aria-hidden", "true");
    this.picture = picture;
    this.veils = [];
    this.cells = [];
    layout.cells.forEach((cell) => {
      const veil = element("div", "veil", this.board);
      place(veil, areaOf(cell.drawing));
      veil.style.background = css(layout.colours.dimmedVeil, layout.dimmedVeilAlpha);
      veil.hidden = true;
      veil.setAttribute("aria-hidden", "true");
      this.veils.push(veil);
    });
    this.focusFrame = element("div", "focus-frame", this.board);
    this.focusFrame.style.borderWidth = `${layout.focusFrameWidth}px`;
    this.focusFrame.style.borderColor = css(layout.colours.focusFrame);
    this.focusFrame.hidden = true;
    this.focusFrame.setAttribute("aria-hidden", "true");
    // Rows and grid cells take no room: each cell's button lies on the board by itself.
    const rows = [];
    for (let row = 1; row <= layout.boardRows; ++row) {
      const node = element("div", "", this.board);
      node.setAttribute("role", "row");
      node.setAttribute("aria-rowindex", String(row));
      rows.push(node);
    }
    layout.cells.forEach((cell, index) => {
      const gridCell = element("div", "", rows[cell.row - 1]);
      gridCell.setAttribute("role", "gridcell");
      gridCell.setAttribute("aria-colindex", String(cell.column));
      const button = element("button", "cell", gridCell);
      button.type = "button";
      button.setAttribute("aria-label", cell.name);
      button.dataset.cell = String(index);
      button.tabIndex = index === 0 ? 0 : -1;
      // Over the cell's press area: the highlight's size around its press point.
      const { width, height } = this.highlightSize;
      place(button, { left: cell.pressPoint.x - width / 2, top: cell.pressPoint.y - height / 2, width, height });
      this.cells.push(button);
    });
  }

  makeButton(name) {
    const look = this.layout.buttons[name];
    const button = element("button", "glyph", this.stage);
    button.type = "button";
    button.dataset.button = name;
    button.tabIndex = -1;  // the window takes every key itself, as on the desktop
    button.setAttribute("aria-label", look.name);
    button.setAttribute("aria-keyshortcuts", look.keyHint);
    button.title = `${look.name} (${look.keyHint})`;
    place(button, look.area);
    let glyph;
    if (name === "quit") {
      glyph = element("span", "quit-glyph", button);
      glyph.style.backgroundImage = "url(quit.png)";
    } else {
      glyph = element("img", "", button);
      glyph.src = glyphFiles[name];
      glyph.alt = "";
      glyph.draggable = false;
    }
    glyph.style.width = `${look.glyphWidth}px`;
    glyph.style.height = `${look.glyphHeight}px`;
    return button;
  }

  setTitle(text) {
    this.title.textContent = text;
    document.title = text;
  }

  setCaption(label, text) {
    const node = this.labels[label];
    if (node) node.textContent = text;
  }

  setButtonVisible(button, visible) {
    if (this.buttons[button]) this.buttons[button].hidden = !visible;
  }

  setButtonEnabled(button, enabled) {
    if (this.buttons[button]) this.buttons[button].disabled = !enabled;
  }

  setHighlight(visible, left, top, width, height) {
    this.highlightNode.hidden = !visible;
    place(this.highlightNode, { left, top, width, height });
    if (!visible) this.setBeatLight(0, -1);
  }

  // Cells are 0-based; -1: no frame. The frame's cell is the one a Tab reaches, and takes the
  // focus when the window has it (the board, or nothing else of the page), so that a screen
  // reader follows the frame.
  setFocusFrame(cell) {
    this.focusCell = cell;
    const active = document.activeElement;
    const inBoard = this.board.contains(active) || active === null || active === document.body;
    this.focusFrame.hidden = cell < 0;
    if (cell >= 0) place(this.focusFrame, areaOf(this.layout.cells[cell].focusFrame));
    const reachable = cell >= 0 ? cell : Math.max(0, this.asked.indexOf(true));
    this.cells.forEach((button, index) => { button.tabIndex = index === reachable ? 0 : -1; });
    if (cell >= 0 && inBoard) this.cells[cell].focus({ preventScroll: true });
  }

  // Gives the keyboard's focus to the board: the framed drawing, else the one a Tab reaches.
  focusBoard() {
    const reachable = this.cells.find((button) => button.tabIndex === 0);
    if (reachable) reachable.focus({ preventScroll: true });
  }

  setCellsAsked(asked) {
    this.asked = Array.from(asked, Boolean);
    this.asked.forEach((isAsked, index) => {
      this.veils[index].hidden = isAsked;
      if (isAsked) this.cells[index].removeAttribute("aria-disabled");
      else this.cells[index].setAttribute("aria-disabled", "true");
    });
    if (this.focusCell < 0) this.setFocusFrame(-1);
  }

  // Lights tick `tick` of cell `cell`'s drawing (the layout's list); tick -1: off.
  setBeatLight(cell, tick) {
    const light = tick >= 0 && this.layout.cells[cell] ? this.layout.cells[cell].ticks[tick] : undefined;
    this.beatLight.hidden = !light;
    if (!light) return;
    const { board } = this.layout;
    place(this.beatLight, { left: board.left + light.x - light.radius, top: board.top + light.y - light.radius,
                            width: 2 * light.radius, height: 2 * light.radius });
  }

  // Where a screen reader's press of a cell lands: its press point, in window pixels.
  cellPressPoint(cell) {
    const { pressPoint } = this.layout.cells[cell];
    return { x: this.layout.board.left + pressPoint.x, y: this.layout.board.top + pressPoint.y };
  }

  close(text) {
    this.stage.classList.add("closed");
    const note = element("p", "closed-note", this.stage);
    note.setAttribute("role", "status");
    note.textContent = text;
  }
}
