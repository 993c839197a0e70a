// The game's data folder in the browser: /data, kept in IndexedDB in the form
// of Emscripten's IDBFS, which reads it all back before the game starts.
//
// Every write, truncation, removal or rename under /data notes the file. After
// each frame (and when the page is hidden or left) the game calls
// Module.appStore.flush(), which puts the noted files as they are then (or
// their removal) into IndexedDB in one transaction, started at once within the
// same turn of the browser's event loop: nothing waits for the next frame, and
// the files go in together or not at all. SQLite commits within a frame, so
// between frames every file is whole. appStore.stats says how long a write
// waited until IndexedDB had committed it.
//
// Once the player has something kept here (data written after their first
// touch: a match begun, a name, a setting), the browser is asked to keep the
// folder under storage pressure too (navigator.storage.persist). Asked once in
// this browser, whatever it answers: a refusal stands, and is not asked again
// at every start.
if (typeof ENVIRONMENT_IS_PTHREAD === 'undefined' || !ENVIRONMENT_IS_PTHREAD) {
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    var root = '/data';
    var db = null;          // IndexedDB, open once the folder has been read
    var noted = {};         // paths written since the last transaction
    var notedSince = 0;     // when the first of them was written, 0 when none
    var stats = { copies: 0, failures: 0, lastWaitMs: 0, maxWaitMs: 0, pending: false, kept: null };

    function inside(path) { return typeof path === 'string' && path.indexOf(root + '/') === 0; }
    function note(path) {
      if (!inside(path)) return;
      noted[path] = true;
      if (!notedSince) notedSince = performance.now();
      stats.pending = true;
    }
    function watch(name, pathsOf) {
      var original = FS[name];
      FS[name] = function () {
        var result = original.apply(FS, arguments);
        pathsOf.apply(null, arguments).forEach(note);
        return result;
      };
    }
    watch('write', function (stream) { return [stream && stream.path]; });
    watch('truncate', function (path) { return [path]; });
    watch('ftruncate', function (fd) { var s = FS.getStream(fd); return [s && s.path]; });
    watch('unlink', function (path) { return [path]; });
    watch('rename', function (from, to) { return [from, to]; });

    var askedToKeep = false;
    function askToKeep() {
      if (askedToKeep) return;
      askedToKeep = true;
      if (!navigator.storage || !navigator.storage.persist) return;
      try {
        if (localStorage.getItem('ludo-kept-asked')) return;
        localStorage.setItem('ludo-kept-asked', '1');
      } catch (e) { /* no local storage: asked in this run only */ }
      navigator.storage.persisted().then(function (kept) { return kept || navigator.storage.persist(); })
        .then(function (kept) { stats.kept = kept; }, function () {});
    }

    function flush() {
      if (!notedSince || !db) return;
      if (navigator.userActivation && navigator.userActivation.hasBeenActive) askToKeep();
      var paths = Object.keys(noted), since = notedSince;
      noted = {};
      notedSince = 0;
      var tx;
      try {
        tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        var store = tx.objectStore(IDBFS.DB_STORE_NAME);
        paths.forEach(function (path) {
          var stat = null;
          try { stat = FS.stat(path); } catch (e) { /* removed */ }
          if (stat && FS.isFile(stat.mode)) {
            var node = FS.lookupPath(path).node;
            var contents = MEMFS.getFileDataAsTypedArray(node).slice();
            store.put({ timestamp: stat.mtime, mode: stat.mode, contents: contents }, path);
          } else if (!stat) {
            store.delete(path);
          }
        });
      } catch (e) {
        failed(paths, since, e);
        return;
      }
      tx.oncomplete = function () {
        var waited = performance.now() - since;
        stats.copies++;
        stats.lastWaitMs = waited;
        stats.maxWaitMs = Math.max(stats.maxWaitMs, waited);
        stats.pending = !!notedSince;
      };
      tx.onerror = tx.onabort = function () { failed(paths, since, tx.error); };
    }
    // Nothing noted is forgotten: the paths go with the next flush.
    function failed(paths, since, error) {
      stats.failures++;
      console.error('ludo: the game data could not be saved in the browser: ' + error);
      paths.forEach(function (p) { noted[p] = true; });
      notedSince = notedSince ? Math.min(notedSince, since) : since;
      stats.pending = true;
    }
    Module.appStore = { flush: flush, stats: stats };

    document.addEventListener('visibilitychange', function () { if (document.hidden) flush(); });
    addEventListener('pagehide', flush);

    FS.mkdir(root);
    FS.mount(IDBFS, {}, root);
    addRunDependency('ludo-store');
    FS.syncfs(true, function (err) {
      if (err) console.error('ludo: the saved game data could not be read: ' + err);
      IDBFS.getDB(root, function (err2, opened) {
        if (err2) console.error('ludo: the browser gives the game no storage: ' + err2);
        db = opened || null;
        noted = {};   // what is here now came from IndexedDB
        notedSince = 0;
        stats.pending = false;
        removeRunDependency('ludo-store');
      });
    });
  });
}
