// The page's side of the browser console (web_host.h): the console's frames as text, the
// keys, the scroll bar, the live region, the error box and the end. kvPage is the one name
// it adds to the page. The event kinds, the key codes, the scroll commands, the frame's
// states and the waits' hints come from the game at start (start()), never written here.
//
// The text keeps a readable size: the browser's default on a desktop, a little less on a
// phone, larger with the browser's zoom. The page measures its cells in that font and
// tells the game how many rows and columns it shows; the game's frames come at that
// size (the buffer's rows where they fit, its paragraphs flowed to the width where
// not), and the page shows their rows as they are, one element each. The browser
// scrolls them; at every wait the view stands where the frame's top row says.
//
// The game is woken by the events themselves, and the screen is drawn on one animation
// frame after a change. The one timer is the caret's blink, which stops, lit, after
// kCaretRest without a key. Then the keys' field rests too (restField()): the browser
// blinks its own caret in a focused editable field, unseen but with a timer and a frame
// each blink, for as long as it has the focus.
//
// kvPage is declared in page_externs.js, for Closure Compiler to keep its name; here it is
// only assigned, which in the page's script (not strict at the top) makes it a global.
kvPage = (function () {
  'use strict';

  const kQueueLimit = 4096;  // events the game has not taken yet; a huge paste is cut here
  const kLogLimit = 400;     // lines kept in the live region; older ones go
  const kCaretBlink = 500;   // ms the caret stays on, then off
  const kCaretRest = 10000;  // ms without a key after which the caret stops blinking, lit
  const kProbeColumns = 100; // cells in the probe that measures the text's cell

  // Ctrl with these letters stays the browser's: select all, find, the address bar, new
  // windows and tabs, print, reload, paste, cut, close. Ctrl+C is the break key, or copy
  // while text is selected.
  const BROWSER_CTRL_LETTERS = 'AFGLNPRTVWX';

  const view = document.getElementById('view');
  const screen = document.getElementById('screen');
  const probe = document.getElementById('probe');
  const log = document.getElementById('log');
  const keys = document.getElementById('keys');
  const bar = document.getElementById('bar');
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const errorBox = document.getElementById('error');
  const errorText = document.getElementById('error-text');
  const errorOk = document.getElementById('error-ok');

  // The game's numbers (web_host.cpp's PageProtocol), once it has started.
  let P = null;
  let keyCodes = new Map();
  let scrollKeys = new Map();

  // ---- The events the game has not taken yet, and the waiting game's wake-up.
  const queue = [];
  let wake = null;
  let ended = false;

  function push(kind, value) {
    if (!P || ended || queue.length >= kQueueLimit) return;
    queue.push(kind + P.kinds * value);
    if (wake) {
      const resolve = wake;
      wake = null;
      resolve(queue.shift());
    }
  }
  function pushKey(kind, value) {
    restartBlink();
    push(kind, value);
  }
  function poll() { return queue.length ? queue.shift() : -1; }
  function wait() {
    if (queue.length) return Promise.resolve(queue.shift());
    return new Promise((resolve) => { wake = resolve; });
  }
  function pushText(text) {
    for (const ch of text.replace(/\r\n?/g, '\n')) {
      if (ch === '\n') pushKey(P.key, P.enter);
      else pushKey(P.character, ch.codePointAt(0));
    }
  }

  // ---- The screen: one element a row of the frame's text. The model is what the game
  // sent; an element is written only where what it shows differs from the model.
  let rows = [];          // the frame's rows, as sent
  let rowElements = [];   // in the order shown
  let drawnRows = [];     // what each element shows: its text and its caret's column
  let pendingShift = 0;   // rows the elements are still to move up (down, where negative)
  const model = { cursorRow: 0, cursorColumn: 0, top: 0, state: 0, hint: 0 };
  const pendingLines = [];
  let viewMoved = false;
  let frame = 0;

  function schedule() { if (!frame) frame = requestAnimationFrame(draw); }

  function start(protocol) {
    P = protocol;
    keyCodes = new Map([['Enter', P.enter], ['Escape', P.escape], ['Backspace', P.backspace], ['Tab', P.tab]]);
    scrollKeys = new Map([
      ['ArrowUp', P.lineUp], ['ArrowDown', P.lineDown], ['PageUp', P.pageUp], ['PageDown', P.pageDown],
      ['ArrowLeft', P.columnLeft], ['ArrowRight', P.columnRight], ['Home', P.top], ['End', P.bottom],
    ]);
    model.state = P.playing;
    model.hint = P.pause;
    probe.style.width = `${kProbeColumns}ch`;
    const observer = new ResizeObserver(sizesChanged);
    observer.observe(view);
    observer.observe(probe);
    window.addEventListener('beforeunload', (event) => {
      if (ended) return;
      event.preventDefault();
      event.returnValue = '';  // a game is in progress: the browser asks before leaving
    });
    focusPending = true;  // once laid out: focusing now would force a layout
  }

  // The text now has `count` rows; row i is what row i + shift was.
  function setText(count, shift) {
    const moved = new Array(count);
    for (let row = 0; row < count; ++row) {
      const was = row + shift;
      moved[row] = was >= 0 && was < rows.length ? rows[was] : '';
    }
    rows = moved;
    pendingShift += shift;
    schedule();
  }
  function setRow(row, text) {
    rows[row] = text;
    schedule();
  }
  // Paragraphs, each ended by a newline: a sentence printed over several lines is one.
  function addLines(text) {
    for (const line of text.split('\n').slice(0, -1)) if (line.trim()) pendingLines.push(line);
    schedule();
  }
  function setTitle(text) { document.title = text; }
  function setState(cursorRow, cursorColumn, top, state, hint) {
    viewMoved = true;
    Object.assign(model, { cursorRow, cursorColumn, top, state, hint });
    // Once the game has taken every scroll the page sent, its view is the one to follow.
    if (!scrollsPending()) reported.top = top;
    schedule();
  }
  function scrollsPending() { return queue.some((event) => event % P.kinds === P.scroll); }

  function drawRow(row, caretColumn) {
    const text = rows[row];
    const element = rowElements[row];
    if (caretColumn < 0) {
      element.textContent = text;
      return;
    }
    const caret = document.createElement('span');
    caret.className = 'caret';
    caret.textContent = text[caretColumn] || ' ';
    element.replaceChildren(text.slice(0, caretColumn).padEnd(caretColumn), caret, text.slice(caretColumn + 1));
  }

  function caretRow() { return model.state === P.waiting && !ended ? model.cursorRow : -1; }

  // The elements moved as the text moved, then as many as it has rows: those that left at
  // one end come in at the other, to be written again.
  function matchElements() {
    const shift = Math.max(-rowElements.length, Math.min(rowElements.length, pendingShift));
    pendingShift = 0;
    if (shift > 0) {
      const moved = rowElements.splice(0, shift);
      screen.append(...moved);
      rowElements = rowElements.concat(moved);
      drawnRows = drawnRows.slice(shift).concat(drawnRows.slice(0, shift));
    } else if (shift < 0) {
      const moved = rowElements.splice(shift);
      screen.prepend(...moved);
      rowElements = moved.concat(rowElements);
      drawnRows = drawnRows.slice(shift).concat(drawnRows.slice(0, shift));
    }
    if (rowElements.length < rows.length) {
      const fragment = document.createDocumentFragment();
      while (rowElements.length < rows.length) {
        const element = document.createElement('div');
        fragment.appendChild(element);
        rowElements.push(element);
        drawnRows.push('');
      }
      screen.appendChild(fragment);
    }
    while (rowElements.length > rows.length) {
      rowElements.pop().remove();
      drawnRows.pop();
    }
  }

  function draw() {
    frame = 0;
    if (sizes.changed) applySizes();
    matchElements();
    // Fewer rows may leave the view scrolled past the end: the browser brings it back, and
    // the scroll event of that is not the player's.
    const highest = Math.max(0, Math.floor(rows.length * metrics.line - metrics.viewHeight));
    if (scrolled.top > highest) {
      scrolled.top = highest;
      ownScroll = highest;
    }
    const caret = caretRow();
    for (let row = 0; row < rows.length; ++row) {
      const column = row === caret ? model.cursorColumn : -1;
      const key = column + ':' + rows[row];
      if (drawnRows[row] === key) continue;
      drawRow(row, column);
      drawnRows[row] = key;
    }
    if (caret >= 0) restartBlink(); else stopBlink();
    if (pendingLines.length) {
      const fragment = document.createDocumentFragment();
      for (const line of pendingLines) {
        const paragraph = document.createElement('p');
        paragraph.textContent = line;
        fragment.appendChild(paragraph);
      }
      pendingLines.length = 0;
      log.appendChild(fragment);
      while (log.childElementCount > kLogLimit) log.firstElementChild.remove();
    }
    if (ended) {
      if (revealEnd) showLastRows();
    } else if (viewMoved) {
      viewMoved = false;
      placeView();
    }
  }

  // ---- The caret: on and off by a timer while a key is awaited, lit and still after
  // kCaretRest without a key, so that a page left waiting runs nothing.
  let blinkTimer = 0;
  let blinkSince = 0;
  function restartBlink() {
    blinkSince = performance.now();
    wakeField();
    screen.classList.remove('caret-off');
    if (!blinkTimer) blinkTimer = setTimeout(blink, kCaretBlink);
  }
  function stopBlink() {
    clearTimeout(blinkTimer);
    blinkTimer = 0;
    wakeField();
    screen.classList.remove('caret-off');
  }
  function blink() {
    blinkTimer = 0;
    if (performance.now() - blinkSince >= kCaretRest || caretRow() < 0) {
      screen.classList.remove('caret-off');
      if (caretRow() >= 0) restField();
      return;
    }
    screen.classList.toggle('caret-off');
    blinkTimer = setTimeout(blink, kCaretBlink);
  }

  // The keys' field at rest is read-only: it keeps the focus, so nothing moves for the
  // player or a screen reader, but the browser has no caret of its own to blink in it. Any
  // key pressed makes it writable again before the key's text goes in (the text comes after
  // its keydown), so every key still arrives through the field as before; only text that
  // comes with no key at all (dictation) would find it read-only. Where there is a touch
  // screen the field never rests: making it read-only would hide the on-screen keyboard.
  const touchScreen = window.matchMedia('(any-pointer: coarse)');
  function restField() { if (!touchScreen.matches && !ended) keys.readOnly = true; }
  function wakeField() { if (keys.readOnly) keys.readOnly = false; }
  document.addEventListener('keydown', wakeField, true);

  // ---- Size. The resize observer gives the view's size and the size of a cell of the
  // text's font (the probe, kProbeColumns cells wide and a row high); they are used on the
  // next frame, never inside the observer's callback, and nothing is measured by forcing
  // a layout. The game is told the whole rows and columns that fit.
  const sizes = { changed: false, viewWidth: 0, viewHeight: 0, textWidth: 0, line: 0 };
  let focusPending = false;
  const metrics = { line: 20, viewHeight: 0, rows: 0, columns: 0 };

  function sizesChanged(entries) {
    for (const entry of entries) {
      const box = entry.contentBoxSize ? entry.contentBoxSize[0] : null;
      const width = box ? box.inlineSize : entry.contentRect.width;
      const height = box ? box.blockSize : entry.contentRect.height;
      if (entry.target === view) {
        sizes.viewWidth = width;
        sizes.viewHeight = height;
      } else {
        sizes.textWidth = width;
        sizes.line = height;
      }
    }
    sizes.changed = true;
    schedule();
    // The layout is fresh here, so taking the focus costs none; it changes no size.
    if (focusPending) {
      focusPending = false;
      focusKeys();
    }
  }

  function applySizes() {
    sizes.changed = false;
    if (sizes.line > 0) metrics.line = sizes.line;
    metrics.viewHeight = sizes.viewHeight;
    const cell = sizes.textWidth > 0 ? sizes.textWidth / kProbeColumns : metrics.line / 2;
    const fit = (length, unit) => Math.max(1, Math.min(P.sizeBase - 1, Math.floor(length / unit + 0.01)));
    const visibleRows = fit(sizes.viewHeight, metrics.line);
    const visibleColumns = fit(sizes.viewWidth, cell);
    if (visibleRows !== metrics.rows || visibleColumns !== metrics.columns) {
      metrics.rows = visibleRows;
      metrics.columns = visibleColumns;
      push(P.resize, visibleRows * P.sizeBase + visibleColumns);
    }
    viewMoved = true;
    revealEnd = revealEnd && ended;
  }

  // The first row shown in the view; scrolled to the end, the last view there is.
  function shownTop() {
    const top = scrolled.top;
    const highest = Math.max(0, rows.length - metrics.rows);
    if (top > 0 && top >= rows.length * metrics.line - metrics.viewHeight - 1) return highest;
    return Math.min(highest, Math.round(top / metrics.line));
  }

  // The view stands where the frame's top row says, once the game has taken every scroll
  // the page sent. Nothing moves where it already shows that row first, so that a scroll
  // the player is making is not pulled back to a whole row.
  function placeView() {
    if (scrollsPending() || shownTop() === model.top) return;
    scrollViewTo(model.top * metrics.line);
  }

  function scrollViewTo(top) {
    top = Math.max(0, Math.round(top));
    if (Math.abs(top - scrolled.top) < 1) return;
    view.scrollTop = top;
    scrolled.top = view.scrollTop;
    ownScroll = scrolled.top;
  }

  // ---- Scrolling by the player: the scroll bar, the wheel, a finger. The game is told
  // the rows scrolled, so that its view is where the player left the page's.
  const reported = { top: 0 };  // the game's view once it has taken what was sent
  const scrolled = { top: 0 };  // the view's scroll position, as last set or seen
  // Where the page itself last scrolled the view, or where the browser brings it back to
  // after the text got shorter: the scroll event that follows, which may come after the
  // game has moved on, is not the player's. The browser rounds the end to its own pixels.
  let ownScroll = null;
  const kOwnScrollSlack = 2;

  view.addEventListener('scroll', () => {
    scrolled.top = view.scrollTop;
    if (ownScroll !== null && Math.abs(scrolled.top - ownScroll) < kOwnScrollSlack) {
      ownScroll = null;
      return;
    }
    ownScroll = null;
    if (ended || !P) return;
    const top = shownTop();
    const steps = top - reported.top;
    for (let i = 0; i < Math.min(Math.abs(steps), rows.length); ++i) push(P.scroll, steps < 0 ? P.lineUp : P.lineDown);
    reported.top = top;
  }, { passive: true });

  // ---- Keys.
  function selectedText() { return String(window.getSelection ? window.getSelection() : ''); }
  function focusKeys() { if (!ended && !errorBox.open) keys.focus({ preventScroll: true }); }

  // After the end the view is the page's own: the scroll keys move it directly.
  function scrollEndedView(command) {
    revealEnd = false;
    const page = Math.max(1, metrics.rows - 1) * metrics.line;
    const moves = { [P.lineUp]: -metrics.line, [P.lineDown]: metrics.line, [P.pageUp]: -page, [P.pageDown]: page };
    if (command === P.top) view.scrollTo({ top: 0, behavior: 'instant' });
    else if (command === P.bottom) view.scrollTo({ top: view.scrollHeight, behavior: 'instant' });
    else if (command in moves) view.scrollBy({ top: moves[command], behavior: 'instant' });
  }

  document.addEventListener('keydown', (event) => {
    if (!P) return;
    if (ended && scrollKeys.has(event.key) && !event.ctrlKey && !event.altKey && !event.metaKey &&
        document.activeElement !== again) {
      event.preventDefault();
      scrollEndedView(scrollKeys.get(event.key));
      return;
    }
    if (ended || errorBox.open || event.isComposing || event.keyCode === 229) return;
    if (event.altKey || event.metaKey) return;
    if (event.ctrlKey) {
      if (event.key === 'Pause' || event.key === 'Cancel') {  // Ctrl+Break
        event.preventDefault();
        push(P.break, 0);
        return;
      }
      const letter = /^Key[A-Z]$/.test(event.code) && !event.shiftKey ? event.code[3] : '';
      if (!letter) return;
      if (letter === 'C') {
        if (selectedText()) return;
        event.preventDefault();
        push(P.break, 0);
      } else if (!BROWSER_CTRL_LETTERS.includes(letter)) {
        event.preventDefault();
        pushKey(P.key, P.ctrlA + letter.charCodeAt(0) - 65);
      }
      return;
    }
    if (keyCodes.has(event.key)) {
      event.preventDefault();
      pushKey(P.key, keyCodes.get(event.key));
    } else if (scrollKeys.has(event.key)) {
      event.preventDefault();
      push(P.scroll, scrollKeys.get(event.key));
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
    if (P) pushText(text);
  }
  keys.addEventListener('beforeinput', (event) => {
    if (!P) return;
    // On-screen keyboards often send Enter and Backspace as edits, not as keys.
    if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      event.preventDefault();
      pushKey(P.key, P.enter);
    } else if (event.inputType === 'deleteContentBackward' && keys.value === '') {
      event.preventDefault();
      pushKey(P.key, P.backspace);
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

  // After the end, the last rows printed stay in sight above the line that says so, until
  // the player scrolls (a scroll event alone may be the browser's own, after a resize).
  let revealEnd = false;
  for (const type of ['wheel', 'touchstart', 'pointerdown']) {
    view.addEventListener(type, () => { revealEnd = false; }, { passive: true });
  }
  function showLastRows() {
    const last = model.cursorColumn > 0 ? model.cursorRow : model.cursorRow - 1;
    if (last < 0) return;
    const bottom = (last + 1) * metrics.line;
    if (bottom > scrolled.top + metrics.viewHeight + 0.5) scrollViewTo(Math.ceil(bottom - metrics.viewHeight));
  }

  function end(code) {
    stopWaiting();  // the last picture first, then the word that the game is over
    ended = true;
    revealEnd = true;
    queue.length = 0;
    keys.blur();
    keys.disabled = true;
    status.textContent = 'Игра окончена. ';
    const exitCode = document.createElement('span');
    exitCode.className = 'exit-code';
    exitCode.textContent = '(код выхода ' + code + ')';
    status.append(exitCode);
    again.hidden = false;
    bar.classList.add('ended');
    view.focus({ preventScroll: true });
    schedule();
  }
  // A new game: the page as it was at its start.
  again.addEventListener('click', () => location.reload());

  return { start, setText, setRow, addLines, setTitle, setState, poll, wait, showError, end };
})();
