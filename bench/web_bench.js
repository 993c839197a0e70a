// The browser build's figures, printed as one JSON object (scripts/bench adds them
// to build/bench.json):
//   web_transfer_gz_mb          megabytes the server sends on a first visit, the
//                               service worker's copies included (gzip where taken)
//   web_first_frame_ms          page asked for -> first frame drawn, in a new
//                               browser process with an empty profile (median)
//   web_first_frame_ms_reload   the same after a reload of a visited page (median)
//
//   node bench/web_bench.js BUILD_WEB [RUNS]
'use strict';
const { spawn } = require('child_process');
const path = require('path');
const b = require('../tests/web/browser');

const buildWeb = path.resolve(process.argv[2] || 'build-web');
const runs = Number(process.argv[3] || 5);
const median = (xs) => { const s = [...xs].sort((x, y) => x - y); return s[Math.floor(s.length / 2)]; };

// A server of its own that logs what it sends.
function loggedServer() {
  return new Promise((resolve, reject) => {
    const child = spawn(path.join(b.repo, 'scripts', 'web-serve'), [buildWeb, '--port', '0'],
      { stdio: ['ignore', 'pipe', 'pipe'], env: Object.assign({}, process.env, { LUDO_WEB_SERVE_LOG: '1' }) });
    let bytes = 0, err = '';
    child.stderr.on('data', (chunk) => {
      err += chunk;
      const lines = err.split('\n');
      err = lines.pop();
      for (const l of lines) { const m = /^sent \S+ \d+ (\d+)$/.exec(l); if (m) bytes += Number(m[1]); }
    });
    child.stdout.on('data', (chunk) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(chunk));
      if (m) resolve({ url: m[0], bytes: () => bytes, stop: () => new Promise((done) => { child.once('exit', done); child.kill(); }) });
    });
    child.on('error', reject);
  });
}

(async () => {
  const server = await loggedServer();
  const first = [], reload = [];
  let transfer = null;
  for (let i = 0; i < runs; ++i) {
    const browser = await b.launch(b.tempDir('bench'));
    try {
      const before = server.bytes();
      const page = await b.openGame(browser, server.url);
      first.push(await b.firstFrame(page));
      if (transfer === null) {
        await page.evaluate(() => navigator.serviceWorker.ready);
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null || true);
        await new Promise((r) => setTimeout(r, 1000));   // the worker's copies come in
        transfer = (server.bytes() - before) / 1e6;
      }
      await page.reload({ waitUntil: 'load' });
      reload.push(await b.firstFrame(page));
    } finally {
      await browser.close();
    }
  }
  await server.stop();
  b.removeTempDirs();
  console.log(JSON.stringify({
    web_transfer_gz_mb: Math.round(transfer * 1000) / 1000,
    web_first_frame_ms: Math.round(median(first) * 10) / 10,
    web_first_frame_ms_reload: Math.round(median(reload) * 10) / 10,
  }));
})().catch((e) => { console.error(e); process.exit(1); });
