// The WebAssembly, put in the page gzipped and as base64 (pack_page.mjs, #kv-wasm): unpacked
// here with the browser's DecompressionStream, then given to Emscripten, which waits for it
// before main starts. A browser that cannot unpack it, or a damaged module, is told in the
// page's status line (#status; the body where there is none), in the player's words; the
// browser's own account of the failure goes to its console.
(function () {
  'use strict';
  const packed = document.getElementById('kv-wasm');
  if (!packed) return;  // a page left with the module as Emscripten put it in
  const tooOld = 'этот браузер слишком старый. Откройте страницу в более новом';

  // The module's bytes, as they are unpacked. The browser decodes the base64 itself:
  // decoding it in script cost about as much as the rest of the page's start. Where it
  // can at once (Uint8Array.fromBase64) that saves a data: URL's trip to the network.
  function unpack(text) {
    if (typeof DecompressionStream !== 'function') return Promise.reject(tooOld);
    const decode = Uint8Array['fromBase64'];
    const gzipped = typeof decode === 'function'
      ? Promise.resolve(new Response(decode(text)))
      : fetch('data:application/octet-stream;base64,' + text);
    return gzipped.then((response) => response.body.pipeThrough(new DecompressionStream('gzip')));
  }
  // Compiled while it is unpacked, where the browser can.
  function instantiate(module, imports) {
    if (typeof WebAssembly.instantiateStreaming === 'function') {
      const wasm = new Response(module, { 'headers': { 'Content-Type': 'application/wasm' } });
      return WebAssembly.instantiateStreaming(wasm, imports);
    }
    return new Response(module).arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports));
  }
  function notStarted(error) {
    if (error !== tooOld) console.error(error);
    const why = error === tooOld ? tooOld : 'браузер не смог загрузить ее код — возможно, страница повреждена';
    const where = document.getElementById('status') || document.body;
    where.textContent = 'Игра не запустилась: ' + why + '.';
    // The line stands in the bar below the view, which is shown only once a game is over.
    const bar = document.getElementById('bar');
    if (bar) bar.classList.add('ended');
  }

  Module['instantiateWasm'] = (imports, receive) => {
    unpack(packed.textContent)
      .then((module) => instantiate(module, imports))
      .then((result) => receive(result['instance']), notStarted);
    return {};
  };
})();
