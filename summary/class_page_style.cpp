// The page's look on screen and on A4 paper: every row whole on its page, the table's header
// repeated on each, the charts in black and the pupils' colours.
#include "summary/class_page_parts.h"

namespace battues::summary {

// The class names and ids are those the page's other parts write: .l, .p and .c with numbers 0 to
// 11 for lines, dots and legend, and #m0 to #m11 for the markers, so a change in the number of
// colours must be made here too. A row's first cell is a th, so td:nth-child(2) is the exercise's
// name, aligned left like text. The definitions' svg is taken out of the flow so that it leaves no
// gap. Arrows follow aria-sort, and only on headers that hold a role=button element; print removes
// them. The view is of a string literal, valid for the whole run.
std::string_view classPageStyle() {
    return R"css(
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; margin: 1.5em; color: #111; background: #fff; }
h1 { font-size: 1.5em; } h2 { font-size: 1.2em; margin-top: 1.5em; }
table { border-collapse: collapse; margin: 0.5em 0; }
caption { text-align: left; padding: 0.3em 0; }
th, td { border: 1px solid #999; padding: 0.2em 0.5em; white-space: nowrap; }
thead th { background: #eee; }
td { text-align: right; } tbody th, td:nth-child(2) { text-align: left; font-weight: normal; }
th [role=button] { cursor: pointer; }
th [role=button]:focus-visible { outline: 2px solid #1F77B4; }
th[aria-sort=ascending] [role=button]::after { content: " ▲"; }
th[aria-sort=descending] [role=button]::after { content: " ▼"; }
tr[hidden], figure[hidden] { display: none; }
figure.chart { margin: 1em 0; max-width: 40em; break-inside: avoid; page-break-inside: avoid; }
figure.chart svg { width: 100%; height: auto; }
svg.definitions { position: absolute; }
.grid { stroke: #ccc; stroke-width: 0.5; fill: none; }
polyline { fill: none; stroke-width: 1.2; stroke-linejoin: round; }
polyline.off { display: none; }
.l0 { stroke: #4E79A7; marker: url(#m0); } .p0 { fill: #4E79A7; } .c0 { color: #4E79A7; }
.l1 { stroke: #F28E2B; marker: url(#m1); } .p1 { fill: #F28E2B; } .c1 { color: #F28E2B; }
.l2 { stroke: #E15759; marker: url(#m2); } .p2 { fill: #E15759; } .c2 { color: #E15759; }
.l3 { stroke: #76B7B2; marker: url(#m3); } .p3 { fill: #76B7B2; } .c3 { color: #76B7B2; }
.l4 { stroke: #59A14F; marker: url(#m4); } .p4 { fill: #59A14F; } .c4 { color: #59A14F; }
.l5 { stroke: #EDC948; marker: url(#m5); } .p5 { fill: #EDC948; } .c5 { color: #EDC948; }
.l6 { stroke: #B07AA1; marker: url(#m6); } .p6 { fill: #B07AA1; } .c6 { color: #B07AA1; }
.l7 { stroke: #FF9DA7; marker: url(#m7); } .p7 { fill: #FF9DA7; } .c7 { color: #FF9DA7; }
.l8 { stroke: #9C755F; marker: url(#m8); } .p8 { fill: #9C755F; } .c8 { color: #9C755F; }
.l9 { stroke: #BAB0AC; marker: url(#m9); } .p9 { fill: #BAB0AC; } .c9 { color: #BAB0AC; }
.l10 { stroke: #1F77B4; marker: url(#m10); } .p10 { fill: #1F77B4; } .c10 { color: #1F77B4; }
.l11 { stroke: #8C564B; marker: url(#m11); } .p11 { fill: #8C564B; } .c11 { color: #8C564B; }
ul.legend { list-style: none; padding: 0; } ul.legend li { display: inline; margin-right: 1.5em; }
.problems li { margin: 0.2em 0; }
@page { size: A4; margin: 15mm; }
@media print {
  body { margin: 0; font-size: 10pt; }
  /* On paper the chart and its caption say it; the marks' tables are for the screen. */
  #filtre, figure.chart details { display: none; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; page-break-inside: avoid; }
  th [role=button]::after { content: none !important; }
  figure.chart { max-width: 100%; }
}
)css";
}

}  // namespace battues::summary
