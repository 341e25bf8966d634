// The viewer's page: steps the game on the server at the page's pace, draws each frame, turns pointer
// input into timeline actions, and shows the transcript, the scenario state and the object tree.
import { Painter, hitTest, pressTarget } from './draw.js';

const $ = (id) => document.getElementById(id);
const MAX_PANEL_LINES = 5000;
const canvas = $('screen');
const painter = new Painter(canvas, (path) => apiUrl(path));

const view = {
  state: null,
  generation: -1,
  lineCount: 0,
  paused: false,
  speed: 1,
  pending: [],        // actions for the next frame
  inFlight: false,
  carry: 0,           // seconds of real time not yet played
  last: null,
  lastLook: 0,        // when a paused page last asked for the state
  asked: 0,           // requests for the state made so far
  shown: 0,           // the latest of them whose answer is shown
  selected: '',
  treeFrame: -1,
  drawTimes: [],      // ms per drawn frame
  fingers: new Map(), // pointerId -> finger number or {button}
  lines: [],
  hover: '',          // the object under the mouse
  showHidden: false,  // outline what the game does not draw
  folded: null,       // the panel's last line: {li, text, count} while info lines repeat
};
window.__viewer = view; // for the browser test and for curious designers

// Every request the page makes goes through these two: the URL of a server path, and the API call (JSON
// in, JSON out; a text answer for `text`). Two transports, chosen at load: the tool's HTTP server
// (casework view), or the WebAssembly player runtime inside this page (a page that `casework export web`
// wrote: its boot script sets window.caseworkRuntime to a promise of the runtime, which answers the same
// API in process and the game's pictures from its packed files; see docs/web.md). The server answers only
// requests that carry the token of the address casework printed (?token=...), which a page of another
// site cannot know.
const token = new URLSearchParams(location.search).get('token') || '';
const runtime = await window.caseworkRuntime;

function apiUrl(path) {
  return runtime ? runtime.url(path) : path;
}

async function call(method, path, body, { text = false } = {}) {
  if (runtime) return runtime.call(method, path, body, { text });
  const headers = { 'X-Casework-Token': token };
  if (body) headers['Content-Type'] = 'application/json';
  const res = await fetch(apiUrl(path), { method, headers, body: body ? JSON.stringify(body) : undefined });
  if (text && res.ok) return res.text();
  const json = await res.json();
  if (!res.ok) throw new Error(json.error || res.statusText);
  return json;
}

function request() {
  const wantTree = !view.state || view.state.frame - view.treeFrame >= 25;
  return { since: view.lineCount, generation: view.generation, tree: wantTree, select: view.selected };
}

async function step(frames) {
  if (view.inFlight) return;
  view.inFlight = true;
  const inputs = view.pending.splice(0, 64);
  try {
    const asked = ++view.asked;
    show(await call('POST', '/api/step', { frames, inputs, ...request() }), asked);
  } catch (e) {
    showErrors([{ file: 'viewer', where: '', message: e.message }]);
  } finally {
    view.inFlight = false;
  }
}

async function refresh() {
  const q = request();
  const params = new URLSearchParams({ since: q.since, generation: q.generation, tree: q.tree ? 1 : 0 });
  if (q.select) params.set('select', q.select);
  const asked = ++view.asked;
  show(await call('GET', `/api/state?${params}`), asked);
}

// `asked`: the request's number; an answer that overtook a later request's is dropped, so the page never
// goes back to an older state.
function show(state, asked) {
  if (asked < view.shown) return;
  view.shown = asked;
  view.state = state;
  const t0 = performance.now();
  paint();
  view.drawTimes.push(performance.now() - t0);
  if (view.drawTimes.length > 2000) view.drawTimes.splice(0, 1000);
  if (state.generation !== view.generation || state.reset) {
    $('transcript').textContent = '';
    view.lines = [];
    view.folded = null;
  }
  view.generation = state.generation;
  view.lineCount = state.lineCount;
  appendLines(state.lines);
  $('clock').textContent = `${state.scene}  frame ${state.frame}  t=${state.time.toFixed(2)}  ` +
    `inputs ${state.inputs}${state.pending ? `  replaying (${state.pending} left)` : ''}` +
    (state.ended ? `  ended: ${state.ended} (Restart starts over)` : '');
  $('runners').textContent = '';
  for (const r of state.runners) {
    const div = document.createElement('div');
    div.textContent = `${r.path}: ${r.scenario} / ${r.entry ?? '(none)'}` +
      (r.step ? ` waits for ${r.step}` : '') + (r.counting ? ` next in ${r.countdown.toFixed(2)} s` : '');
    $('runners').append(div);
  }
  if (state.tree) { showTree(state.tree); view.treeFrame = state.frame; }
  if ('selected' in state) $('selected').textContent = state.selected ? JSON.stringify(state.selected, null, 1) : `${view.selected}: gone`;
  showErrors(state.errors);
  showProblems($('findings'), state.findings);
}

function appendLines(lines) {
  const list = $('transcript');
  const atBottom = list.scrollTop + list.clientHeight >= list.scrollHeight - 4;
  const frag = document.createDocumentFragment();
  for (const l of lines) {
    view.lines.push(l.text);
    if (fold(l.text)) continue;
    const li = document.createElement('li');
    li.textContent = l.text;
    if (l.trace) li.className = 'trace';
    frag.append(li);
    view.folded = infoText(l.text) === null ? null : { li, text: l.text, count: 1 };
  }
  list.append(frag);
  // The panel keeps the latest lines only, so that an hour of play does not slow the page down; the
  // whole transcript is at /api/transcript.
  while (list.childElementCount > MAX_PANEL_LINES) list.firstElementChild.remove();
  if (atBottom) list.scrollTop = list.scrollHeight;
}

// "[f46 t=0.920 r=0.920] info: Replies ..." -> "Replies ..."; null for a line of another kind.
function infoText(line) {
  const m = /^\[f\d+ [^\]]*\] info: (.*)$/.exec(line);
  return m ? m[1] : null;
}

// A run of identical info lines shows as its first line with the count and the last frame, as `play`
// prints it: "info: Replies ... (9 times, to f515)". True when `line` was folded into the line before.
function fold(line) {
  const f = view.folded;
  const text = infoText(line);
  if (!f || text === null || text !== infoText(f.text)) return false;
  ++f.count;
  f.li.textContent = `${f.text} (${f.count} times, to f${/^\[f(\d+)/.exec(line)[1]})`;
  return true;
}

function showTree(tree) {
  const ul = $('tree');
  ul.textContent = '';
  for (const o of tree) {
    const li = document.createElement('li');
    li.textContent = `${'  '.repeat(o.depth)}${o.name}  ${o.types.join(' ')}`;
    li.style.paddingLeft = `${o.depth * 10}px`;
    li.textContent = `${o.name}  ${o.types.join(' ')}`;
    if (!o.active) li.classList.add('inactive');
    if (o.path === view.selected) li.classList.add('sel');
    li.onclick = () => select(o.path);
    ul.append(li);
  }
}

// Problems as "file:line:column: where: message" lines; the box hides when there is none.
function showProblems(box, problems) {
  box.hidden = !problems || problems.length === 0;
  if (!box.hidden) box.textContent = problems.map((e) => [e.file, e.where, e.message].filter(Boolean).join(': ')).join('\n');
}

function showErrors(errors) {
  showProblems($('errors'), errors);
}

function select(path) {
  view.selected = path;
  view.treeFrame = -1;
  if (view.paused) refresh();
}

function paint() {
  painter.draw(view.state, { selected: view.selected, hover: view.hover, showHidden: view.showHidden });
}

// The game's loop: real time since the last animation frame, times the speed, in whole game frames.
function tick(now) {
  if (view.last !== null && !view.paused && view.state) {
    view.carry += ((now - view.last) / 1000) * view.speed;
    const dt = view.state.frameTime;
    const frames = Math.min(Math.floor(view.carry / dt + 1e-6), 8 * 4);
    if (frames > 0 && !view.inFlight) {
      view.carry -= frames * dt;
      step(frames);
    }
    if (view.carry > 1) view.carry = 0; // a stalled tab does not race to catch up
  } else if (view.paused && view.state && !view.inFlight && now - view.lastLook > 500) {
    // Paused, the page still looks twice a second, so that an edit on disk (or its errors) shows.
    view.lastLook = now;
    view.inFlight = true;
    refresh().catch(() => {}).finally(() => { view.inFlight = false; });
  }
  view.last = now;
  requestAnimationFrame(tick);
}

// Pointer input: screen pixels with the origin at the bottom left, rounded as a timeline writes them.
function gamePoint(ev) {
  const r = canvas.getBoundingClientRect();
  const [w, h] = view.state.screen;
  return [Math.round(((ev.clientX - r.left) / r.width) * w), Math.round(h - ((ev.clientY - r.top) / r.height) * h)];
}

function freeFinger() {
  const used = new Set([...view.fingers.values()].filter((f) => typeof f === 'number'));
  let n = 1;
  while (used.has(n)) ++n;
  return n;
}

canvas.addEventListener('pointerdown', (ev) => {
  if (!view.state) return;
  ev.preventDefault();
  canvas.setPointerCapture(ev.pointerId);
  const [x, y] = gamePoint(ev);
  if (ev.shiftKey || $('pick').checked) {
    const hit = hitTest(painter.drawn, x, y, (d) => !d.kind.startsWith('ad'));
    if (hit) select(hit.path);
    return;
  }
  const target = pressTarget(painter.drawn, x, y);
  if (target) {
    view.fingers.set(ev.pointerId, { target });
    return;
  }
  if (view.state.ad) return; // the advertisement covers the game: only its buttons take a press
  const finger = freeFinger();
  view.fingers.set(ev.pointerId, finger);
  view.pending.push(`touch down ${finger} ${x} ${y}`);
});

// Hover: the object under the mouse is outlined and named under the screen.
function hoverAt(ev) {
  if (!view.state) return;
  const [x, y] = gamePoint(ev);
  const hit = hitTest(painter.drawn, x, y, (d) => !d.kind.startsWith('ad'));
  const path = hit ? hit.path : '';
  if (path === view.hover) return;
  view.hover = path;
  $('hover').textContent = hit ? `${hit.path}  (${hit.name}${hit.hidden ? ', not drawn by the game' : ''})` : '';
  paint();
}
canvas.addEventListener('pointerleave', () => {
  view.hover = '';
  $('hover').textContent = '';
  if (view.state) paint();
});

canvas.addEventListener('pointermove', (ev) => {
  hoverAt(ev);
  const finger = view.fingers.get(ev.pointerId);
  if (typeof finger !== 'number') return;
  const [x, y] = gamePoint(ev);
  const action = `touch move ${finger} ${x} ${y}`;
  // One move per finger and frame: a later move of the same frame replaces the earlier one.
  const prefix = `touch move ${finger} `;
  const i = view.pending.findIndex((a) => a.startsWith(prefix));
  if (i >= 0 && i === view.pending.length - 1) view.pending[i] = action;
  else view.pending.push(action);
});

function lift(ev, phase) {
  const finger = view.fingers.get(ev.pointerId);
  if (finger === undefined) return;
  view.fingers.delete(ev.pointerId);
  if (typeof finger !== 'number') {
    const [x, y] = gamePoint(ev);
    const hit = pressTarget(painter.drawn, x, y);
    if (phase === 'up' && hit && hit.path === finger.target.path)
      view.pending.push(hit.input ?? `click ${hit.path}`);
    return;
  }
  if (phase === 'cancel') view.pending.push(`touch cancel ${finger}`);
  else view.pending.push(`touch up ${finger} ${gamePoint(ev).join(' ')}`);
}
canvas.addEventListener('pointerup', (ev) => lift(ev, 'up'));
canvas.addEventListener('pointercancel', (ev) => lift(ev, 'cancel'));

// Controls.
$('pause').onclick = () => {
  view.paused = !view.paused;
  $('pause').textContent = view.paused ? 'Play' : 'Pause';
};
$('stepOne').onclick = () => step(1);
$('speed').onchange = (e) => { view.speed = Number(e.target.value); };
$('restart').onclick = async () => {
  view.pending = [];
  await call('POST', '/api/restart');
  view.generation = -1;
  await refresh();
};
for (const b of document.querySelectorAll('[data-input]')) b.onclick = () => view.pending.push(b.dataset.input);
$('hiddenToggle').onchange = (e) => {
  view.showHidden = e.target.checked;
  if (view.state) paint();
};
// Saving asks for the timeline through the API, then hands it to the browser as a file.
$('saveTimeline').onclick = async () => {
  const blob = new Blob([await call('GET', '/api/timeline', undefined, { text: true })], { type: 'text/plain' });
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = 'recorded.timeline';
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
};
$('traceToggle').onchange = (e) => $('transcript').classList.toggle('hideTrace', !e.target.checked);
document.addEventListener('keydown', (e) => {
  if (e.key === ' ' && e.target === document.body) { e.preventDefault(); $('pause').click(); }
});

// For measurements: draws the current state `count` times; returns the milliseconds of each. Reading a
// pixel back makes the canvas finish each drawing, which it would otherwise defer and do hundreds at once.
view.measureDraw = (count) => {
  const times = [];
  const ctx = canvas.getContext('2d');
  for (let i = 0; i < count; ++i) {
    const t0 = performance.now();
    paint();
    ctx.getImageData(0, 0, 1, 1);
    times.push(performance.now() - t0);
  }
  return times;
};
view.step = step;
view.painter = painter;
view.refresh = refresh;
view.call = call;
view.picturesSettled = () => Painter.picturesSettled();

const params = new URLSearchParams(location.search);
if (params.get('paused') === '1') { view.paused = true; $('pause').textContent = 'Play'; }
// Player mode (?player=1, an exported game's default; ?player=0 shows everything): the game alone, with
// Restart and Save timeline; the panels and the designer's controls are hidden.
if (params.get('player') === '1' || (runtime?.player && params.get('player') !== '0')) {
  document.body.classList.add('player');
  if (runtime?.title) { $('title').textContent = runtime.title; document.title = runtime.title; }
}
refresh().then(() => requestAnimationFrame(tick));
