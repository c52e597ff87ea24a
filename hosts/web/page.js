// The page's side of the browser console (web_host.h): the console's frames as text, the
// keys, the options and the keypad to tap or click, the scroll bar, the live region, the
// error box and the end. kvPage is the one name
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
  // while text is selected (which clears the selection, once the browser has copied it).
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
  const pad = document.getElementById('pad');
  const padBack = document.getElementById('pad-back');
  const padEnter = document.getElementById('pad-enter');
  const padGo = document.getElementById('pad-go');
  const padAgain = document.getElementById('pad-again');
  const padQuit = document.getElementById('pad-quit');
  const padKeyboard = document.getElementById('pad-keyboard');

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
  // Text typed, pasted or dictated: a character each, a line break as Enter. Only what the
  // queue can still hold is looked at (an event is at most two of the text's UTF-16 units),
  // and the caret's blink restarts once, so that a paste of megabytes costs no more than
  // one of a few thousand characters.
  function pushText(text) {
    if (!P || ended) return;
    const room = kQueueLimit - queue.length;
    if (room <= 0 || !text) return;
    let count = 0;
    for (const ch of text.slice(0, 2 * room + 1).replace(/\r\n?/g, '\n')) {
      if (count++ === room) break;
      if (ch === '\n') push(P.key, P.enter);
      else push(P.character, ch.codePointAt(0));
    }
    restartBlink();
  }

  // ---- The screen: one element a row of the frame's text. The model is what the game
  // sent; an element is written only where what it shows differs from the model. Each
  // element keeps what it shows (kvShown: its caret's column and text) and what it is
  // (kvTag: a row of the text, an option's first row, or one its text goes on in).
  let rows = [];          // the frame's rows, as sent
  let rowElements = [];   // in the order shown
  let pendingShift = 0;   // rows the elements are still to move up (down, where negative)
  const model = { cursorRow: 0, cursorColumn: 0, top: 0, state: 0, hint: 0, choices: [], choiceOf: [] };
  let choicesText = '';
  let choicesChanged = false;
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
    window.addEventListener('beforeunload', (event) => {
      if (ended) return;
      event.preventDefault();
      event.returnValue = '';  // a game is in progress: the browser asks before leaving
    });
    // Where the page has been laid out already, the game hears its size before it prints;
    // else it hears it from the first layout. Either way no row is drawn at another size
    // (draw()): the first frame shown is the game's at the page's size.
    if (sizes.changed) applySizes();
    focusPending = true;
    schedule();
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
  // The cursor, the view's top row, the state, what the wait is for, and its options as
  // JSON ([first row, rows, keys] each), or '' for none.
  function setState(cursorRow, cursorColumn, top, state, hint, choices) {
    viewMoved = true;
    sizeSent = false;
    Object.assign(model, { cursorRow, cursorColumn, top, state, hint });
    if (choices !== choicesText) {
      choicesText = choices;
      choicesChanged = true;
      model.choices = choices ? JSON.parse(choices).map(([first, count, keys]) => ({ first, count, keys })) : [];
    }
    // Once the game has taken every scroll the page sent, its view is the one to follow.
    if (!scrollsPending()) reported.top = top;
    schedule();
  }
  function scrollsPending() { return queue.some((event) => event % P.kinds === P.scroll); }

  function drawRow(element, text, caretColumn) {
    if (caretColumn < 0) {
      element.textContent = text;
      return;
    }
    const caret = document.createElement('span');
    caret.className = 'caret';
    caret.textContent = text[caretColumn] || ' ';
    element.replaceChildren(text.slice(0, caretColumn).padEnd(caretColumn), caret, text.slice(caretColumn + 1));
  }

  function waiting() { return model.state === P.waiting && !ended; }
  function caretRow() { return waiting() ? model.cursorRow : -1; }

  // The elements moved as the text moved, then as many as it has rows: those that left at
  // one end come in at the other, to be written again.
  function matchElements() {
    const shift = Math.max(-rowElements.length, Math.min(rowElements.length, pendingShift));
    pendingShift = 0;
    if (shift > 0) {
      const moved = rowElements.splice(0, shift);
      screen.append(...moved);
      rowElements = rowElements.concat(moved);
    } else if (shift < 0) {
      const moved = rowElements.splice(shift);
      screen.prepend(...moved);
      rowElements = moved.concat(rowElements);
    }
    if (rowElements.length < rows.length) {
      const fragment = document.createDocumentFragment();
      while (rowElements.length < rows.length) {
        const element = document.createElement('div');
        element.setAttribute('aria-hidden', 'true');
        element.kvShown = '';
        element.kvTag = '';
        fragment.appendChild(element);
        rowElements.push(element);
      }
      screen.appendChild(fragment);
    }
    while (rowElements.length > rows.length) rowElements.pop().remove();
  }

  // What each row is while a key is awaited: the options' rows by the option's number in
  // the list, its first row marked.
  function tagRows() {
    model.choiceOf = new Array(rows.length).fill(-1);
    if (!waiting()) return;
    model.choices.forEach((choice, index) => {
      for (let row = choice.first; row < Math.min(rows.length, choice.first + choice.count); ++row) {
        model.choiceOf[row] = index;
      }
    });
  }
  function tagOf(row) {
    const index = model.choiceOf[row];
    if (index < 0) return '';
    return (model.choices[index].first === row ? 'first ' : 'more ') + index;
  }
  // An option's first row is a button that says the whole option; the rest of the text is
  // for the eye only.
  function tagRow(element, row, tag) {
    element.kvTag = tag;
    element.classList.toggle('option', tag !== '');
    if (tag.startsWith('first')) {
      const choice = model.choices[model.choiceOf[row]];
      element.setAttribute('role', 'button');
      element.tabIndex = 0;
      element.setAttribute('aria-label', rows.slice(choice.first, choice.first + choice.count).map((text) => text.trim()).join(' '));
      element.removeAttribute('aria-hidden');
    } else {
      element.removeAttribute('role');
      element.removeAttribute('tabindex');
      element.removeAttribute('aria-label');
      element.setAttribute('aria-hidden', 'true');
    }
  }

  function draw() {
    frame = 0;
    // The game's rows wait for the page's first layout, which gives the first size.
    if (!metrics.rows) return;
    // Nothing has changed since that layout: taking the focus costs none.
    if (focusPending) {
      focusPending = false;
      if (!fingers.matches) focusKeys();  // a touch screen's keyboard comes only when asked for
    }
    // The keypad coming or going changes the view's size: the rows wait for the game's
    // frame at the size that follows, as they do for any size sent that it has not
    // answered yet.
    if (showPad() || sizeSent) return;
    matchElements();
    // Fewer rows may leave the view scrolled past the end: the browser brings it back, and
    // the scroll event of that is not the player's.
    const highest = Math.max(0, Math.floor(rows.length * metrics.line - metrics.viewHeight));
    if (scrolled.top > highest) {
      scrolled.top = highest;
      ownScroll = highest;
    }
    const wasLit = choicesChanged ? -1 : lit;
    light(-1);
    tagRows();
    const caret = caretRow();
    for (let row = 0; row < rows.length; ++row) {
      const element = rowElements[row];
      const column = row === caret ? model.cursorColumn : -1;
      const shown = column + ':' + rows[row];
      const written = element.kvShown !== shown;
      if (written) {
        drawRow(element, rows[row], column);
        element.kvShown = shown;
      }
      const tag = tagOf(row);
      if (element.kvTag !== tag || (tag !== '' && (written || choicesChanged))) tagRow(element, row, tag);
    }
    choicesChanged = false;
    light(wasLit);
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
    siteLater();
  }

  // ---- Choosing by pointing: an option, the text at a pause or the restart prompt, the
  // keypad. What a choice does is the keys the game already takes.
  let lit = -1;  // the option shown under the pointer or with the focus
  let litRows = [];
  function light(index) {
    if (index === lit) return;
    for (const element of litRows) element.classList.remove('lit');
    litRows = [];
    lit = index;
    const choice = model.choices[index];
    if (!choice) return;
    for (let row = choice.first; row < Math.min(rowElements.length, choice.first + choice.count); ++row) {
      rowElements[row].classList.add('lit');
      litRows.push(rowElements[row]);
    }
  }
  function choiceAt(node) {
    const element = node instanceof Element ? node.closest('#screen > div') : null;
    const row = element ? rowElements.indexOf(element) : -1;
    return row >= 0 && waiting() ? model.choiceOf[row] : -1;
  }
  function pushKeys(text) {
    for (const ch of text) {
      if (ch === '\r') pushKey(P.key, P.enter);
      else if (ch === '\b') pushKey(P.key, P.backspace);
      else pushKey(P.character, ch.codePointAt(0));
    }
  }
  // An option's keys (at the typed number, they take back what was typed first).
  function choose(index) {
    pushKeys(model.choices[index].keys);
    light(-1);
  }
  screen.addEventListener('pointerover', (event) => light(choiceAt(event.target)));
  screen.addEventListener('pointerout', (event) => { if (!screen.contains(event.relatedTarget)) light(-1); });
  screen.addEventListener('focusin', (event) => light(choiceAt(event.target)));
  screen.addEventListener('focusout', () => light(-1));

  // A click or a tap on the text: an option chooses it, the text at a pause goes on, at the
  // restart prompt it starts again. Without a touch screen it brings the keys' field the
  // focus, so that typing goes on; a click that selected text to copy does nothing else.
  view.addEventListener('click', (event) => {
    if (selectedText()) return;
    if (waiting()) {
      const index = choiceAt(event.target);
      if (index >= 0) choose(index);
      else if (model.hint === P.pause || model.hint === P.restart) pushKey(P.character, 32);
    }
    if (!fingers.matches) focusKeys();
  });

  // The keypad: on a touch screen all through the game, with what the wait takes; with a
  // mouse where a click on the text is not enough. Returns whether it came or went.
  const fingers = window.matchMedia('(pointer: coarse)');
  const padWaits = new Map();
  let padWait = null;
  function showPad() {
    if (padWaits.size === 0) {
      for (const name of ['pause', 'menu', 'restart', 'number']) padWaits.set(P[name], name);
    }
    const wait = waiting() ? padWaits.get(model.hint) : '';
    const shown = !ended && (fingers.matches || wait === 'restart' ||
                             ((wait === 'menu' || wait === 'number') && model.choices.length === 0));
    if (pad.classList.contains('touch') !== fingers.matches) pad.classList.toggle('touch', fingers.matches);
    if (wait !== padWait) {
      padWait = wait;
      pad.setAttribute('data-wait', wait);
    }
    if (pad.hidden !== shown) return false;
    pad.hidden = !shown;
    return true;
  }
  fingers.addEventListener('change', schedule);
  pad.addEventListener('click', (event) => {
    const button = event.target instanceof Element ? event.target.closest('button') : null;
    if (!button || !waiting()) return;
    if (button.hasAttribute('data-key')) pushKeys(button.getAttribute('data-key'));
    else if (button === padBack) pushKey(P.key, P.backspace);
    else if (button === padEnter) pushKey(P.key, P.enter);
    else if (button === padGo || button === padAgain) pushKey(P.character, 32);
    else if (button === padQuit) pushKey(P.key, P.escape);
    else if (button === padKeyboard) keys.focus({ preventScroll: true });  // the phone's own keyboard
  });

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
  // text's font (the probe, kProbeColumns cells wide and a row high), from the page's
  // first layout on, before the game has started; nothing is measured by forcing a
  // layout. The game is told the whole rows and columns that fit, from the observer's
  // callback (which only sends it; the page changes on the next frame).
  const sizes = { changed: false, viewWidth: 0, viewHeight: 0, textWidth: 0, line: 0 };
  let focusPending = false;
  let sizeSent = false;  // a size the game has not answered with a frame yet
  const metrics = { line: 20, viewHeight: 0, rows: 0, columns: 0 };  // rows: 0 until sent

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
    if (!P) return;  // start() sends it
    applySizes();
    schedule();
  }
  probe.style.width = `${kProbeColumns}ch`;
  const resizes = new ResizeObserver(sizesChanged);
  resizes.observe(view);
  resizes.observe(probe);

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
      sizeSent = !ended;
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

  // While options are offered, Tab and Shift+Tab go through them and back to the keys'
  // field, and Enter or Space chooses the one with the focus; a keypad button takes its
  // own Enter and Space. Returns whether the key was one of these.
  function optionKey(event) {
    const focused = choiceAt(document.activeElement);
    if (event.key === 'Tab' && waiting() && model.choices.length) {
      event.preventDefault();
      const buttons = model.choices.map((choice) => rowElements[choice.first]).filter(Boolean);
      const next = buttons.indexOf(document.activeElement) + (event.shiftKey ? -1 : 1);
      const from = document.activeElement === keys || next < -1 ? (event.shiftKey ? buttons.length - 1 : 0) : next;
      if (from >= 0 && from < buttons.length) buttons[from].focus();
      else focusKeys();
      return true;
    }
    if (event.key !== 'Enter' && event.key !== ' ') return false;
    if (focused >= 0) {
      event.preventDefault();
      choose(focused);
      focusKeys();
      return true;
    }
    return pad.contains(document.activeElement);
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
    if (!event.ctrlKey && optionKey(event)) return;
    if (event.ctrlKey) {
      if (event.key === 'Pause' || event.key === 'Cancel') {  // Ctrl+Break
        event.preventDefault();
        push(P.break, 0);
        return;
      }
      const letter = /^Key[A-Z]$/.test(event.code) && !event.shiftKey ? event.code[3] : '';
      if (!letter) return;
      if (letter === 'C') {
        if (selectedText()) {
          setTimeout(() => window.getSelection().removeAllRanges());
          return;
        }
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
  // A paste goes to the game as it comes, never into the field, which would hold and lay
  // out all of it first.
  document.addEventListener('paste', (event) => {
    if (!P || ended || errorBox.open || !event.clipboardData) return;
    event.preventDefault();
    pushText(event.clipboardData.getData('text/plain'));
  });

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
    sizeSent = false;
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
    showPad();  // gone with the game
    view.focus({ preventScroll: true });
    schedule();
  }
  // A new game: the page as it was at its start.
  again.addEventListener('click', () => location.reload());

  // Served over http (localhost, or https), the page installs as an app: its manifest, and
  // its service worker, which keeps it for play with no network. Neither is needed for the
  // first frame, so both come after it (siteLater()). Opened from the disk it plays as it is.
  let siteAsked = false;
  function siteLater() {
    if (siteAsked) return;
    siteAsked = true;
    if (!/^https?:$/.test(location.protocol)) return;
    setTimeout(() => {  // after the frame being drawn
      const manifest = document.createElement('link');
      manifest.rel = 'manifest';
      manifest.href = 'manifest.webmanifest';
      document.head.append(manifest);
      if (navigator.serviceWorker) navigator.serviceWorker.register('sw.js').catch((error) => console.error(error));
    });
  }

  return { start, setText, setRow, addLines, setTitle, setState, poll, wait, showError, end };
})();
