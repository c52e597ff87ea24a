// The page's figures, printed, never asserted: its size, the time from load to the title
// screen (median of several loads), layouts forced before it, the processor time of the
// browser at rest at the title, how many rows are written to play the happy ending, per
// key: sent by the game, and written into the page's row elements; and the script's time
// per key over the happy ending (the renderer's ScriptDuration, which takes in the game's
// WebAssembly). Each has its floor beside it where there is one: the bare page built the
// same way (tests/web/bare_page.cpp) for the size and the load, and rows_only.html, which
// applies the rows the game sent for each key with script alone, for the script per key.
// Usage: node measure.mjs PATH_TO_KVARBUNYA_HTML [LOADS] [PATH_TO_BARE_PAGE_HTML]
//   (the bare page: by default build-web/tests/kv_web_bare_page.html beside the game's)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launch, open, press, readTranscript, waitForPrompt } from './browser.mjs';
import { countRowWrites, cpuNs, cpuSpent, median, scriptTime, sleep } from './page_figures.mjs';

const [pagePath, loadsArgument, bareArgument] = process.argv.slice(2);
const loads = Number(loadsArgument || 15);
const here = path.dirname(fileURLToPath(import.meta.url));
const barePath = bareArgument || path.join(path.dirname(pagePath), 'tests', 'kv_web_bare_page.html');
const hasBare = fs.existsSync(barePath);
const rowsOnlyPath = path.join(here, 'rows_only.html');
const scriptRuns = 3;
const steps = readTranscript(path.join(here, '..', 'e2e', 'happy_ending.txt'));

// Opens a page that is no game and waits until `ready` holds in it.
async function openPlain(browser, file, ready, beforeLoad, argument) {
  const page = await browser.newPage();
  await page.bringToFront();
  await page.setViewport({ width: 1366, height: 768 });
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad, argument);
  await page.goto(pathToFileURL(path.resolve(file)).href);
  await page.waitForFunction(ready, { polling: 'mutation', timeout: 10000 });
  return page;
}
const bareReady = () => document.querySelector('#screen > div')?.textContent === '        КВАРБУНЯ';
const titleReady = () => document.querySelector('#screen .caret') &&
  document.querySelector('#screen > div').textContent.trimEnd() === '        КВАРБУНЯ';

const browser = await launch();
try {
  // The loads of the game's page and of the bare one take turns, so that both see the same machine.
  const times = [];
  const bareTimes = [];
  for (let i = 0; i < loads; ++i) {
    const page = await open(browser, pagePath, { viewport: { width: 1366, height: 768 } });
    times.push(await page.evaluate(() => performance.now()));
    await page.close();
    if (!hasBare) continue;
    const bare = await openPlain(browser, barePath, bareReady);
    bareTimes.push(await bare.evaluate(() => performance.now()));
    await bare.close();
  }
  times.sort((a, b) => a - b);
  // Layouts that a script forced before the title screen: the trace gives such a layout
  // the script's stack.
  const traced = await browser.newPage();
  await traced.setViewport({ width: 1366, height: 768 });
  await traced.tracing.start({ categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline.stack'] });
  await traced.goto(pathToFileURL(path.resolve(pagePath)).href);
  await traced.waitForFunction(() => document.querySelector('#screen .caret'), { polling: 'mutation', timeout: 10000 });
  const trace = JSON.parse(Buffer.from(await traced.tracing.stop()).toString('utf8'));
  const forced = trace.traceEvents.filter((event) => event.name === 'Layout' && event.args?.beginData?.stackTrace?.length);
  const forcedBy = [...new Set(forced.map((event) => event.args.beginData.stackTrace[0].functionName || '(anonymous)'))];
  await traced.close();
  // Idle: the title screen left alone for 10 s (the caret blinks, then stops), then the
  // processor time of every browser process over the next 10 s.
  const idle = await open(browser, pagePath, { viewport: { width: 1366, height: 768 } });
  await sleep(10500);
  const idleBefore = cpuNs(browser);
  await sleep(10000);
  const idleMs = cpuSpent(idleBefore, cpuNs(browser)) / 1e6;
  await idle.close();
  // The same for the bare page, which runs nothing once it has shown its line.
  let bareIdleMs = 0;
  if (hasBare) {
    const bareIdle = await openPlain(browser, barePath, bareReady);
    await sleep(10500);
    const bareBefore = cpuNs(browser);
    await sleep(10000);
    bareIdleMs = cpuSpent(bareBefore, cpuNs(browser)) / 1e6;
    await bareIdle.close();
  }
  // The happy ending played once: the rows the game sends and the writes into the page's
  // row elements from the title screen on, and what the game sent for each key, for
  // rows_only.html.
  const page = await open(browser, pagePath, { viewport: { width: 1366, height: 768 }, beforeLoad: countRowWrites });
  const atTitle = await page.evaluate(() => window.kvWrites.length);
  for (const { lines, key } of steps.slice(0, -1)) {
    await waitForPrompt(page, lines);
    await page.evaluate((count) => window.kvRecorded.push({ keys: count, calls: [] }), [...key].length);
    await press(page, key);
  }
  await waitForPrompt(page, steps.at(-1).lines);
  const writes = await page.evaluate(() => window.kvWrites.length) - atTitle;
  const recorded = { rowCount: await page.evaluate(() => document.querySelectorAll('#screen > div').length),
                     list: await page.evaluate(() => window.kvRecorded) };
  // The first step holds what came before the first key: the title screen's rows.
  const sent = recorded.list.slice(1).flatMap((step) => step.calls).filter((call) => call[0] === 'row').length;
  const keys = steps.length - 1;
  await page.close();
  // The script per key: the game's page and rows_only.html, in turns.
  const gameScript = [];
  const floorScript = [];
  for (let i = 0; i < scriptRuns; ++i) {
    const game = await open(browser, pagePath, { viewport: { width: 1366, height: 768 } });
    gameScript.push(await scriptTime(game, steps) / keys);
    await game.close();
    const floor = await openPlain(browser, rowsOnlyPath, titleReady, (value) => { window.kvSteps = value; }, recorded);
    floorScript.push(await scriptTime(floor, steps) / keys);
    await floor.close();
  }
  const ratio = (value, floor) => `${(value / floor).toFixed(2)} ×`;
  const size = fs.statSync(pagePath).size;
  const bareSize = hasBare ? fs.statSync(barePath).size : 0;
  console.log(`size: ${size} bytes` + (hasBare ? `; the bare page ${bareSize} bytes, ${ratio(size, bareSize)}` : ''));
  console.log(`load to the title screen: median ${times[times.length >> 1].toFixed(0)} ms of ${loads} ` +
              `(${times[0].toFixed(0)} to ${times.at(-1).toFixed(0)})` +
              (hasBare ? `; the bare page ${median(bareTimes).toFixed(0)} ms, ${ratio(median(times), median(bareTimes))}` : ''));
  console.log(`script per key over the happy ending: median ${median(gameScript).toFixed(3)} ms of ${scriptRuns} ` +
              `(${Math.min(...gameScript).toFixed(3)} to ${Math.max(...gameScript).toFixed(3)}); the rows alone ` +
              `${median(floorScript).toFixed(3)} ms (${Math.min(...floorScript).toFixed(3)} to ` +
              `${Math.max(...floorScript).toFixed(3)}), ${ratio(median(gameScript), median(floorScript))}`);
  console.log(`processor time of all browser processes, 10 s at the title after 10 s without a key: ${idleMs.toFixed(1)} ms` +
              (hasBare ? `; the bare page ${bareIdleMs.toFixed(1)} ms` : ''));
  console.log(`layouts forced by script before the title screen: ${forced.length}` +
              (forced.length ? ` (in ${forcedBy.join(', ')})` : ''));
  console.log(`rows sent by the game for the happy ending: ${sent} for ${keys} keys, ${(sent / keys).toFixed(1)} a key`);
  console.log(`rows written into the page: ${writes}, ${(writes / keys).toFixed(1)} a key`);
} finally {
  await browser.close();
}
