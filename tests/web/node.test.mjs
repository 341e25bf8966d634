// The WebAssembly player runtime under Node, from the folders `casework export web` writes: the golden runs
// of scripts/test.sh (demo in English and French, the tutorial with --trace=lines) each print the native
// golden byte for byte, and the viewer session keeps its progress in the page's storage, one item written
// through per frame.
//
//   node tests/web/node.test.mjs CASEWORK_BINARY RUNTIME_FOLDER OUTPUT_FOLDER
import { spawnSync } from 'node:child_process';
import { readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { GOLDEN_RUNS, playGolden, exportGames, packFiles } from './goldens.mjs';
import { check, finish, pathArguments, root } from './harness.mjs';

const [tool, runtimeDir, outDir] = pathArguments('node tests/web/node.test.mjs CASEWORK_BINARY RUNTIME_FOLDER OUTPUT_FOLDER');

rmSync(outDir, { recursive: true, force: true });
const sites = exportGames(spawnSync, tool, runtimeDir, outDir, root);
const require = createRequire(import.meta.url);
const pack = (site) => JSON.parse(readFileSync(join(site, 'game.js'), 'utf8').replace(/^window\.caseworkGame = /, '').replace(/;\s*$/, ''));

for (const run of GOLDEN_RUNS) {
  const site = sites[run.game];
  const createCaseworkPlayer = require(join(site, 'casework-player.js'));
  const files = packFiles(pack(site), `/${run.game}/`, (b) => Buffer.from(b, 'base64'));
  const started = Date.now();
  const r = await playGolden(createCaseworkPlayer, files, run);
  const golden = readFileSync(join(root, run.expected), 'utf8');
  check(`${run.name}: the transcript is the golden one byte for byte (${Date.now() - started} ms)`,
    r.code === 0 && r.transcript === golden, `exit ${r.code}, ${r.transcript.length} bytes for ${golden.length}\n  ${r.stderr}`);
}

// The viewer session's store: one storage item holding the whole store, written with each frame's batch; a
// restart starts from nothing; a storage that refuses (full) loses the batch, says so, and the game plays on.
{
  const site = sites['examples/demo'];
  const createCaseworkPlayer = require(join(site, 'casework-player.js'));
  const items = new Map();
  let full = false;
  const storage = {
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => { if (full) throw new Error('QuotaExceededError'); items.set(k, v); },
    removeItem: (k) => items.delete(k),
  };
  const messages = [];
  const player = await createCaseworkPlayer({ print: () => {}, printErr: (l) => messages.push(l) });
  player.caseworkStorage = storage;
  for (const [path, bytes] of Object.entries(packFiles(pack(site), '/game/', (b) => Buffer.from(b, 'base64')))) {
    player.FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
    player.FS.writeFile(path, bytes);
  }
  const call = (method, path, body) => {
    const res = JSON.parse(player.ccall('casework_view_call', 'string', ['string'],
      [JSON.stringify({ method, path, query: {}, body: body ? JSON.stringify(body) : '' })]));
    return { status: res.status, json: res.contentType === 'application/json' ? JSON.parse(res.body) : res.body };
  };
  items.set('casework:demo', JSON.stringify({ LevelTry: 7 })); // progress from an earlier visit
  const opened = player.ccall('casework_view_open', 'number', ['string'],
    [JSON.stringify({ game: '/game/game.json', storageKey: 'casework:demo' })]);
  check('the session opens on the exported files', opened === 0, messages.join('\n  '));
  const stored = () => JSON.parse(items.get('casework:demo') ?? 'null');
  call('POST', '/api/step', { frames: 3 });
  check('the first frames\' batches are in the item, with the earlier progress',
    stored()?.saveScene === 1 && stored()?.CurretIndexScene === 'Level1' && stored()?.LevelTry >= 7, JSON.stringify(stored()));
  call('POST', '/api/restart');
  check('a restart starts from an empty store', items.get('casework:demo') === undefined, JSON.stringify(stored()));
  call('POST', '/api/step', { frames: 3 });
  check('after a restart the store holds only the new run\'s progress', stored()?.LevelTry === 1, JSON.stringify(stored()));
  // A full storage: the new run's first batches are refused (its start, which empties the item, is not).
  full = true;
  call('POST', '/api/restart');
  const state = call('POST', '/api/step', { frames: 3, inputs: ['touch down 1 540 960'] });
  check('a full storage loses the batch, says so, and ends the run as a failed store ends play\'s',
    items.get('casework:demo') === undefined && state.status === 200 && state.json.ended !== null &&
    messages.some((m) => m.includes('progress not saved')), `${state.status} ${state.json.ended} ${messages.slice(-3).join(' / ')}`);
  const timeline = call('GET', '/api/timeline');
  check('the session\'s timeline is the viewer\'s download', timeline.status === 200 &&
    timeline.json.startsWith('# Recorded by casework view from game.json') && timeline.json.includes('touch down 1 540 960'), String(timeline.json).slice(0, 200));
}

finish();
