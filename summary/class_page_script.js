"use strict";
// Sorts the class table by a click on any column header, and shows the filter by exercise.
(function () {
  const table = document.getElementById("classe");
  if (!table) return;
  const body = table.tBodies[0];
  const headers = Array.from(table.tHead.rows[0].cells);

  function key(row, column) {
    const value = parseFloat(row.cells[column].dataset.k);
    return Number.isNaN(value) ? -Infinity : value;
  }

  function sortBy(column) {
    const ascending = headers[column].getAttribute("aria-sort") !== "ascending";
    const rows = Array.from(body.rows);
    // Array.prototype.sort is stable: equal keys keep the order they had.
    rows.sort(function (a, b) {
      const left = key(a, column);
      const right = key(b, column);
      const order = left < right ? -1 : left > right ? 1 : 0;
      return ascending ? order : -order;
    });
    headers.forEach(function (header) { header.removeAttribute("aria-sort"); });
    headers[column].setAttribute("aria-sort", ascending ? "ascending" : "descending");
    const sorted = document.createDocumentFragment();
    rows.forEach(function (row) { sorted.appendChild(row); });
    body.appendChild(sorted);
  }

  // A span that acts as a button: Chromium does not repeat a table's header on each printed
  // page when the header holds a form control.
  headers.forEach(function (header, column) {
    const button = document.createElement("span");
    button.setAttribute("role", "button");
    button.tabIndex = 0;
    while (header.firstChild) button.appendChild(header.firstChild);
    header.appendChild(button);
    button.addEventListener("click", function () { sortBy(column); });
    button.addEventListener("keydown", function (event) {
      if (event.key !== "Enter" && event.key !== " ") return;
      event.preventDefault();
      sortBy(column);
    });
  });

  const choice = document.getElementById("exercice");
  if (!choice) return;
  document.getElementById("filtre").hidden = false;
  choice.addEventListener("change", function () {
    const shown = choice.value;
    const kept = function (element) { return shown === "" || element.dataset.e === shown; };
    Array.from(body.rows).forEach(function (row) { row.hidden = !kept(row); });
    document.querySelectorAll("table.marks tbody tr").forEach(function (row) { row.hidden = !kept(row); });
    document.querySelectorAll("figure.chart").forEach(function (figure) {
      let any = false;
      figure.querySelectorAll("polyline").forEach(function (line) {
        line.classList.toggle("off", !kept(line));
        any = any || kept(line);
      });
      figure.hidden = !any;
    });
  });
})();
