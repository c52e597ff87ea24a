// What the two measurers of the page share: bench/page_bench.mjs (bench/run's figures) and
// tests/web/measure.mjs (`tests/web/run measure`, printed). Processor time of the browser,
// what the game sends and what the page writes, and the script's time per key.
import fs from 'node:fs';
import { press, waitForPrompt } from './browser.mjs';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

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

// Processor time of every thread of the browser's processes, in nanoseconds (schedstat),
// by thread.
export function cpuNs(browser) {
  const times = new Map();
  for (const pid of browserProcesses(browser.process().pid)) {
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
export function cpuSpent(before, after) {
  let total = 0;
  for (const [task, time] of after) total += time - (before.get(task) || 0);
  return total;
}

// Before the page's script (page.evaluateOnNewDocument): the writes into the row elements
// and the moves of them, and what the game sends for each step (the text's rows and its
// move, rows set, the cursor and whether a key is awaited), for rows_only.html; the driver
// begins a step with kvRecorded.push({ keys, calls: [] }). A row element changed in one
// batch of mutations is one write, counted against the game's wait it belongs to: the
// number of waits the game has begun when the batch is seen. The game sends a wait's rows
// just before it begins the wait, and the page draws them on a frame after it, before any
// later key.
export function countRowWrites() {
  window.kvWaits = 0;
  window.kvWrites = [];  // [wait, row element's index] for each write
  window.kvMoves = 0;
  window.kvRecorded = [{ keys: 0, calls: [] }];
  const add = (call) => window.kvRecorded.at(-1).calls.push(call);
  let pageSide;
  let waiting = null;
  Object.defineProperty(window, 'kvPage', {
    configurable: true,
    get: () => pageSide,
    set: (value) => {
      const { start, setRow, setText, setState, wait } = value;
      value.start = (protocol) => { waiting = protocol.waiting; return start(protocol); };
      value.setRow = (row, text) => { add(['row', row, text]); return setRow(row, text); };
      value.setText = (count, shift) => { add(['text', count, shift]); return setText(count, shift); };
      value.setState = (row, column, top, state, ...rest) => {
        add(['state', row, column, state === waiting]);
        return setState(row, column, top, state, ...rest);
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

// The renderer's script time, in ms, to play the happy ending's `steps` from the title
// screen. The keys are paced by a pause each, not by watching the page, whose watching would
// run script in it too; that every key was taken is checked once at the end, outside the time.
const keyPause = 120;
export async function scriptTime(page, steps) {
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
  await waitForPrompt(page, steps.at(-1).lines);
  return spent;
}
