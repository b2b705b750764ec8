// The page's audio (web/page/sound.js) over a stand-in AudioContext, under Node: the first start
// a press asks for, the notes started on the context's still clock meanwhile, and what becomes
// of them when the context does, or does not, play within its bound.
//   node sound_test.js web/page/sound.js
"use strict";
const assert = require("assert");
const fs = require("fs");
const vm = require("vm");

const source = fs.readFileSync(process.argv[2], "utf8");

class StandInContext {
  constructor() {
    this.state = "suspended";
    this.currentTime = 0;
    this.destination = {};
    this.sources = [];
    this.resumes = [];
  }
  resume() {
    return new Promise((resolve, reject) => this.resumes.push({
      play: () => { this.state = "running"; resolve(); },
      refuse: () => reject(new Error("not allowed")),
    }));
  }
  createBuffer(channels, length) {
    const data = new Float32Array(length);
    return { copyToChannel(samples) { data.set(samples); }, getChannelData: () => data };
  }
  createBufferSource() {
    const node = { stopped: false, connect() {}, start(at) { node.at = at; }, stop() { node.stopped = true; } };
    this.sources.push(node);
    return node;
  }
  getOutputTimestamp() { return { contextTime: 0, performanceTime: 0 }; }
}

// A fresh page: sound.js loaded, its context made as the page loads, one note handed over.
function page() {
  const made = [];
  const warnings = [];
  const sandbox = {
    AudioContext: function (options) { const context = new StandInContext(options); made.push(context); return context; },
    console: { warn: (text) => warnings.push(text), log() {} },
    setTimeout, performance: { now: () => 0 }, Float32Array, Map, Math, Number, Promise, Error,
  };
  vm.runInNewContext(source, sandbox);
  const sound = sandbox.battuesSound;
  sound.prepare();
  sound.addNote(60, 48000, new Int16Array(480));
  sound.addRelease(60, 0, new Int16Array(480));
  return { sound, context: made[0], warnings };
}

const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function main() {
  {
    // The press asks the first start: the note started meanwhile stands on the still clock and
    // sounds once the context plays, within the bound.
    const { sound, context, warnings } = page();
    assert.strictEqual(sound.starting(), false, "nothing asked yet");
    sound.unlock();
    assert.strictEqual(sound.starting(), true);
    sound.startHeld(1, 60, 0.014);
    context.resumes[0].play();
    await wait(200);
    assert.strictEqual(sound.running(), true);
    assert.strictEqual(sound.starting(), false);
    assert.strictEqual(context.sources[0].at, 0.014);
    assert.strictEqual(context.sources[0].stopped, false, "a note of a context that played in time is kept");
    assert.deepStrictEqual(warnings, []);
  }
  for (const how of ["does not play within 150 ms", "refuses to play"]) {
    // The notes started meanwhile are stopped unheard, and a release's tail after is too; the
    // context is no longer "starting", so the core drops its next notes itself.
    const { sound, context, warnings } = page();
    sound.unlock();
    sound.startHeld(1, 60, 0.014);
    if (how === "refuses to play") context.resumes[0].refuse();
    await wait(200);
    assert.strictEqual(context.sources[0].stopped, true, how);
    assert.strictEqual(sound.starting(), false, how);
    sound.release(1, 60, 0, 0.054);
    assert.strictEqual(context.sources[1].stopped, true, `${how}: the tail`);
    assert.strictEqual(warnings.length, 1, how);
    assert.match(warnings[0], /^battues: 1 notes dropped/, how);
  }
  {
    // A context that has played is not starting when resumed again: its clock does not stand
    // at 0, and the core waits for it to play as before.
    const { sound, context } = page();
    sound.unlock();
    context.resumes[0].play();
    await wait(10);
    context.currentTime = 12.5;
    context.state = "suspended";
    sound.unlock();
    assert.strictEqual(sound.starting(), false);
  }
  console.log("sound.js: all cases passed");
}

main().catch((error) => { console.error(error); process.exit(1); });
