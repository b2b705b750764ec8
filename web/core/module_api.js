// The module's side of the page: the queue of the page's events and the calls the page makes.
// The page never calls into the core's code directly: it posts events, which the core takes at
// its next wait or in its loop.

Module.battuesQueue = [];
Module.battuesEvent = null;
Module.battuesWake = null;

// The codes the core reads (web/core/browser_page.cpp).
Module.battuesEventCodes = {press: 1, button: 2, key: 3, exercise: 4};

Module.battuesPost = function (event) {
  Module.battuesQueue.push(event);
  const wake = Module.battuesWake;
  Module.battuesWake = null;
  if (wake) wake();
};

Module.battuesTakeEvent = function () {
  const event = Module.battuesQueue.shift();
  if (event === undefined) return 0;
  Module.battuesEvent = event;
  return Module.battuesEventCodes[event.type] || -1;
};

// Resolves once an event is queued, or after `timeoutMs` (none when negative).
Module.battuesWaitEvent = function (timeoutMs) {
  if (Module.battuesQueue.length > 0) return Promise.resolve();
  return new Promise(function (resolve) {
    let timer = null;
    Module.battuesWake = function () {
      if (timer !== null) clearTimeout(timer);
      resolve();
    };
    if (timeoutMs >= 0) {
      timer = setTimeout(function () {
        Module.battuesWake = null;
        resolve();
      }, timeoutMs);
    }
  });
};

// Runs the start-up, then the loop, until the exercise is over; resolves then.
Module.battuesStart = function () {
  return Module.ccall("battues_run", null, [], [], {async: true});
};

// The window's layout from the core's tables, as a JSON text.
Module.battuesLayout = function () {
  return Module.UTF8ToString(Module._battues_layout());
};

// "Résultat des tests" CR LF in the results file's bytes (Windows-1252).
Module.battuesResultsHeader = function () {
  const start = Module._battues_results_header();
  return HEAPU8.slice(start, start + Module._battues_results_header_length());
};
