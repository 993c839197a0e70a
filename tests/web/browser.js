// The browser side of the page tests and of the web figures: a local server
// for the build (scripts/web-serve), headless Chromium through puppeteer-core,
// and the game's page reached as a player reaches it (taps at the places the
// screen shows) plus its two calls (a script's set-up commands, the state dump).
'use strict';
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const repo = path.resolve(__dirname, '..', '..');

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', 'command -v ' + name], { encoding: 'utf8' }).trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no Chromium on PATH (scripts/install-web-deps installs it; CHROMIUM names another)');
}

// scripts/web-serve on a free port of 127.0.0.1; resolves to { url, stop() }.
function serve(buildWeb) {
  return new Promise((resolve, reject) => {
    const child = spawn(path.join(repo, 'scripts', 'web-serve'), [buildWeb, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) resolve({ url: m[0], stop });
    });
    let exited = false;
    const stop = () => new Promise((done) => {
      if (exited) return done();
      child.once('exit', () => done());
      child.kill();
    });
    child.on('exit', (code) => {
      exited = true;
      reject(new Error('web-serve ended (' + code + '): ' + out));
    });
  });
}

// Folders in the temporary folder (browser profiles, pictures), each removed by
// removeTempDirs unless kept.
const tempDirs = [];
function tempDir(tag) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-web-' + tag + '-'));
  tempDirs.push(dir);
  return dir;
}
function removeTempDirs(keep) {
  for (const dir of tempDirs.splice(0)) if (dir !== keep) fs.rmSync(dir, { recursive: true, force: true });
}

async function launch(profile) {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: findChromium(), headless: true, userDataDir: profile, args });
}

// A phone-sized page: 540 x 960 CSS pixels at a pixel ratio of 2 (a canvas of
// 1080 x 1920, the game's own size), with touch.
async function openGame(browser, url, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport || { width: 540, height: 960, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  page.on('pageerror', (e) => console.error('page error: ' + e.message));
  page.on('console', (m) => { if (m.type() === 'error') console.error('page console: ' + m.text()); });
  await page.goto(url, { waitUntil: 'load' });
  await firstFrame(page);
  return page;
}

// Reads from the page without a gesture: puppeteer's own evaluate counts as
// one (it would let the page start its sound), a player's page has none
// until the player touches it. Resolves to the expression's value.
async function quietly(page) {
  const cdp = await page.createCDPSession();
  return async (expression) => {
    const r = await cdp.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true, userGesture: false });
    if (r.exceptionDetails) throw new Error(expression + ': ' + r.exceptionDetails.text);
    return r.result.value;
  };
}

async function firstFrame(page, timeout) {
  await page.waitForFunction('window.Module && Module.appFirstFrameMs > 0', { timeout: timeout || 60000, polling: 20 });
  return page.evaluate('Module.appFirstFrameMs');
}

async function dump(page) {
  return JSON.parse(await page.evaluate(() => Module.ccall('ludo_dump', 'string', [], [])));
}

// Set-up commands of a headless script (place, dice, pref, ...), run at once.
async function script(page, text) {
  const error = await page.evaluate((t) => Module.ccall('ludo_script', 'string', ['string'], [t]), text);
  if (error) throw new Error('script: ' + error);
}

function shownObject(d, name) {
  let found = null;
  for (const o of d.objects) if (o.name === name && o.active) found = o;
  return found;
}

async function waitFor(page, what, test, seconds) {
  const end = Date.now() + (seconds || 20) * 1000;
  let d = null;
  while (Date.now() < end) {
    d = await dump(page);
    if (test(d)) return d;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('timed out waiting for ' + what + '; scenes were ' + JSON.stringify(d && d.scenes));
}

// Where a point of the game's 1080 x 1920 picture is on the page: the picture
// is letterboxed into the canvas, whose place on the page is `r`.
function pointOnCanvas(r, x, y) {
  const s = Math.min(r.width / 1080, r.height / 1920);
  return { x: r.left + (r.width - 1080 * s) / 2 + x * s, y: r.top + (r.height - 1920 * s) / 2 + y * s };
}

async function pagePoint(page, x, y) {
  return pointOnCanvas(await page.evaluate(() => JSON.parse(JSON.stringify(Module.canvas.getBoundingClientRect()))), x, y);
}

// A real tap (touch, or a mouse click) at the middle of an object on screen.
async function tap(page, name, how) {
  const d = await waitFor(page, name + ' on screen', (s) => shownObject(s, name) !== null);
  const r = shownObject(d, name).screen_rect;
  const p = await pagePoint(page, r[0] + r[2] / 2, r[1] + r[3] / 2);
  if (how === 'mouse') await page.mouse.click(p.x, p.y);
  else await page.touchscreen.tap(p.x, p.y);
  return d;
}

// The canvas as the player sees it, as PNG bytes.
async function screen(page) {
  const canvas = await page.$('#canvas');
  return canvas.screenshot({ type: 'png' });
}

// How two pictures differ (inside a rect of the first picture's pixels, or
// all of it): the mean absolute difference per channel and the share of
// pixels where some channel differs by more than `far`. Decoded by the page.
async function difference(page, a, b, rect, far) {
  return page.evaluate(async (a64, b64, rect, far) => {
    const decode = async (b64) => {
      const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
      return bitmap;
    };
    const [ia, ib] = [await decode(a64), await decode(b64)];
    const w = ia.width, h = ia.height;
    const pixels = (img) => {
      const c = new OffscreenCanvas(w, h);
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0, w, h);
      const [x, y, rw, rh] = rect || [0, 0, w, h];
      return g.getImageData(Math.round(x), Math.round(y), Math.max(1, Math.round(rw)), Math.max(1, Math.round(rh))).data;
    };
    const pa = pixels(ia), pb = pixels(ib);
    let sum = 0, farCount = 0;
    for (let i = 0; i < pa.length; i += 4) {
      let worst = 0;
      for (let c = 0; c < 3; ++c) {
        const dlt = Math.abs(pa[i + c] - pb[i + c]);
        sum += dlt;
        worst = Math.max(worst, dlt);
      }
      if (worst > far) ++farCount;
    }
    const n = pa.length / 4;
    return { mean: sum / (3 * n), farShare: farCount / n, width: w, height: h, otherWidth: ib.width, otherHeight: ib.height };
  }, Buffer.from(a).toString('base64'), Buffer.from(b).toString('base64'), rect || null, far === undefined ? 48 : far);
}

// The mean colour [r, g, b] of a rect of a picture.
async function meanColour(page, png, rect) {
  return page.evaluate(async (b64, rect) => {
    const img = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(rect[0], rect[1], rect[2], rect[3]).data;
    const sum = [0, 0, 0];
    for (let i = 0; i < d.length; i += 4) for (let k = 0; k < 3; ++k) sum[k] += d[i + k];
    return sum.map((v) => v / (d.length / 4));
  }, Buffer.from(png).toString('base64'), rect);
}

module.exports = { meanColour, quietly, pointOnCanvas, repo, serve, tempDir, removeTempDirs, launch, openGame, firstFrame, dump, script, shownObject, waitFor, tap, screen, difference, pagePoint };
