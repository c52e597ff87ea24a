// The web page's figures in Debian's chromium (headless, puppeteer-core from tests/web):
// load to the title frame and CPU at a menu, each against a bare Emscripten page built the
// same way; script time and row updates per key over the happy ending; the pages' sizes.
//   node bench/page_bench.mjs GAME.html BARE.html HAPPY_ENDING.txt PAIRS
// Prints one JSON object. bench/run (kvbench/page.py) builds the pages and reads it.
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launch, readTranscript, waitForEnd } from '../tests/web/browser.mjs';

const [gamePage, barePage, transcript, pairsArgument] = process.argv.slice(2);
const pairs = Number(pairsArgument || 5);
const TITLE = '        КВАРБУНЯ';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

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

// Processor time of every thread of those processes, in nanoseconds (schedstat).
function cpuNs(root) {
  let total = 0;
  for (const pid of browserProcesses(root)) {
    try {
      for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
        total += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
      }
    } catch { /* ended meanwhile */ }
  }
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

async function idle(browser, file, press) {
  const { page } = await load(browser, file);
  if (press) {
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
  return { first10s: second - first, next10s: third - second };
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

async function perKey(browser, file) {
  const steps = readTranscript(transcript);
  const page = await browser.newPage();
  await page.bringToFront();
  await page.setViewport({ width: 1100, height: 560 });
  // Every change under #screen, each counted against the row it is in (a row added or
  // removed counts against the screen).
  await page.evaluateOnNewDocument(() => {
    window.kvUpdates = [];
    document.addEventListener('DOMContentLoaded', () => {
      const screen = document.getElementById('screen');
      new MutationObserver((records) => {
        for (const record of records) {
          let node = record.target;
          while (node && node.parentNode !== screen && node !== screen) node = node.parentNode;
          window.kvUpdates.push(node === screen ? -1 : [...screen.children].indexOf(node));
        }
      }).observe(screen, { childList: true, subtree: true, characterData: true, attributes: true });
    });
  });
  await page.goto(pathToFileURL(path.resolve(file)).href);
  await page.focus('#keys');
  let script = 0;
  let updates = 0;
  let worstRow = 0;
  let keys = 0;
  for (let i = 0; i < steps.length; ++i) {
    await waitForLines(page, steps[i].lines);
    await page.evaluate(() => { window.kvUpdates = []; });
    const before = (await page.metrics()).ScriptDuration;
    for (const ch of steps[i].key) {
      if (ch === '\n') await page.keyboard.press('Enter');
      else await page.keyboard.type(ch);
      ++keys;
    }
    if (i + 1 < steps.length) await waitForLines(page, steps[i + 1].lines);
    else await waitForEnd(page);
    script += (await page.metrics()).ScriptDuration - before;
    const seen = await page.evaluate(() => window.kvUpdates);
    updates += seen.length;
    const perRow = new Map();
    for (const row of seen) if (row >= 0) perRow.set(row, (perRow.get(row) || 0) + 1);
    worstRow = Math.max(worstRow, ...perRow.values(), 0);
  }
  await page.close();
  return { keys, scriptMsPerKey: (script * 1000) / keys, updatesPerKey: updates / keys, worstRowUpdatesPerWait: worstRow };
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
  const result = {
    loads,
    idleGame: await idle(browser, gamePage, true),
    idleBare: await idle(browser, barePage, false),
    keys: await perKey(browser, gamePage),
    sizes: { game: fs.statSync(gamePage).size, bare: fs.statSync(barePage).size },
  };
  console.log(JSON.stringify(result));
} finally {
  await browser.close();
}
