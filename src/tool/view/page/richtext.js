// Rich text as the engine renders it: <color=#rrggbb> or <color=#rrggbbaa> ... </color>, nestable. Returns
// runs of {text, color} with the colour as CSS; a tag that does not parse is shown as text.
export function parseRichText(source, baseColor) {
  const runs = [];
  const stack = [baseColor];
  const tag = /<color=(#[0-9a-fA-F]{6}(?:[0-9a-fA-F]{2})?)>|<\/color>/g;
  let last = 0;
  for (let m; (m = tag.exec(source)) !== null;) {
    if (m.index > last) runs.push({ text: source.slice(last, m.index), color: stack[stack.length - 1] });
    if (m[1]) stack.push(cssColor(m[1]));
    else if (stack.length > 1) stack.pop();
    last = tag.lastIndex;
  }
  if (last < source.length) runs.push({ text: source.slice(last), color: stack[stack.length - 1] });
  return runs;
}

// "#rrggbbaa" (or "#rrggbb") as an rgba() colour; alpha 0 stays 0, so the untyped rest takes its place
// but is not seen.
export function cssColor(hex) {
  const v = (i) => parseInt(hex.slice(i, i + 2), 16);
  const a = hex.length >= 9 ? v(7) / 255 : 1;
  return `rgba(${v(1)},${v(3)},${v(5)},${a})`;
}

export function isInvisible(color) {
  return /,0\)$/.test(color);
}
