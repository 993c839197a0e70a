// The browser build in headless Chromium, played as a player plays it: the real
// page from a local server, real taps on what the screen shows.
//
//   node tests/web/page_test.js BUILD_WEB BUILD   (make web-test)
//
// BUILD holds the native program, whose headless screenshot the page's first
// frame is held against.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const b = require('./browser');

const buildWeb = path.resolve(process.argv[2] || 'build-web');
const buildNative = path.resolve(process.argv[3] || 'build');
const seed = 7;
const gm = (d) => d.components.GameManager_For_2Player_AI;
const text = (d, name) => { const o = b.shownObject(d, name); return o ? o.text : undefined; };

function check(ok, what) { if (!ok) throw new Error(what); }

// From the home screen to a running match against the computer: the
// configuration's play, then the advertisement before the match, closed.
async function toMatch(page) {
  await b.tap(page, 'single_player');
  // The advertisement has loaded (after the connectivity check, which asks the page's server).
  await b.waitFor(page, 'the configuration with an advertisement loaded', (d) => d.scenes[0] === 'game_config' &&
    b.shownObject(d, 'play') && d.components.AdManager && d.components.AdManager.interstitial_loaded === true, 30);
  await b.tap(page, 'play');
  const withAd = await b.waitFor(page, 'the advertisement', (d) => b.shownObject(d, 'ad_close') !== null);
  const adShot = await b.screen(page);
  await b.tap(page, 'ad_close');
  const d = await b.waitFor(page, 'the match', (s) => s.scenes[0] === '2Player_AI' && !b.shownObject(s, 'ad_close') &&
    gm(s) && b.shownObject(s, 'dice_container1'));
  return { d, adShot, adRect: b.shownObject(withAd, 'ad_close').screen_rect };
}

async function humanRolls(page, face) {
  await b.waitFor(page, "the human's roll", (s) => gm(s) && gm(s).player_turn === 1 && gm(s).rolling_dice === true &&
    gm(s).turn_complete === true, 60);
  await b.script(page, 'dice ' + face);
  await b.tap(page, 'dice_container1');
}

// The board's grid, as the canvas shows it: walking down the white column of
// squares left of the top arm's home column (from its first square to the
// middle of its sixth), the rows where the colour leaves the white, as runs.
// Five lines between the squares when the board is drawn at the canvas's size.
async function gridLinesDownTheArm(page, png, boardRect) {
  return page.evaluate(async (b64, r) => {
    const img = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
    const cw = img.width, ch = img.height;
    // The portrait picture fitted into the canvas (one side whole) and centred.
    const [pw, ph] = cw * 1920 <= ch * 1080 ? [cw, Math.floor(cw * 1920 / 1080)] : [Math.floor(ch * 1080 / 1920), ch];
    const k = Math.min(pw / 1080, ph / 1920), ox = Math.floor((cw - pw) / 2), oy = Math.floor((ch - ph) / 2);
    const unit = r[2] * k / (15 * 72);
    const x = Math.floor(ox + r[0] * k + (6 * 72 + 10) * unit);
    const y0 = Math.floor(oy + r[1] * k + 36 * unit), y1 = Math.floor(oy + r[1] * k + (5 * 72 + 36) * unit);
    const c = new OffscreenCanvas(cw, ch);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const col = g.getImageData(x, y0, 1, y1 - y0 + 1).data;
    const runs = [];
    for (let i = 0; i < col.length / 4; ++i) {
      if (Math.min(col[4 * i], col[4 * i + 1], col[4 * i + 2]) > 235) continue;
      const y = y0 + i;
      if (runs.length && runs[runs.length - 1][1] === y - 1) runs[runs.length - 1][1] = y;
      else runs.push([y, y]);
    }
    return { canvas: [cw, ch], runs };
  }, Buffer.from(png).toString('base64'), boardRect);
}

const cases = {
  async 'the first frame of the home screen is the native program\'s; in landscape it is letterboxed and taps still land'(ctx) {
    const native = path.join(ctx.dir, 'native-home.png');
    execFileSync(path.join(buildNative, 'ludo'), ['--headless', '--seed', String(seed), '--data-dir', path.join(ctx.dir, 'native-data'),
      '--screenshot', native]);
    const browser = await b.launch(b.tempDir('profile'));
    try {
      const page = await b.openGame(browser, ctx.server.url + '?seed=' + seed);
      const shot = await b.screen(page);
      fs.writeFileSync(path.join(ctx.dir, 'web-home.png'), shot);
      // The banner comes once the page's server has answered the connectivity
      // check, which a busy machine may let happen before the picture is taken;
      // the native headless run is never connected, so the banner is left out.
      // So can Chromium's offer to install the page, which brings "Install" at the top.
      const shown = await b.dump(page);
      const banner = b.shownObject(shown, 'ad_banner_card'), install = b.shownObject(shown, 'install');
      const top = install ? Math.ceil(install.screen_rect[1] + install.screen_rect[3]) : 0;
      const bottom = banner ? Math.floor(banner.screen_rect[1]) : 1920;
      const between = banner || install ? [0, top, 1080, bottom - top] : undefined;
      const diff = await b.difference(page, shot, fs.readFileSync(native), between);
      if (between) console.log('  the banner or "Install" had come; compared rows %d to %d', top, bottom);
      console.log('  home vs native: mean difference %s, pixels far off %s%%', diff.mean.toFixed(2), (100 * diff.farShare).toFixed(2));
      check(diff.width === 1080 && diff.height === 1920, 'the canvas is ' + diff.width + 'x' + diff.height);
      check(diff.otherWidth === 1080 && diff.otherHeight === 1920, 'the native picture is ' + diff.otherWidth + 'x' + diff.otherHeight);
      check(diff.mean < 3 && diff.farShare < 0.02, 'the home screen differs from the native one: ' + JSON.stringify(diff));

      // Turned to landscape on a desktop: the portrait picture letterboxed in
      // the middle, and a mouse click lands where the picture shows the control.
      await page.setViewport({ width: 800, height: 450, deviceScaleFactor: 1 });
      await page.waitForFunction(() => Module.canvas.width === 800 && Module.canvas.height === 450);
      await b.tap(page, 'statistics', 'mouse');
      await b.waitFor(page, 'the statistics screen', (d) => d.scenes[0] === 'History');
      const wide = await b.screen(page);
      const bar = await b.meanColour(page, wide, [0, 0, 200, 450]);
      const middle = await b.meanColour(page, wide, [300, 0, 200, 450]);
      check(Math.max(...bar) < 8, 'the side of the landscape page is not a plain bar: ' + bar);
      check(Math.max(...middle) > 30, 'the middle of the landscape page shows no game: ' + middle);
    } finally {
      await browser.close();
    }
  },

  async 'a match against the computer: the advertisement closed, still while hidden, a roll, a pawn that walks, a won match kept across browsers'(ctx) {
    const profile = b.tempDir('profile');
    let browser = await b.launch(profile);
    let balance;
    try {
      const page = await b.openGame(browser, ctx.server.url + '?seed=' + seed);
      const { adShot, adRect } = await toMatch(page);
      const matchShot = await b.screen(page);
      const adGone = await b.difference(page, adShot, matchShot, adRect);
      check(adGone.farShare > 0.3, 'the advertisement\'s close button is still on screen: ' + JSON.stringify(adGone));

      // The board is drawn at the canvas's own size: on a small phone at one
      // pixel a point and on a dense one at three, its grid lines are there.
      const board = b.shownObject(await b.dump(page), 'board').screen_rect;
      for (const [w, h, ratio] of [[360, 640, 1], [412, 732, 3]]) {
        await page.setViewport({ width: w, height: h, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });
        await page.waitForFunction((cw, ch) => Module.canvas.width === cw && Module.canvas.height === ch, {}, w * ratio, h * ratio);
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        const grid = await gridLinesDownTheArm(page, await b.screen(page), board);
        console.log('  %sx%s at %s pixels a point: grid lines at rows %s', w, h, ratio, JSON.stringify(grid.runs));
        check(grid.runs.length === 5 && grid.runs.every(([a, z]) => z - a < 2 + 2 * ratio),
          'the board\'s grid lines at ' + w + 'x' + h + '@' + ratio + ': ' + JSON.stringify(grid));
      }
      await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      await page.waitForFunction(() => Module.canvas.width === 1080 && Module.canvas.height === 1920);

      // Another tab in front hides the page: the game stands still meanwhile
      // (its clock and the turn timer's bar), and goes on from there.
      const timer = (s) => b.shownObject(s, 'progress_bar_0').fill;
      const before = await b.waitFor(page, 'the turn timer running', (s) => gm(s).player_turn === 1 && timer(s) > 0, 30);
      const other = await browser.newPage();
      await other.bringToFront();
      check(await page.evaluate(() => document.hidden), 'the page behind another tab is not hidden');
      await new Promise((r) => setTimeout(r, 3000));
      await page.bringToFront();
      await other.close();
      const after = await b.dump(page);
      console.log('  hidden for 3 s: the clock went on %s s, the turn timer %s -> %s',
        (after.time - before.time).toFixed(2), timer(before).toFixed(3), timer(after).toFixed(3));
      check(after.time - before.time < 1.5, 'the clock ran on while the page was hidden: ' + (after.time - before.time));
      check(timer(after) - timer(before) < 1.5 / 60, 'the turn timer ran on while the page was hidden');

      // A six brings a pawn out: the player taps one of those shown as movable.
      await humanRolls(page, 6);
      const movable = (s) => s.pawns.find((p) => p.player_type === 1 && p.anim && p.anim.pawn_anim === true);
      let d = await b.waitFor(page, 'a pawn shown as movable after a six', (s) => gm(s).dice_value === 6 && movable(s));
      const pawn = movable(d).object;
      const total = (s) => s.pawns.find((q) => q.object === pawn).total;
      await b.tap(page, pawn);
      d = await b.waitFor(page, pawn + ' out of its base', (s) => total(s) === 1);

      // The six rolls again: a four, and the pawn out walks four cells (the one
      // choice moves by itself, or the player taps it). Its place on screen,
      // frame after frame, until it stands still.
      const outShot = await b.screen(page);
      const out = b.shownObject(d, pawn);
      await humanRolls(page, 4);
      const places = new Set();
      let last = '', tapped = false;
      d = await b.waitFor(page, pawn + ' walking four cells', (s) => {
        const here = b.shownObject(s, pawn).position.join(',');
        const still = here === last;
        places.add(here);
        last = here;
        if (!tapped && gm(s).dice_value === 4 && movable(s) && movable(s).object === pawn) {
          tapped = true;
          b.tap(page, pawn);
        }
        return total(s) === 5 && still;
      });
      check(places.size >= 4, 'the pawn did not walk cell by cell (places seen: ' + [...places].join(' | ') + ')');
      const gone = await b.difference(page, outShot, await b.screen(page), out.screen_rect);
      check(gone.farShare > 0.1, 'the pawn is still drawn where it stood: ' + JSON.stringify(gone));

      // The human's last pawn comes home with a one: the match is won.
      await b.waitFor(page, "the human's turn again", (s) => gm(s).player_turn === 1 && gm(s).turn_complete === true, 90);
      await b.script(page, 'place 1 0 57\nplace 1 1 57\nplace 1 2 57\nplace 1 3 56');
      await humanRolls(page, 1);
      d = await b.waitFor(page, 'the result of the match', (s) => b.shownObject(s, 'current_balance_text') !== null, 30);
      balance = text(d, 'current_balance_text');
      const stats = await page.evaluate('Module.appStore.stats');
      console.log('  won, balance %s; a write waited at most %s ms for IndexedDB (%s)', balance, stats.maxWaitMs.toFixed(1),
        stats.pending ? 'the win\'s writes still under way' : 'the win\'s writes stored');
      check(Number(balance) > 1000, 'the balance after the win is ' + balance);
    } finally {
      await browser.close();   // right after the win: the tab and the browser go
    }
    browser = await b.launch(profile);
    try {
      const page = await b.openGame(browser, ctx.server.url);
      const d = await b.waitFor(page, 'the home screen', (s) => s.scenes[0] === 'Home' && b.shownObject(s, 'total_point_text'));
      check(text(d, 'total_point_text') === balance + ' $', 'a new browser shows ' + text(d, 'total_point_text') + ', the win left ' + balance);
      await page.reload({ waitUntil: 'load' });
      await b.firstFrame(page);
      const again = await b.waitFor(page, 'the home screen', (s) => s.scenes[0] === 'Home' && b.shownObject(s, 'total_point_text'));
      check(text(again, 'total_point_text') === balance + ' $', 'a reload shows ' + text(again, 'total_point_text'));
    } finally {
      await browser.close();
    }
  },

  async 'the sound waits for the player\'s first touch, and that touch starts it and takes the full screen'(ctx) {
    const browser = await b.launch(b.tempDir('profile'));
    try {
      const page = await browser.newPage();
      await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      const ask = await b.quietly(page);
      await page.goto(ctx.server.url + '?seed=' + seed, { waitUntil: 'load' });
      const until = async (what, expression, seconds) => {
        const end = Date.now() + seconds * 1000;
        for (;;) {
          const v = await ask(expression);
          if (v) return v;
          if (Date.now() > end) throw new Error('timed out waiting for ' + what);
          await new Promise((r) => setTimeout(r, 50));
        }
      };
      const sound = 'JSON.stringify({ state: Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none",' +
        ' touched: navigator.userActivation.hasBeenActive })';
      const dumpNow = async () => JSON.parse(await ask('Module.ccall("ludo_dump", "string", [], [])'));
      await until('the first frame', 'window.Module && Module.appFirstFrameMs > 0 && Module.ccall("ludo_dump", "string", [], []).includes("statistics")', 60);
      const before = JSON.parse(await ask(sound));
      check(!before.touched && before.state === 'suspended', 'before any touch the page\'s sound is ' + JSON.stringify(before) +
        ' (the browser was to hold it back)');
      // The first touch, on a control (a touch's start alone does not let a page play).
      const r = b.shownObject(await dumpNow(), 'statistics').screen_rect;
      const canvas = JSON.parse(await ask('JSON.stringify(Module.canvas.getBoundingClientRect())'));
      const p = b.pointOnCanvas(canvas, r[0] + r[2] / 2, r[1] + r[3] / 2);
      await page.touchscreen.tap(p.x, p.y);
      const after = JSON.parse(await until('the sound running', '(' + sound + ').includes("running") && ' + sound, 5));
      console.log('  sound before the first touch: %s; after it: %s', before.state, after.state);
      // The same first tap, in a phone's tab, asked for the full screen.
      await until('the full screen after the first touch', '!!document.fullscreenElement', 5);
      await until('the statistics screen after the first touch', 'JSON.parse(Module.ccall("ludo_dump", "string", [], [])).scenes[0] === "History"', 10);
    } finally {
      await browser.close();
    }
  },

  async 'Bengali chosen in the settings is shaped in the browser as the native program shapes it'(ctx) {
    const steps = 'wait 0.5\ntap Settings\nwait 0.2\ntap choose_language:bn\nwait 0.2\ntap CloseSettingsPanel\nwait 0.5\n';
    const script = path.join(ctx.dir, 'bengali.txt');
    fs.writeFileSync(script, steps);
    const native = path.join(ctx.dir, 'native-home-bn.png');
    execFileSync(path.join(buildNative, 'ludo'), ['--headless', '--seed', String(seed), '--data-dir', path.join(ctx.dir, 'native-bn'),
      '--script', script, '--screenshot', native]);
    // A server of its own: stopped at the end, the game starts in Bengali from the service worker.
    const server = await b.serve(buildWeb);
    const browser = await b.launch(b.tempDir('profile'));
    const fontsFetched = (page) => page.evaluate(() => performance.getEntriesByType('resource')
      .map((r) => r.name).filter((n) => n.includes('/fonts/')).map((n) => n.replace(/.*\/fonts\//, '')).sort());
    try {
      const page = await b.openGame(browser, server.url + '?seed=' + seed);
      const lines = [];
      page.on('console', (m) => lines.push(m.text()));
      // The Bengali and Devanagari faces are not part of a first visit in English.
      const before = await fontsFetched(page);
      check(before.length === 0, 'an English start fetched ' + before.join(', '));
      await b.tap(page, 'Settings');
      await b.tap(page, 'choose_language:bn');
      await b.waitFor(page, 'the settings in Bengali', (d) => text(d, 'settings_title') === '\u09B8\u09C7\u099F\u09BF\u0982\u09B8');
      await b.tap(page, 'CloseSettingsPanel');
      const d = await b.waitFor(page, 'the home screen in Bengali', (s) => s.scenes.length === 1 && s.scenes[0] === 'Home' &&
        text(s, 'single_player_text') !== undefined && text(s, 'single_player_text') !== 'Play vs Computer');
      await b.script(page, 'wait 0.5');
      const shot = await b.screen(page);
      fs.writeFileSync(path.join(ctx.dir, 'web-home-bn.png'), shot);
      // SDL2_ttf without HarfBuzz refuses the script (and draws the letters unshaped).
      const refused = lines.filter((l) => l.includes('could not be set'));
      check(refused.length === 0, 'the shaping script was refused: ' + refused.join(' | '));
      // The button's Bengali as the native program draws it; the page's Noto faces are
      // kept without their hinting, which moves edges a little (about 3.5 mean, 3 % far off).
      const diff = await b.difference(page, shot, fs.readFileSync(native), b.shownObject(d, 'single_player').screen_rect);
      console.log('  Bengali button vs native: mean difference %s, pixels far off %s%%', diff.mean.toFixed(2), (100 * diff.farShare).toFixed(2));
      check(diff.mean < 6 && diff.farShare < 0.06, 'the Bengali differs from the native drawing: ' + JSON.stringify(diff));
      // Both Bengali faces (and the bold Devanagari of "हिन्दी" in the list of languages).
      const chosen = await fontsFetched(page);
      check(chosen.includes('NotoSansBengali-Regular.ttf') && chosen.includes('NotoSansBengali-Bold.ttf'),
        'choosing Bengali fetched ' + JSON.stringify(chosen));
      console.log('  fetched once wanted: %s', chosen.join(', '));

      // The next start fetches them with the game's files, before the game
      // starts; with the server stopped they come from the service worker.
      await page.evaluate(() => navigator.serviceWorker.ready);
      for (const online of [true, false]) {
        if (!online) await server.stop();
        const again = await b.openGame(browser, server.url + '?seed=' + seed);
        const early = await again.evaluate(() => Object.keys(Module.appEarlyFonts).sort());
        check(JSON.stringify(early) === JSON.stringify(chosen), 'a start in Bengali fetched at once ' + JSON.stringify(early));
        const home = await b.waitFor(again, 'the home screen in Bengali', (s) => s.scenes[0] === 'Home' &&
          text(s, 'single_player_text') === text(d, 'single_player_text'));
        await b.script(again, 'wait 0.5');
        const same = await b.difference(again, shot, await b.screen(again), b.shownObject(home, 'single_player').screen_rect);
        console.log('  started again %s: Bengali button vs the first: pixels far off %s%%', online ? 'online' : 'offline',
          (100 * same.farShare).toFixed(2));
        check(same.farShare < 0.01, 'the Bengali started ' + (online ? 'online' : 'offline') + ' is not the one chosen: ' + JSON.stringify(same));
        await again.close();
      }
    } finally {
      await browser.close();
      await server.stop().catch(() => {});
    }
  },

  async 'a browser set to Hindi starts in Hindi, its Devanagari faces fetched with the game\'s files'(ctx) {
    const browser = await b.launch(b.tempDir('profile'));
    try {
      const page = await browser.newPage();
      await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      await page.evaluateOnNewDocument(() => {
        Object.defineProperty(navigator, 'languages', { get: () => ['hi-IN', 'en-US'] });
        Object.defineProperty(navigator, 'language', { get: () => 'hi-IN' });
      });
      await page.goto(ctx.server.url + '?seed=' + seed, { waitUntil: 'load' });
      await b.firstFrame(page);
      const early = await page.evaluate(() => Object.keys(Module.appEarlyFonts).sort());
      check(JSON.stringify(early) === '["NotoSansDevanagari-Bold.ttf","NotoSansDevanagari-Regular.ttf"]', 'fetched at once: ' + JSON.stringify(early));
      const d = await b.waitFor(page, 'the home screen', (s) => s.scenes[0] === 'Home' && text(s, 'single_player_text') !== undefined);
      check(/[\u0900-\u097F]/.test(text(d, 'single_player_text')), 'the home screen is not in Hindi: ' + text(d, 'single_player_text'));
      // In /assets before the game started: the game asked the page for no face again.
      const asked = await page.evaluate(() => performance.getEntriesByType('resource').filter((r) => r.name.includes('/fonts/')).length);
      check(asked === 2, 'the page fetched ' + asked + ' fonts');
    } finally {
      await browser.close();
    }
  },

  async 'an unfinished match that cannot be read is put aside with a note, and the page plays on'(ctx) {
    // The save is read through the game's own error handling: where the
    // browser build's exceptions do not reach their catch, the page stops here.
    const damaged = 'pref_text saved_match {"version":1,"seats":"oops"}';
    const nativeData = path.join(ctx.dir, 'native-damaged');
    const setUp = path.join(ctx.dir, 'damaged.txt');
    fs.writeFileSync(setUp, damaged + '\nwait 0.1\n');
    execFileSync(path.join(buildNative, 'ludo'), ['--headless', '--data-dir', nativeData, '--script', setUp], { stdio: 'pipe' });
    const native = path.join(ctx.dir, 'native-damaged.png');
    execFileSync(path.join(buildNative, 'ludo'), ['--headless', '--seed', String(seed), '--data-dir', nativeData,
      '--after', '0.5', '--screenshot', native], { stdio: 'pipe' });
    const browser = await b.launch(b.tempDir('profile'));
    try {
      const page = await b.openGame(browser, ctx.server.url + '?seed=' + seed);
      await b.waitFor(page, 'the home screen', (s) => s.scenes[0] === 'Home');
      await b.script(page, damaged);
      await page.waitForFunction('!Module.appStore.stats.pending', { timeout: 10000 });
      const lines = [];
      page.on('console', (m) => lines.push(m.text()));
      await page.reload({ waitUntil: 'load' });
      await b.firstFrame(page);
      const d = await b.waitFor(page, 'the home screen', (s) => s.scenes[0] === 'Home' && b.shownObject(s, 'single_player'));
      const shot = await b.screen(page);
      fs.writeFileSync(path.join(ctx.dir, 'web-damaged.png'), shot);
      check(d.saved_match && d.saved_match.exists === false, 'the damaged save is still there: ' + JSON.stringify(d.saved_match));
      check(lines.some((l) => l.includes('Your unfinished match could not be read')), 'the player was not told: ' + lines.join(' | '));
      // The note as the native program shows it, above the bottom row.
      const diff = await b.difference(page, shot, fs.readFileSync(native), [80, 1570, 920, 110]);
      console.log('  the note vs native: mean difference %s, pixels far off %s%%', diff.mean.toFixed(2), (100 * diff.farShare).toFixed(2));
      check(diff.mean < 3 && diff.farShare < 0.02, 'the note differs from the native one: ' + JSON.stringify(diff));
      await b.tap(page, 'statistics');
      await b.waitFor(page, 'the statistics screen', (s) => s.scenes[0] === 'History');
    } finally {
      await browser.close();
    }
  },

  async 'amounts read in plain digits: the exit warning by seats and rolls, the bet limits'(ctx) {
    // Unfinished matches from the native program (a stake of 100 a seat), their rolls set per case.
    const saves = {};
    for (const players of [2, 4]) {
      const data = path.join(ctx.dir, 'native-saved-' + players);
      execFileSync(path.join(buildNative, 'ludo'), ['--headless', '--seed', String(seed), '--data-dir', data, '--scene', '2Player_AI',
        '--color', '1', '--players', String(players), '--level', '1', '--after', '20'], { stdio: 'pipe' });
      saves[players] = JSON.parse(execFileSync('python3', ['-c', 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute(' +
        '"select text_value from prefs where key = \'saved_match\'").fetchone()[0])', path.join(data, 'prefs.db')], { encoding: 'utf8' }));
    }
    const browser = await b.launch(b.tempDir('profile'));
    try {
      const page = await b.openGame(browser, ctx.server.url + '?seed=' + seed);
      await b.waitFor(page, 'the home screen', (s) => s.scenes[0] === 'Home' && b.shownObject(s, 'single_player'));
      // 15 % of the stake from the fourth roll, the whole stake after the thirtieth.
      for (const [players, rolls, amount] of [[2, 4, '30'], [4, 4, '60'], [2, 31, '200']]) {
        await b.script(page, 'pref_text saved_match ' + JSON.stringify(Object.assign({}, saves[players], { rolls })) + '\nresume');
        await b.tap(page, 'show_menu');
        await b.tap(page, 'show_exit_panel');
        const d = await b.waitFor(page, 'the exit warning', (s) => b.shownObject(s, 'exit_message') !== null);
        const shown = text(d, 'exit_message');
        check(shown === 'Are You Sure To Exit ?\nIf You Exit You Will Lose ' + amount + ' TK',
          players + ' seats after ' + rolls + ' rolls read ' + JSON.stringify(shown));
        await b.tap(page, 'no');
      }
      // The bet limits: settings.json's, in halves and quarters and whole hundreds, and the usual ones.
      const limits = async (settings, button) => {
        await page.evaluate((t) => {
          if (t) FS.writeFile('/data/settings.json', t);
          else try { FS.unlink('/data/settings.json'); } catch (e) { /* not there */ }
        }, settings ? JSON.stringify(settings) : null);
        await page.waitForFunction('!Module.appStore.stats.pending', { timeout: 10000 });
        await page.goto(ctx.server.url + '?seed=' + seed, { waitUntil: 'load' });
        await b.firstFrame(page);
        await b.tap(page, 'single_player');
        for (let i = 0; i < 10; ++i) {
          await b.tap(page, button);
          const d = await b.waitFor(page, 'the bet', (s) => b.shownObject(s, 'bet_amount_tv') !== null);
          if (b.shownObject(d, 'message') && text(d, 'message')) return text(d, 'message');
        }
        return '(no limit reached)';
      };
      for (const [settings, button, expected] of [[{ bet_min: 0.5, bet_max: 12.75 }, 'bet_increase', '0.5-12.75'],
        [{ bet_min: 100, bet_max: 150 }, 'bet_decrease', '100-150'], [null, 'bet_decrease', '50-1000']]) {
        const shown = await limits(settings, button);
        check(shown === 'Bet Amount Limit : ' + expected + ' TK', 'the bet limits read ' + JSON.stringify(shown));
      }
      console.log('  the exit warning and the bet limits read in plain digits');
    } finally {
      await browser.close();
    }
  },

  async 'names typed on a touch phone: the tapped field focuses the page\'s text box, typed and composed text goes into it'(ctx) {
    const browser = await b.launch(b.tempDir('profile'));
    try {
      const page = await b.openGame(browser, ctx.server.url + '?seed=' + seed);
      const cdp = await page.createCDPSession();
      const field = (d, name) => (text(d, name + '_label') || '').replace(/\|$/, '');
      const box = () => page.evaluate(() => {
        const e = document.activeElement;
        if (!e || e.tagName !== 'INPUT') return null;
        const r = e.getBoundingClientRect();
        return { value: e.value, x: r.left + r.width / 2, y: r.top + r.height / 2 };
      });
      await b.tap(page, 'open_player_name_panel');
      const d = await b.tap(page, 'player1');
      await page.waitForFunction(() => document.activeElement && document.activeElement.tagName === 'INPUT', { timeout: 5000 });
      // The box lies over the field, where the phone's keyboard is to look.
      const r = b.shownObject(d, 'player1').screen_rect;
      const middle = await b.pagePoint(page, r[0] + r[2] / 2, r[1] + r[3] / 2);
      const at = await box();
      check(Math.abs(at.x - middle.x) < 2 && Math.abs(at.y - middle.y) < 2, 'the text box is not over the field: ' + JSON.stringify([at, middle]));

      // A keyboard's committed text, then a Bengali keyboard composing two letters and committing them.
      await cdp.send('Input.insertText', { text: 'Rina' });
      await b.waitFor(page, 'the typed name', (s) => field(s, 'player1') === 'Rina');
      await cdp.send('Input.imeSetComposition', { text: '\u0995', selectionStart: 1, selectionEnd: 1 });
      await b.waitFor(page, 'the letter being composed', (s) => field(s, 'player1') === 'Rina\u0995');
      await cdp.send('Input.imeSetComposition', { text: '\u0995\u09BE', selectionStart: 2, selectionEnd: 2 });
      await cdp.send('Input.insertText', { text: '\u0995\u09BE' });
      await b.waitFor(page, 'the composed letters', (s) => field(s, 'player1') === 'Rina\u0995\u09BE');
      // Backspace in the box takes the vowel sign off; a name longer than the field's 16 letters is cut.
      await page.keyboard.press('Backspace');
      await b.waitFor(page, 'the name after backspace', (s) => field(s, 'player1') === 'Rina\u0995');
      await cdp.send('Input.insertText', { text: 'abcdefghijklmnop' });
      const cut = await b.waitFor(page, 'the name cut to the field', (s) => field(s, 'player1') === 'Rina\u0995abcdefghijk');
      check((await box()).value === field(cut, 'player1'), 'the box holds more than the field: ' + (await box()).value);

      // The other field takes the box with its own text; Enter leaves it, and the box goes.
      await b.tap(page, 'player2');
      await page.waitForFunction(() => document.activeElement && document.activeElement.value === '', { timeout: 5000 });
      await cdp.send('Input.insertText', { text: 'Tom' });
      await page.keyboard.press('Enter');
      const left = await b.waitFor(page, 'the second name, the field left', (s) => text(s, 'player2_label') === 'Tom');
      check(await box() === null, 'the text box kept the focus after Enter');
      check(field(left, 'player1') === 'Rina\u0995abcdefghijk', 'the first name changed: ' + field(left, 'player1'));
      console.log('  names typed and composed through the page\'s text box: %s, %s', field(left, 'player1'), text(left, 'player2_label'));
    } finally {
      await browser.close();
    }
  },

  async 'the browser\'s back button is the back key: the topmost dialog closes, then the home screen asks before leaving'(ctx) {
    const browser = await b.launch(b.tempDir('profile'));
    try {
      const page = await b.openGame(browser, ctx.server.url + '?seed=' + seed);
      const address = page.url();
      await b.tap(page, 'open_player_name_panel');
      await b.waitFor(page, 'the names panel', (s) => b.shownObject(s, 'player_name_panel') !== null);
      await page.goBack();
      await b.waitFor(page, 'the names panel closed', (s) => !b.shownObject(s, 'player_name_panel') && !b.shownObject(s, 'exit_panel'));
      await page.goBack();
      await b.waitFor(page, 'the exit question', (s) => b.shownObject(s, 'exit_panel') !== null);
      await page.goBack();
      await b.waitFor(page, 'the exit question answered by the back key', (s) => !b.shownObject(s, 'exit_panel'));
      check(page.url() === address, 'the back button left the game for ' + page.url());
      // Leaving for good: the game's own entry goes, and the back button leaves the page.
      await page.goBack();
      await b.tap(page, 'yes_exit');
      await page.waitForFunction(() => !(history.state && history.state.ludoBack), { timeout: 5000 });
      console.log('  back: names panel closed, exit asked, question closed, still on %s', address);
    } finally {
      await browser.close();
    }
  },

  async 'the loading bar counts every file of a first visit and stays short of full until the first frame'(ctx) {
    const browser = await b.launch(b.tempDir('profile'));
    try {
      const page = await browser.newPage();
      await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      // A slow link, so that the bar is seen on its way; the page notes each width it shows.
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 40, downloadThroughput: 4e6 / 8, uploadThroughput: 1e6 / 8 });
      await page.evaluateOnNewDocument(() => {
        window.barSeen = [];
        const look = () => {
          const bar = document.querySelector('#bar > div');
          const first = window.Module && Module.appFirstFrameMs > 0;
          if (bar && bar.style.width) {
            const w = parseFloat(bar.style.width);
            if (!first && window.barSeen[window.barSeen.length - 1] !== w) window.barSeen.push(w);
          }
          if (!first) setTimeout(look, 5);
        };
        look();
      });
      await page.goto(ctx.server.url + '?seed=' + seed, { waitUntil: 'load' });
      const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      await b.firstFrame(page);
      const seen = await page.evaluate(() => window.barSeen);
      const load = await page.evaluate(() => Module.appLoad);
      console.log('  the bar before the first frame: %d steps up to %s %%; %s of %s bytes counted', seen.length,
        seen[seen.length - 1].toFixed(1), load.received, load.total);
      const files = ['ludo.js', 'ludo.wasm', 'ludo.data', 'ludo.worker.js'].reduce((n, f) => n + fs.statSync(path.join(buildWeb, f)).size, 0);
      check(load.received === load.total && load.total === files, 'the bar counted ' + JSON.stringify(load) + ' of ' + files + ' bytes');
      check(seen.length >= 5 && seen.every((w, i) => w < 100 && (i === 0 || w >= seen[i - 1])), 'the bar went ' + seen.join(' '));
      check(seen[seen.length - 1] >= 90, 'the bar stopped at ' + seen[seen.length - 1] + ' % with every byte in');
      check(background === 'rgb(27, 42, 107)', 'the loading page\'s background is ' + background);
    } finally {
      await browser.close();
    }
  },

  async 'Share gives the page\'s own address, and the banner opens nothing that is not there'(ctx) {
    const browser = await b.launch(b.tempDir('profile'));
    try {
      // A phone's share sheet, standing in for the one headless Chromium lacks.
      const page = await browser.newPage();
      await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      await page.evaluateOnNewDocument(() => {
        window.sharedWith = [];
        navigator.share = (data) => { window.sharedWith.push(data); return Promise.resolve(); };
      });
      await page.goto(ctx.server.url + '?seed=' + seed, { waitUntil: 'load' });
      await b.firstFrame(page);
      const address = ctx.server.url;
      await b.tap(page, 'share');
      await page.waitForFunction(() => window.sharedWith.length > 0, { timeout: 5000 });
      const shared = (await page.evaluate(() => window.sharedWith))[0];
      check(shared.url === address, 'Share gave ' + JSON.stringify(shared) + ', not ' + address);

      // Without a share sheet, the address goes to the clipboard.
      await browser.defaultBrowserContext().overridePermissions(address, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
      await page.evaluate(() => { delete navigator.share; navigator.share = undefined; });
      await b.tap(page, 'share');
      await page.waitForFunction((a) => navigator.clipboard.readText().then((t) => t.includes(a)), { timeout: 5000, polling: 100 }, address);
      console.log('  shared %s; copied "%s"', shared.url, await page.evaluate(() => navigator.clipboard.readText()));

      // The banner, once it has come: a tap opens no page.
      const d = await b.waitFor(page, 'the banner', (s) => b.shownObject(s, 'ad_banner_card') !== null, 30);
      const pages = (await browser.pages()).length;
      await b.tap(page, 'ad_banner_card');
      await b.script(page, 'wait 0.5');
      await new Promise((r) => setTimeout(r, 500));
      check((await browser.pages()).length === pages && page.url().startsWith(address), 'the banner opened a page');
      check(d.scenes[0] === 'Home', 'not on the home screen');
    } finally {
      await browser.close();
    }
  },

  async 'once the player has something to keep, the browser is asked once to keep it; a refusal is not asked again'(ctx) {
    const browser = await b.launch(b.tempDir('profile'));
    try {
      const page = await browser.newPage();
      await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      await page.evaluateOnNewDocument(() => {
        window.keepAsked = 0;
        navigator.storage.persisted = () => Promise.resolve(false);
        navigator.storage.persist = () => { window.keepAsked++; return Promise.resolve(false); };   // refused
      });
      const ask = await b.quietly(page);
      const cdp = await page.createCDPSession();
      const typeName = async (name) => {
        await b.tap(page, 'open_player_name_panel');
        await b.tap(page, 'player1');
        await page.waitForFunction(() => document.activeElement && document.activeElement.tagName === 'INPUT', { timeout: 5000 });
        await cdp.send('Input.insertText', { text: name });
        await b.waitFor(page, 'the name typed', (s) => (text(s, 'player1_label') || '').startsWith(name));
        await b.tap(page, 'Ok');
        await b.waitFor(page, 'the configuration', (s) => s.scenes[0] === 'game_config');
        await page.waitForFunction('Module.appStore.stats.copies > 0 && !Module.appStore.stats.pending', { timeout: 10000 });
      };
      await page.goto(ctx.server.url + '?seed=' + seed, { waitUntil: 'load' });
      // The first start stores the language by itself: nothing of the player's yet.
      for (let i = 0; i < 400 && !(await ask('Module.appStore && Module.appStore.stats.copies > 0 && !Module.appStore.stats.pending')); ++i)
        await new Promise((r) => setTimeout(r, 25));
      check(await ask('window.keepAsked') === 0, 'asked to keep the data before the player had any');
      await typeName('Rina');
      await page.waitForFunction('window.keepAsked === 1', { timeout: 5000 });
      await page.goto(ctx.server.url + '?seed=' + seed, { waitUntil: 'load' });
      await b.firstFrame(page);
      await typeName('Mita');
      check(await page.evaluate('window.keepAsked') === 0, 'asked again at the next start');
      console.log('  asked to keep the data once, after the first name; refused, not asked at the next start');
    } finally {
      await browser.close();
    }
  },

  async 'the home screen offers "Install" while the browser would install the game, and not once it is'(ctx) {
    const browser = await b.launch(b.tempDir('profile'));
    try {
      // Chromium itself offers to install the page once it may (the test's own offer below stands in for it).
      const page = await browser.newPage();
      await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      await page.evaluateOnNewDocument(() => {
        window.browserOffered = false;
        addEventListener('beforeinstallprompt', (e) => { if (e.isTrusted) { window.browserOffered = true; e.stopImmediatePropagation(); } }, true);
      });
      await page.goto(ctx.server.url + '?seed=' + seed, { waitUntil: 'load' });
      await b.firstFrame(page);
      const manifest = await page.evaluate(() => fetch('manifest.webmanifest').then((r) => r.json()));
      check(manifest.id && manifest.screenshots.length >= 1 && manifest.screenshots.every((p) => p.form_factor === 'narrow') &&
        manifest.icons.some((i) => i.purpose === 'maskable'), 'the manifest lacks an id, screenshots or a maskable icon');
      await b.waitFor(page, 'the home screen', (s) => s.scenes[0] === 'Home' && b.shownObject(s, 'single_player'));
      check(!b.shownObject(await b.dump(page), 'install'), '"Install" offered before the browser did');
      // The browser's offer, as Chromium makes it once the page may be installed.
      await page.evaluate(() => {
        const offer = new Event('beforeinstallprompt', { cancelable: true });
        offer.prompt = () => { window.installAsked = (window.installAsked || 0) + 1; return Promise.resolve({ outcome: 'accepted' }); };
        dispatchEvent(offer);
      });
      const d = await b.waitFor(page, '"Install" on the home screen', (s) => b.shownObject(s, 'install') !== null);
      check(text(d, 'install_text') === undefined || text(d, 'install_text') === 'Install', 'the button reads ' + text(d, 'install_text'));
      await b.tap(page, 'install');
      await page.waitForFunction('window.installAsked === 1', { timeout: 5000 });
      await page.evaluate(() => dispatchEvent(new Event('appinstalled')));
      await b.waitFor(page, '"Install" gone once asked and installed', (s) => !b.shownObject(s, 'install'));
      console.log('  "Install" shown on the offer, asked once, gone once installed (Chromium offered it too: %s)',
        await page.evaluate('window.browserOffered'));
    } finally {
      await browser.close();
    }
  },

  async 'the online dice in the browser are the protocol\'s: its test vector\'s commitment and twenty rolls'(ctx) {
    // The online library and libsodium as the browser build links them
    // (tests/web/online_dice_vector.cpp), run in a page of the game's server,
    // cross-origin isolated as the game's page is (the threads' shared memory).
    const browser = await b.launch(b.tempDir('profile'));
    try {
      const page = await browser.newPage();
      page.on('pageerror', (e) => console.error('page error: ' + e.message));
      const blank = ctx.server.url + 'tests/web/online_dice_vector.html';
      await page.setRequestInterception(true);
      page.on('request', (r) => {
        if (r.url() !== blank) return r.continue();
        return r.respond({ status: 200, contentType: 'text/html', body: '<!doctype html><title>dice</title>',
          headers: { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' } });
      });
      await page.goto(blank, { waitUntil: 'load' });
      await page.addScriptTag({ url: ctx.server.url + 'tests/web/online_dice_vector.js' });
      const lines = await page.evaluate(() => new Promise((resolve, reject) => {
        const out = [];
        OnlineDiceVector({ print: (t) => out.push(t), printErr: (t) => out.push('stderr: ' + t), postRun: [() => resolve(out)] })
          .catch(reject);
        setTimeout(() => reject(new Error('no answer in 20 s: ' + out.join('\n'))), 20000);
      }));
      const got = JSON.parse(lines[0]);
      console.log('  in Chromium: commitment %s, rolls 1 to 20: %s', got.commitment, got.faces.join(' '));
      // docs/online-protocol.md, "Test vector": the seed 00 01 ... 1f.
      check(got.commitment === '630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd',
        'the commitment is not the protocol\'s: ' + got.commitment);
      check(got.faces.join(' ') === '2 5 3 5 6 1 3 4 2 3 1 3 6 3 2 1 5 3 1 1', 'the rolls are not the protocol\'s: ' + got.faces.join(' '));
      check(got.commitment_read_back === true, 'the commitment read back from its hex is not the same digest');
      check(got.code_K7M2QP === true && got.code_K7M2Q0 === false, 'room codes checked wrongly: ' + lines[0]);
    } finally {
      await browser.close();
    }
  },

  async 'with the server stopped the game starts from the service worker'(ctx) {
    const server = await b.serve(buildWeb);
    const browser = await b.launch(b.tempDir('profile'));
    try {
      const page = await b.openGame(browser, server.url + '?seed=' + seed);
      await page.waitForFunction('navigator.serviceWorker.controller !== null || navigator.serviceWorker.ready', { timeout: 30000 });
      await page.evaluate(() => navigator.serviceWorker.ready);
      const online = await b.screen(page);
      await server.stop();
      const offline = await b.openGame(browser, server.url + '?seed=' + seed);
      const d = await b.waitFor(offline, 'the home screen', (s) => s.scenes[0] === 'Home' && b.shownObject(s, 'single_player'));
      check(await offline.evaluate('crossOriginIsolated'), 'the page from the service worker is not cross-origin isolated');
      const diff = await b.difference(offline, online, await b.screen(offline), b.shownObject(d, 'single_player').screen_rect);
      check(diff.farShare < 0.05, 'the home screen offline is not the one online: ' + JSON.stringify(diff));
    } finally {
      await browser.close();
      await server.stop().catch(() => {});
    }
  },
};

(async () => {
  const only = process.env.WEB_TEST_ONLY;
  const dir = b.tempDir('test');
  const server = await b.serve(buildWeb);
  let failed = 0;
  for (const [name, run] of Object.entries(cases)) {
    if (only && !name.includes(only)) continue;
    const t0 = Date.now();
    try {
      await run({ server, dir });
      console.log('web-test: ok   %s (%s s)', name, ((Date.now() - t0) / 1000).toFixed(1));
    } catch (e) {
      ++failed;
      console.log('web-test: FAIL %s: %s', name, e && e.stack || e);
    }
  }
  await server.stop();
  // The pictures stay for a look when a case failed; the browsers' profiles never.
  b.removeTempDirs(failed ? dir : null);
  if (failed) console.log('web-test: %d failed (pictures in %s)', failed, dir);
  else console.log('web-test: all passed');
  process.exit(failed ? 1 : 0);
})();
