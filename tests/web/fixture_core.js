// Stands in for the core's battues.js in the page's own tests: the layout comes from
// layout.json (printed by layout_dump from the core's tables), and every event the page posts
// is recorded in window.battuesPosted for the test to read. The test drives battuesPage itself.
window.battuesPosted = [];
window.battuesStarted = false;
window.createBattues = async function createBattues() {
  const layout = await (await fetch("layout.json")).text();
  return {
    battuesLayout: () => layout,
    battuesPost: (event) => window.battuesPosted.push(event),
    battuesStart: () => {
      window.postedBeforeStart = window.battuesPosted.length;
      window.battuesStarted = true;
    },
  };
};
