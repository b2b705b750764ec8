// Stands in for the core's battues.js in the page's own tests: the layout comes from
// layout.json (printed by layout_dump from the core's tables), and every event the page posts
// is recorded in window.battuesPosted for the test to read. The test drives battuesPage itself.
window.battuesPosted = [];
window.battuesStarted = false;
window.createBattues = async function createBattues() {
  const layout = await (await fetch("layout.json")).text();
  return {
    battuesLayout: () => layout,
    // "Résultat des tests" CR LF in Windows-1252, as the core gives it.
    battuesResultsHeader: () => Uint8Array.from([..."R\u00e9sultat des tests\r\n"].map((c) => c.charCodeAt(0))),
    battuesPost: (event) => window.battuesPosted.push(event),
    battuesStart: () => {
      window.postedBeforeStart = window.battuesPosted.length;
      window.battuesStarted = true;
    },
  };
};
