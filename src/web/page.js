// What the page adds to the game on a phone (Module.appPage; the game's side
// is in src/engine/browser.cpp):
//
// - A keyboard for the game's text fields. A canvas is nothing a browser types
//   into, so a phone opens no keyboard for it: while a field has the focus, a
//   real text box, invisible, lies over it and has the focus. What is typed or
//   composed in it (a Bengali or Hindi keyboard composes) is the field's text
//   as it changes; keys pressed there go to it, not to the game, but for
//   Escape (the back key). Enter, or leaving the box, leaves the field.
// - The browser's back button is the game's back key: one page entry of the
//   game's own sits on top of the page's, and going back from it is the back
//   key (the topmost dialog closes first; on the home screen the game asks
//   whether to leave), after which the entry is put back. Once the player has
//   left the game, the entry goes and the back button leaves the page.
// - Installing: a browser that would install the page as an app says so
//   (beforeinstallprompt); the home screen then offers "Install", which asks
//   the browser's own question, and stops offering it once asked or installed.
// - In a phone's browser tab (not installed), the first tap asks for the full
//   screen, held upright where the browser allows: a turned phone would
//   otherwise show the upright game at a quarter of its size.
// - Fonts when first wanted (Module.appFonts): the Bengali and Devanagari
//   faces are not in ludo.data. The game asks for a face its text needs
//   (fetch_font_in_page), and its frames wait until it has come into /assets.
//   A face asked for once in this browser, or one the system's language
//   needs, is fetched with the game's other files at the start (index.html)
//   and is in /assets before the game starts. The service worker keeps each
//   fetched face, so the game has it offline too.
if (typeof window === 'object') {   // not in the game's thread workers
  Module.appPage = (function () {
    var box = null;         // the text box, made on first use
    var leaving = false;    // the game blurs the box itself: no call back
    var composing = false;
    var quitting = false;

    function canvasPlace(x, y, w, h, width, height) {
      var r = Module.canvas.getBoundingClientRect();
      var s = Math.min(r.width / width, r.height / height);
      var left = r.left + (r.width - width * s) / 2, top = r.top + (r.height - height * s) / 2;
      return { left: left + x * s, top: top + y * s, width: w * s, height: h * s };
    }

    function typed() {
      var text = Module.ccall('page_text_box_input', 'string', ['string'], [box.value]);
      // The field may be shorter than what was typed: the box holds what the field does.
      if (!composing && text !== box.value) box.value = text;
    }

    function makeBox() {
      box = document.createElement('input');
      box.type = 'text';
      box.id = 'text-box';
      box.setAttribute('autocomplete', 'off');
      box.setAttribute('autocorrect', 'off');
      box.setAttribute('spellcheck', 'false');
      box.setAttribute('enterkeyhint', 'done');
      box.setAttribute('aria-label', 'Name');
      // Invisible but really there: a phone focuses it and brings its keyboard
      // (16 px, so that no phone zooms the page for it); taps go through it to the game.
      box.style.cssText = 'position:fixed;left:0;top:-100px;width:1px;height:1px;opacity:0;border:0;padding:0;margin:0;' +
        'font-size:16px;color:transparent;background:transparent;caret-color:transparent;outline:none;pointer-events:none;';
      document.body.appendChild(box);
      box.addEventListener('compositionstart', function () { composing = true; });
      box.addEventListener('compositionend', function () { composing = false; typed(); });
      box.addEventListener('input', typed);
      var own = function (e) {
        if (e.key === 'Escape') return;   // the back key, for the game
        e.stopPropagation();
        if (e.type === 'keydown' && e.key === 'Enter' && !e.isComposing) {
          e.preventDefault();
          box.blur();
        }
      };
      box.addEventListener('keydown', own);
      box.addEventListener('keyup', own);
      box.addEventListener('keypress', own);
      box.addEventListener('blur', function () {
        if (!leaving) Module.ccall('page_text_box_done', null, [], []);
      });
      // A click on the canvas would take the focus from the box (a tap does not:
      // the game takes touches whole); the game decides what a click leaves.
      Module.canvas.addEventListener('mousedown', function (e) {
        if (document.activeElement === box) e.preventDefault();
      });
    }

    function showTextBox(x, y, w, h, width, height, text) {
      if (!box) makeBox();
      var p = canvasPlace(x, y, w, h, width, height);
      box.style.left = p.left + 'px';
      box.style.top = p.top + 'px';
      box.style.width = p.width + 'px';
      box.style.height = p.height + 'px';
      if (!composing) box.value = text;
      if (document.activeElement !== box) box.focus({ preventScroll: true });
      box.setSelectionRange(box.value.length, box.value.length);
    }

    function hideTextBox() {
      if (!box) return;
      composing = false;
      if (document.activeElement === box) {
        leaving = true;
        box.blur();
        leaving = false;
      }
      box.style.top = '-100px';
    }

    // The back button.
    function guarded() { return !!(history.state && history.state.ludoBack); }
    function guard() { if (!quitting && !guarded()) history.pushState({ ludoBack: true }, ''); }
    addEventListener('popstate', function () {
      if (quitting) return;
      Module.ccall('page_back_key', null, [], []);
      guard();
    });
    // An entry put in without the player's touch is one that a browser may
    // pass over on the way back, so it is put back at the next touch too.
    ['pointerup', 'keyup'].forEach(function (type) { addEventListener(type, guard, true); });

    // The full screen, asked once, on the first tap (a tap's end is a gesture).
    var phoneTab = matchMedia('(pointer: coarse)').matches && !matchMedia('(display-mode: standalone)').matches &&
      !matchMedia('(display-mode: fullscreen)').matches;
    function fullScreen() {
      removeEventListener('touchend', fullScreen, true);
      var page = document.documentElement;
      if (!page.requestFullscreen || document.fullscreenElement) return;
      page.requestFullscreen({ navigationUI: 'hide' }).then(function () {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('portrait');
      }).catch(function () { /* refused: the game plays on in the tab */ });
    }
    if (phoneTab) addEventListener('touchend', fullScreen, true);

    var installQuestion = null;
    addEventListener('beforeinstallprompt', function (e) {
      e.preventDefault();   // asked from the home screen's button instead
      installQuestion = e;
    });
    addEventListener('appinstalled', function () { installQuestion = null; });

    return {
      installOffered: function () { return installQuestion !== null; },
      install: function () {
        var question = installQuestion;
        installQuestion = null;
        if (question) question.prompt().catch(function () {});
      },
      showTextBox: showTextBox,
      hideTextBox: hideTextBox,
      started: guard,
      quit: function () {
        quitting = true;
        hideTextBox();
        if (guarded()) history.back();
      },
    };
  })();
}

if (typeof window === 'object') {
  Module.appFonts = (function () {
    var folder = '/assets/';
    function kept() {
      try { return JSON.parse(localStorage.getItem('ludo-fonts') || '[]'); } catch (e) { return []; }
    }
    function remember(name) {
      var names = kept();
      try {
        if (names.indexOf(name) < 0) localStorage.setItem('ludo-fonts', JSON.stringify(names.concat([name])));
      } catch (e) { /* no storage: fetched when wanted at every start */ }
    }
    // A face fetched before the service worker took the page over (it does
    // once the first frame is shown) went past it: fetched again through it,
    // which keeps it for starts with no network.
    if (navigator.serviceWorker) navigator.serviceWorker.addEventListener('controllerchange', function () {
      kept().forEach(function (name) { fetch('fonts/' + name).catch(function () {}); });
    });
    function put(name, bytes) {
      try { FS.mkdirTree(folder); } catch (e) { /* there */ }
      FS.writeFile(folder + name, new Uint8Array(bytes));
      remember(name);
    }
    // The faces fetched at the start (index.html: Module.appEarlyFonts, name ->
    // a promise of the bytes) are in the font folder before the game starts.
    Module.preRun = Module.preRun || [];
    Module.preRun.push(function () {
      var early = Module.appEarlyFonts || {};
      Object.keys(early).forEach(function (name) {
        addRunDependency('font ' + name);
        early[name].then(function (bytes) { put(name, bytes); }, function (e) {
          console.warn('ludo: the font ' + name + ' could not be fetched: ' + e);
        }).then(function () { removeRunDependency('font ' + name); });
      });
    });
    return {
      fetch: function (name) {
        fetch('fonts/' + name).then(function (response) {
          if (!response.ok) throw new Error(response.status);
          return response.arrayBuffer();
        }).then(function (bytes) {
          put(name, bytes);
          return 1;
        }, function (e) {
          console.warn('ludo: the font ' + name + ' could not be fetched: ' + e);
          return 0;
        }).then(function (ok) { Module.ccall('page_font_arrived', null, ['string', 'number'], [name, ok]); });
      },
    };
  })();
}
