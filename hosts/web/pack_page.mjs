// Packs a page that Emscripten made with everything inside (-sSINGLE_FILE): its
// WebAssembly, there as base64 of the bare module, is taken out of the script and put back
// gzipped, as base64, in a script element of its own (#kv-wasm) that the browser does not
// run; page.js unpacks it with the browser's DecompressionStream. A page without the
// module inside is an error, never left as it is.
// Usage: node pack_page.mjs PAGE.html
import fs from 'node:fs';
import zlib from 'node:zlib';

const [pagePath] = process.argv.slice(2);
const page = fs.readFileSync(pagePath, 'utf8');
const prefix = 'data:application/octet-stream;base64,';
const embedded = new RegExp(`(["'])${prefix}([A-Za-z0-9+/=]+)\\1`, 'g');
const found = [...page.matchAll(embedded)];
if (found.length !== 1) {
  console.error(`${pagePath}: expected one embedded WebAssembly module, found ${found.length}`);
  process.exit(1);
}
const module = Buffer.from(found[0][2], 'base64');
if (module.subarray(0, 4).toString('latin1') !== '\0asm') {
  console.error(`${pagePath}: what is embedded is not a WebAssembly module`);
  process.exit(1);
}
const scriptAt = page.lastIndexOf('<script>', found[0].index);
if (scriptAt < 0) {
  console.error(`${pagePath}: the embedded module is not inside a script element`);
  process.exit(1);
}
const packed = zlib.gzipSync(module, { level: 9 }).toString('base64');
const quote = found[0][1];
const result = page.slice(0, scriptAt) +
  `<script id="kv-wasm" type="application/gzip">${packed}</script>\n` +
  page.slice(scriptAt, found[0].index) + quote + prefix + quote +
  page.slice(found[0].index + found[0][0].length);
fs.writeFileSync(pagePath, result);
