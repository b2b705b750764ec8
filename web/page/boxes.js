// The page's modal boxes: the error box (one OK, as the desktop's) and the "Mes résultats" view.

import { lineText, offerDownload } from "./results_store.js";

// Shows `text` in the modal error box; resolves once it is dismissed (OK, Return or Escape).
export function showErrorBox(text) {
  const box = document.getElementById("error-box");
  document.getElementById("error-text").textContent = text;
  return new Promise((resolve) => {
    const ok = document.getElementById("error-ok");
    const done = () => {
      box.removeEventListener("close", done);
      resolve();
    };
    ok.onclick = () => box.close();
    box.addEventListener("close", done);
    box.showModal();
    ok.focus();
  });
}

// Wires the "Mes résultats" view to `store` and `header()` (the file's first line's bytes).
export function attachResultsView(store, header) {
  const view = document.getElementById("results-view");
  const list = document.getElementById("results-list");
  const empty = document.getElementById("results-empty");
  document.getElementById("show-results").addEventListener("click", async () => {
    let lines;
    try {
      lines = await store.lines();
    } catch {
      lines = store.unsaved.slice();
    }
    list.replaceChildren(...lines.map((bytes) => {
      const item = document.createElement("li");
      item.textContent = lineText(bytes);
      return item;
    }));
    empty.hidden = lines.length > 0;
    view.showModal();
  });
  document.getElementById("results-download").addEventListener("click", async () => {
    let lines;
    try {
      lines = await store.lines();
    } catch {
      lines = store.unsaved.slice();  // what this page still holds, rather than nothing
    }
    const link = offerDownload([header(), ...lines]);
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  });
  document.getElementById("results-close").addEventListener("click", () => view.close());
}
