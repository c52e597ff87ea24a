// The page's side of the browser console (web_host.h): the screen as text, the keys, the
// scroll bars, the error box and the end. kvPage is the one name it adds to the page.
//
// Nothing here runs on a timer: the game is woken by the events themselves, and the
// screen is redrawn on one animation frame after each change.
var kvPage = (function () {
  'use strict';

  const kRows = 40;
  const kColumns = 117;
  const kLargestFont = 16;  // px; narrower windows get a smaller font, so that 117 columns fit
  const kQueueLimit = 4096; // events the game has not taken yet; a huge paste is cut here

  // Event kinds and values, as web_host.cpp reads them: kind + 16 * value.
  const CHARACTER = 1, KEY = 2, SCROLL = 3, RESIZE = 4, BREAK = 5;
  const ENTER = 13, ESCAPE = 27, BACKSPACE = 8, TAB = 9;
  const LINE_UP = 0, LINE_DOWN = 1, PAGE_UP = 2, PAGE_DOWN = 3;
  const COLUMN_LEFT = 4, COLUMN_RIGHT = 5, TOP = 6, BOTTOM = 7;

  const KEY_CODES = new Map([['Enter', ENTER], ['Escape', ESCAPE], ['Backspace', BACKSPACE], ['Tab', TAB]]);
  const SCROLL_KEYS = new Map([
    ['ArrowUp', LINE_UP], ['ArrowDown', LINE_DOWN], ['PageUp', PAGE_UP], ['PageDown', PAGE_DOWN],
    ['ArrowLeft', COLUMN_LEFT], ['ArrowRight', COLUMN_RIGHT], ['Home', TOP], ['End', BOTTOM],
  ]);
  // Ctrl with these letters stays the browser's: select all, find, the address bar, new
  // windows and tabs, print, reload, paste, cut, close. Ctrl+C is the break key, or copy
  // while text is selected.
  const BROWSER_CTRL_LETTERS = 'AFGLNPRTVWX';

  const view = document.getElementById('view');
  const screen = document.getElementById('screen');
  const keys = document.getElementById('keys');
  const status = document.getElementById('status');
  const probe = document.getElementById('probe');
  const errorBox = document.getElementById('error');
  const errorText = document.getElementById('error-text');
  const errorOk = document.getElementById('error-ok');

  // ---- The events the game has not taken yet, and the waiting game's wake-up.
  const queue = [];
  let wake = null;
  let ended = false;

  function push(kind, value) {
    if (ended || queue.length >= kQueueLimit) return;
    queue.push(kind + 16 * value);
    if (wake) {
      const resolve = wake;
      wake = null;
      resolve(queue.shift());
    }
  }
  function poll() { return queue.length ? queue.shift() : -1; }
  function wait() {
    if (queue.length) return Promise.resolve(queue.shift());
    return new Promise((resolve) => { wake = resolve; });
  }
  function pushText(text) {
    for (const ch of text.replace(/\r\n?/g, '\n')) {
      if (ch === '\n') push(KEY, ENTER);
      else push(CHARACTER, ch.codePointAt(0));
    }
  }

  // ---- The screen: one element a row, redrawn where it changed.
  const rows = new Array(kRows).fill('');
  const rowElements = [];
  for (let row = 0; row < kRows; ++row) {
    const element = document.createElement('div');
    element.textContent = ' '.repeat(kColumns);
    screen.appendChild(element);
    rowElements.push(element);
  }
  probe.textContent = 'M'.repeat(kColumns);

  const model = { cursorRow: 0, cursorColumn: 0, viewTop: 0, viewLeft: 0, waiting: false, finished: false };
  const drawn = { caretRow: -1, caretColumn: -1 };
  const dirtyRows = new Set();
  let viewMoved = false;
  let frame = 0;

  function schedule() { if (!frame) frame = requestAnimationFrame(draw); }

  function setRow(row, text) {
    rows[row] = text;
    dirtyRows.add(row);
    schedule();
  }
  function setTitle(text) { document.title = text; }
  function setState(cursorRow, cursorColumn, viewTop, viewLeft, waiting, finished) {
    if (viewTop !== model.viewTop || viewLeft !== model.viewLeft) viewMoved = true;
    Object.assign(model, { cursorRow, cursorColumn, viewTop, viewLeft, waiting, finished });
    // Once the game has taken every scroll the page sent, its view is the one to follow.
    if (!queue.some((event) => event % 16 === SCROLL)) {
      reported.top = viewTop;
      reported.left = viewLeft;
    }
    schedule();
  }

  function drawRow(row, caretColumn) {
    const text = rows[row].padEnd(kColumns);
    const element = rowElements[row];
    if (caretColumn < 0) {
      element.textContent = text;
      return;
    }
    const caret = document.createElement('span');
    caret.className = 'caret';
    caret.textContent = text[caretColumn];
    element.replaceChildren(text.slice(0, caretColumn), caret, text.slice(caretColumn + 1));
  }

  function draw() {
    frame = 0;
    const caretRow = model.waiting && !model.finished ? model.cursorRow : -1;
    if (caretRow !== drawn.caretRow || model.cursorColumn !== drawn.caretColumn) {
      if (drawn.caretRow >= 0) dirtyRows.add(drawn.caretRow);
      if (caretRow >= 0) dirtyRows.add(caretRow);
      drawn.caretRow = caretRow;
      drawn.caretColumn = model.cursorColumn;
    }
    for (const row of dirtyRows) drawRow(row, row === caretRow ? model.cursorColumn : -1);
    dirtyRows.clear();
    if (viewMoved && !ended) {  // once the game is over, the view is the player's alone
      viewMoved = false;
      // Moved only where it does not already show the model's rows, so that a scroll the
      // player is making is not pulled back to a whole row.
      const shown = shownPosition();
      const before = { top: view.scrollTop, left: view.scrollLeft };
      if (shown.top !== model.viewTop) view.scrollTop = model.viewTop * metrics.line;
      if (shown.left !== model.viewLeft) view.scrollLeft = model.viewLeft * metrics.column;
      if (view.scrollTop !== before.top || view.scrollLeft !== before.left) {
        ownScroll = { top: view.scrollTop, left: view.scrollLeft };
      }
    }
  }

  // ---- Size: the font fits 117 columns into the width; the rows that fit are the view.
  const metrics = { line: 20, column: 9.6, rows: 0, columns: 0 };

  function measure() {
    const lineWidth = probe.getBoundingClientRect().width / 100;  // 117 columns at 1px
    if (lineWidth > 0) {
      const size = Math.min(kLargestFont, Math.floor((100 * view.clientWidth) / lineWidth) / 100);
      screen.style.fontSize = size + 'px';
    }
    const cell = rowElements[0].getBoundingClientRect();
    if (cell.height > 0) {
      metrics.line = cell.height;
      metrics.column = cell.width / kColumns;
    }
    const visibleRows = Math.max(1, Math.min(kRows, Math.floor(view.clientHeight / metrics.line + 0.01)));
    const visibleColumns = Math.max(1, Math.min(kColumns, Math.floor(view.clientWidth / metrics.column + 0.01)));
    if (visibleRows !== metrics.rows || visibleColumns !== metrics.columns) {
      metrics.rows = visibleRows;
      metrics.columns = visibleColumns;
      push(RESIZE, visibleRows * 256 + visibleColumns);
    }
    viewMoved = true;
    schedule();
  }

  // ---- Scrolling by the player: the scroll bars, the wheel, a finger.
  const reported = { top: 0, left: 0 };  // the model's view once it has taken what was sent
  // Where the page itself last scrolled the view: the scroll event that follows, which may
  // come after the game has moved on, is not the player's.
  let ownScroll = null;

  // The first row and column shown; scrolled to an end, the model's end.
  function shownPosition() {
    const bottom = view.scrollTop >= view.scrollHeight - view.clientHeight - 1;
    const right = view.scrollLeft >= view.scrollWidth - view.clientWidth - 1;
    return {
      top: bottom && view.scrollTop > 0 ? kRows - metrics.rows : Math.round(view.scrollTop / metrics.line),
      left: right && view.scrollLeft > 0 ? kColumns - metrics.columns : Math.round(view.scrollLeft / metrics.column),
    };
  }

  function pushSteps(count, less, more) {
    for (let i = 0; i < Math.min(Math.abs(count), kColumns); ++i) push(SCROLL, count < 0 ? less : more);
  }

  view.addEventListener('scroll', () => {
    if (ended) return;
    if (ownScroll && view.scrollTop === ownScroll.top && view.scrollLeft === ownScroll.left) {
      ownScroll = null;
      return;
    }
    ownScroll = null;
    const shown = shownPosition();
    pushSteps(shown.top - reported.top, LINE_UP, LINE_DOWN);
    pushSteps(shown.left - reported.left, COLUMN_LEFT, COLUMN_RIGHT);
    reported.top = shown.top;
    reported.left = shown.left;
  }, { passive: true });

  // ---- Keys.
  function selectedText() { return String(window.getSelection ? window.getSelection() : ''); }
  function focusKeys() { if (!ended && !errorBox.open) keys.focus({ preventScroll: true }); }

  // After the end the view is the page's own: the scroll keys move it directly.
  function scrollEndedView(command) {
    const page = Math.max(1, metrics.rows - 1) * metrics.line;
    const moves = {
      [LINE_UP]: [-metrics.line, 0], [LINE_DOWN]: [metrics.line, 0], [PAGE_UP]: [-page, 0], [PAGE_DOWN]: [page, 0],
      [COLUMN_LEFT]: [0, -metrics.column], [COLUMN_RIGHT]: [0, metrics.column],
    };
    if (command === TOP) view.scrollTo({ top: 0, left: 0, behavior: 'instant' });
    else if (command === BOTTOM) view.scrollTo({ top: view.scrollHeight, behavior: 'instant' });
    else view.scrollBy({ top: moves[command][0], left: moves[command][1], behavior: 'instant' });
  }

  document.addEventListener('keydown', (event) => {
    if (ended && SCROLL_KEYS.has(event.key) && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      scrollEndedView(SCROLL_KEYS.get(event.key));
      return;
    }
    if (ended || errorBox.open || event.isComposing || event.keyCode === 229) return;
    if (event.altKey || event.metaKey) return;
    if (event.ctrlKey) {
      if (event.key === 'Pause' || event.key === 'Cancel') {  // Ctrl+Break
        event.preventDefault();
        push(BREAK, 0);
        return;
      }
      const letter = /^Key[A-Z]$/.test(event.code) && !event.shiftKey ? event.code[3] : '';
      if (!letter) return;
      if (letter === 'C') {
        if (selectedText()) return;
        event.preventDefault();
        push(BREAK, 0);
      } else if (!BROWSER_CTRL_LETTERS.includes(letter)) {
        event.preventDefault();
        push(KEY, letter.charCodeAt(0) - 64);
      }
      return;
    }
    if (KEY_CODES.has(event.key)) {
      event.preventDefault();
      push(KEY, KEY_CODES.get(event.key));
    } else if (SCROLL_KEYS.has(event.key)) {
      event.preventDefault();
      push(SCROLL, SCROLL_KEYS.get(event.key));
    } else if (document.activeElement !== keys && [...event.key].length === 1) {
      // A character typed while the field has lost the focus (a click elsewhere).
      event.preventDefault();
      pushText(event.key);
      focusKeys();
    }
  });

  // Text arrives through the field's input events, whatever produced it; the field is
  // emptied each time. An input method's text comes when its composition ends.
  function takeText() {
    const text = keys.value;
    keys.value = '';
    pushText(text);
  }
  keys.addEventListener('beforeinput', (event) => {
    // On-screen keyboards often send Enter and Backspace as edits, not as keys.
    if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      event.preventDefault();
      push(KEY, ENTER);
    } else if (event.inputType === 'deleteContentBackward' && keys.value === '') {
      event.preventDefault();
      push(KEY, BACKSPACE);
    }
  });
  keys.addEventListener('input', (event) => { if (!event.isComposing) takeText(); });
  keys.addEventListener('compositionend', takeText);

  // A click or a tap on the text brings the keyboard (on a phone, the on-screen one), unless
  // it selected text to copy.
  view.addEventListener('click', () => { if (!selectedText()) focusKeys(); });

  // ---- The error box and the end.
  // Nothing more is awaited once the error box shows or the game is over: no caret.
  function stopWaiting() {
    model.waiting = false;
    if (frame) cancelAnimationFrame(frame);
    draw();
  }

  function showError(message) {
    stopWaiting();
    return new Promise((resolve) => {
      errorText.textContent = message;
      errorBox.addEventListener('close', () => resolve(), { once: true });
      errorBox.showModal();
      errorOk.focus();
    });
  }
  errorOk.addEventListener('click', () => errorBox.close());

  function end(code) {
    stopWaiting();  // the last picture first, then the word that the game is over
    ended = true;
    queue.length = 0;
    keys.blur();
    keys.disabled = true;
    status.textContent = 'Игра окончена: программа завершилась с кодом ' + code + '.';
    view.focus({ preventScroll: true });
  }

  new ResizeObserver(measure).observe(view);
  measure();
  focusKeys();

  return { setRow, setTitle, setState, poll, wait, showError, end };
})();
