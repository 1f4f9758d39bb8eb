// Starts the game on the page: checks that the browser can run it, shows the download's
// progress, and gives the game its canvas.
(function() {
  'use strict';
  var loading = document.getElementById('loading');
  var progress = document.getElementById('progress');
  var status = document.getElementById('status');

  function fail(text) {
    loading.hidden = true;
    document.getElementById('problem-text').textContent = text;
    document.getElementById('problem').hidden = false;
    window.taflFailed = text;
  }

  if (typeof WebAssembly !== 'object') {
    fail('This browser does not run WebAssembly. Please open the page in a current browser ' +
         '(Chrome, Firefox, Safari or Edge).');
    return;
  }
  if (typeof SharedArrayBuffer !== 'function' || !window.crossOriginIsolated) {
    fail('The game runs the computer opponent on a second thread, and this page did not get ' +
         'shared memory for it (SharedArrayBuffer, cross-origin isolation). The server must ' +
         'send "Cross-Origin-Opener-Policy: same-origin" and "Cross-Origin-Embedder-Policy: ' +
         'require-corp" (scripts/web --serve does), and the page must come over https or from ' +
         'localhost.');
    return;
  }

  var canvas = document.getElementById('canvas');
  // A right click or a long press opens no menu over the board.
  canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });

  window.Module = {
    canvas: canvas,
    // "Downloading data... (done/total)" while the assets come in.
    setStatus: function(text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) {
        progress.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
        status.textContent = 'Loading';
      } else if (text) {
        status.textContent = text.replace(/\.\.\.$/, '');
      }
    },
    taflStarted: function() {
      progress.style.width = '100%';
      loading.hidden = true;
      canvas.focus();
    },
    onAbort: function(what) {
      fail('The game stopped: ' + what + '. Reloading the page starts it again.');
    },
    print: function(text) { console.log(text); },
    printErr: function(text) { console.warn(text); },
  };

  var script = document.createElement('script');
  script.src = 'tafl.js';
  script.onerror = function() { fail('The game could not be downloaded. Reload to try again.'); };
  document.body.appendChild(script);
})();
