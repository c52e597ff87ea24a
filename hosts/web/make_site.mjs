// Makes the web page's folder, for any static web server: the page (index.html, the game
// built by Emscripten, self-contained), its web app manifest, the icons the manifest
// names and the service worker, with a digest of the rest as its version.
// Usage: node make_site.mjs PAGE.html FOLDER
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const [pagePath, folder] = process.argv.slice(2);
const here = path.dirname(fileURLToPath(import.meta.url));
const files = new Map([
  ['index.html', pagePath],
  ['manifest.webmanifest', path.join(here, 'manifest.webmanifest')],
  ['icon-192.png', path.join(here, 'icons', 'icon-192.png')],
  ['icon-512.png', path.join(here, 'icons', 'icon-512.png')],
]);
fs.rmSync(folder, { recursive: true, force: true });
fs.mkdirSync(folder, { recursive: true });
const digest = crypto.createHash('sha256');
for (const [name, source] of files) {
  const bytes = fs.readFileSync(source);
  digest.update(name).update(bytes);
  fs.writeFileSync(path.join(folder, name), bytes);
}
const worker = fs.readFileSync(path.join(here, 'service_worker.js'), 'utf8');
if (!worker.includes('@VERSION@')) {
  console.error(`${path.join(here, 'service_worker.js')}: no @VERSION@ to put the version in`);
  process.exit(1);
}
fs.writeFileSync(path.join(folder, 'sw.js'), worker.replace('@VERSION@', digest.digest('hex').slice(0, 16)));
