// Draws a frame state (see FrameState.h on the server) on a canvas whose size is the game's screen in
// pixels, as the game's cameras and UI show it. Game coordinates have their origin at the bottom left; the
// canvas's is at the top left. Every drawn object goes into `drawn`, the map of what is where: the page's
// hit tests use it, and so do the browser test and anyone finding things by sight.
import { cssColor, isInvisible, parseRichText } from './richtext.js';

const images = new Map(); // src -> HTMLImageElement (loaded once, drawn when complete)

const BOX_EDGES = [[0, 1], [2, 3], [4, 5], [6, 7], [0, 2], [1, 3], [4, 6], [5, 7], [0, 4], [1, 5], [2, 6], [3, 7]];
// Fonts of Debian's fonts-dejavu-core, so that pictures of the screen are the same on every machine.
const SERIF = '"DejaVu Serif", serif';
const SANS = '"DejaVu Sans", sans-serif';
const HIDDEN = '#7fd1ff';
const HOVER = '#ffd24f';
const SELECTED = '#ff4fd8';

export class Painter {
  // `url` turns a server path ("/game/pictures/a.svg") into the URL to load it from.
  constructor(canvas, url = (p) => p) {
    this.canvas = canvas;
    this.ctx = canvas.getContext('2d');
    this.url = url;
    this.drawn = [];
    this.shown = [];
  }

  // A picture of the game, or null while it loads; once it has loaded, the last frame is drawn again (a
  // paused page would otherwise show the sprite's name until the next frame).
  picture(src) {
    let img = images.get(src);
    if (!img) {
      img = new Image();
      img.onload = () => this.last && this.draw(...this.last);
      img.src = this.url(src);
      images.set(src, img);
    }
    return img.complete && img.naturalWidth > 0 ? img : null;
  }

  // True once every picture asked for so far has loaded (or failed): a picture of the screen taken then
  // shows them all.
  static picturesSettled() {
    return [...images.values()].every((img) => img.complete);
  }

  // options: {selected: path, hover: path, showHidden: bool}
  draw(state, options = {}) {
    this.last = [state, options];
    const [w, h] = state.screen;
    if (this.canvas.width !== w || this.canvas.height !== h) {
      this.canvas.width = w;
      this.canvas.height = h;
    }
    const ctx = this.ctx;
    this.h = h;
    this.options = options;
    this.drawn = [];
    this.shown = []; // {path, text}: the visible text of every text node drawn, for tests and tools
    const sky = ctx.createLinearGradient(0, 0, 0, h);
    sky.addColorStop(0, '#2b3445');
    sky.addColorStop(1, '#12151b');
    ctx.fillStyle = sky;
    ctx.fillRect(0, 0, w, h);
    // Each camera draws what it sees over the one before it, in the engine's order; the UI comes last.
    for (let camera = 0; camera < (state.cameras ?? []).length; ++camera)
      for (const item of state.world) if (item.camera === camera) this.worldItem(item);
    for (const node of state.ui) this.uiNode(node);
    if (state.ad) this.adOverlay(state.ad, w, h);
  }

  mark(path) {
    if (path === this.options.selected) return SELECTED;
    if (path === this.options.hover) return HOVER;
    return null;
  }

  // Remembers a drawn object: its centre and size in game coordinates.
  remember(entry) {
    this.drawn.push(entry);
    return entry;
  }

  worldItem(item) {
    if (item.hidden && !this.options.showHidden) return;
    const ctx = this.ctx;
    const pts = item.points.map((p) => (p ? [p[0], this.h - p[1]] : null));
    const mark = this.mark(item.path);
    const seen = item.points.filter(Boolean);
    if (seen.length > 0) {
      const xs = seen.map((p) => p[0]), ys = seen.map((p) => p[1]);
      const [x0, x1, y0, y1] = [Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys)];
      if (item.kind !== 'sprite')
        this.remember({ path: item.path, name: item.name, kind: item.kind, hidden: !!item.hidden,
          x: (x0 + x1) / 2, y: (y0 + y1) / 2, w: Math.max(x1 - x0, 56), h: Math.max(y1 - y0, 56) });
    }
    ctx.save();
    if (item.kind === 'sprite') {
      this.sprite(item, pts, mark);
      ctx.restore();
      return;
    }
    ctx.lineWidth = mark ? 6 : 3;
    ctx.strokeStyle = mark ?? (item.kind === 'line' ? '#f2e7c9' : HIDDEN);
    if (item.hidden) ctx.setLineDash([12, 8]);
    ctx.beginPath();
    if (item.kind === 'box') {
      for (const [a, b] of BOX_EDGES) {
        if (!pts[a] || !pts[b]) continue;
        ctx.moveTo(...pts[a]);
        ctx.lineTo(...pts[b]);
      }
    } else if (item.kind === 'line' || item.kind === 'route') {
      let pen = false;
      for (const p of pts) {
        if (!p) { pen = false; continue; }
        if (pen) ctx.lineTo(...p); else ctx.moveTo(...p);
        pen = true;
      }
      ctx.lineWidth = mark ? 10 : item.kind === 'route' ? 4 : 8;
      ctx.lineCap = 'round';
      ctx.lineJoin = 'round';
      if (item.kind === 'route') {
        ctx.setLineDash([18, 14]);
        ctx.strokeStyle = mark ?? '#e0b05099';
      }
    } else if (pts[0]) {
      const [c, rx, ry] = pts;
      const r = item.kind === 'sphere' && rx && ry ? Math.hypot(rx[0] - c[0], rx[1] - c[1]) : 28;
      ctx.arc(c[0], c[1], r, 0, Math.PI * 2);
      if (item.kind === 'marker') {
        ctx.fillStyle = '#e0b050';
        ctx.fill();
        ctx.fillStyle = '#fff';
        ctx.font = `28px ${SANS}`;
        ctx.textAlign = 'center';
        ctx.fillText(item.name, c[0], c[1] - 40);
      }
    }
    ctx.stroke();
    ctx.restore();
  }

  // A mesh renderer's picture facing the camera: points are its centre and the middles of its right and
  // top edges (canvas coordinates).
  sprite(item, [c, right, top], mark) {
    if (!c || !right || !top) return;
    const hw = Math.hypot(right[0] - c[0], right[1] - c[1]), hh = Math.hypot(top[0] - c[0], top[1] - c[1]);
    this.remember({ path: item.path, name: item.name, kind: 'sprite', src: item.src,
      x: c[0], y: this.h - c[1], w: 2 * hw, h: 2 * hh });
    const pic = this.picture(item.src);
    const ctx = this.ctx;
    if (pic) ctx.drawImage(pic, c[0] - hw, c[1] - hh, 2 * hw, 2 * hh);
    if (mark) {
      ctx.strokeStyle = mark;
      ctx.lineWidth = 4;
      ctx.strokeRect(c[0] - hw, c[1] - hh, 2 * hw, 2 * hh);
    }
  }

  uiNode(n) {
    const showHidden = this.options.showHidden;
    if (n.hidden && !showHidden) return;
    const ctx = this.ctx;
    const mark = this.mark(n.path);
    const entry = this.remember({ path: n.path, name: n.name, kind: n.button !== undefined ? 'button' : 'ui', hidden: !!n.hidden,
      x: n.x, y: n.y, w: n.w, h: n.h, text: n.text, button: n.button, src: n.image?.src, color: n.image?.color });
    ctx.save();
    ctx.translate(n.x, this.h - n.y);
    if (n.angle) ctx.rotate((-n.angle * Math.PI) / 180);
    const x = -n.w / 2, y = -n.h / 2;
    if (n.image) this.image(n.image, x, y, n.w, n.h);
    if (n.slider) this.slider(n.slider, x, y, n.w, n.h);
    if (n.text !== undefined) {
      const ink = n.backdrop && isLight(n.backdrop) ? '#1d1a16' : '#f4efe4';
      // A label, or a button's own text, is one line centred on its place; other texts fill their rectangle.
      const shown = n.fit === false || n.button !== undefined ? this.label(n.text, n.w, n.h, ink)
        : this.text(n.text, x, y, n.w, n.h, ink);
      this.shown.push({ path: n.path, text: shown });
      entry.shown = shown;
    }
    if (showHidden && (n.hidden || (n.button !== undefined && n.text === undefined))) {
      // What the engine draws nothing for, or a button that says nothing: its outline and its name.
      ctx.setLineDash([12, 8]);
      ctx.strokeStyle = HIDDEN;
      ctx.lineWidth = 2;
      ctx.strokeRect(x, y, n.w, n.h);
      ctx.setLineDash([]);
      ctx.fillStyle = HIDDEN;
      ctx.font = `20px ${SANS}`;
      ctx.textAlign = 'left';
      ctx.textBaseline = 'top';
      ctx.fillText(n.name, x + 4, y + 4, Math.max(20, n.w - 8));
    }
    if (mark) {
      ctx.strokeStyle = mark;
      ctx.lineWidth = 4;
      ctx.strokeRect(x, y, n.w, n.h);
    }
    ctx.restore();
  }

  // A picture tinted by its colour, or a rectangle in it (the engine draws an image without a sprite as a
  // plain rectangle; a sprite whose file is not known yet shows its name).
  image(img, x, y, w, h) {
    const ctx = this.ctx;
    const pic = img.src ? this.picture(img.src) : null;
    const color = cssColor(img.color);
    if (isInvisible(color)) return;
    if (pic) {
      drawTinted(ctx, pic, img.color, x, y, w, h);
      return;
    }
    ctx.fillStyle = color;
    ctx.fillRect(x, y, w, h);
    if (img.sprite && !img.src && w > 40 && h > 20) {
      ctx.fillStyle = '#0008';
      ctx.font = `${Math.min(24, h / 3)}px ${SANS}`;
      ctx.textAlign = 'center';
      ctx.textBaseline = 'middle';
      ctx.fillText(img.sprite, x + w / 2, y + h / 2, w - 8);
    }
  }

  slider(s, x, y, w, h) {
    const ctx = this.ctx;
    const range = s.max - s.min;
    const f = range !== 0 ? Math.min(1, Math.max(0, (s.value - s.min) / range)) : 0;
    ctx.fillStyle = '#0008';
    roundRect(ctx, x, y, w, h, h / 2);
    ctx.fill();
    if (f > 0) {
      ctx.fillStyle = '#e25a6a';
      roundRect(ctx, x, y, Math.max(h, w * f), h, h / 2);
      ctx.fill();
    }
    ctx.strokeStyle = '#f4efe4aa';
    ctx.lineWidth = 2;
    roundRect(ctx, x, y, w, h, h / 2);
    ctx.stroke();
  }

  // A text without a rectangle of its own: one line centred on its place, as large as its parent's
  // rectangle allows. Returns the text drawn visibly.
  label(source, w, h, baseColor) {
    const ctx = this.ctx;
    const runs = parseRichText(source, baseColor);
    let size = Math.max(24, Math.min(40, h * 0.55));
    ctx.font = `${size}px ${SERIF}`;
    const width = () => runs.reduce((sum, r) => sum + ctx.measureText(r.text).width, 0);
    while (size > 16 && width() > w - 16) ctx.font = `${(size -= 2)}px ${SERIF}`;
    ctx.textBaseline = 'middle';
    ctx.textAlign = 'left';
    let cx = -width() / 2;
    let shown = '';
    for (const run of runs) {
      if (!isInvisible(run.color)) {
        // Over the game's pictures a label needs an edge of the other ink to read on any of them.
        ctx.lineWidth = 4;
        ctx.strokeStyle = baseColor === '#1d1a16' ? '#f4efe480' : '#1d1a1699';
        ctx.strokeText(run.text, cx, 0);
        ctx.fillStyle = run.color;
        ctx.fillText(run.text, cx, 0);
        shown += run.text;
      }
      cx += ctx.measureText(run.text).width;
    }
    return shown;
  }

  // Texts wrap at word boundaries within their rectangle, from its top; each run keeps its colour. Returns
  // the text that was drawn visibly.
  text(source, x, y, w, h, baseColor) {
    const ctx = this.ctx;
    const size = Math.max(20, Math.min(44, h * 0.4));
    ctx.font = `${size}px ${SERIF}`;
    ctx.textBaseline = 'top';
    ctx.textAlign = 'left';
    const pad = 12;
    let cx = x + pad, cy = y + pad;
    const lineHeight = size * 1.25;
    let shown = '';
    for (const run of parseRichText(source, baseColor)) {
      for (const word of run.text.split(/(\s+)/)) {
        if (!word) continue;
        const ww = ctx.measureText(word).width;
        if (cx + ww > x + w - pad && cx > x + pad && !/^\s+$/.test(word)) {
          cx = x + pad;
          cy += lineHeight;
        }
        if (/\n/.test(word)) { cx = x + pad; cy += lineHeight; continue; }
        if (!isInvisible(run.color)) {
          ctx.fillStyle = run.color;
          ctx.fillText(word, cx, cy);
          shown += word;
        }
        cx += ww;
      }
    }
    return shown;
  }

  // The simulated advertisement on screen: the game waits under it, and its buttons are the service's
  // verbs, pressed as the toolbar's are.
  adOverlay(ad, w, h) {
    const ctx = this.ctx;
    ctx.save();
    ctx.fillStyle = '#000000d0';
    ctx.fillRect(0, 0, w, h);
    const panelW = w * 0.8, panelH = 260 + ad.buttons.length * 150;
    const px = (w - panelW) / 2, py = (h - panelH) / 2;
    ctx.fillStyle = '#f4efe4';
    roundRect(ctx, px, py, panelW, panelH, 24);
    ctx.fill();
    ctx.fillStyle = '#1d1a16';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.font = `bold 56px ${SANS}`;
    const title = ad.kind === 'rewarded' ? 'Rewarded video' : 'Interstitial ad';
    ctx.fillText(title, w / 2, py + 90);
    ctx.font = `30px ${SANS}`;
    ctx.fillText('simulated advertisement', w / 2, py + 160);
    this.remember({ path: '(ad)', name: title, kind: 'ad', x: w / 2, y: h - (py + 90), w: panelW, h: 80, text: title });
    ad.buttons.forEach((b, i) => {
      const bw = panelW - 160, bh = 110, bx = (w - bw) / 2, by = py + 230 + i * 150;
      ctx.fillStyle = b.label === 'reward' ? '#3f8f5a' : b.label === 'close' ? '#3a404b' : '#8a4a3a';
      roundRect(ctx, bx, by, bw, bh, 16);
      ctx.fill();
      ctx.fillStyle = '#fff';
      ctx.font = `44px ${SANS}`;
      ctx.fillText(b.label, w / 2, by + bh / 2);
      this.remember({ path: `(ad)/${b.label}`, name: b.label, kind: 'ad button', input: b.input, text: b.label,
        x: w / 2, y: h - (by + bh / 2), w: bw, h: bh });
    });
    ctx.restore();
  }
}

// A picture tinted as the engine tints it: its colours times the tint's, its alpha times the tint's.
const tintCanvas = document.createElement('canvas');
function drawTinted(ctx, pic, hex, x, y, w, h) {
  const alpha = parseInt(hex.slice(7, 9), 16) / 255;
  if (hex.slice(1, 7).toLowerCase() === 'ffffff') {
    ctx.globalAlpha = alpha;
    ctx.drawImage(pic, x, y, w, h);
    ctx.globalAlpha = 1;
    return;
  }
  const cw = Math.max(1, Math.round(Math.abs(w))), ch = Math.max(1, Math.round(Math.abs(h)));
  tintCanvas.width = cw;
  tintCanvas.height = ch;
  const t = tintCanvas.getContext('2d');
  t.drawImage(pic, 0, 0, cw, ch);
  t.globalCompositeOperation = 'multiply';
  t.fillStyle = hex.slice(0, 7);
  t.fillRect(0, 0, cw, ch);
  t.globalCompositeOperation = 'destination-in';
  t.drawImage(pic, 0, 0, cw, ch);
  ctx.globalAlpha = alpha;
  ctx.drawImage(tintCanvas, x, y, w, h);
  ctx.globalAlpha = 1;
}

// True for a "#rrggbbaa" colour that dark ink reads well on (a transparent one counts as dark).
function isLight(hex) {
  const v = (i) => parseInt(hex.slice(i, i + 2), 16);
  return (hex.length < 9 || v(7) > 96) && 0.299 * v(1) + 0.587 * v(3) + 0.114 * v(5) > 140;
}

function roundRect(ctx, x, y, w, h, r) {
  ctx.beginPath();
  ctx.roundRect(x, y, w, h, Math.min(r, w / 2, h / 2));
}

// The topmost drawn object under a screen point (game coordinates) that `accept` takes, or null.
export function hitTest(drawn, px, py, accept = () => true) {
  for (let i = drawn.length - 1; i >= 0; --i) {
    const d = drawn[i];
    if (accept(d) && Math.abs(px - d.x) <= d.w / 2 && Math.abs(py - d.y) <= d.h / 2) return d;
  }
  return null;
}

// What a press at a point does: an ad's button, else a button drawn there (unless an ad covers the game).
export function pressTarget(drawn, px, py) {
  const adShown = drawn.some((d) => d.kind === 'ad');
  return hitTest(drawn, px, py, (d) => (adShown ? d.kind === 'ad button' : d.kind === 'button' && !d.hidden));
}
