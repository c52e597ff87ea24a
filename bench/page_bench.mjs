// The web page's figures in Debian's chromium (headless, puppeteer-core from tests/web):
// load to the title frame and CPU at a menu, each against a bare Emscripten page built the
// same way; rows written and moved per key over the happy ending, and the most writes of
// one row in one of the game's waits; script time per key against tests/web/rows_only.html,
// which applies the rows the game sent for each key with script alone; the pages' sizes.
//   node bench/page_bench.mjs GAME.html BARE.html HAPPY_ENDING.txt PAIRS
// Prints one JSON object. bench/run (kvbench/page.py) builds the pages and reads it.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launch, press, readTranscript, waitForEnd } from '../tests/web/browser.mjs';

const [gamePage, barePage, transcript, pairsArgument] = process.argv.slice(2);
const pairs = Number(pairsArgument || 5);
const rowsOnlyPage = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'tests', 'web', 'rows_only.html');
const TITLE = '        КВАРБУНЯ';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

// Every process of the browser: the one started and all below it.
function browserProcesses(root) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* ended meanwhile */ }
  }
  const found = [root];
  for (let i = 0; i < found.length; ++i) {
    for (const [pid, parent] of parents) if (parent === found[i]) found.push(pid);
  }
  return found;
}

// Processor time of every thread of those processes, in nanoseconds (schedstat), by thread.
function cpuNs(root) {
  const times = new Map();
  for (const pid of browserProcesses(root)) {
    try {
      for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
        times.set(`${pid}/${task}`, Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]));
      }
    } catch { /* ended meanwhile */ }
  }
  return times;
}

// The processor time used between two readings: each thread's own difference, a thread
// started meanwhile with all of its time. A thread that ended meanwhile (the renderer of a
// page closed before) takes nothing away from the rest.
function cpuSpent(before, after) {
  let total = 0;
  for (const [task, time] of after) total += time - (before.get(task) || 0);
  return total;
}

// Navigates to a page; resolves with the milliseconds from the navigation's start to the
// first frame drawn after the title row is there.
async function load(browser, file) {
  const page = await browser.newPage();
  await page.bringToFront();
  await page.setViewport({ width: 1100, height: 560 });
  await page.goto(pathToFileURL(path.resolve(file)).href, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction((title) => {
    const row = document.querySelector('#screen > div');
    return row && row.textContent.trimEnd() === title;
  }, { polling: 'mutation', timeout: 20000 }, TITLE);
  const ms = await page.evaluate(() => new Promise((resolve) => {
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now())));
  }));
  return { page, ms };
}

async function idle(browser, file, toMenu) {
  const { page } = await load(browser, file);
  if (toMenu) {
    await page.focus('#keys');
    await page.keyboard.type(' ');  // to the quiz's menu
  }
  await sleep(500);
  const root = browser.process().pid;
  const first = cpuNs(root);
  await sleep(10000);
  const second = cpuNs(root);
  await sleep(10000);  // ten seconds more: a caret that stops has stopped
  const third = cpuNs(root);
  await page.close();
  return { first10s: cpuSpent(first, second), next10s: cpuSpent(second, third) };
}

// The game's page and the bare one at rest, in turns; the median of each part. The browser's
// own housekeeping (its main thread, MemoryInfra, a utility process) now and then costs a
// window of either page tens of ms, more than the page itself at rest: five rounds outvote it.
async function idlePairs(browser, rounds) {
  const runs = { game: [], bare: [] };
  for (let i = 0; i < rounds; ++i) {
    runs.game.push(await idle(browser, gamePage, true));
    runs.bare.push(await idle(browser, barePage, false));
  }
  const middle = (list, part) => median(list.map((run) => run[part]));
  return Object.fromEntries(Object.entries(runs).map(([name, list]) =>
    [name, { first10s: middle(list, 'first10s'), next10s: middle(list, 'next10s'), runs: list }]));
}
// Waits, polling now and then (no observer that would run with every change), until the
// printed lines stand right above the caret.
async function waitForLines(page, lines) {
  for (let tries = 0; tries < 1000; ++tries) {
    const ready = await page.evaluate((wanted) => {
      const caret = document.querySelector('#screen .caret');
      if (!caret) return false;
      const rows = [...document.querySelectorAll('#screen > div')];
      const row = rows.indexOf(caret.parentElement);
      return row >= wanted.length &&
        wanted.every((line, i) => rows[row - wanted.length + i].textContent.trimEnd() === line);
    }, lines);
    if (ready) return;
    await sleep(20);
  }
  throw new Error(`the page never waited below ${JSON.stringify(lines.slice(-1))}`);
}

// Before the page's script: the writes into the row elements and the moves of them, and
// what the game sends for each step (rows moved, rows set, the cursor and whether a key is
// awaited), for rows_only.html. A row element changed in one batch of mutations is one
// write, counted against the game's wait it belongs to: the number of waits the game has
// begun when the batch is seen. The game sends a wait's rows just before it begins the
// wait, and the page draws them on a frame after it, before any later key.
function countRowWrites() {
  window.kvWaits = 0;
  window.kvWrites = [];  // [wait, row element's index] for each write
  window.kvMoves = 0;
  window.kvRecorded = [{ keys: 0, calls: [] }];
  const add = (call) => window.kvRecorded.at(-1).calls.push(call);
  let pageSide;
  Object.defineProperty(window, 'kvPage', {
    configurable: true,
    get: () => pageSide,
    set: (value) => {
      const { setRow, shiftRows, setState, wait } = value;
      value.setRow = (row, text) => { add(['row', row, text]); return setRow(row, text); };
      value.shiftRows = (count) => { add(['shift', count]); return shiftRows(count); };
      value.setState = (row, column, viewTop, viewLeft, waiting, finished) => {
        add(['state', row, column, waiting && !finished]);
        return setState(row, column, viewTop, viewLeft, waiting, finished);
      };
      value.wait = () => { window.kvWaits += 1; return wait(); };
      pageSide = value;
    },
  });
  document.addEventListener('DOMContentLoaded', () => {
    const screen = document.getElementById('screen');
    new MutationObserver((records) => {
      const rows = new Set();
      for (const record of records) {
        if (record.target === screen) {
          window.kvMoves += record.addedNodes.length;  // rows moved round: their elements, not their text
          continue;
        }
        let node = record.target;
        while (node && node.parentNode !== screen) node = node.parentNode;
        if (node) rows.add(node);
      }
      const order = [...screen.children];
      for (const row of rows) window.kvWrites.push([window.kvWaits, order.indexOf(row)]);
    }).observe(screen, { childList: true, subtree: true, characterData: true });
  });
}

// Plays the happy ending, step by step, to the last prompt (the key that ends the game is
// not pressed), counting the rows written and moved from the title screen on, and
// recording what the game sent.
async function perKey(browser, file, steps) {
  const page = await browser.newPage();
  await page.bringToFront();
  await page.setViewport({ width: 1100, height: 560 });
  await page.evaluateOnNewDocument(countRowWrites);
  await page.goto(pathToFileURL(path.resolve(file)).href);
  await waitForLines(page, steps[0].lines);
  const start = await page.evaluate(() => ({ writes: window.kvWrites.length, moves: window.kvMoves,
                                             waits: window.kvWaits }));
  await page.focus('#keys');
  let keys = 0;
  for (const { lines, key } of steps.slice(0, -1)) {
    await waitForLines(page, lines);
    await page.evaluate((count) => window.kvRecorded.push({ keys: count, calls: [] }), [...key].length);
    await press(page, key);
    keys += [...key].length;
  }
  await waitForLines(page, steps.at(-1).lines);
  const seen = await page.evaluate(() => ({ writes: window.kvWrites, moves: window.kvMoves, waits: window.kvWaits,
                                            rowCount: document.querySelectorAll('#screen > div').length,
                                            list: window.kvRecorded }));
  await page.close();
  const writes = seen.writes.slice(start.writes);
  const perRowAndWait = new Map();
  for (const [wait, row] of writes) {
    const key = `${wait}:${row}`;
    perRowAndWait.set(key, (perRowAndWait.get(key) || 0) + 1);
  }
  return {
    keys,
    waits: seen.waits - start.waits,
    rowWritesPerKey: writes.length / keys,
    rowMovesPerKey: (seen.moves - start.moves) / keys,
    worstRowWritesPerWait: Math.max(0, ...perRowAndWait.values()),
    recorded: { rowCount: seen.rowCount, list: seen.list },
  };
}

// The renderer's script time, in ms, to play the happy ending from the title screen. The
// keys are paced by a pause each, not by watching the page, whose watching would run script
// in it too; that every key was taken is checked once at the end, outside the time.
const keyPause = 120;
async function scriptTime(page, steps) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const duration = async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((metric) => metric.name === 'ScriptDuration').value * 1000;
  await page.focus('#keys').catch(() => {});  // rows_only.html has no field: its keys go to the document
  const before = await duration();
  for (const { key } of steps.slice(0, -1)) {
    await press(page, key);
    await sleep(keyPause);
  }
  await sleep(4 * keyPause);
  const spent = await duration() - before;
  await cdp.detach();
  await waitForLines(page, steps.at(-1).lines);
  return spent;
}

// The game's page and rows_only.html (given what the game sent), in turns: script per key.
async function scriptPairs(browser, steps, keys, recorded, runs) {
  const game = [];
  const floor = [];
  for (let i = 0; i < runs; ++i) {
    const { page } = await load(browser, gamePage);
    await waitForLines(page, steps[0].lines);
    game.push(await scriptTime(page, steps) / keys);
    await page.close();
    const rowsOnly = await browser.newPage();
    await rowsOnly.bringToFront();
    await rowsOnly.setViewport({ width: 1100, height: 560 });
    await rowsOnly.evaluateOnNewDocument((value) => { window.kvSteps = value; }, recorded);
    await rowsOnly.goto(pathToFileURL(rowsOnlyPage).href);
    await waitForLines(rowsOnly, steps[0].lines);
    floor.push(await scriptTime(rowsOnly, steps) / keys);
    await rowsOnly.close();
  }
  return { game, floor, ratios: game.map((value, i) => value / floor[i]) };
}

const browser = await launch();
try {
  const loads = { game: [], bare: [], ratios: [] };
  for (const file of [gamePage, barePage]) (await load(browser, file)).page.close();  // warm
  for (let i = 0; i < pairs; ++i) {
    const game = await load(browser, gamePage);
    await game.page.close();
    const bare = await load(browser, barePage);
    await bare.page.close();
    loads.game.push(game.ms);
    loads.bare.push(bare.ms);
    loads.ratios.push(game.ms / bare.ms);
  }
  const steps = readTranscript(transcript);
  const counted = await perKey(browser, gamePage, steps);
  const { recorded, ...keys } = counted;
  const result = {
    loads,
    idle: await idlePairs(browser, pairs > 3 ? 5 : 1),
    keys,
    script: await scriptPairs(browser, steps, keys.keys, recorded, Math.min(pairs, 5)),
    sizes: { game: fs.statSync(gamePage).size, bare: fs.statSync(barePage).size },
  };
  console.log(JSON.stringify(result));
} finally {
  await browser.close();
}
