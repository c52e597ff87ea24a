// The page's figures, printed, never asserted: its size, the time from load to the title
// screen (median of several loads), layouts forced before it, the processor time of the
// browser at rest at the title, how many rows are written to play the happy ending, per
// key: sent by the game, and written into the page's row elements; and the script's time
// per key over the happy ending (the renderer's ScriptDuration, which takes in the game's
// WebAssembly). Each has its floor beside it where there is one: the bare page built the
// same way (tests/web/bare_page.cpp) for the size and the load, and rows_only.html, which
// applies the rows the game sent for each key with script alone, for the script per key.
// Usage: node measure.mjs PATH_TO_KVARBUNYA_HTML [LOADS] [PATH_TO_BARE_PAGE_HTML]
//   (the bare page: by default build-web/tests/kv_web_bare_page.html beside the game's)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launch, open, press, readTranscript, waitForPrompt } from './browser.mjs';

const [pagePath, loadsArgument, bareArgument] = process.argv.slice(2);
const loads = Number(loadsArgument || 15);
const here = path.dirname(fileURLToPath(import.meta.url));
const barePath = bareArgument || path.join(path.dirname(pagePath), 'tests', 'kv_web_bare_page.html');
const hasBare = fs.existsSync(barePath);
const rowsOnlyPath = path.join(here, 'rows_only.html');
const scriptRuns = 3;
const steps = readTranscript(path.join(here, '..', 'e2e', 'happy_ending.txt'));

// Counts the writes into row elements: each element changed in one mutation batch counts once.
function countRowWrites() {
  window.kvRowWrites = 0;
  window.kvRowsSent = 0;
  // The rows the game sends: kvPage.setRow, wrapped as the page's script defines kvPage.
  let pageSide;
  Object.defineProperty(window, 'kvPage', {
    configurable: true,
    get: () => pageSide,
    set: (value) => {
      const setRow = value.setRow;
      value.setRow = (...args) => { window.kvRowsSent += 1; return setRow(...args); };
      pageSide = value;
    },
  });
  document.addEventListener('DOMContentLoaded', () => {
    const screen = document.getElementById('screen');
    new MutationObserver((records) => {
      const rows = new Set();
      for (const record of records) {
        let node = record.target;
        while (node && node.parentElement !== screen) node = node.parentElement;
        if (node) rows.add(node);
      }
      window.kvRowWrites += rows.size;
    }).observe(screen, { childList: true, subtree: true, characterData: true });
  });
}

// Records what the game sends, step by step: each step the keys it takes and the calls
// (rows moved, rows set, the cursor and whether a key is awaited), for rows_only.html.
function recordCalls() {
  window.kvRecorded = [{ keys: 0, calls: [] }];
  const add = (call) => window.kvRecorded.at(-1).calls.push(call);
  let pageSide;
  Object.defineProperty(window, 'kvPage', {
    configurable: true,
    get: () => pageSide,
    set: (value) => {
      const { setRow, shiftRows, setState } = value;
      value.setRow = (row, text) => { add(['row', row, text]); return setRow(row, text); };
      value.shiftRows = (count) => { add(['shift', count]); return shiftRows(count); };
      value.setState = (row, column, viewTop, viewLeft, waiting, finished) => {
        add(['state', row, column, waiting && !finished]);
        return setState(row, column, viewTop, viewLeft, waiting, finished);
      };
      pageSide = value;
    },
  });
}

// The renderer's script time, in ms, to play the happy ending from the title screen. The
// keys are paced by a pause each, not by watching the page, whose watching would run script
// in it too; that every key was taken is checked once at the end, outside the time.
const keyPause = 120;
async function scriptTime(page) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const duration = async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((metric) => metric.name === 'ScriptDuration').value * 1000;
  const before = await duration();
  for (const { key } of steps.slice(0, -1)) {
    await press(page, key);
    await new Promise((resolve) => setTimeout(resolve, keyPause));
  }
  await new Promise((resolve) => setTimeout(resolve, 4 * keyPause));
  const spent = await duration() - before;
  await cdp.detach();
  await waitForPrompt(page, steps.at(-1).lines, 1000);
  return spent;
}

// Opens a page that is no game and waits until `ready` holds in it.
async function openPlain(browser, file, ready, beforeLoad, argument) {
  const page = await browser.newPage();
  await page.bringToFront();
  await page.setViewport({ width: 1366, height: 768 });
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad, argument);
  await page.goto(pathToFileURL(path.resolve(file)).href);
  await page.waitForFunction(ready, { polling: 'mutation', timeout: 10000 });
  return page;
}
const bareReady = () => document.querySelector('#screen > div')?.textContent === '        КВАРБУНЯ';
const titleReady = () => document.querySelector('#screen .caret') &&
  document.querySelector('#screen > div').textContent.trimEnd() === '        КВАРБУНЯ';
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

// Clock ticks of processor time used so far by a process and all its descendants, by process.
function treeTicks(root) {
  const parents = new Map();
  const ticks = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
      ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch {
      // the process went while we looked
    }
  }
  const tree = new Map();
  for (const [pid, value] of ticks) {
    for (let at = pid; at; at = parents.get(at)) {
      if (at === root) {
        tree.set(pid, value);
        break;
      }
    }
  }
  return tree;
}

// The ticks used between two readings, process by process: one started meanwhile counts
// whole, one that ended meanwhile (the renderer of a page closed before) takes nothing
// away from the rest.
function ticksSince(before, root) {
  let total = 0;
  for (const [pid, value] of treeTicks(root)) total += value - (before.get(pid) || 0);
  return total;
}

const browser = await launch();
try {
  // The loads of the game's page and of the bare one take turns, so that both see the same machine.
  const times = [];
  const bareTimes = [];
  for (let i = 0; i < loads; ++i) {
    const page = await open(browser, pagePath, { viewport: { width: 1366, height: 768 } });
    times.push(await page.evaluate(() => performance.now()));
    await page.close();
    if (!hasBare) continue;
    const bare = await openPlain(browser, barePath, bareReady);
    bareTimes.push(await bare.evaluate(() => performance.now()));
    await bare.close();
  }
  times.sort((a, b) => a - b);
  // Layouts that a script forced before the title screen: the trace gives such a layout
  // the script's stack.
  const traced = await browser.newPage();
  await traced.setViewport({ width: 1366, height: 768 });
  await traced.tracing.start({ categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline.stack'] });
  await traced.goto(pathToFileURL(path.resolve(pagePath)).href);
  await traced.waitForFunction(() => document.querySelector('#screen .caret'), { polling: 'mutation', timeout: 10000 });
  const trace = JSON.parse(Buffer.from(await traced.tracing.stop()).toString('utf8'));
  const forced = trace.traceEvents.filter((event) => event.name === 'Layout' && event.args?.beginData?.stackTrace?.length);
  const forcedBy = [...new Set(forced.map((event) => event.args.beginData.stackTrace[0].functionName || '(anonymous)'))];
  await traced.close();
  // Idle: the title screen left alone for 10 s (the caret blinks, then stops), then the
  // processor time of every browser process over the next 10 s.
  const idle = await open(browser, pagePath, { viewport: { width: 1366, height: 768 } });
  await new Promise((resolve) => setTimeout(resolve, 10500));
  const idleBefore = treeTicks(browser.process().pid);
  await new Promise((resolve) => setTimeout(resolve, 10000));
  const idleTicks = ticksSince(idleBefore, browser.process().pid);
  await idle.close();
  // The same for the bare page, which runs nothing once it has shown its line.
  let bareIdleTicks = 0;
  if (hasBare) {
    const bareIdle = await openPlain(browser, barePath, bareReady);
    await new Promise((resolve) => setTimeout(resolve, 10500));
    const bareBefore = treeTicks(browser.process().pid);
    await new Promise((resolve) => setTimeout(resolve, 10000));
    bareIdleTicks = ticksSince(bareBefore, browser.process().pid);
    await bareIdle.close();
  }
  const page = await open(browser, pagePath, { viewport: { width: 1366, height: 768 }, beforeLoad: countRowWrites });
  const atTitle = await page.evaluate(() => window.kvRowWrites);
  const sentAtTitle = await page.evaluate(() => window.kvRowsSent);
  for (const { lines, key } of steps.slice(0, -1)) {
    await waitForPrompt(page, lines);
    await press(page, key);
  }
  await waitForPrompt(page, steps.at(-1).lines);
  const writes = await page.evaluate(() => window.kvRowWrites) - atTitle;
  const sent = await page.evaluate(() => window.kvRowsSent) - sentAtTitle;
  const keys = steps.length - 1;
  await page.close();
  // The script per key: the game's page and rows_only.html, in turns, with what the game
  // sent for each key recorded first.
  const recording = await open(browser, pagePath, { viewport: { width: 1366, height: 768 }, beforeLoad: recordCalls });
  for (const { lines, key } of steps.slice(0, -1)) {
    await waitForPrompt(recording, lines);
    await recording.evaluate((count) => window.kvRecorded.push({ keys: count, calls: [] }), [...key].length);
    await press(recording, key);
  }
  await waitForPrompt(recording, steps.at(-1).lines);
  const recorded = { rowCount: await recording.evaluate(() => document.querySelectorAll('#screen > div').length),
                     list: await recording.evaluate(() => window.kvRecorded) };
  await recording.close();
  const gameScript = [];
  const floorScript = [];
  for (let i = 0; i < scriptRuns; ++i) {
    const game = await open(browser, pagePath, { viewport: { width: 1366, height: 768 } });
    gameScript.push(await scriptTime(game) / keys);
    await game.close();
    const floor = await openPlain(browser, rowsOnlyPath, titleReady, (value) => { window.kvSteps = value; }, recorded);
    floorScript.push(await scriptTime(floor) / keys);
    await floor.close();
  }
  const ratio = (value, floor) => `${(value / floor).toFixed(2)} ×`;
  const size = fs.statSync(pagePath).size;
  const bareSize = hasBare ? fs.statSync(barePath).size : 0;
  console.log(`size: ${size} bytes` + (hasBare ? `; the bare page ${bareSize} bytes, ${ratio(size, bareSize)}` : ''));
  console.log(`load to the title screen: median ${times[times.length >> 1].toFixed(0)} ms of ${loads} ` +
              `(${times[0].toFixed(0)} to ${times.at(-1).toFixed(0)})` +
              (hasBare ? `; the bare page ${median(bareTimes).toFixed(0)} ms, ${ratio(median(times), median(bareTimes))}` : ''));
  console.log(`script per key over the happy ending: median ${median(gameScript).toFixed(3)} ms of ${scriptRuns} ` +
              `(${Math.min(...gameScript).toFixed(3)} to ${Math.max(...gameScript).toFixed(3)}); the rows alone ` +
              `${median(floorScript).toFixed(3)} ms (${Math.min(...floorScript).toFixed(3)} to ` +
              `${Math.max(...floorScript).toFixed(3)}), ${ratio(median(gameScript), median(floorScript))}`);
  console.log(`processor time of all browser processes, 10 s at the title after 10 s without a key: ${idleTicks} ticks` +
              (hasBare ? `; the bare page ${bareIdleTicks} ticks` : ''));
  console.log(`layouts forced by script before the title screen: ${forced.length}` +
              (forced.length ? ` (in ${forcedBy.join(', ')})` : ''));
  console.log(`rows sent by the game for the happy ending: ${sent} for ${keys} keys, ${(sent / keys).toFixed(1)} a key`);
  console.log(`rows written into the page: ${writes}, ${(writes / keys).toFixed(1)} a key`);
} finally {
  await browser.close();
}
