// The in-page transport of the viewer's page, for a game exported by `casework export web` (docs/web.md):
// a classic script, run after the WebAssembly player runtime (casework-player.js, which defines
// createCaseworkPlayer) and the game's packed files (game.js, which sets window.caseworkGame), and before
// the page (main.js), which awaits window.caseworkRuntime and then sends every API call here instead of to
// the tool's server. The game's files go into the runtime's memory under /game/, the folder of the paths
// the page asks for pictures by; the progress is kept in localStorage (the runtime writes it through once
// per frame).
window.caseworkRuntime = (async () => {
  const game = window.caseworkGame;
  const params = new URLSearchParams(location.search);
  const messages = [];
  // What the runtime says on stderr (a store that failed, a game that cannot start) goes to the console.
  const warn = (line) => { messages.push(line); console.warn(line); };
  const player = await createCaseworkPlayer({ print: () => {}, printErr: warn });
  const pictureTypes = { svg: 'image/svg+xml', png: 'image/png' };
  const pictures = new Map(); // "/game/PATH" -> object URL
  for (const [path, base64] of Object.entries(game.files)) {
    const binary = atob(base64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    const full = `/game/${path}`;
    player.FS.mkdirTree(full.slice(0, full.lastIndexOf('/')));
    player.FS.writeFile(full, bytes);
    const type = pictureTypes[path.slice(path.lastIndexOf('.') + 1).toLowerCase()];
    if (type) pictures.set(full, URL.createObjectURL(new Blob([bytes], { type })));
  }
  // ?locale=locale/fr.csv plays with a translation table of the game's folder; ?fresh=1 starts from no
  // progress (the stored one is replaced with the first frame's).
  const options = { game: `/game/${game.manifest}`, storageKey: game.storageKey, fresh: params.get('fresh') === '1' };
  if (params.get('locale')) options.locale = `/game/${params.get('locale')}`;
  const code = player.ccall('casework_view_open', 'number', ['string'], [JSON.stringify(options)]);
  if (code !== 0) {
    document.body.textContent = `The game cannot start (exit code ${code}):\n${messages.join('\n')}`;
    document.body.style.whiteSpace = 'pre-wrap';
    throw new Error(messages.join('\n'));
  }
  return {
    player: true,
    title: game.title,
    messages,
    url: (path) => pictures.get(path) ?? path,
    // The same answers as the tool's server: JSON, or the text of a download for `text`; an error status
    // throws its message.
    async call(method, path, body, { text = false } = {}) {
      const [route, search = ''] = path.split('?');
      const query = Object.fromEntries(new URLSearchParams(search));
      const request = { method, path: route, query, body: body ? JSON.stringify(body) : '' };
      const res = JSON.parse(player.ccall('casework_view_call', 'string', ['string'], [JSON.stringify(request)]));
      if (text && res.status === 200) return res.body;
      const json = JSON.parse(res.body);
      if (res.status >= 400) throw new Error(json.error || `status ${res.status}`);
      return json;
    },
  };
})();
