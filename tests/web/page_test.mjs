// The game's web page in a real browser.
// Usage: node page_test.mjs PATH_TO_KVARBUNYA_HTML PATH_TO_ERROR_PROBE_HTML PATH_TO_SITE_FOLDER
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import zlib from 'node:zlib';
import {
  launch, open, press, readTranscript, screenState, waitForEnd, waitForPrompt,
} from './browser.mjs';

const PAGE = process.argv[2];
const ERROR_PROBE = process.argv[3];
const SITE = process.argv[4];
const HERE = path.dirname(fileURLToPath(import.meta.url));
const HAPPY_ENDING = readTranscript(path.join(HERE, '..', 'e2e', 'happy_ending.txt'));

const RUNNING_TITLE = 'Кварбуня. Версия 1.5';
const GAME_OVER_TITLE = 'Игра окончена';
const QUIZ = HAPPY_ENDING[1].lines;  // what the title key brings
const RESTART = 'Хотите снова пройти игру с первого уровня? Escape - выйти из игры, любая другая кнопка - рестарт.';
const NO_SUCH_OPTION = 'И задумался Вася над этим вариантом... и вспомнил, что его и нету. Попробуйте ещё раз.';
const WISH_LIST_STEP = HAPPY_ENDING.findIndex((step) => step.key === '2\n');
// The console's typed line holds this many characters (ConsoleWindow::kTypedLineLimit).
const ConsoleLimits = { typedLine: 126 };

// Counts the timer and animation-frame callbacks the page runs, from before its first script.
function countCallbacks() {
  const calls = { timeout: 0, interval: 0, frame: 0 };
  window.kvCallbacks = calls;
  const wrap = (name, kind) => {
    const original = window[name];
    window[name] = function (callback, ...rest) {
      const counted = typeof callback === 'function'
        ? function (...args) { calls[kind] += 1; return callback.apply(this, args); }
        : callback;
      return original.call(this, counted, ...rest);
    };
  };
  wrap('setTimeout', 'timeout');
  wrap('setInterval', 'interval');
  wrap('requestAnimationFrame', 'frame');
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The frames the renderer begins in `ms` (the browser's trace): none while nothing moves.
async function framesBegun(page, ms) {
  await page.tracing.start({ categories: ['disabled-by-default-devtools.timeline.frame'] });
  await sleep(ms);
  const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString('utf8'));
  return trace.traceEvents.filter((event) => event.name === 'BeginFrame').length;
}

// A key of the Russian layout as a keyboard sends it: a keydown that carries its text.
async function russianKey(page, text, code, keyCode) {
  const client = await page.createCDPSession();
  await client.send('Input.dispatchKeyEvent', { type: 'keyDown', key: text, code, text, unmodifiedText: text,
                                                windowsVirtualKeyCode: keyCode });
  await client.send('Input.dispatchKeyEvent', { type: 'keyUp', key: text, code, windowsVirtualKeyCode: keyCode });
  await client.detach();
}

// Goes through transcript steps: at each, the printed lines stand right above the caret,
// the caret is in view, the title is the running one; then the step's key.
async function play(page, steps) {
  for (const { lines, key } of steps) {
    await waitForPrompt(page, lines);
    const shown = await screenState(page);
    assert.equal(shown.title, RUNNING_TITLE);
    assert.ok(shown.caretVisible, `the caret at ${JSON.stringify(shown.caret)} is out of view`);
    assert.equal(shown.caret.column, 0);
    await press(page, key);
  }
}

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

describe('the page', { concurrency: false }, () => {
  test('opens from the disk, one file, and waits at the title screen', async () => {
    const page = await open(browser, PAGE, { beforeLoad: countCallbacks });
    const loaded = await page.evaluate(() => performance.now());
    const shown = await screenState(page);
    assert.equal(shown.rows[0], '        КВАРБУНЯ');
    assert.ok(shown.rows[1].length > 0 && shown.rows[1].length <= 65, shown.rows[1]);
    assert.deepEqual(shown.caret, { row: 2, column: 0 });
    assert.equal(shown.title, RUNNING_TITLE);
    const style = await page.evaluate(() => {
      const s = getComputedStyle(document.getElementById('screen'));
      return { background: getComputedStyle(document.getElementById('view')).backgroundColor, color: s.color,
               font: s.fontFamily, whiteSpace: s.whiteSpace,
               canvases: document.querySelectorAll('canvas').length };
    });
    assert.equal(style.background, 'rgb(255, 255, 255)');
    assert.equal(style.color, 'rgb(0, 0, 0)');
    assert.match(style.font, /monospace/);
    assert.equal(style.canvases, 0);
    // Only the view scrolls, never the page around it.
    const outer = await page.evaluate(() => ({
      width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight,
      innerWidth, innerHeight,
    }));
    assert.ok(outer.width <= outer.innerWidth && outer.height <= outer.innerHeight, JSON.stringify(outer));
    assert.deepEqual(page.errors, []);
    console.log(`# page: ${fs.statSync(PAGE).size} bytes; from load to the title screen: ${loaded.toFixed(0)} ms`);
    await page.close();
  });

  test('a browser that cannot unpack the game, or a damaged module, is told in the status line', async () => {
    // The module in the page is gzipped; a copy with it replaced by gzipped bytes that are no module.
    const damaged = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'kvarbunya-page-')), 'damaged.html');
    const packed = /(<script id="kv-wasm" type="application\/gzip">)[^<]+/;
    const page = fs.readFileSync(PAGE, 'utf8');
    assert.match(page, packed);
    fs.writeFileSync(damaged, page.replace(packed, `$1${zlib.gzipSync(Buffer.from('not a module')).toString('base64')}`));
    const cases = [
      { name: 'no DecompressionStream', file: PAGE, beforeLoad: () => { delete window.DecompressionStream; },
        status: /^Игра не запустилась: этот браузер слишком старый\. Откройте страницу в более новом\.$/ },
      { name: 'a damaged module', file: damaged, beforeLoad: () => {},
        status: /^Игра не запустилась: браузер не смог загрузить ее код — возможно, страница повреждена\.$/ },
    ];
    for (const { name, file, beforeLoad, status } of cases) {
      const tab = await browser.newPage();
      await tab.evaluateOnNewDocument(beforeLoad);
      await tab.goto(pathToFileURL(path.resolve(file)).href);
      await tab.waitForFunction(() => document.getElementById('status').textContent !== '',
                                { polling: 'mutation', timeout: 10000 });
      const shown = await screenState(tab);
      assert.match(shown.status, status, name);
      assert.equal(await tab.evaluate(() => document.getElementById('status').checkVisibility()), true, name);
      assert.equal(shown.caret, null, name);
      await tab.close();
    }
    fs.rmSync(path.dirname(damaged), { recursive: true, force: true });
  });

  test('blinks the caret a while, then runs nothing while a key is awaited', async () => {
    const page = await open(browser, PAGE, { beforeLoad: countCallbacks });
    const client = await page.createCDPSession();
    await client.send('Performance.enable');
    const metric = async (name) => (await client.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
    const caretLit = () => page.evaluate(() =>
      getComputedStyle(document.querySelector('#screen .caret'), '::after').visibility === 'visible');
    // No animation of its own: the caret goes off and on by the page's timer.
    assert.deepEqual(await page.evaluate(() => document.getAnimations().length), 0);
    await page.waitForFunction(() => getComputedStyle(document.querySelector('#screen .caret'), '::after')
                               .visibility === 'hidden', { polling: 50, timeout: 3000 });
    // Ten seconds after the last key it stops, lit.
    await new Promise((resolve) => setTimeout(resolve, 10500));
    assert.equal(await caretLit(), true);
    await page.evaluate(() => { for (const kind in window.kvCallbacks) window.kvCallbacks[kind] = 0; });
    const scriptBefore = await metric('ScriptDuration');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const scriptAfter = await metric('ScriptDuration');
    const idle = await page.evaluate(() => ({ ...window.kvCallbacks }));
    assert.deepEqual(idle, { timeout: 0, interval: 0, frame: 0 });
    assert.equal(await caretLit(), true);
    console.log(`# a second of waiting: ${((scriptAfter - scriptBefore) * 1000).toFixed(2)} ms of script (the probes' own included)`);
    // The counting works: a key wakes the game, which draws on one animation frame.
    await press(page, ' ');
    await waitForPrompt(page, QUIZ);
    const woken = await page.evaluate(() => ({ ...window.kvCallbacks }));
    assert.ok(woken.frame >= 1, JSON.stringify(woken));
    await page.waitForFunction(() => getComputedStyle(document.querySelector('#screen .caret'), '::after')
                               .visibility === 'hidden', { polling: 50, timeout: 3000 });  // blinking again
    await page.close();
  });
});

describe('playing', { concurrency: false }, () => {
  test('the whole happy ending, step by step, then the game is over with code 0', async () => {
    const page = await open(browser, PAGE);
    await play(page, HAPPY_ENDING.slice(0, -1));
    const last = HAPPY_ENDING.at(-1);
    await waitForPrompt(page, last.lines);
    await press(page, last.key);
    await waitForEnd(page);
    const shown = await screenState(page);
    assert.equal(shown.title, GAME_OVER_TITLE);
    assert.equal(shown.caret, null);
    assert.equal(shown.status, 'Игра окончена. (код выхода 0)');
    assert.deepEqual(shown.rows.filter((row) => row !== '').slice(-last.lines.length), last.lines);
    // Finished: the text stays and scrolls; keys change nothing.
    const scrolled = await page.evaluate(() => {
      const view = document.getElementById('view');
      return { top: view.scrollTop, height: view.scrollHeight, client: view.clientHeight };
    });
    assert.ok(scrolled.height > scrolled.client && scrolled.top > 0, JSON.stringify(scrolled));
    await page.keyboard.type('5x');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Home');
    await page.waitForFunction(() => document.getElementById('view').scrollTop === 0, { polling: 50, timeout: 5000 });
    assert.deepEqual((await screenState(page)).rows, shown.rows);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the view: scrolled by the player, it stays; scroll keys move it from there; a key brings the cursor back', async () => {
    const page = await open(browser, PAGE, { viewport: { width: 800, height: 300 } });
    const wishList = HAPPY_ENDING[WISH_LIST_STEP];
    await play(page, HAPPY_ENDING.slice(0, WISH_LIST_STEP));
    await waitForPrompt(page, wishList.lines);
    const top = () => page.evaluate(() => document.getElementById('view').scrollTop);
    const atBottom = await top();
    assert.ok(atBottom > 200, `the view should have followed the cursor down, not to ${atBottom} px`);
    // The wheel, as a player scrolls: the page tells the game, so the game's view is there.
    await page.mouse.move(300, 150);
    await page.mouse.wheel({ deltaY: -200 });
    await new Promise((resolve) => setTimeout(resolve, 300));  // the wheel's scroll settles
    const wheeled = await top();
    assert.ok(wheeled < atBottom, `${wheeled} < ${atBottom}`);
    assert.equal((await screenState(page)).caretVisible, false);
    // A scroll key goes on from where the player left the view, not from the cursor.
    await page.keyboard.press('ArrowUp');
    await page.waitForFunction((from) => document.getElementById('view').scrollTop < from,
                               { polling: 50, timeout: 5000 }, wheeled);
    assert.ok(await top() > wheeled - 100, 'one line up, not a jump');
    assert.equal((await screenState(page)).caretVisible, false);
    // Typing goes on at the cursor, and the view comes back to it.
    await page.keyboard.type('1');
    await page.waitForFunction(() => document.querySelector('#screen .caret')?.parentElement.textContent.trimEnd() === '1',
                               { polling: 'mutation', timeout: 5000 });
    await page.waitForFunction(() => {
      const view = document.getElementById('view').getBoundingClientRect();
      const caret = document.querySelector('#screen .caret').getBoundingClientRect();
      return caret.top >= view.top && caret.bottom <= view.bottom;
    }, { polling: 50, timeout: 5000 });
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a death offers a restart; any key restarts, Escape ends with code 0', async () => {
    const page = await open(browser, PAGE);
    await press(page, ' ');
    await waitForPrompt(page, QUIZ);
    await press(page, '4xx1');
    await waitForPrompt(page, [RESTART]);
    await press(page, 'r');
    await waitForPrompt(page, QUIZ);  // printed again, below the death
    assert.equal((await screenState(page)).rows.filter((row) => row === RESTART).length, 1);
    await press(page, '4xx1');
    await waitForPrompt(page, [RESTART]);
    await page.keyboard.press('Escape');
    await waitForEnd(page);
    const shown = await screenState(page);
    assert.equal(shown.title, GAME_OVER_TITLE);
    assert.equal(shown.status, 'Игра окончена. (код выхода 0)');
    assert.equal(shown.rows.filter((row) => row !== '').at(-1), RESTART);
    await page.close();
  });

  test('Ctrl+C at a menu ends play: the finished state, code 255', async () => {
    const page = await open(browser, PAGE);
    await press(page, ' ');
    await waitForPrompt(page, QUIZ);
    // With text selected, Ctrl+C copies, the selection goes, and the game goes on.
    await page.evaluate(() => window.getSelection().selectAllChildren(document.querySelector('#screen > div')));
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Control');
    await page.waitForFunction(() => String(window.getSelection()) === '', { timeout: 5000 });
    await press(page, '9');  // a wrong year: the game goes on with its consolation
    await page.waitForFunction(() => document.querySelector('#screen .caret')?.parentElement ===
                               document.querySelectorAll('#screen > div')[2 + 6 + 3], { polling: 'mutation', timeout: 5000 });
    const before = await screenState(page);
    assert.equal(before.title, RUNNING_TITLE);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Control');
    await waitForEnd(page);
    const shown = await screenState(page);
    assert.equal(shown.title, GAME_OVER_TITLE);
    assert.equal(shown.status, 'Игра окончена. (код выхода 255)');
    assert.equal(shown.caret, null);
    assert.deepEqual(shown.rows, before.rows);  // the text stays as it was
    await page.close();
  });
});

describe('the wish list', { concurrency: false }, () => {
  test('takes typed text: a number, a Cyrillic word with Backspace, then the happy number', async () => {
    const page = await open(browser, PAGE);
    await play(page, HAPPY_ENDING.slice(0, WISH_LIST_STEP));
    await waitForPrompt(page, HAPPY_ENDING[WISH_LIST_STEP].lines);
    // Ten seconds without a key: the caret stops, and the keys' field rests read-only with
    // the focus kept, so that the browser draws no frames for a caret of its own in it.
    await sleep(10500);
    const field = () => page.evaluate(() => ({ focused: document.activeElement.id, readOnly: document.activeElement.readOnly }));
    assert.deepEqual(await field(), { focused: 'keys', readOnly: true });
    assert.equal(await framesBegun(page, 1500), 0);
    // The next key is the game's as ever: a letter of the Russian layout, then Backspace.
    await russianKey(page, 'ю', 'Period', 190);
    await page.waitForFunction(() => {
      const caret = document.querySelector('#screen .caret');
      return caret && caret.parentElement.textContent.trimEnd() === 'ю';
    }, { polling: 'mutation', timeout: 5000 });
    assert.deepEqual(await field(), { focused: 'keys', readOnly: false });
    await page.keyboard.press('Backspace');
    await page.keyboard.type('14');
    await page.keyboard.press('Enter');
    await waitForPrompt(page, ['14', NO_SUCH_OPTION]);
    // The live region hears the typed number alone, and the answer to it on its own.
    const heard = await page.evaluate(() => [...document.querySelectorAll('#log > p')].slice(-2).map((p) => p.textContent));
    assert.deepEqual(heard, ['14', NO_SUCH_OPTION]);
    // A Cyrillic word as text input, the way input methods and on-screen keyboards send it;
    // a character CP1251 lacks is dropped, Backspace takes back the last one.
    await page.keyboard.type('Вася');
    await page.keyboard.sendCharacter('你');
    await page.keyboard.sendCharacter('ю');
    await page.keyboard.press('Backspace');
    await page.waitForFunction(() => {
      const caret = document.querySelector('#screen .caret');
      return caret && caret.parentElement.textContent.trimEnd() === 'Вася';
    }, { polling: 'mutation', timeout: 5000 });
    assert.equal((await screenState(page)).caret.column, 4);
    await page.keyboard.press('Enter');
    await waitForPrompt(page, ['Вася', NO_SUCH_OPTION]);  // no number: asked again
    await play(page, [{ lines: ['Вася', NO_SUCH_OPTION], key: '2\n' }]);
    await play(page, HAPPY_ENDING.slice(WISH_LIST_STEP + 1, -1));
    await waitForPrompt(page, HAPPY_ENDING.at(-1).lines);
    await page.close();
  });
});

describe('a huge paste', { concurrency: false }, () => {
  test('of 10 MB, by the field or a paste event, is taken as far as the queue holds, the caret restarted once', async () => {
    const page = await open(browser, PAGE, { viewport: DESKTOP });
    await play(page, HAPPY_ENDING.slice(0, WISH_LIST_STEP));
    await waitForPrompt(page, HAPPY_ENDING[WISH_LIST_STEP].lines);
    const typedLine = ConsoleLimits.typedLine;
    // What the paste does to the page at once: the changes to the screen's class (the
    // caret's blink restarted) and the time the paste's own handling took.
    const paste = (how) => page.evaluate((kind) => {
      const screen = document.getElementById('screen');
      const keys = document.getElementById('keys');
      const observer = new MutationObserver(() => {});
      observer.observe(screen, { attributes: true, attributeFilter: ['class'] });
      const text = '1'.repeat(10 * 1024 * 1024);
      const start = performance.now();
      if (kind === 'field') {
        keys.value = text;
        keys.dispatchEvent(new InputEvent('input', { inputType: 'insertFromPaste' }));
      } else {
        const data = new DataTransfer();
        data.setData('text/plain', text);
        keys.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
      }
      const ms = performance.now() - start;
      const changes = observer.takeRecords().length;
      observer.disconnect();
      return { changes, ms, left: keys.value.length };
    }, how);
    for (const how of ['field', 'event']) {
      const done = await paste(how);
      console.log(`# a 10 MB paste by the ${how}: ${done.ms.toFixed(0)} ms in its handler`);
      assert.ok(done.changes <= 1, `${how}: the caret restarted ${done.changes} times`);
      assert.equal(done.left, 0, `${how}: the field is left empty`);
      // The typed line takes what it can hold; the game then waits for the next key.
      await page.waitForFunction((length) => {
        const caret = document.querySelector('#screen .caret');
        if (!caret) return false;
        const rows = [...document.querySelectorAll('#screen > div')];
        const row = rows.indexOf(caret.parentElement);
        const typed = rows.slice(0, row + 1).map((element) => element.textContent.trimEnd()).join('');
        return typed.endsWith('1'.repeat(length)) && !typed.endsWith('1'.repeat(length + 1));
      }, { polling: 100, timeout: 20000 }, typedLine);
      for (let i = 0; i < typedLine; ++i) await page.keyboard.press('Backspace');
    }
    await page.keyboard.type('2');
    await page.keyboard.press('Enter');
    await waitForPrompt(page, HAPPY_ENDING[WISH_LIST_STEP + 1].lines);
    await page.close();
  });
});

describe('the error box', { concurrency: false }, () => {
  test('is modal, captioned «Ошибка», with one OK; after OK the program ends with its code', async () => {
    const page = await open(browser, ERROR_PROBE);
    await press(page, ' ');
    await waitForPrompt(page, ['Сейчас будет ошибка.']);
    await press(page, 'x');
    await page.waitForSelector('#error[open]', { timeout: 5000 });
    const box = await page.evaluate(() => ({
      caption: document.getElementById('error-caption').textContent,
      text: document.getElementById('error-text').textContent,
      buttons: [...document.querySelectorAll('#error button')].map((b) => b.textContent),
      modal: document.getElementById('error').matches(':modal'),
      status: document.getElementById('status').textContent,
    }));
    assert.deepEqual(box, { caption: 'Ошибка', text: 'Runtime error 106 at 0002:0001.', buttons: ['OK'],
                            modal: true, status: '' });
    assert.equal((await screenState(page)).caret, null);  // the game awaits no key
    await press(page, '5');  // keys go to the box, not to the game
    assert.equal(await page.evaluate(() => document.getElementById('error').open), true);
    await page.click('#error-ok');
    await waitForEnd(page);
    const shown = await screenState(page);
    assert.equal(shown.status, 'Игра окончена. (код выхода 106)');
    assert.equal(shown.caret, null);
    assert.equal(shown.title, RUNNING_TITLE);  // no finished state after a run-time error
    assert.equal(shown.rows.filter((row) => row !== '').at(-1), 'Сейчас будет ошибка.');
    await page.close();
  });
});

describe('on a phone', { concurrency: false }, () => {
  test('the keyboard comes only when asked for, by the keypad; the text fits the width; digits and Enter play, after a rest too', async () => {
    const page = await open(browser, PAGE, {
      viewport: { width: 390, height: 760, isMobile: true, hasTouch: true, deviceScaleFactor: 2 },
    });
    const focused = () => page.evaluate(() => document.activeElement.id);
    assert.notEqual(await focused(), 'keys');
    // A tap on the text at the title goes on, without the phone's keyboard.
    await page.tap('#view');
    await waitForPrompt(page, QUIZ);
    assert.notEqual(await focused(), 'keys');
    await page.tap('#pad-keyboard');
    assert.equal(await focused(), 'keys');
    // The field stays writable after the caret has stopped: an on-screen keyboard sends
    // text with no keydown before it.
    await sleep(10500);
    assert.equal(await page.evaluate(() => document.getElementById('keys').readOnly), false);
    const fit = await page.evaluate(() => {
      const view = document.getElementById('view');
      return { text: document.getElementById('screen').getBoundingClientRect().width, view: view.clientWidth,
               scroll: view.scrollWidth };
    });
    assert.ok(fit.text <= fit.view && fit.scroll <= fit.view, JSON.stringify(fit));
    await page.keyboard.sendCharacter('4');
    await waitForPrompt(page, HAPPY_ENDING[2].lines);
    await page.keyboard.press('Enter');
    await waitForPrompt(page, HAPPY_ENDING[3].lines);
    await page.close();
  });
});

// ---- By touch and by mouse: every key of a road as a tap or a click on what the page offers.

// Counts the keyboard's events in the page and the text put into the keys' field, from
// before its first script.
function countKeyboardEvents() {
  window.kvKeyboardEvents = [];
  for (const type of ['keydown', 'keyup', 'keypress', 'beforeinput', 'input']) {
    document.addEventListener(type, (event) => window.kvKeyboardEvents.push(type + ' ' + (event.key || event.data)), true);
  }
}

// The page's options, as a screen reader has them: their names, in order.
function optionNames(page) {
  return page.evaluate(() => [...document.querySelectorAll('#screen > [role="button"]')].map((row) => row.getAttribute('aria-label')));
}

// Where to point for `key` (as the transcripts write it) at the wait the page shows now:
// the option of that number, else the keypad's keys, else (a pause) the text at the caret.
// Each is a selector or a point, checked to be in sight.
async function targetsFor(page, key) {
  return page.evaluate((wanted) => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2, width: r.width, height: r.height };
    };
    const inSight = (point, element) => {
      const view = element.getBoundingClientRect();
      return point.y > view.top && point.y < view.bottom && point.x > view.left && point.x < view.right;
    };
    const view = document.getElementById('view');
    const number = wanted.replace(/\n$/, '');
    if (/^\d+$/.test(number)) {
      const option = [...document.querySelectorAll('#screen > [role="button"]')]
        .find((row) => row.getAttribute('aria-label').startsWith(number + '. '));
      if (option) return [{ ...box(option), what: `the option ${number}`, seen: inSight(box(option), view) }];
      const keys = [...number].map((digit) => document.querySelector(`#pad [data-key="${digit}"]`));
      if (wanted.endsWith('\n')) keys.push(document.getElementById('pad-enter'));
      return keys.map((button) => ({ ...box(button), what: `the keypad's ${button.textContent}`,
                                     seen: getComputedStyle(button).visibility === 'visible' && box(button).width > 0 }));
    }
    const caret = box(document.querySelector('#screen .caret'));
    return [{ ...caret, what: 'the text', seen: inSight(caret, view) }];
  }, key);
}

// Plays the happy ending from the title to THE END with taps or clicks only; at each wait
// the lines printed stand above the caret, then what the key would be is pointed at.
async function playByPointing(page, point) {
  for (const [index, { lines, key }] of HAPPY_ENDING.entries()) {
    await waitForPrompt(page, lines);
    for (const target of await targetsFor(page, key)) {
      assert.ok(target.seen, `step ${index}: ${target.what} is out of sight`);
      if (target.what.startsWith('the keypad')) {
        assert.ok(target.width >= 44 && target.height >= 44, `step ${index}: ${target.what} is ${target.width} x ${target.height}`);
      }
      await point(target);
    }
  }
  await waitForEnd(page);
}

describe('by touch and by mouse', { concurrency: false }, () => {
  test('on a 390 x 844 touch screen the happy ending plays by taps alone, with no keyboard event', async () => {
    const page = await open(browser, PAGE, { viewport: PHONE, beforeLoad: countKeyboardEvents });
    // At a menu the keypad has all ten digits; at a pause a button to go on.
    await playByPointing(page, ({ x, y }) => page.touchscreen.tap(x, y));
    const shown = await screenState(page);
    assert.equal(shown.status, 'Игра окончена. (код выхода 0)');
    assert.deepEqual(shown.rows.filter((row) => row !== '').slice(-1), ['THE END']);
    assert.deepEqual(await page.evaluate(() => window.kvKeyboardEvents), []);
    assert.equal(await page.evaluate(() => document.getElementById('pad').hidden), true, 'no keypad after the end');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('at 1366 x 768 the happy ending plays by mouse clicks alone; the option under the pointer is shown, in forced colours too', async () => {
    const page = await open(browser, PAGE, { viewport: DESKTOP, beforeLoad: countKeyboardEvents });
    await page.evaluate(() => document.activeElement.blur());
    const lit = () => page.evaluate(() => [...document.querySelectorAll('#screen > .lit')].map((row) => row.textContent.trimEnd()));
    let looked = false;
    await playByPointing(page, async ({ x, y, what }) => {
      if (what === 'the option 5' && !looked) {
        // The stranger's menu: its second option takes two rows, and both are shown.
        looked = true;
        const names = await optionNames(page);
        assert.equal(names.length, 5);
        assert.match(names[1], /^2\. Яростно защищаться .* весом по 0,8 кг булка$/);
        const second = await page.evaluate(() => {
          const r = document.querySelectorAll('#screen > [role="button"]')[1].getBoundingClientRect();
          return { x: r.left + 40, y: r.top + r.height / 2 };
        });
        await page.mouse.move(second.x, second.y);
        const rows = await lit();
        assert.equal(rows.length, 2);
        assert.equal(names[1], rows.join(' '));
        const colours = () => page.evaluate(() => {
          // Against what the rows stand on: the view's own background.
          const background = (element) => getComputedStyle(element).backgroundColor;
          return { lit: background(document.querySelector('#screen > .lit')),
                   plain: background(document.getElementById('view')) };
        });
        const cdp = await page.createCDPSession();
        for (const forced of ['none', 'active']) {
          await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: forced }] });
          assert.equal(await page.evaluate(() => matchMedia('(forced-colors: active)').matches), forced === 'active');
          const { lit: on, plain } = await colours();
          assert.notEqual(on, plain, `forced colours ${forced}: the lit option looks as the rest`);
        }
        await cdp.send('Emulation.setEmulatedMedia', { features: [] });
        await cdp.detach();
        await page.mouse.move(5, 5);
        assert.deepEqual(await lit(), []);
      }
      await page.mouse.click(x, y);
    });
    assert.ok(looked);
    const shown = await screenState(page);
    assert.equal(shown.status, 'Игра окончена. (код выхода 0)');
    assert.deepEqual(await page.evaluate(() => window.kvKeyboardEvents), []);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Tab and Shift+Tab go through the options of a menu, Enter chooses; the live region still hears each line once', async () => {
    const page = await open(browser, PAGE, { viewport: DESKTOP });
    await press(page, ' ');
    await waitForPrompt(page, QUIZ);
    assert.deepEqual(await optionNames(page), QUIZ.slice(2));
    const focus = () => page.evaluate(() => ({ id: document.activeElement.id, name: document.activeElement.getAttribute('aria-label'),
                                                lit: document.activeElement.classList.contains('lit') }));
    await page.keyboard.press('Tab');
    assert.deepEqual(await focus(), { id: '', name: QUIZ[2], lit: true });
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');  // back to the keys' field
    assert.equal((await focus()).id, 'keys');
    await page.keyboard.press('Tab');  // round to the last option
    await page.keyboard.up('Shift');
    assert.deepEqual(await focus(), { id: '', name: QUIZ.at(-1), lit: true });
    await page.keyboard.press('Enter');
    await waitForPrompt(page, HAPPY_ENDING[2].lines);
    assert.equal((await focus()).id, 'keys');
    await page.keyboard.press('Tab');  // at a pause Tab is a key as any other
    await waitForPrompt(page, HAPPY_ENDING[3].lines);
    const heard = await page.evaluate(() => [...document.querySelectorAll('#log > p')].map((p) => p.textContent));
    const printed = HAPPY_ENDING.slice(0, 4).flatMap((step) => step.lines).filter((line) => line.trim() !== '');
    assert.equal(heard.join(' '), printed.join(' '));
    await page.close();
  });

  test('the restart prompt: a tap on the text starts again, «Выйти» ends with code 0, by touch and by mouse', async () => {
    for (const [name, viewport, point] of [
      ['touch', PHONE, (page, x, y) => page.touchscreen.tap(x, y)],
      ['mouse', DESKTOP, (page, x, y) => page.mouse.click(x, y)],
    ]) {
      const page = await open(browser, PAGE, { viewport, beforeLoad: countKeyboardEvents });
      const at = (selector) => page.evaluate((s) => {
        const r = document.querySelector(s).getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2, width: r.width, height: r.height };
      }, selector);
      const tapText = async () => { const { x, y } = await at('#screen .caret'); await point(page, x, y); };
      const tapOption = async (number) => {
        const { x, y } = await page.evaluate((n) => {
          const r = [...document.querySelectorAll('#screen > [role="button"]')]
            .find((row) => row.getAttribute('aria-label').startsWith(n + '. ')).getBoundingClientRect();
          return { x: r.left + 20, y: r.top + r.height / 2 };
        }, number);
        await point(page, x, y);
      };
      const runAway = async () => {  // the title or a restart, then the stranger's first option
        await waitForPrompt(page, QUIZ);
        await tapOption('4');
        await waitForPrompt(page, HAPPY_ENDING[2].lines);
        await tapText();
        await waitForPrompt(page, HAPPY_ENDING[3].lines);
        await tapText();
        await waitForPrompt(page, HAPPY_ENDING[4].lines);
        await tapOption('1');
        await waitForPrompt(page, [RESTART]);
      };
      await tapText();
      await runAway();
      const quit = await at('#pad-quit');
      assert.ok(quit.width >= 44 && quit.height >= 44, `${name}: «Выйти» is ${quit.width} x ${quit.height}`);
      assert.deepEqual(await axeViolations(page), [], `${name}: at the restart prompt`);
      await tapText();  // starts again
      await runAway();
      await point(page, (await at('#pad-quit')).x, (await at('#pad-quit')).y);
      await waitForEnd(page);
      const shown = await screenState(page);
      assert.equal(shown.status, 'Игра окончена. (код выхода 0)', name);
      assert.ok(shown.rows.join(' ').replace(/ +/g, ' ').trim().endsWith(RESTART), name);
      assert.deepEqual(await page.evaluate(() => window.kvKeyboardEvents), [], name);
      await page.close();
    }
  });
});

// ---- Readable by everyone: a phone, the browser's zoom, screen readers, the end.

const AXE = path.join(HERE, 'node_modules', 'axe-core', 'axe.min.js');
const DESKTOP = { width: 1366, height: 768 };
const PHONE = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
const SHOTS = process.env.KV_SHOTS || '';  // a folder for the pictures a person looks at

// axe-core's violations on the page as it is now, as "rule: targets" lines.
async function axeViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ path: AXE });
  const violations = await page.evaluate(async () => (await window.axe.run(document, { resultTypes: ['violations'] })).violations);
  return violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

// The text's size in CSS px, and rows whose text reaches past the view's right edge.
function readability(page) {
  return page.evaluate(() => {
    const view = document.getElementById('view');
    const right = view.getBoundingClientRect().left + view.clientWidth - parseFloat(getComputedStyle(view).paddingRight) + 0.5;
    const cut = [];
    for (const row of document.querySelectorAll('#screen > div')) {
      if (!row.textContent.trim()) continue;
      const range = document.createRange();
      range.selectNodeContents(row);
      if ([...range.getClientRects()].some((box) => box.width > 0 && box.right > right)) cut.push(row.textContent.trimEnd());
    }
    return { font: parseFloat(getComputedStyle(document.getElementById('screen')).fontSize), cut,
             sideways: view.scrollWidth > view.clientWidth };
  });
}

// The rows as the eye sees them (a row element that wraps is as many rows), and of them
// those that end short of a sentence the next row goes on with: the next row opens in lower
// case or with a number (not an option's, not a typed one), and its first word would have
// fitted after this row's text.
function shortRows(page) {
  return page.evaluate(() => {
    const view = document.getElementById('view');
    const style = getComputedStyle(view);
    const width = view.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const seen = [];
    let cell = 0;
    for (const row of document.querySelectorAll('#screen > div')) {
      const text = row.textContent.trimEnd();
      const node = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
      let line = '';
      let lineTop = null;
      let at = 0;
      // Each character's box says on which line it stands.
      for (let textNode = node.nextNode(); textNode; textNode = node.nextNode()) {
        for (let i = 0; i < textNode.length && at < text.length; ++i, ++at) {
          const range = document.createRange();
          range.setStart(textNode, i);
          range.setEnd(textNode, i + 1);
          const box = range.getBoundingClientRect();
          if (!cell && box.width > 0) cell = box.width;
          if (lineTop !== null && box.top > lineTop + 1) {
            seen.push(line.trimEnd());
            line = '';
          }
          lineTop = box.top;
          line += text[at];
        }
      }
      seen.push(line.trimEnd());
    }
    const columns = Math.floor(width / cell + 0.01);
    const short = [];
    for (let i = 0; i + 1 < seen.length; ++i) {
      const [upper, lower] = [seen[i], seen[i + 1].trimStart()];
      if (!upper.trim() || !/^[a-zа-яё0-9]/u.test(lower) || /^\d+\. /.test(lower) || /^\d+$/.test(lower)) continue;
      const word = lower.split(' ')[0];
      if (upper.length + 1 + word.length <= columns) short.push(`${upper} / ${lower}`);
    }
    return { columns, short };
  });
}

// Where the row holding `text` is, against the view and the bar below it.
function placeOf(page, text) {
  return page.evaluate((wanted) => {
    const row = [...document.querySelectorAll('#screen > div')].find((element) => element.textContent.trimEnd() === wanted);
    if (!row) return null;
    const box = row.getBoundingClientRect();
    const view = document.getElementById('view').getBoundingClientRect();
    const bar = document.getElementById('bar').getBoundingClientRect();
    return { inView: box.top >= view.top - 0.5 && box.bottom <= view.bottom + 0.5,
             clearOfBar: box.bottom <= bar.top + 0.5, barShown: bar.height > 0 };
  }, text);
}

async function shot(page, name) {
  if (!SHOTS) return;
  fs.mkdirSync(SHOTS, { recursive: true });
  await page.screenshot({ path: path.join(SHOTS, name) });
  console.log(`# picture: ${path.join(SHOTS, name)}`);
}

describe('readable by everyone', { concurrency: false }, () => {
  for (const [name, viewport] of [['a desktop', DESKTOP], ['a phone', PHONE]]) {
    test(`on ${name}: axe-core finds nothing at the title, a menu, the wish list and the end; no line cut, none short of its sentence; «THE END» stays in sight`, async () => {
      const page = await open(browser, PAGE, { viewport });
      const checkpoints = new Map([[0, 'the title'], [1, 'a menu'], [WISH_LIST_STEP, 'the wish list']]);
      for (const [index, { lines, key }] of HAPPY_ENDING.entries()) {
        await waitForPrompt(page, lines);
        if (checkpoints.has(index)) assert.deepEqual(await axeViolations(page), [], `at ${checkpoints.get(index)}`);
        const shown = await readability(page);
        assert.ok(shown.font >= 14, `the font is ${shown.font} px`);
        assert.deepEqual(shown.cut, [], `step ${index}: rows cut at the right edge`);
        assert.equal(shown.sideways, false);
        const state = await screenState(page);
        assert.ok(state.caretVisible, `step ${index}: the caret at ${JSON.stringify(state.caret)} is out of view`);
        if (name === 'a phone') {
          // Sentences flow: a row is as full as its paragraph allows.
          const rows = await shortRows(page);
          assert.ok(rows.columns >= 30 && rows.columns < 60, `${rows.columns} columns`);
          assert.deepEqual(rows.short, [], `step ${index}: rows that end short of the sentence going on`);
        }
        if (index === WISH_LIST_STEP && name === 'a phone') await shot(page, 'phone-wish-list.png');
        await press(page, key);
      }
      await waitForEnd(page);
      await page.waitForFunction(() => !document.getElementById('again').hidden, { timeout: 5000 });
      assert.deepEqual(await axeViolations(page), [], 'after the end');
      // The line that says so is below the text: the last rows stay in sight.
      await page.waitForFunction(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))).then(() => true));
      const place = await placeOf(page, 'THE END');
      assert.deepEqual(place, { inView: true, clearOfBar: true, barShown: true });
      await shot(page, name === 'a phone' ? 'phone-end.png' : 'desktop-end-1366x768.png');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('on a phone: a death, then the restart, at a readable size with no line cut', async () => {
    const page = await open(browser, PAGE, { viewport: PHONE });
    await shot(page, 'phone-title.png');
    await press(page, ' ');
    await waitForPrompt(page, QUIZ);
    await press(page, '4xx1');
    await waitForPrompt(page, [RESTART]);
    const shown = await readability(page);
    assert.ok(shown.font >= 14, `the font is ${shown.font} px`);
    assert.deepEqual(shown.cut, []);
    assert.equal((await screenState(page)).caretVisible, true);
    await shot(page, 'phone-death.png');
    await press(page, 'r');
    await waitForPrompt(page, QUIZ);
    await page.close();
  });

  test('resizing, wider and narrower than the columns, raises no error event; the caret stays in view', async () => {
    const page = await open(browser, PAGE, {
      viewport: DESKTOP,
      beforeLoad: () => {
        window.kvErrors = [];
        window.addEventListener('error', (event) => window.kvErrors.push(String(event.message)));
      },
    });
    await play(page, HAPPY_ENDING.slice(0, 5));
    await waitForPrompt(page, HAPPY_ENDING[5].lines);
    const frames = () => page.evaluate(() => new Promise((resolve) =>
      requestAnimationFrame(() => requestAnimationFrame(() => resolve()))));
    for (const viewport of [{ width: 390, height: 600 }, { width: 1366, height: 300 }, { width: 700, height: 420 },
                            { width: 320, height: 480 }, { width: 1600, height: 900 }]) {
      await page.setViewport(viewport);
      await frames();
      await frames();
      const shown = await screenState(page);
      assert.ok(shown.caretVisible, `at ${viewport.width} x ${viewport.height} the caret is out of view`);
      assert.deepEqual((await readability(page)).cut, []);
    }
    assert.deepEqual(await page.evaluate(() => window.kvErrors), []);
    await press(page, HAPPY_ENDING[5].key);  // the game plays on at the last size
    await waitForPrompt(page, HAPPY_ENDING[6].lines);
    await page.close();
  });

  test('the browser zoom at 200 % makes the text twice as large, also where the columns do not fit', async () => {
    // Zoom as the page sees it: half the CSS pixels across, two device pixels to each.
    const sizes = [];
    for (const viewport of [{ width: 1000, height: 700, deviceScaleFactor: 1 }, { width: 500, height: 350, deviceScaleFactor: 2 }]) {
      const page = await open(browser, PAGE, { viewport });
      const { font, cut } = await readability(page);
      assert.deepEqual(cut, []);
      sizes.push(font * viewport.deviceScaleFactor);
      await page.close();
    }
    assert.ok(Math.abs(sizes[1] / sizes[0] - 2) < 0.05, `device pixels at 100 % and 200 %: ${sizes}`);
  });

  test('a screen reader hears the happy ending once, in order, each sentence whole, at any width; the rows are hidden', async () => {
    const printed = HAPPY_ENDING.flatMap((step) => step.lines).filter((line) => line.trim() !== '');
    const squeeze = (lines) => lines.join(' ').replace(/ +/g, ' ');
    const heardAt = [];
    for (const viewport of [DESKTOP, PHONE]) {
      const page = await open(browser, PAGE, { viewport });
      // The rows are for the eye: a screen reader hears the log (and a menu's options as buttons).
      assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#screen > div')]
        .filter((row) => row.getAttribute('aria-hidden') !== 'true').length), 0);
      const region = await page.evaluate(() => {
        const log = document.getElementById('log');
        return { role: log.getAttribute('role'), live: log.getAttribute('aria-live') };
      });
      assert.deepEqual(region, { role: 'log', live: 'polite' });
      // The key before the wish list, the number and Enter typed ahead at once: the list, the
      // echo and what follows it are printed with no wait shown between them.
      await play(page, HAPPY_ENDING.slice(0, WISH_LIST_STEP - 1));
      await waitForPrompt(page, HAPPY_ENDING[WISH_LIST_STEP - 1].lines);
      await page.evaluate((text) => {
        const keys = document.getElementById('keys');
        keys.value = text;
        keys.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: text }));
      }, HAPPY_ENDING[WISH_LIST_STEP - 1].key + HAPPY_ENDING[WISH_LIST_STEP].key);
      await play(page, HAPPY_ENDING.slice(WISH_LIST_STEP + 1));
      await waitForEnd(page);
      const heard = await page.evaluate(() => [...document.querySelectorAll('#log > p')].map((p) => p.textContent));
      // Every line once, in order: the paragraphs are the printed lines, some joined.
      assert.equal(squeeze(heard), squeeze(printed));
      assert.ok(heard.length < printed.length, `${heard.length} paragraphs of ${printed.length} lines`);
      // A sentence printed over two lines is heard once, whole; so is a wrapped option.
      assert.ok(heard.includes(QUIZ[0] + ' ' + QUIZ[1]), 'the quiz question is heard whole');
      const option = HAPPY_ENDING.flatMap((step) => step.lines).findIndex((line) => line.startsWith('2. Яростно'));
      assert.ok(heard.includes(printed[option] + ' ' + printed[option + 1]), 'the wrapped option is heard whole');
      // Options one each, and the typed number alone.
      for (const line of QUIZ.slice(2)) assert.ok(heard.includes(line), line);
      assert.ok(heard.includes('2'), 'the typed number is heard alone');
      // Never in two halves: no paragraph opens as a sentence goes on, in lower case or with
      // a number that is neither an option nor the typed one.
      assert.deepEqual(heard.filter((text) => /^[a-zа-яё0-9]/u.test(text) && !/^\d+\. /.test(text) && text !== '2'), []);
      heardAt.push(heard);
      await page.close();
    }
    assert.deepEqual(heardAt[1], heardAt[0], 'the same at every width');
  });

  test('leaving asks while a game is on; «Играть снова» starts again at the title without asking', async () => {
    const page = await open(browser, PAGE);
    await press(page, ' ');
    await waitForPrompt(page, QUIZ);
    const asked = new Promise((resolve) => page.once('dialog', async (dialog) => {
      resolve(dialog.type());
      await dialog.dismiss();
    }));
    await page.close({ runBeforeUnload: true });
    assert.equal(await asked, 'beforeunload');
    assert.equal(page.isClosed(), false);  // the player stayed

    await press(page, '4xx1');
    await waitForPrompt(page, [RESTART]);
    await page.keyboard.press('Escape');
    await waitForEnd(page);
    let dialogs = 0;
    page.on('dialog', async (dialog) => { dialogs += 1; await dialog.accept(); });
    await Promise.all([page.waitForNavigation(), page.click('#again')]);
    await page.waitForFunction(() => document.querySelector('#screen .caret') &&
                               document.querySelector('#screen > div').textContent.trimEnd() === '        КВАРБУНЯ',
                               { polling: 'mutation', timeout: 10000 });
    const shown = await screenState(page);
    assert.equal(shown.title, RUNNING_TITLE);
    assert.equal(shown.status, '');
    assert.deepEqual(shown.caret, { row: 2, column: 0 });
    assert.equal(dialogs, 0);
    await page.close();
  });
});

// ---- Served by a static web server: the folder the build makes installs and plays offline.

// python3's http.server on a free port of 127.0.0.1, serving `folder`; resolves with its
// address and a way to stop it.
function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', folder, '0'],
                         { stdio: ['ignore', 'pipe', 'pipe'] });
    let said = '';
    server.on('error', reject);
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const port = / port (\d+)/.exec(said);
      if (port) resolve({ url: `http://127.0.0.1:${port[1]}/`, stop: () => server.kill() });
    });
    server.on('exit', (code) => reject(new Error(`http.server ended with ${code}: ${said}`)));
  });
}

describe('served by a static web server', { concurrency: false }, () => {
  test('the folder holds the page, its manifest and icons; it installs, and after one visit reloads and plays with no network', async () => {
    const manifest = JSON.parse(fs.readFileSync(path.join(SITE, 'manifest.webmanifest'), 'utf8'));
    assert.equal(manifest.lang, 'ru');
    assert.equal(manifest.display, 'standalone');
    assert.deepEqual(manifest.icons.map((icon) => icon.sizes), ['192x192', '512x512']);
    for (const icon of manifest.icons) {
      const png = fs.readFileSync(path.join(SITE, icon.src));
      assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], icon.sizes.split('x').map(Number), icon.src);
    }
    assert.deepEqual(fs.readFileSync(path.join(SITE, 'index.html')), fs.readFileSync(PAGE));
    const server = await serve(SITE);
    const page = await browser.newPage();
    page.errors = [];
    page.on('pageerror', (error) => { page.errors.push(error); });
    try {
      await page.bringToFront();
      await page.setViewport(DESKTOP);
      const title = () => page.waitForFunction(() => document.querySelector('#screen .caret') &&
                                               document.querySelector('#screen > div').textContent.trimEnd() === '        КВАРБУНЯ',
                                               { polling: 'mutation', timeout: 10000 });
      await page.goto(server.url);
      await title();
      // Once the service worker is active and has the page, the browser finds it installable.
      await page.evaluate(() => navigator.serviceWorker.ready);
      const cdp = await page.createCDPSession();
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const read = await cdp.send('Page.getAppManifest');
      assert.deepEqual([read.url.endsWith('/manifest.webmanifest'), read.errors], [true, []]);
      await cdp.detach();
      // No network, and no server: the page comes from the worker's cache and plays.
      server.stop();
      await page.setOfflineMode(true);
      page.once('dialog', (dialog) => dialog.accept());  // leaving the game in progress
      await page.reload();
      await title();
      assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true);
      await play(page, HAPPY_ENDING.slice(0, 3));
      await waitForPrompt(page, HAPPY_ENDING[3].lines);
      assert.deepEqual(page.errors, []);
    } finally {
      server.stop();
      await page.setOfflineMode(false).catch(() => {});
      await page.close({ runBeforeUnload: false });
    }
  });
});
