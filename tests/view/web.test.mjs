// The exported game in a real browser: `casework export web` writes the demo's and the tutorial's folders,
// a static server of this test's own serves them on 127.0.0.1 only, and headless Chromium
// - replays the golden runs of scripts/test.sh in the page's own runtime (each transcript the native
//   golden, byte for byte);
// - plays the exported demo by sight with the mouse, in its player mode, to the Bonus scene
//   (bysight.mjs), then saves the timeline, which `casework play --expect` replays to the page's transcript;
// - finds the progress in localStorage, and opens the folder from disk (file://), as a double-click does.
//
//   node tests/view/web.test.mjs CASEWORK_BINARY RUNTIME_FOLDER OUTPUT_FOLDER
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';
import { playDemoBySight } from './bysight.mjs';
import { GOLDEN_RUNS, exportGames, packFiles, playGolden } from '../web/goldens.mjs';
import { check, finish, pathArguments, root } from '../web/harness.mjs';

const [tool, runtimeDir, outDir] = pathArguments('node tests/view/web.test.mjs CASEWORK_BINARY RUNTIME_FOLDER OUTPUT_FOLDER');

rmSync(outDir, { recursive: true, force: true });
const sites = exportGames(spawnSync, tool, runtimeDir, join(outDir, 'site'), root);

// Any static host will do; this one serves the folder's files as they are, on the loopback interface.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml' };
const server = createServer((req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
  const file = join(outDir, 'site', path);
  try {
    const body = readFileSync(file);
    res.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' });
    res.end(body);
  } catch {
    res.writeHead(404);
    res.end();
  }
});
await new Promise((done) => server.listen(0, '127.0.0.1', done));
const origin = `http://127.0.0.1:${server.address().port}`;

const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({ executablePath, headless: true, args: ['--no-sandbox'] });
const pageErrors = [];
async function open(url) {
  const page = await browser.newPage({ viewport: { width: 1000, height: 900 }, acceptDownloads: true });
  page.on('pageerror', (e) => pageErrors.push(`${url}: ${e.message}`));
  page.on('response', (r) => r.status() >= 400 && pageErrors.push(`${r.status()} ${r.url()}`));
  await page.goto(url);
  await page.waitForFunction(() => window.__viewer?.state);
  return page;
}
try {
  // The golden runs, in the runtime of the exported page (a fresh one for each, as natively a process).
  for (const run of GOLDEN_RUNS) {
    const page = await open(`${origin}/${run.game.split('/').pop()}/index.html?paused=1`);
    const r = await page.evaluate(async ({ run, playSource }) => {
      const play = new Function(`return ${playSource}`)();
      const decode = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const files = Object.fromEntries(Object.entries(window.caseworkGame.files).map(([p, b]) => [`/${run.game}/${p}`, decode(b)]));
      const started = performance.now();
      const result = await play(window.createCaseworkPlayer, files, run);
      return { ...result, ms: Math.round(performance.now() - started) };
    }, { run, playSource: playGolden.toString() });
    const golden = readFileSync(join(root, run.expected), 'utf8');
    check(`${run.name} in Chromium: the transcript is the golden one byte for byte (${r.ms} ms)`,
      r.code === 0 && r.transcript === golden, `exit ${r.code}, ${r.transcript.length} bytes for ${golden.length}\n  ${r.stderr}`);
    await page.close();
  }

  // The exported demo as a player gets it: player mode, played by sight to the Bonus scene.
  const page = await open(`${origin}/demo/index.html?paused=1&fresh=1`);
  check('player mode shows the game without the panels', await page.locator('aside').isHidden() &&
    await page.locator('#screen').isVisible() && await page.locator('#saveTimeline').isVisible());
  const { advanceTo } = await playDemoBySight(page);
  await advanceTo(3051);
  check('the exported page played by sight reaches the Bonus scene', await page.evaluate(() => window.__viewer.state.scene) === 'Bonus');

  const download = page.waitForEvent('download');
  await page.click('#saveTimeline');
  const timelineFile = join(outDir, 'saved.timeline');
  await (await download).saveAs(timelineFile);
  const transcriptFile = join(outDir, 'page.transcript');
  writeFileSync(transcriptFile, await page.evaluate(() => window.__viewer.call('GET', '/api/transcript', undefined, { text: true })));
  const replay = spawnSync(tool, ['play', join(root, 'examples/demo/game.json'), '--fresh', '--trace', '--input', timelineFile,
    '--expect', transcriptFile], { encoding: 'utf8' });
  check('"Save timeline" downloads a timeline that casework play replays to the page\'s transcript', replay.status === 0,
    replay.stderr.split('\n').slice(0, 12).join('\n  '));
  const title = await page.evaluate(() => window.caseworkGame.title);
  const stored = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)), `casework:${title}`);
  check('the progress is in localStorage, written as the game played', stored?.CurretIndexScene === 'Bonus', JSON.stringify(stored));
  await page.close();

  // Opened from disk, as a double-click opens it: everything loads without a server.
  const fromDisk = await open(`file://${sites['examples/demo']}/index.html?paused=1`);
  await fromDisk.evaluate(() => window.__viewer.step(120));
  check('the folder opened from disk (file://) plays', await fromDisk.evaluate(() => window.__viewer.state.frame) === 120);
  check('no script error and no failed request on any page', pageErrors.length === 0, pageErrors.join('\n  '));
} finally {
  await browser.close();
  server.close();
}
finish();
