// Headless chromium for the view page's tests and benchmark: started on a port of its own with a
// profile in a scratch folder, driven through the DevTools protocol (chrome-remote-interface,
// installed by run.sh into the build folder), stopped when done.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(process.env.VIEW_NODE_MODULES + '/');
const CDP = require('chrome-remote-interface');

export function chromiumPath() {
  return process.env.CHROMIUM || 'chromium';
}

export async function launch() {
  const profile = mkdtempSync(path.join(tmpdir(), 'kalc-view-chromium.'));
  const args = ['--headless=new', '--remote-debugging-port=0', '--user-data-dir=' + profile,
    '--disable-gpu', '--no-first-run', '--no-default-browser-check', '--disable-extensions',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--hide-scrollbars', '--window-size=1400,1000', 'about:blank'];
  // Chromium refuses to run as root with its sandbox (the case in CI containers); only then is
  // the sandbox turned off.
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  // In a process group of its own, so that stopping it stops its helper processes too.
  const proc = spawn(chromiumPath(), args, { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  const port = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('chromium did not start:\n' + text)), 30000);
    proc.stderr.on('data', (d) => {
      text += d;
      const m = /DevTools listening on ws:\/\/[^:]+:(\d+)\//.exec(text);
      if (m) { clearTimeout(timer); resolve(Number(m[1])); }
    });
    proc.on('exit', (code) => { clearTimeout(timer); reject(new Error('chromium ended (' + code + '):\n' + text)); });
  });
  proc.stderr.resume();
  const close = async () => {
    const ended = new Promise((r) => { if (proc.exitCode !== null) r(); else proc.on('exit', r); });
    try { process.kill(-proc.pid, 'SIGTERM'); } catch { /* already gone */ }
    await ended;
    // Helpers may still be writing into the profile for a moment after the browser ends.
    for (let tries = 0; ; tries++) {
      try {
        rmSync(profile, { recursive: true, force: true });
        break;
      } catch (e) {
        if (tries === 50) throw e;
        await new Promise((r) => setTimeout(r, 100));
      }
    }
  };
  return { port, close };
}

// A new tab on file; returns the client with helpers. Every request the page makes is recorded:
// a page from disk must ask nothing of any other address.
export async function openPage(port, file) {
  const target = await CDP.New({ port, url: 'about:blank' });
  const client = await CDP({ port, target });
  const { Page, Runtime, Network, Emulation } = client;
  const requests = [];
  const errors = [];
  Network.requestWillBeSent((e) => requests.push(e.request.url));
  Runtime.exceptionThrown((e) => errors.push(e.exceptionDetails.exception?.description || e.exceptionDetails.text));
  Runtime.consoleAPICalled((e) => { if (e.type === 'error') errors.push(e.args.map((a) => a.value).join(' ')); });
  await Promise.all([Page.enable(), Runtime.enable(), Network.enable()]);
  await Emulation.setDeviceMetricsOverride({ width: 1400, height: 1000, deviceScaleFactor: 1, mobile: false });
  const started = Date.now();
  const loaded = Page.loadEventFired();
  await Page.navigate({ url: 'file://' + path.resolve(file) });
  await loaded;
  const page = {
    client, requests, errors,
    async eval(expr) {
      const r = await Runtime.evaluate({ expression: expr, awaitPromise: true, returnByValue: true });
      if (r.exceptionDetails) throw new Error('in the page: ' + (r.exceptionDetails.exception?.description || r.exceptionDetails.text));
      return r.result.value;
    },
    // Waits until the page has drawn more than `after` times; gives the time it took.
    async drawn(after = 0) {
      return page.eval(`new Promise((resolve, reject) => {
        const t0 = performance.now();
        const check = () => {
          if (Number(document.body.dataset.renders || 0) > ${after})
            requestAnimationFrame(() => resolve(performance.now() - t0));
          else if (performance.now() - t0 > 60000) reject(new Error('no drawing'));
          else setTimeout(check, 5);
        };
        check();
      })`);
    },
    renders() { return page.eval('Number(document.body.dataset.renders || 0)'); },
    // Runs a click (or any action) given as page code and waits for the redraw it causes; gives
    // the time from the action to the next frame after the redraw, in ms.
    async redraw(action) {
      return page.eval(`new Promise((resolve) => {
        const before = Number(document.body.dataset.renders || 0);
        const t0 = performance.now();
        ${action};
        const check = () => {
          if (Number(document.body.dataset.renders || 0) > before)
            requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0), 0));
          else setTimeout(check, 2);
        };
        check();
      })`);
    },
    cells() {
      return page.eval(`[...document.querySelectorAll('#cells [data-count]')].map((c) => [c.dataset.row, c.dataset.col, Number(c.dataset.count)])`);
    },
    rows() {
      return page.eval(`[...document.querySelectorAll('#rowhead .row')].map((r) => ({ name: r.dataset.node, open: r.dataset.open === '1', synthetic: r.dataset.synthetic === '1' }))`);
    },
    async screenshot() {
      const { data } = await Page.captureScreenshot({ format: 'png' });
      return Buffer.from(data, 'base64');
    },
    async close() {
      await client.close();
      await CDP.Close({ port, id: target.id });
    },
  };
  page.loadMs = Date.now() - started;
  return page;
}
