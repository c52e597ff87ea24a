/**
 * @fileoverview The names the page's script shares with what Closure Compiler does not
 * see, so that it keeps them when it shortens the rest: the numbers the game sends at
 * start (web_host.cpp's PageProtocol, as JSON), kvPage, which the page's tests reach
 * from outside, and the browser's newer properties that Closure's own list may lack.
 * @externs
 */

/** @type {!Object} */
var kvPage;
kvPage.start;
kvPage.setText;
kvPage.setRow;
kvPage.addLines;
kvPage.setTitle;
kvPage.setState;
kvPage.poll;
kvPage.wait;
kvPage.showError;
kvPage.end;

/** @const */
var KvPageProtocol = {};
KvPageProtocol.kinds;
KvPageProtocol.sizeBase;
KvPageProtocol.character;
KvPageProtocol.key;
KvPageProtocol.scroll;
KvPageProtocol.resize;
KvPageProtocol.break;
KvPageProtocol.enter;
KvPageProtocol.escape;
KvPageProtocol.backspace;
KvPageProtocol.tab;
KvPageProtocol.ctrlA;
KvPageProtocol.lineUp;
KvPageProtocol.lineDown;
KvPageProtocol.pageUp;
KvPageProtocol.pageDown;
KvPageProtocol.columnLeft;
KvPageProtocol.columnRight;
KvPageProtocol.top;
KvPageProtocol.bottom;
KvPageProtocol.playing;
KvPageProtocol.waiting;
KvPageProtocol.finished;
KvPageProtocol.error;
KvPageProtocol.pause;
KvPageProtocol.menu;
KvPageProtocol.restart;
KvPageProtocol.number;

/** @const */
var KvBrowser = {};
KvBrowser.contentBoxSize;
KvBrowser.contentRect;
KvBrowser.inlineSize;
KvBrowser.blockSize;
KvBrowser.preventScroll;
KvBrowser.behavior;
KvBrowser.inputType;
KvBrowser.isComposing;
KvBrowser.replaceChildren;
KvBrowser.showModal;
KvBrowser.open;
KvBrowser.once;
KvBrowser.passive;
KvBrowser.returnValue;
