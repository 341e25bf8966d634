// The whole demo played by sight in a page that shows it with the viewer's page (tests/view/view.test.mjs:
// `casework view`; tests/view/web.test.mjs: the folder `casework export web` wrote). Each step of the
// walkthrough is a moment (the frame before which the walkthrough acts, from its golden transcript) and a
// thing to press, found in the page's map of what it drew (a text as it shows, a picture, the judging
// line's colour), never by the game's object paths; the mouse presses it as a person would. Between
// moments the paused page is stepped frame by frame, so the run lands on the walkthrough's frames and its
// transcript is the golden one but for the input lines. Moments named by a string (a screen to capture,
// a check of the panels) go to `onMoment(name, helpers)`; the run stops at the last moment's frame, and
// the helpers are returned (advanceTo steps on).
export async function playDemoBySight(page, onMoment = async () => {}) {
  // Where a game point (origin bottom left) is on the page.
  async function pagePoint([x, y]) {
    const box = await page.locator('#screen').boundingBox();
    const [w, h] = await page.evaluate(() => window.__viewer.state.screen);
    return [box.x + (x / w) * box.width, box.y + (1 - y / h) * box.height];
  }

  const drawn = () => page.evaluate(() => window.__viewer.painter.drawn);
  async function advanceTo(frame) {
    await page.evaluate(async (target) => {
      const v = window.__viewer;
      while (v.state.frame < target) {
        if (v.inFlight) await new Promise((r) => setTimeout(r, 2));
        else await v.step(Math.min(600, target - v.state.frame));
      }
    }, frame);
  }
  function find(map, what, test) {
    const hit = map.filter(test).pop(); // the topmost of them
    if (!hit) throw new Error(`nothing drawn is ${what}; drawn: ${map.filter((d) => !d.hidden).map((d) => d.shown ?? d.text ?? d.src ?? d.kind).join(' | ')}`);
    return hit;
  }
  const text = (t) => (map) => find(map, `the text "${t}"`, (d) => d.shown === t);
  const picture = (file) => (map) => find(map, `a picture ${file}`, (d) => d.src?.endsWith(`/${file}`));
  const colour = (c) => (map) => find(map, `a rectangle in ${c}`, (d) => d.color === c && !d.src);
  const adButton = (label) => (map) => find(map, `the ad's ${label} button`, (d) => d.kind === 'ad button' && d.text === label);
  // The frame of fingerprints whose intact print is the one the main frame shows damaged, or not.
  const print = (matching) => (map) => {
    const main = find(map, 'a damaged print', (d) => /print-.-defect\.svg$/.test(d.src ?? ''));
    const want = main.src.replace('-defect', '-normal');
    return find(map, `${matching ? 'the' : 'another'} print`, (d) => /print-.-normal\.svg$/.test(d.src ?? '') && (d.src === want) === matching);
  };
  // A spot where nothing is drawn but the background (the evidence pick's floor).
  const nothing = () => ({ x: 540, y: 1800, w: 0, h: 0 });
  async function press(target) {
    const [x, y] = await pagePoint([target.x, target.y]);
    await page.mouse.click(x, y);
  }
  // A finger drawn along the example line: from its start, through its middle, to its end (or only the
  // first `part` of it).
  const exampleLine = async () => find(await drawn(), 'the line to trace', (d) => d.kind === 'line');
  async function trace(start, part, erase) {
    const line = await exampleLine();
    const [x0, x1] = [line.x - line.w / 2, line.x + line.w / 2];
    let frame = start;
    const to = async (gx) => pagePoint([gx, line.y]);
    await advanceTo(frame - 1);
    await page.mouse.move(...await to(x0));
    await page.mouse.down();
    const stops = part < 1 ? [x0 + (x1 - x0) * part] : [(x0 + x1) / 2, x1 + 1];
    for (const gx of stops) {
      await advanceTo((frame += 5) - 1);
      await page.mouse.move(...await to(gx));
    }
    await advanceTo((frame += 5) - 1);
    await page.mouse.up();
    if (erase) {
      await advanceTo(erase - 1);
      await press(text('Erase')(await drawn()));
    }
  }
  const moments = [
    [24, 'hover'], [25, picture('case-file.svg')], [100, text('Hint')],
    [380, 'dialogue'], [509, 'answers'],
    [510, text('Show my badge (video)')], [515, text('You are lying!')],
    [559, 'ad overlay'], [560, adButton('reward')], [565, adButton('close')],
    [715, picture('magnifier.svg')],
    [957, colour('#e25a6aff')], [1007, colour('#e25a6aff')], [1257, colour('#e25a6aff')],
    [1309, 'identikit'], [1310, picture('detainee-a.svg')], [1340, picture('suspect-face.svg')],
    [1390, print(false)], [1420, print(true)],
    [1480, adButton('reward')], [1485, adButton('close')],
    [1725, text('Forget it.')],
    [1820, (m) => trace(1820, 0.23, 1840)], [1850, (m) => trace(1850, 1)],
    [1910, text('False')], [1925, text('True')], [1940, text('False')],
    [2132, text('Take your time, look closely.')], [2160, text('Close')],
    [2290, (m) => trace(2290, 0.23, 2310)], [2320, (m) => trace(2320, 1)],
    [2380, text('True')], [2395, text('False')], [2410, text('True')],
    [2475, nothing], [2489, 'evidence pick'], [2489, 'hidden'], [2490, 'drag'],
    [3025, adButton('close')],
  ];
  const helpers = { pagePoint, drawn, advanceTo, picture, text };
  for (const [frame, what] of moments) {
    await advanceTo(frame - 1);
    if (typeof what === 'string' && what !== 'drag') {
      await onMoment(what, helpers);
      continue;
    }
    if (what === 'drag') {
      // A finger lands on the cup and slides over to the knife: the pick is where it lifts.
      const map = await drawn();
      const cup = picture('cup.svg')(map), knife = picture('knife.svg')(map);
      await page.mouse.move(...await pagePoint([cup.x, cup.y]));
      await page.mouse.down();
      await advanceTo(frame + 4);
      await page.mouse.move(...await pagePoint([knife.x, knife.y]), { steps: 3 });
      await advanceTo(frame + 9);
      await page.mouse.up();
      continue;
    }
    let target;
    try {
      target = await what(await drawn());
    } catch (e) {
      const last = await page.evaluate(() => window.__viewer.lines.slice(-15));
      throw new Error(`at frame ${frame}: ${e.message}\n  the transcript's last lines:\n  ${last.join('\n  ')}`);
    }
    if (target) await press(target);
  }
  return helpers;
}
