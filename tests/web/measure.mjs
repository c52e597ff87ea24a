// The page's figures, printed, never asserted: its size, the time from load to the title
// screen (median of several loads), layouts forced before it, the processor time of the
// browser at rest at the title, and how many rows are written to play the happy
// ending, per key: sent by the game, and written into the page's row elements.
// Usage: node measure.mjs PATH_TO_KVARBUNYA_HTML [LOADS]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launch, open, press, readTranscript, waitForPrompt } from './browser.mjs';

const [pagePath, loadsArgument] = process.argv.slice(2);
const loads = Number(loadsArgument || 15);
const here = path.dirname(fileURLToPath(import.meta.url));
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

// Clock ticks of processor time used so far by a process and all its descendants.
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
  let total = 0;
  for (const [pid, value] of ticks) {
    for (let at = pid; at; at = parents.get(at)) {
      if (at === root) {
        total += value;
        break;
      }
    }
  }
  return total;
}

const browser = await launch();
try {
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const page = await open(browser, pagePath, { viewport: { width: 1366, height: 768 } });
    times.push(await page.evaluate(() => performance.now()));
    await page.close();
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
  const idleTicks = treeTicks(browser.process().pid) - idleBefore;
  await idle.close();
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
  console.log(`size: ${fs.statSync(pagePath).size} bytes`);
  console.log(`load to the title screen: median ${times[times.length >> 1].toFixed(0)} ms of ${loads} ` +
              `(${times[0].toFixed(0)} to ${times.at(-1).toFixed(0)})`);
  console.log(`processor time of all browser processes, 10 s at the title after 10 s without a key: ${idleTicks} ticks`);
  console.log(`layouts forced by script before the title screen: ${forced.length}` +
              (forced.length ? ` (in ${forcedBy.join(', ')})` : ''));
  console.log(`rows sent by the game for the happy ending: ${sent} for ${keys} keys, ${(sent / keys).toFixed(1)} a key`);
  console.log(`rows written into the page: ${writes}, ${(writes / keys).toFixed(1)} a key`);
  await page.close();
} finally {
  await browser.close();
}
