// Start-up of the game in a browser (linked in with --pre-js): the data folder kept in
// IndexedDB, loaded before main and written back after every save; the server to play online.

Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('tafl-data');
  FS.syncfs(true, function(err) {
    if (err) console.warn('tafl: the saved settings could not be read: ' + err);
    removeRunDependency('tafl-data');
  });
  // Saves are written to a new file and renamed over the old one: a sync follows each rename
  // or removal, one at a time, and one more when saves came in meanwhile.
  var syncing = false, again = false;
  function sync() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function(err) {
      if (err) console.warn('tafl: the settings could not be kept: ' + err);
      syncing = false;
      Module.taflSyncs = (Module.taflSyncs || 0) + 1;
      if (again) { again = false; sync(); }
    });
  }
  function syncAfter(name) {
    var done = FS[name];
    FS[name] = function(path) {
      var result = done.apply(FS, arguments);
      if (String(arguments[arguments.length - 1]).indexOf('/data/') === 0) sync();
      return result;
    };
  }
  syncAfter('rename');
  syncAfter('unlink');
  // A page put away (another app, a closed tab) gets one more, in case a save is still on
  // its way.
  document.addEventListener('visibilitychange', function() {
    if (document.visibilityState === 'hidden') sync();
  });
});

// ?server=ws://host:port names the matchmaking server's WebSocket; by default the page's own
// host, port 8081. Every connection the game opens goes there.
(function() {
  var given = new URLSearchParams(location.search).get('server');
  var url = given || ('ws://' + (location.hostname || '127.0.0.1') + ':8081/');
  Module['websocket'] = Module['websocket'] || {};
  Module['websocket']['url'] = url;
  Module['websocket']['subprotocol'] = null;  // none: the server answers plain WebSockets
})();
