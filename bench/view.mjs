// bench/view.mjs: the view page in headless chromium. Usage (through tests/view/run.sh, which
// installs the DevTools client): node view.mjs KALC HERE PAGE ROUNDS [SHOT.png]
// Prints one line: the time from navigation to the first matrix drawn (the next frame after the
// first drawing), and the medians over ROUNDS of opening and of closing the closed node with the
// most entities below it, each from the click to the next frame after the redraw, in ms.
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { launch, openPage } from '../tests/view/browser.mjs';

const [, , page, rounds, shot] = process.argv.slice(2);
const median = (xs) => { const s = xs.slice().sort((a, b) => a - b); const n = s.length; return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2; };

const browser = await launch();
try {
  const p = await openPage(browser.port, page);
  await p.drawn();
  // performance.now() counts from the navigation's start.
  const first = await p.eval('new Promise((r) => requestAnimationFrame(() => r(performance.now())))');
  const rowCount = () => p.eval('window.kalcView.rows().length');
  const rows = await rowCount();
  // The closed node with the most entities below it (the biggest redraw).
  const node = await p.eval(`(() => { let best = null, size = 0;
    for (const r of document.querySelectorAll('#rowhead .row[data-open="0"]')) {
      const s = r.querySelector('.size'); const n = s ? Number(s.textContent.slice(1, -1)) : 0;
      if (n > size) { size = n; best = r.dataset.index; } }
    return best; })()`);
  const click = `document.querySelector('#rowhead .row[data-index="${node}"] .toggle').click()`;
  const opens = [], closes = [];
  let openRows = 0;
  for (let i = 0; i < Number(rounds); i++) {
    opens.push(await p.redraw(click));
    openRows = await rowCount();
    closes.push(await p.redraw(click));
  }
  const cells = await p.eval(`window.kalcView.drawAll(), document.querySelectorAll('#cells .cell').length`);
  if (shot) writeFileSync(shot, await p.screenshot());
  if (p.errors.length) throw new Error('errors in the page: ' + p.errors.join('; '));
  console.log(`${path.basename(page)}: first matrix ${first.toFixed(0)} ms (${rows} rows, ${cells} cells); ` +
    `open ${median(opens).toFixed(0)} ms (${openRows} rows), close ${median(closes).toFixed(0)} ms, medians of ${rounds}`);
  await p.close();
} finally {
  await browser.close();
}
