// The web page's figures in Debian's chromium (headless, puppeteer-core from tests/web):
// load to the title frame and CPU at a menu, each against a bare Emscripten page built the
// same way; rows written and moved per key over the happy ending, and the most writes of
// one row in one of the game's waits; script time per key against tests/web/rows_only.html,
// which applies the rows the game sent for each key with script alone; the pages' sizes.
//   node bench/page_bench.mjs GAME.html BARE.html HAPPY_ENDING.txt PAIRS
// Load is measured twice: as on a desktop, and as on a slow phone (390 x 844, the CPU
// throttled four times).
// Prints one JSON object. bench/run (kvbench/page.py) builds the pages and reads it.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launch, press, readTranscript, showsAboveCaret } from '../tests/web/browser.mjs';
import { countRowWrites, cpuNs, cpuSpent, median, scriptTime, sleep } from '../tests/web/page_figures.mjs';

const [gamePage, barePage, transcript, pairsArgument] = process.argv.slice(2);
const pairs = Number(pairsArgument || 5);
const rowsOnlyPage = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'tests', 'web', 'rows_only.html');
const TITLE = '        КВАРБУНЯ';

// Before a page's first script: a promise of the time (from the navigation's start) at
// which the first frame that shows the title row has been drawn. On every animation frame
// a message is posted, which the browser runs once that frame is rendered; it looks for
// the row. The page itself reads the clock, the same way for the game's page, whose rows
// are written on an animation frame, and for the bare page, which writes its row at once:
// the harness's round trip (the predicate's answer, then a request for frames) is left
// out. It took tens of ms on a slow phone, more behind a busy page than an idle one, and
// brought every ratio nearer to one.
function watchTitleFrame(title) {
  window.kvTitleFrame = new Promise((resolve) => {
    const channel = new MessageChannel();
    const drawn = () => channel.port2.postMessage(0);
    channel.port1.onmessage = () => {
      const row = document.querySelector('#screen > div');
      if (row && row.textContent.trimEnd() === title) resolve(performance.now());
      else requestAnimationFrame(drawn);
    };
    requestAnimationFrame(drawn);
  });
}

// Navigates to a page; resolves with the milliseconds from the navigation's start to the
// title frame drawn (watchTitleFrame). `slowPhone`: in a viewport of 390 x 844 with
// chromium's CPU throttled four times (DevTools' emulation of a slow phone's CPU).
async function load(browser, file, slowPhone = false) {
  const page = await browser.newPage();
  await page.bringToFront();
  await page.setViewport(slowPhone ? { width: 390, height: 844 } : { width: 1100, height: 560 });
  if (slowPhone) {
    const session = await page.createCDPSession();
    await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  }
  await page.evaluateOnNewDocument(watchTitleFrame, TITLE);
  await page.goto(pathToFileURL(path.resolve(file)).href, { waitUntil: 'domcontentloaded' });
  const ms = await page.evaluate(() => Promise.race([window.kvTitleFrame, new Promise((resolve, reject) => {
    setTimeout(() => reject(new Error('no title frame in 20 s')), 20000);
  })]));
  return { page, ms };
}

async function idle(browser, file, toMenu) {
  const { page } = await load(browser, file);
  if (toMenu) {
    await page.focus('#keys');
    await page.keyboard.type(' ');  // to the quiz's menu
  }
  await sleep(500);
  const first = cpuNs(browser);
  await sleep(10000);
  const second = cpuNs(browser);
  await sleep(10000);  // ten seconds more: a caret that stops has stopped
  const third = cpuNs(browser);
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
// printed lines stand right above the caret (as the page's tests see them).
async function waitForLines(page, lines) {
  for (let tries = 0; tries < 1000; ++tries) {
    if (await page.evaluate(showsAboveCaret, lines)) return;
    await sleep(20);
  }
  throw new Error(`the page never waited below ${JSON.stringify(lines.slice(-1))}`);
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
  const throttled = { game: [], bare: [], ratios: [] };
  for (const file of [gamePage, barePage]) (await load(browser, file, true)).page.close();  // warm
  for (let i = 0; i < pairs; ++i) {
    const game = await load(browser, gamePage, true);
    await game.page.close();
    const bare = await load(browser, barePage, true);
    await bare.page.close();
    throttled.game.push(game.ms);
    throttled.bare.push(bare.ms);
    throttled.ratios.push(game.ms / bare.ms);
  }
  const steps = readTranscript(transcript);
  const counted = await perKey(browser, gamePage, steps);
  const { recorded, ...keys } = counted;
  const result = {
    loads,
    throttled,
    idle: await idlePairs(browser, pairs > 3 ? 5 : 1),
    keys,
    script: await scriptPairs(browser, steps, keys.keys, recorded, Math.min(pairs, 5)),
    sizes: { game: fs.statSync(gamePage).size, bare: fs.statSync(barePage).size },
  };
  console.log(JSON.stringify(result));
} finally {
  await browser.close();
}
