// The viewer in a real browser, as a designer uses it: `casework view` serves the demo, headless Chromium
// opens the page and plays the whole demo by sight with the mouse, finding each thing to press in what the
// page drew (its drawn-object map: texts as shown, pictures, colours), up to the Bonus scene. The saved
// timeline must replay with `casework play --expect` to the page's transcript, and that transcript must be
// the walkthrough's golden one but for the timeline's own lines. Five moments (dialogue, answers,
// identikit, evidence pick, ad overlay) are compared with stored pictures in tests/view/screens/.
//
//   node tests/view/view.test.mjs CASEWORK_BINARY OUTPUT_FOLDER
//   CASEWORK_UPDATE_SCREENS=1 node tests/view/view.test.mjs ...   # store the five pictures anew (look at them)
//
// Writes OUTPUT_FOLDER/viewer.png (the screenshot in docs/viewer.md), the five pictures (with a .diff.png
// for one that differs), saved.timeline and page.transcript, and prints the page's draw time over 600
// frames. Chromium is the one on PATH (Debian's `chromium`).
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';
import pixelmatch from 'pixelmatch';
import { PNG } from 'pngjs';
import { playDemoBySight } from './bysight.mjs';
import { check, finish, pathArguments, root } from '../web/harness.mjs';

const [tool, outDir] = pathArguments('node view.test.mjs CASEWORK_BINARY OUTPUT_FOLDER');
mkdirSync(outDir, { recursive: true });
// A copy of the demo, so that the test can edit one of its files while the page shows it.
const demoFolder = join(outDir, 'demo');
rmSync(demoFolder, { recursive: true, force: true });
cpSync(join(root, 'examples/demo'), demoFolder, { recursive: true });
const demo = join(demoFolder, 'game.json');

// The server: its first stdout line is the page's URL.
const server = spawn(tool, ['view', demo, '--fresh'], { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((done, fail) => {
  const lines = createInterface({ input: server.stdout });
  lines.once('line', done);
  server.once('exit', (code) => fail(new Error(`casework view exited with ${code} before listening`)));
  setTimeout(() => fail(new Error('casework view printed no URL within 10 s')), 10000);
});
check('the first stdout line is a loopback URL with a token', /^http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{32}$/.test(url), url);
const { origin, searchParams } = new URL(url);

const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({ executablePath, headless: true, args: ['--no-sandbox'] });
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 }, acceptDownloads: true });
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e.message));
  // The page must work under its Content-Security-Policy: a blocked script, style or image is a fault.
  page.on('console', (m) => /Content Security Policy/.test(m.text()) && pageErrors.push(m.text()));
  const failedRequests = [];
  page.on('response', (r) => r.status() >= 400 && failedRequests.push(`${r.status()} ${r.url()}`));
  // Paused: the test steps the game itself, frame by frame (the URL keeps whatever query it came with).
  const pageUrl = new URL(url);
  pageUrl.searchParams.set('paused', '1');
  await page.goto(pageUrl.href);
  await page.waitForFunction(() => window.__viewer?.state);

  // Speed: the page's drawing of the dialogue and its answers, 600 times.
  async function measureDraw() {
    await page.evaluate(() => window.__viewer.measureDraw(10)); // pictures decoded, fonts loaded
    const times = await page.evaluate(() => window.__viewer.measureDraw(600));
    times.sort((a, b) => a - b);
    const mean = times.reduce((a, b) => a + b, 0) / times.length;
    console.log(`draw time over ${times.length} frames: mean ${mean.toFixed(3)} ms, median ` +
      `${times[times.length >> 1].toFixed(3)} ms, 95th percentile ${times[Math.floor(times.length * 0.95)].toFixed(3)} ms, ` +
      `worst ${times[times.length - 1].toFixed(3)} ms`);
  }
  const screens = {};
  async function capture(name) {
    await page.mouse.move(1, 1); // no hover outline
    await page.waitForFunction(() => window.__viewer.picturesSettled());
    await page.evaluate(() => window.__viewer.painter.draw(...window.__viewer.painter.last));
    screens[name] = await page.evaluate(() => {
      const small = document.createElement('canvas');
      small.width = 540;
      small.height = 960;
      small.getContext('2d').drawImage(document.getElementById('screen'), 0, 0, 540, 960);
      return small.toDataURL('image/png').split(',')[1];
    });
  }
  // The whole demo played by sight (bysight.mjs), with the viewer's own checks at its named moments.
  const { advanceTo } = await playDemoBySight(page, async (what, { pagePoint, drawn, picture }) => {
    if (what === 'hover') {
      // The mouse over the case file names it under the screen.
      const file = picture('case-file.svg')(await drawn());
      await page.mouse.move(...await pagePoint([file.x, file.y]));
      const named = await page.locator('#hover').textContent();
      check('hover names the object under the mouse', named.startsWith('TapOverlay/CaseFile  (CaseFile'), named);
      return;
    }
    if (what === 'hidden') {
      // The colliders of the knife, the cup and the drawing sheet (seen by both cameras of the level) are
      // drawn only with "show hidden".
      const before = (await drawn()).filter((d) => d.hidden && d.kind === 'box').length;
      await page.click('#hiddenToggle');
      const boxes = [...new Set((await drawn()).filter((d) => d.hidden && d.kind === 'box').map((d) => d.name))].sort();
      await page.click('#hiddenToggle');
      check('"show hidden" outlines the colliders the game does not draw', before === 0 &&
        JSON.stringify(boxes) === JSON.stringify(['Cup', 'Knife', 'PaintSheet']), JSON.stringify(boxes));
      return;
    }
    await capture(what);
    if (what === 'answers') {
      await page.screenshot({ path: join(outDir, 'viewer.png') }); // the picture in docs/viewer.md
      await measureDraw();
    }
  });
  await advanceTo(3051);
  check('the by-sight run reaches the Bonus scene', await page.evaluate(() => window.__viewer.state.scene) === 'Bonus');
  await advanceTo(3199);
  check('no pending input is left over', await page.evaluate(() => window.__viewer.pending.length) === 0);

  // The saved timeline replays to the page's transcript, and that is the walkthrough's golden transcript
  // but for the input lines (the page records presses as clicks and touches, the walkthrough as its verbs).
  const download = page.waitForEvent('download');
  await page.click('#saveTimeline');
  const timelineFile = join(outDir, 'saved.timeline');
  await (await download).saveAs(timelineFile);
  // Asked through the page's own API function, as every request of the page is made.
  const transcript = await page.evaluate(() => window.__viewer.call('GET', '/api/transcript', undefined, { text: true }));
  const transcriptFile = join(outDir, 'page.transcript');
  writeFileSync(transcriptFile, transcript);
  const pageLines = await page.evaluate(() => window.__viewer.lines);
  const panel = await page.locator('#transcript li').allTextContents();
  const folded = panel.find((l) => / info: Replies are not generated .* \(\d+ times, to f\d+\)$/.test(l));
  check('the panel folds repeated info lines as play does', folded !== undefined && panel.length < pageLines.length,
    `${panel.length} panel lines for ${pageLines.length}`);
  const served = transcript.trimEnd().split('\n');
  check('the saved transcript is the page\'s lines and the quit',
    served.length === pageLines.length + 2 && pageLines.every((l, i) => l === served[i]),
    `${served.length} lines served, ${pageLines.length} on the page`);
  const replay = spawnSync(tool, ['play', demo, '--fresh', '--trace', '--input', timelineFile, '--expect', transcriptFile],
    { encoding: 'utf8' });
  check('casework play --expect replays the saved timeline to the page\'s transcript', replay.status === 0,
    replay.stderr.split('\n').slice(0, 12).join('\n  '));
  // The timeline's own lines ("input: ...", "until: ...") are left out: the rest is the game's doing.
  const gameLines = (t) => t.trimEnd().split('\n').filter((l) => !/^\[[^\]]*\] (input|until): /.test(l));
  const golden = gameLines(readFileSync(join(root, 'examples/demo/walkthrough.expected'), 'utf8'));
  const played = gameLines(transcript);
  const differs = played.findIndex((l, i) => l !== golden[i]);
  check('the game played by sight is the walkthrough\'s golden game', differs < 0 && played.length === golden.length,
    differs < 0 ? `${played.length} lines, golden ${golden.length}` : `line ${differs + 1}:\n  page:   ${played[differs]}\n  golden: ${golden[differs]}`);

  // The five moments against their stored pictures (tests/view/screens/, 540x960, half the screen):
  // at most 0.5% of pixels may differ beyond pixelmatch's colour threshold, so fonts and anti-aliasing
  // of another Chromium build pass and a drawing regression fails. CASEWORK_UPDATE_SCREENS=1 stores them.
  for (const [name, data] of Object.entries(screens)) {
    const file = name.replace(/ /g, '-');
    const actual = PNG.sync.read(Buffer.from(data, 'base64'));
    const storedFile = join(root, 'tests/view/screens', `${file}.png`);
    writeFileSync(join(outDir, `${file}.png`), PNG.sync.write(actual));
    if (process.env.CASEWORK_UPDATE_SCREENS === '1') {
      writeFileSync(storedFile, PNG.sync.write(actual));
      console.log(`stored ${storedFile}`);
      continue;
    }
    const stored = PNG.sync.read(readFileSync(storedFile));
    const diff = new PNG({ width: stored.width, height: stored.height });
    const same = stored.width === actual.width && stored.height === actual.height;
    const bad = same ? pixelmatch(stored.data, actual.data, diff.data, stored.width, stored.height, { threshold: 0.1 }) : -1;
    if (bad !== 0) writeFileSync(join(outDir, `${file}.diff.png`), PNG.sync.write(diff));
    check(`the ${name} looks as stored (${bad} pixels differ)`, same && bad <= stored.width * stored.height * 0.005,
      `see ${join(outDir, `${file}.png`)} and its .diff.png`);
  }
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

  // A page of another site posts a restart the way a plain form would (text/plain, no preflight): the
  // viewer refuses it and the game goes on.
  const apiState = async () =>
    (await page.request.get(`${origin}/api/state?token=${searchParams.get('token')}`)).json();
  const stateBefore = await apiState();
  const elsewhere = await browser.newPage();
  await elsewhere.goto('data:text/html,<title>another site</title>');
  const crossOrigin = await elsewhere.evaluate((target) => fetch(target, {
    method: 'POST', mode: 'no-cors', headers: { 'Content-Type': 'text/plain' }, body: '{}',
  }).then((r) => r.type, (e) => e.message), `${origin}/api/restart`);
  await elsewhere.close();
  const stateAfter = await apiState();
  check('a restart posted from another site is refused', stateAfter.generation === stateBefore.generation &&
    stateAfter.frame >= stateBefore.frame, `${crossOrigin}: ${JSON.stringify([stateBefore.frame, stateAfter.frame])}`);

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
  check('no request of the page failed (the favicon included)', failedRequests.length === 0, failedRequests.join('\n  '));
} finally {
  await browser.close();
  server.kill('SIGTERM');
}
const code = await new Promise((done) => (server.exitCode !== null ? done(server.exitCode) : server.once('exit', done)));
check('casework view stops cleanly on SIGTERM', code === 0, `exit code ${code}`);
finish();
