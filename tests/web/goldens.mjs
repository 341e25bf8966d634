// The golden runs of scripts/test.sh (play_goldens) played by the WebAssembly player runtime, in Node or in
// a page: each transcript must be the native golden, byte for byte. Shared by tests/web/node.test.mjs and
// tests/view/web.test.mjs (which runs it inside Chromium).

// Every run: the game's folder, the arguments of casework_play (paths from the repository's root, as the test script gives
// them) and the golden it must print.
export const GOLDEN_RUNS = [
  { name: 'demo (English)', game: 'examples/demo', args: { game: 'examples/demo/game.json', input: 'examples/demo/walkthrough.timeline', trace: true, fresh: true },
    expected: 'examples/demo/walkthrough.expected' },
  { name: 'demo (French)', game: 'examples/demo', args: { game: 'examples/demo/game.json', input: 'examples/demo/walkthrough.fr.timeline', trace: true, fresh: true,
    locale: 'examples/demo/locale/fr.csv' }, expected: 'examples/demo/walkthrough.fr.expected' },
  { name: 'tutorial (--trace=lines)', game: 'examples/tutorial', args: { game: 'examples/tutorial/game.json', input: 'examples/tutorial/case.timeline', traceLines: true, fresh: true },
    expected: 'examples/tutorial/case.expected' },
];

// Plays `run` on a runtime made by `createCaseworkPlayer` whose file system holds `files` ({path: bytes});
// returns {code, transcript, stderr, expected}. A fresh runtime for each run, as each golden is a process
// of its own natively.
export async function playGolden(createCaseworkPlayer, files, run) {
  const out = [];
  const err = [];
  const player = await createCaseworkPlayer({ print: (l) => out.push(l), printErr: (l) => err.push(l) });
  for (const [path, bytes] of Object.entries(files)) {
    player.FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
    player.FS.writeFile(path, bytes);
  }
  const code = player.ccall('casework_play', 'number', ['string'], [JSON.stringify({ ...run.args, expect: run.expected })]);
  const transcript = out.length ? out.join('\n') + '\n' : '';
  const expected = new TextDecoder().decode(player.FS.readFile(run.expected));
  return { code, transcript, stderr: err.join('\n'), expected };
}

// Exports the games of GOLDEN_RUNS with `casework export web` into OUT/<folder name>; returns {game folder:
// site folder}. Throws when an export fails.
export function exportGames(spawnSync, tool, runtimeDir, outDir, root) {
  const sites = {};
  for (const game of new Set(GOLDEN_RUNS.map((r) => r.game))) {
    const site = `${outDir}/${game.split('/').pop()}`;
    const r = spawnSync(tool, ['export', 'web', `${game}/game.json`, site, '--runtime', runtimeDir], { cwd: root, encoding: 'utf8' });
    if (r.status !== 0) throw new Error(`casework export web ${game} exited with ${r.status}: ${r.stderr}`);
    sites[game] = site;
  }
  return sites;
}

// The files of an exported game's pack ({path: base64}) as {prefix + path: bytes}, decoded by `decode`.
export function packFiles(pack, prefix, decode) {
  return Object.fromEntries(Object.entries(pack.files).map(([path, b64]) => [prefix + path, decode(b64)]));
}
