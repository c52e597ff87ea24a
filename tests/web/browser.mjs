// The page in Debian's chromium, headless, driven by puppeteer-core; what the tests and
// the screenshot share.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

export function findChromium() {
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    return '';
  }
}

export async function launch() {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kvarbunya-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${userDataDir}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: false, args });
  // The profile goes when this process does, after the browser has let go of it.
  process.once('exit', () => fs.rmSync(userDataDir, { recursive: true, force: true, maxRetries: 5 }));
  return browser;
}

// Opens the page from the disk; resolves once the title screen waits for its key.
export async function open(browser, pagePath, { viewport = { width: 1100, height: 560 }, beforeLoad } = {}) {
  const page = await browser.newPage();
  await page.bringToFront();  // a page in the background gets no animation frames
  await page.setViewport(viewport);
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  page.on('pageerror', (error) => { page.errors.push(error); });
  page.errors = [];
  await page.goto(pathToFileURL(path.resolve(pagePath)).href);
  await page.waitForFunction(() => document.querySelector('#screen .caret') &&
                             document.querySelector('#screen > div').textContent.trimEnd() === '        КВАРБУНЯ',
                             { polling: 'mutation', timeout: 10000 });
  return page;
}

// In the page: whether a key is awaited right below `wanted`, the lines printed just
// before. The rows above the caret, joined by spaces, are those lines joined by spaces,
// starting a row: as they are where the page is as wide as the buffer, flowed into fewer
// and longer rows or wrapped into more where it is narrower. Self-contained, so that it
// can be run in the page (page.evaluate, page.waitForFunction).
export function showsAboveCaret(wanted) {
  const caret = document.querySelector('#screen .caret');
  if (!caret) return false;
  const rows = [...document.querySelectorAll('#screen > div')];
  const squeeze = (text) => text.replace(/ +/g, ' ').trim();
  const want = squeeze(wanted.join(' '));
  let text = '';
  for (let row = rows.indexOf(caret.parentElement) - 1; row >= 0; --row) {
    text = rows[row].textContent + ' ' + text;
    const shown = squeeze(text);
    if (shown.length >= want.length) return shown === want;
  }
  return want === '';
}

// Waits until a key is awaited right below `lines` (showsAboveCaret).
export async function waitForPrompt(page, lines, timeout = 10000) {
  try {
    await page.waitForFunction(showsAboveCaret, { polling: 'mutation', timeout }, lines);
  } catch (error) {
    const shown = await screenState(page);
    throw new Error(`never waited below ${JSON.stringify(lines.slice(-2))}; the screen:\n` +
                    shown.rows.join('\n') + `\n(caret ${JSON.stringify(shown.caret)})`, { cause: error });
  }
}

// Waits until the page says the program ended.
export async function waitForEnd(page, timeout = 10000) {
  await page.waitForFunction(() => document.getElementById('status').textContent !== '',
                             { polling: 'mutation', timeout });
}

// What the page shows: every row, the caret's cell, whether the caret is inside the visible
// part of the view, the title, the status line.
export function screenState(page) {
  return page.evaluate(() => {
    const view = document.getElementById('view');
    const rows = [...document.querySelectorAll('#screen > div')];
    const caret = document.querySelector('#screen .caret');
    let caretCell = null;
    let caretVisible = false;
    if (caret) {
      const row = rows.indexOf(caret.parentElement);
      caretCell = { row, column: caret.previousSibling ? caret.previousSibling.textContent.length : 0 };
      const box = view.getBoundingClientRect();
      const cell = caret.getBoundingClientRect();
      caretVisible = cell.top >= box.top - 0.5 && cell.bottom <= box.top + view.clientHeight + 0.5 &&
                     cell.left >= box.left - 0.5 && cell.right <= box.left + view.clientWidth + 0.5;
    }
    return {
      rows: rows.map((element) => element.textContent.trimEnd()),
      caret: caretCell,
      caretVisible,
      title: document.title,
      status: document.getElementById('status').textContent,
    };
  });
}

// Presses one key as the transcripts write it: "\n" is Enter, anything else is typed.
export async function press(page, key) {
  for (const ch of key) {
    if (ch === '\n') await page.keyboard.press('Enter');
    else await page.keyboard.type(ch);
  }
}

// The happy ending's transcript: [{lines, key}], the lines printed, then the key pressed.
export function readTranscript(file) {
  const steps = [];
  let lines = [];
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (line.startsWith('#')) continue;
    const key = /^>>> '(.*)'$/.exec(line);
    if (key) {
      steps.push({ lines, key: key[1].replace(/\\n/g, '\n') });
      lines = [];
    } else if (line !== '' || lines.length) {
      lines.push(line);
    }
  }
  return steps;
}
