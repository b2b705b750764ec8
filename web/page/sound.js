// The browser's audio for the exercise: one AudioContext, the notes the core hands over as
// AudioBuffers, each started at the exact instant the core's sound port gives on the context's
// clock. No timer ever starts a note: what is heard keeps the grid however late the page runs.
// The page makes the context as it loads (prepare()), which browsers leave suspended, and calls
// unlock() from each pointerdown, keydown or touchstart handler, as browsers let a page's sound
// start only from a user's gesture. A context made ahead is ready at the first press: made at
// the press, Chromium's first sound came 59 ms after it; resumed there, 29 ms.
"use strict";

const battuesSound = (function () {
  // The carried notes' rate: a context at that rate plays them sample for sample.
  const preferredRate = 48000;
  let context = null;
  const notes = new Map();   // key -> {rate, held: Float32Array, releases: [Float32Array]}
  const buffers = new Map(); // key -> {held: AudioBuffer, releases: [AudioBuffer]}
  const voices = new Map();  // voice id -> the held part's AudioBufferSourceNode
  // The context's first start, asked by a gesture: the notes started before its clock runs
  // sound as it starts, unless it has not started within startTimeoutMs (the core's own bound):
  // then they are stopped unheard, as a note that could not sound on time is never played late.
  const startTimeoutMs = 150;
  // null until a gesture asks; then "asked" (waiting: the sources started meanwhile), "done"
  // or "failed".
  let firstStart = null;

  function contextClass() {
    return typeof AudioContext !== "undefined" ? AudioContext
      : (typeof webkitAudioContext !== "undefined" ? webkitAudioContext : null);
  }

  function toFloat(samples) {
    const out = new Float32Array(samples.length);
    for (let i = 0; i < samples.length; ++i) out[i] = samples[i] / 32768;
    return out;
  }

  function bufferOf(samples, rate) {
    const buffer = context.createBuffer(1, samples.length, rate);
    buffer.copyToChannel ? buffer.copyToChannel(samples, 0) : buffer.getChannelData(0).set(samples);
    return buffer;
  }

  function buffersOf(key) {
    let made = buffers.get(key);
    if (!made) {
      const note = notes.get(key);
      made = {held: bufferOf(note.held, note.rate),
              releases: note.releases.map(function (tail) { return bufferOf(tail, note.rate); })};
      buffers.set(key, made);
    }
    return made;
  }

  function makeContext() {
    const Context = contextClass();
    if (Context === null || context !== null) return;
    try {
      context = new Context({sampleRate: preferredRate, latencyHint: "interactive"});
    } catch (error) {
      context = new Context({latencyHint: "interactive"});
    }
  }

  function play(buffer, at) {
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    source.start(Math.max(at, 0));
    if (firstStart !== null && context.state !== "running") {
      // A release's tail after the first start failed would sound whenever the context plays.
      if (firstStart.state === "failed") source.stop();
      else if (firstStart.state === "asked") firstStart.waiting.push(source);
    }
    return source;
  }

  function firstStartFailed(why) {
    if (firstStart.state !== "asked") return;
    firstStart.state = "failed";
    for (const source of firstStart.waiting) source.stop();
    if (firstStart.waiting.length > 0)
      console.warn("battues: " + firstStart.waiting.length + " notes dropped, " + why);
    firstStart.waiting = [];
  }

  function resumeContext() {
    if (context === null || context.state === "running") return;
    const promise = context.resume();
    if (firstStart !== null || context.currentTime > 0) {
      promise.catch(function () {});
      return;
    }
    firstStart = {state: "asked", waiting: []};
    promise.then(function () {
      if (firstStart.state !== "asked") return;
      firstStart.state = "done";
      firstStart.waiting = [];
    }, function () {
      firstStartFailed("the audio context could not start");
    });
    setTimeout(function () {
      if (context.state !== "running") firstStartFailed("the audio context did not start within " + startTimeoutMs + " ms");
    }, startTimeoutMs);
  }

  return {
    available: function () { return contextClass() !== null; },

    // As the page loads: the context made, suspended until the pupil's first gesture.
    prepare: makeContext,

    // From a user's gesture: makes the context if need be, and resumes it.
    unlock: function () {
      makeContext();
      resumeContext();
    },

    resume: resumeContext,

    // The core's samples (16-bit, copied now: the view into its memory does not last).
    addNote: function (key, rate, held) {
      notes.set(key, {rate: rate, held: toFloat(held), releases: []});
      buffers.delete(key);
    },
    addRelease: function (key, index, tail) {
      notes.get(key).releases[index] = toFloat(tail);
      buffers.delete(key);
    },

    running: function () { return context !== null && context.state === "running"; },

    // Suspended before it has ever played, a gesture having asked it to: its clock stands at 0
    // until it plays.
    starting: function () {
      return context !== null && context.state !== "running" && context.currentTime === 0 &&
        firstStart !== null && firstStart.state === "asked";
    },

    // The context time heard at this instant: the output's own report, else what is rendered
    // less the output's latency; -1 while the context cannot tell (it has not played yet).
    heardNow: function () {
      if (context === null || context.state !== "running") return -1;
      if (context.getOutputTimestamp) {
        const stamp = context.getOutputTimestamp();
        if (stamp.performanceTime > 0 && stamp.contextTime > 0)
          return stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
      }
      if (context.currentTime <= 0) return -1;
      const latency = (context.outputLatency || 0) + (context.baseLatency || 0);
      return Math.max(0, context.currentTime - latency);
    },

    renderedNow: function () { return context === null ? 0 : context.currentTime; },

    startHeld: function (voice, key, at) {
      if (context === null || !notes.has(key)) return;
      voices.set(voice, {key: key, source: play(buffersOf(key).held, at)});
    },

    release: function (voice, key, release, at) {
      const sounding = voices.get(voice);
      if (sounding === undefined) return;
      voices.delete(voice);
      sounding.source.stop(Math.max(at, 0));
      const tail = buffersOf(key).releases[release];
      if (tail) play(tail, at);
    },
  };
})();

if (typeof window !== "undefined") window.battuesSound = battuesSound;
if (typeof globalThis !== "undefined") globalThis.battuesSound = battuesSound;
