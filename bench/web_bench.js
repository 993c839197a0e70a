// The browser build's figures, printed as one JSON object (scripts/bench adds them
// to build/bench.json):
//   web_transfer_gz_mb          megabytes the server sends on a first visit, the
//                               service worker's copies included (gzip where taken)
//   web_first_frame_ms          page asked for -> first frame drawn, in a new
//                               browser process with an empty profile (median)
//   web_first_frame_ms_reload   the same after a reload of a visited page (median)
//   web_first_frame_ms_slow4g   a first visit on a phone's link (150 ms round trip,
//                               1.6 Mbit/s down, the CPU four times slower), median of 5
//   web_idle_{gpu,renderer}_s_per_10s_{static,clearing,match}
//                               CPU seconds of the GPU process and of the pages'
//                               processes over 10 s, one after the other in one
//                               browser: a static page, a page that clears a WebGL
//                               canvas every frame, and a match waiting for the
//                               player's roll
//   web_idle_frames_{drawn,run}_match
//                               the frames the waiting match drew (presented) and ran in
//                               those 10 s and the second before them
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

const phone = { width: 540, height: 960, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function firstFrameSlow(url) {
  const browser = await b.launch(b.tempDir('bench'));
  try {
    const page = await browser.newPage();
    await page.setViewport(phone);
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 });
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await page.goto(url, { waitUntil: 'load', timeout: 120000 });
    return await b.firstFrame(page, 120000);
  } finally {
    await browser.close();
  }
}

async function idle(url) {
  const browser = await b.launch(b.tempDir('bench'));
  try {
    const system = await browser.target().createCDPSession();
    const cpu = async () => {
      const sum = { GPU: 0, renderer: 0 };
      for (const p of (await system.send('SystemInfo.getProcessInfo')).processInfo) if (p.type in sum) sum[p.type] += p.cpuTime;
      return sum;
    };
    const tenSeconds = async () => {
      await sleep(1000);
      const a = await cpu();
      await sleep(10000);
      const z = await cpu();
      return { gpu: z.GPU - a.GPU, renderer: z.renderer - a.renderer };
    };
    const page = await browser.newPage();
    await page.setViewport(phone);
    await page.setContent('<body style="margin:0;background:#1b2a6b"></body>');
    const still = await tenSeconds();
    await page.setContent('<body style="margin:0"><canvas style="width:100vw;height:100vh;display:block"></canvas><script>' +
      'const c = document.querySelector("canvas"); c.width = 1080; c.height = 1920; const g = c.getContext("webgl");' +
      '(function clear() { g.clearColor(0.1, 0.16, 0.42, 1); g.clear(g.COLOR_BUFFER_BIT); requestAnimationFrame(clear); })();</script></body>');
    const clearing = await tenSeconds();
    // A match against the computer, waiting for the player's roll.
    await page.goto(url + '?seed=7', { waitUntil: 'load' });
    await b.firstFrame(page);
    const gm = (d) => d.components.GameManager_For_2Player_AI;
    await b.tap(page, 'single_player');
    await b.waitFor(page, 'the configuration', (d) => d.scenes[0] === 'game_config' && b.shownObject(d, 'play') &&
      d.components.AdManager && d.components.AdManager.interstitial_loaded === true, 30);
    await b.tap(page, 'play');
    await b.tap(page, 'ad_close');
    await b.waitFor(page, "the player's roll", (d) => d.scenes[0] === '2Player_AI' && !b.shownObject(d, 'ad_close') && gm(d) &&
      gm(d).player_turn === 1 && gm(d).rolling_dice === true && gm(d).turn_complete === true, 60);
    const frames = () => page.evaluate(() => Object.assign({}, Module.appFrames));
    const framesBefore = await frames();
    const match = await tenSeconds();
    const framesAfter = await frames();
    const d = await b.dump(page);
    if (!(gm(d).player_turn === 1 && gm(d).rolling_dice === true)) throw new Error('the match did not wait for the roll all along');
    const r = (x) => Math.round(x * 1000) / 1000;
    return {
      web_idle_gpu_s_per_10s_static: r(still.gpu), web_idle_renderer_s_per_10s_static: r(still.renderer),
      web_idle_gpu_s_per_10s_clearing: r(clearing.gpu), web_idle_renderer_s_per_10s_clearing: r(clearing.renderer),
      web_idle_gpu_s_per_10s_match: r(match.gpu), web_idle_renderer_s_per_10s_match: r(match.renderer),
      web_idle_frames_drawn_match: framesAfter.drawn - framesBefore.drawn, web_idle_frames_run_match: framesAfter.run - framesBefore.run,
    };
  } finally {
    await browser.close();
  }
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
  const slow = [];
  for (let i = 0; i < 5; ++i) slow.push(await firstFrameSlow(server.url));
  const idleFigures = await idle(server.url);
  await server.stop();
  b.removeTempDirs();
  console.log(JSON.stringify(Object.assign({
    web_first_frame_ms_slow4g: Math.round(median(slow)),
    web_transfer_gz_mb: Math.round(transfer * 1000) / 1000,
    web_first_frame_ms: Math.round(median(first) * 10) / 10,
    web_first_frame_ms_reload: Math.round(median(reload) * 10) / 10,
  }, idleFigures)));
})().catch((e) => { console.error(e); process.exit(1); });
