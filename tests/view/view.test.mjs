// The viewer in a real browser, as a designer uses it: `casework view` serves the demo, headless Chromium
// opens the page, taps the case file, answers the witness with the mouse, and the page must show the
// typed line on the canvas and the answer's effect in the transcript panel. The timeline saved from the
// page must then replay with `casework play --expect` to the transcript the page showed.
//
//   node tests/view/view.test.mjs CASEWORK_BINARY OUTPUT_FOLDER
//
// Writes OUTPUT_FOLDER/viewer.png (the screenshot in docs/viewer.md), saved.timeline and page.transcript,
// and prints the page's draw time over 600 frames. Chromium is the one on PATH (Debian's `chromium`).
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

const [tool, outDir] = process.argv.slice(2).map((p) => resolve(p));
if (!tool || !outDir) {
  console.error('usage: node view.test.mjs CASEWORK_BINARY OUTPUT_FOLDER');
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });
const root = resolve(new URL('../..', import.meta.url).pathname);
// A copy of the demo, so that the test can edit one of its files while the page shows it.
const demoFolder = join(outDir, 'demo');
rmSync(demoFolder, { recursive: true, force: true });
cpSync(join(root, 'examples/demo'), demoFolder, { recursive: true });
const demo = join(demoFolder, 'game.json');
let passed = 0;
let failed = 0;
function check(what, ok, detail = '') {
  if (ok) ++passed;
  else ++failed;
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}${ok || !detail ? '' : `\n  ${detail}`}`);
}

// The server: its first stdout line is the page's URL.
const server = spawn(tool, ['view', demo, '--fresh'], { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((done, fail) => {
  const lines = createInterface({ input: server.stdout });
  lines.once('line', done);
  server.once('exit', (code) => fail(new Error(`casework view exited with ${code} before listening`)));
  setTimeout(() => fail(new Error('casework view printed no URL within 10 s')), 10000);
});
check('the first stdout line is a loopback URL', /^http:\/\/127\.0\.0\.1:\d+\/$/.test(url), url);

const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({ executablePath, headless: true, args: ['--no-sandbox'] });
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 }, acceptDownloads: true });
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e.message));
  await page.goto(url);
  await page.waitForFunction(() => window.__viewer?.state);
  await page.selectOption('#speed', '4');

  // Where a game point (origin bottom left) is on the page.
  async function pagePoint([x, y]) {
    const box = await page.locator('#screen').boundingBox();
    const [w, h] = await page.evaluate(() => window.__viewer.state.screen);
    return [box.x + (x / w) * box.width, box.y + (1 - y / h) * box.height];
  }
  async function tapAt(gamePoint) {
    const [px, py] = await pagePoint(gamePoint);
    await page.mouse.click(px, py);
  }

  // The case file lies on the desk until it is tapped.
  const caseFile = await page.waitForFunction(
    () => window.__viewer.state.ui.find((n) => n.path.endsWith('TapOverlay/CaseFile')), null, { timeout: 20000 });
  const file = await caseFile.jsonValue();
  check('the case file is drawn from its picture', file.image?.src === '/game/pictures/case-file.svg', JSON.stringify(file));
  await tapAt([file.x, file.y]);
  await page.waitForFunction(() => window.__viewer.lines.some((l) => l.includes('TapGate Event.EndEvent()')),
    null, { timeout: 20000 });
  check('the tap on the case file reached the game', true);

  // The witness's line is typed letter by letter: the canvas shows what is typed, never the rest.
  const witness = 'I heard a scream at midnight.';
  const typed = await page.waitForFunction(() => {
    const t = window.__viewer.painter.shown.find((s) => s.path === 'DialogCanvas/WitnessBox/Text');
    return t && t.text.includes('scream') ? t.text : null;
  }, null, { timeout: 30000 });
  const shown = await typed.jsonValue();
  check('the canvas shows the typed part of the line', witness.startsWith(shown) && shown.length > 0, shown);

  // The answers come up; the mouse picks "Calm down and tell me more." (+10).
  const label = await page.waitForFunction(
    () => window.__viewer.state.ui.find((n) => n.text === 'Calm down and tell me more.'), null, { timeout: 30000 });
  const answerPath = (await label.jsonValue()).path.replace(/\/Label$/, '');
  const button = await page.evaluate((p) => window.__viewer.state.ui.find((n) => n.path === p), answerPath);
  check('the answer is a button on the canvas', button?.button === true, answerPath);
  await page.screenshot({ path: join(outDir, 'viewer.png') });
  // Speed: the page's drawing of this frame (the dialogue and its answers), 600 times.
  await page.evaluate(() => window.__viewer.measureDraw(10)); // pictures decoded, fonts loaded
  const times = await page.evaluate(() => window.__viewer.measureDraw(600));
  times.sort((a, b) => a - b);
  const mean = times.reduce((a, b) => a + b, 0) / times.length;
  console.log(`draw time over ${times.length} frames: mean ${mean.toFixed(3)} ms, median ` +
    `${times[times.length >> 1].toFixed(3)} ms, 95th percentile ${times[Math.floor(times.length * 0.95)].toFixed(3)} ms, ` +
    `worst ${times[times.length - 1].toFixed(3)} ms`);
  await tapAt([button.x, button.y]);
  await page.waitForFunction(() => window.__viewer.lines.some((l) => l.endsWith('prefs: ValueLoveScale = 10')),
    null, { timeout: 20000 }).catch(() => null);
  const panel = await page.locator('#transcript li').allTextContents();
  check('the transcript panel shows the answer\'s effect', panel.some((l) => l.endsWith('prefs: ValueLoveScale = 10')),
    panel.slice(-5).join('\n  '));
  check('the click is recorded as a timeline line', panel.some((l) => l.endsWith(`input: click ${answerPath}`)));

  // The page's own frame rate while the game plays (requestAnimationFrame callbacks over a second).
  const fps = await page.evaluate(() => new Promise((done) => {
    let frames = 0;
    const start = performance.now();
    const count = (now) => (now - start >= 1000 ? done((frames * 1000) / (now - start)) : (++frames, requestAnimationFrame(count)));
    requestAnimationFrame(count);
  }));
  console.log(`page frames per second while playing: ${fps.toFixed(1)}`);

  // Pause, then save what was played.
  await page.click('#pause');
  await page.waitForFunction(() => !window.__viewer.inFlight);
  await page.evaluate(() => window.__viewer.refresh());
  const download = page.waitForEvent('download');
  await page.click('#saveTimeline');
  const timelineFile = join(outDir, 'saved.timeline');
  await (await download).saveAs(timelineFile);
  const transcript = await (await page.request.get(`${url}api/transcript`)).text();
  const transcriptFile = join(outDir, 'page.transcript');
  writeFileSync(transcriptFile, transcript);
  const pageLines = await page.evaluate(() => window.__viewer.lines);
  const served = transcript.trimEnd().split('\n');
  check('the saved transcript is the page\'s lines and the quit',
    served.length === pageLines.length + 2 && pageLines.every((l, i) => l === served[i]),
    `${served.length} lines served, ${pageLines.length} on the page`);

  const replay = spawnSync(tool, ['play', demo, '--fresh', '--trace', '--input', timelineFile, '--expect', transcriptFile],
    { encoding: 'utf8' });
  check('casework play --expect replays the saved timeline to the page\'s transcript', replay.status === 0,
    replay.stderr.split('\n').slice(0, 12).join('\n  '));

  // Live editing: a scene that no longer parses shows its error with file, line and column, and the
  // last good state stays; mended, the error goes away.
  const scene = join(demoFolder, 'scenes/level1.json');
  const good = readFileSync(scene, 'utf8');
  const frameBefore = await page.evaluate(() => window.__viewer.state.frame);
  writeFileSync(scene, good.replace('"objects": [', '"objects": [,'));
  const shownError = await page.waitForFunction(() => {
    const box = document.getElementById('errors');
    return !box.hidden && box.textContent;
  }, null, { timeout: 10000 }).then((h) => h.jsonValue(), () => '');
  check('a broken scene file shows its error in the page, with line and column',
    /scenes\/level1\.json:\d+:\d+/.test(shownError), shownError);
  await page.evaluate(() => window.__viewer.refresh());
  check('the last good state stays on screen', await page.evaluate((f) => window.__viewer.state.frame === f, frameBefore));
  writeFileSync(scene, good);
  const mended = await page.waitForFunction(() => document.getElementById('errors').hidden, null, { timeout: 10000 })
    .then(() => true, () => false);
  check('once mended, the game reloads at the same frame and the error goes', mended &&
    await page.evaluate((f) => window.__viewer.state.frame === f, frameBefore));

  // Restart: frame 0 from an empty store, the panel emptied and filled anew.
  const before = await page.evaluate(() => window.__viewer.generation);
  await page.click('#restart');
  await page.waitForFunction((g) => window.__viewer.generation > g, before);
  const restarted = await page.evaluate(() => ({ frame: window.__viewer.state.frame, lines: window.__viewer.lines.length,
    shown: document.querySelectorAll('#transcript li').length, inputs: window.__viewer.state.inputs }));
  check('restart starts over at frame 0 with no input and a new transcript',
    restarted.frame === 0 && restarted.inputs === 0 && restarted.lines === restarted.shown && restarted.lines < 10,
    JSON.stringify(restarted));

  check('no script error on the page', pageErrors.length === 0, pageErrors.join('\n  '));
} finally {
  await browser.close();
  server.kill('SIGTERM');
}
const code = await new Promise((done) => (server.exitCode !== null ? done(server.exitCode) : server.once('exit', done)));
check('casework view stops cleanly on SIGTERM', code === 0, `exit code ${code}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
