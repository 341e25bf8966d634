// Draws a frame state (see FrameState.h on the server) on a canvas whose size is the game's screen in
// pixels. Game coordinates have their origin at the bottom left; the canvas's is at the top left.
import { cssColor, isInvisible, parseRichText } from './richtext.js';

const images = new Map(); // src -> HTMLImageElement (loaded once, drawn when complete)

const BOX_EDGES = [[0, 1], [2, 3], [4, 5], [6, 7], [0, 2], [1, 3], [4, 6], [5, 7], [0, 4], [1, 5], [2, 6], [3, 7]];

export class Painter {
  constructor(canvas) {
    this.canvas = canvas;
    this.ctx = canvas.getContext('2d');
  }

  // A picture of the game, or null while it loads; once it has loaded, the last frame is drawn again (a
  // paused page would otherwise show the sprite's name until the next frame).
  picture(src) {
    let img = images.get(src);
    if (!img) {
      img = new Image();
      img.onload = () => this.last && this.draw(...this.last);
      img.src = src;
      images.set(src, img);
    }
    return img.complete && img.naturalWidth > 0 ? img : null;
  }

  draw(state, selectedPath) {
    this.last = [state, selectedPath];
    const [w, h] = state.screen;
    if (this.canvas.width !== w || this.canvas.height !== h) {
      this.canvas.width = w;
      this.canvas.height = h;
    }
    const ctx = this.ctx;
    this.h = h;
    this.shown = []; // {path, text}: the visible text of every text node drawn, for tests and tools
    const sky = ctx.createLinearGradient(0, 0, 0, h);
    sky.addColorStop(0, '#2b3445');
    sky.addColorStop(1, '#12151b');
    ctx.fillStyle = sky;
    ctx.fillRect(0, 0, w, h);
    for (const item of state.world) this.worldItem(item, item.path === selectedPath);
    for (const node of state.ui) this.uiNode(node, node.path === selectedPath);
  }

  worldItem(item, selected) {
    const ctx = this.ctx;
    const pts = item.points.map((p) => (p ? [p[0], this.h - p[1]] : null));
    ctx.save();
    ctx.lineWidth = selected ? 6 : 3;
    ctx.strokeStyle = selected ? '#ff4fd8' : item.kind === 'line' ? '#f2e7c9' : '#7fd1ff';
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
      ctx.lineWidth = selected ? 10 : item.kind === 'route' ? 4 : 8;
      ctx.lineCap = 'round';
      ctx.lineJoin = 'round';
      if (item.kind === 'route') {
        ctx.setLineDash([18, 14]);
        ctx.strokeStyle = selected ? '#ff4fd8' : '#e0b05099';
      }
    } else if (pts[0]) {
      const [c, rx, ry] = pts;
      const r = item.kind === 'sphere' && rx && ry ? Math.hypot(rx[0] - c[0], rx[1] - c[1]) : 28;
      ctx.arc(c[0], c[1], r, 0, Math.PI * 2);
      if (item.kind === 'marker') {
        ctx.fillStyle = '#e0b050';
        ctx.fill();
        ctx.fillStyle = '#fff';
        ctx.font = '28px system-ui, sans-serif';
        ctx.textAlign = 'center';
        ctx.fillText(item.path.split('/').pop(), c[0], c[1] - 40);
      }
    }
    ctx.stroke();
    ctx.restore();
  }

  uiNode(n, selected) {
    const ctx = this.ctx;
    ctx.save();
    ctx.translate(n.x, this.h - n.y);
    if (n.angle) ctx.rotate((-n.angle * Math.PI) / 180);
    const x = -n.w / 2, y = -n.h / 2;
    if (n.image) this.image(n.image, x, y, n.w, n.h, n.text === undefined && n.button === undefined);
    if (n.slider) this.slider(n.slider, x, y, n.w, n.h);
    if (n.button !== undefined && !n.image) {
      ctx.fillStyle = n.button ? '#e8dcc0' : '#8a8478';
      roundRect(ctx, x, y, n.w, n.h, 16);
      ctx.fill();
    }
    if (n.text !== undefined) {
      const ink = n.backdrop && (n.backdrop === 'button' || isLight(n.backdrop)) ? '#1d1a16' : '#f4efe4';
      const shown = n.fit === false ? this.label(n.text, n.h, ink) : this.text(n.text, x, y, n.w, n.h, ink);
      this.shown.push({ path: n.path, text: shown });
    }
    if (selected) {
      ctx.strokeStyle = '#ff4fd8';
      ctx.lineWidth = 4;
      ctx.strokeRect(x, y, n.w, n.h);
    }
    ctx.restore();
  }

  image(img, x, y, w, h, labelled) {
    const ctx = this.ctx;
    const pic = img.src ? this.picture(img.src) : null;
    const color = cssColor(img.color);
    if (pic) {
      ctx.globalAlpha = parseInt(img.color.slice(7, 9), 16) / 255;
      ctx.drawImage(pic, x, y, w, h);
      ctx.globalAlpha = 1;
      return;
    }
    if (isInvisible(color)) return;
    ctx.fillStyle = color;
    ctx.fillRect(x, y, w, h);
    if (img.sprite && labelled && w > 40 && h > 20) {
      ctx.fillStyle = '#0008';
      ctx.font = `${Math.min(24, h / 3)}px system-ui, sans-serif`;
      ctx.textAlign = 'center';
      ctx.textBaseline = 'middle';
      ctx.fillText(img.sprite, x + w / 2, y + h / 2, w - 8);
    }
  }

  slider(s, x, y, w, h) {
    const ctx = this.ctx;
    const range = s.max - s.min;
    const f = range !== 0 ? Math.min(1, Math.max(0, (s.value - s.min) / range)) : 0;
    ctx.fillStyle = '#0006';
    roundRect(ctx, x, y, w, h, h / 2);
    ctx.fill();
    ctx.fillStyle = '#e25a6a';
    roundRect(ctx, x, y, Math.max(h, w * f), h, h / 2);
    ctx.fill();
  }

  // A text without a rectangle of its own: one line centred on its place. Returns the text drawn visibly.
  label(source, h, baseColor) {
    const ctx = this.ctx;
    ctx.font = `${Math.max(14, Math.min(36, h * 0.3))}px Georgia, serif`;
    ctx.textBaseline = 'middle';
    const runs = parseRichText(source, baseColor);
    let cx = -runs.reduce((w, r) => w + ctx.measureText(r.text).width, 0) / 2;
    let shown = '';
    ctx.textAlign = 'left';
    for (const run of runs) {
      if (!isInvisible(run.color)) {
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
    const size = Math.max(14, Math.min(40, h * 0.4));
    ctx.font = `${size}px Georgia, serif`;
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

// The topmost UI node under a screen point (game coordinates), optionally only buttons.
export function hitTest(state, px, py, onlyButtons) {
  for (let i = state.ui.length - 1; i >= 0; --i) {
    const n = state.ui[i];
    if (onlyButtons && n.button === undefined) continue;
    if (Math.abs(px - n.x) <= n.w / 2 && Math.abs(py - n.y) <= n.h / 2) return n;
  }
  return null;
}

// The world item drawn nearest to a screen point (game coordinates), within `reach` pixels of one of its
// points or inside the outline of its points; null when none is.
export function hitWorld(state, px, py, reach = 40) {
  let best = null;
  let bestDistance = reach;
  for (const item of state.world) {
    const pts = item.points.filter(Boolean);
    if (pts.length === 0) continue;
    const xs = pts.map((p) => p[0]), ys = pts.map((p) => p[1]);
    const inside = px >= Math.min(...xs) && px <= Math.max(...xs) && py >= Math.min(...ys) && py <= Math.max(...ys);
    const distance = inside ? 0 : Math.min(...pts.map((p) => Math.hypot(p[0] - px, p[1] - py)));
    if (distance <= bestDistance) { best = item; bestDistance = distance; }
  }
  return best;
}
