// The picture of the page for the README: the game at the wish list, a number typed.
// Usage: node screenshot.mjs PATH_TO_KVARBUNYA_HTML OUTPUT_PNG
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, open, press, readTranscript, waitForPrompt } from './browser.mjs';

const [pagePath, output] = process.argv.slice(2);
const here = path.dirname(fileURLToPath(import.meta.url));
const steps = readTranscript(path.join(here, '..', 'e2e', 'happy_ending.txt'));
const wishList = steps.findIndex((step) => step.key === '2\n');

const browser = await launch();
try {
  const page = await open(browser, pagePath, { viewport: { width: 1000, height: 640 } });
  for (const { lines, key } of steps.slice(0, wishList)) {
    await waitForPrompt(page, lines);
    await press(page, key);
  }
  await waitForPrompt(page, steps[wishList].lines);
  await page.keyboard.type('2');
  // The caret blinks; in the picture it is on.
  await page.addStyleTag({ content: '.caret-off .caret::after { visibility: visible; }' });
  await page.waitForFunction(() => document.querySelector('#screen .caret')?.parentElement.textContent.trimEnd() === '2',
                             { polling: 'mutation', timeout: 5000 });
  await page.screenshot({ path: output, captureBeyondViewport: false });
  console.log(`${output}: ${await page.title()}`);
} finally {
  await browser.close();
}
