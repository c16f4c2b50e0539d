// The page around the game: scaling, keys that belong to the page, full screen, the hall of
// fame kept in localStorage, and the state after Exit.
'use strict';

(function () {
  var screenWidth = 640;
  var screenHeight = 480;
  var storageKey = 'skrandel.hof';
  var saveDir = '/save';
  var hofPath = saveDir + '/skran.hof';

  var canvas = document.getElementById('canvas');
  var fullButton = document.getElementById('full');
  var ended = document.getElementById('ended');
  var again = document.getElementById('again');
  var running = false;

  // --- scaling: whole multiples of 640 x 480 where they fit, a sharp scale between ---------
  // Whole multiples are counted in device pixels, so a picture at 2x is exactly 2x on screen.
  function pictureScale(viewWidth, viewHeight, pixelRatio) {
    var fit = Math.min(viewWidth * pixelRatio / screenWidth, viewHeight * pixelRatio / screenHeight);
    var whole = Math.round(fit);
    if (whole >= 1 && Math.abs(fit - whole) * screenWidth < 1) return whole;
    return fit;
  }

  function fitCanvas() {
    var ratio = window.devicePixelRatio || 1;
    var scale = pictureScale(window.innerWidth, window.innerHeight, ratio);
    canvas.style.width = (screenWidth * scale / ratio) + 'px';
    canvas.style.height = (screenHeight * scale / ratio) + 'px';
    var button = fullButton.getBoundingClientRect();
    var marginRight = (window.innerWidth - screenWidth * scale / ratio) / 2;
    var marginTop = (window.innerHeight - screenHeight * scale / ratio) / 2;
    var clear = marginRight >= button.width + 6 || marginTop >= button.height + 6;
    fullButton.classList.toggle('over-picture', !clear);
  }

  // --- the hall of fame: the game's file in memory, a copy in localStorage ------------------
  function encode(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
    return btoa(text);
  }

  function decode(text) {
    var raw = atob(text);
    var bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  // localStorage is synchronous, so saving is safe while the page unloads.
  var exited = false;  // the file is final once the game has ended
  function saveHallOfFame() {
    var fs = Module.FS;
    if (!fs || exited) return;
    try {
      var bytes = fs.readFile(hofPath);
      if (bytes.length > 0) localStorage.setItem(storageKey, encode(bytes));
    } catch (error) {
      // No file yet, or storage refused (private mode, full): the game plays on without it.
    }
  }

  function loadHallOfFame(fs) {
    try {
      var stored = localStorage.getItem(storageKey);
      if (stored) fs.writeFile(hofPath, decode(stored));
    } catch (error) {
      // A damaged or missing copy: the game starts a new hall of fame.
    }
  }

  // The game writes a new file under a private name and moves it into place, and later writes
  // it in place: any write in the folder is copied out once the program yields.
  var savePending = false;
  function watchWrites(fs) {
    var write = fs.write;
    fs.write = function (stream) {
      var result = write.apply(this, arguments);
      if (stream && stream.path && stream.path.indexOf(saveDir + '/') === 0 && !savePending) {
        savePending = true;
        setTimeout(function () {
          savePending = false;
          saveHallOfFame();
        }, 0);
      }
      return result;
    };
  }

  function prepareFiles() {
    var fs = Module.FS;
    fs.mkdir(saveDir);
    Module.ENV.CDTMP = saveDir;
    loadHallOfFame(fs);
    watchWrites(fs);
  }

  // --- keys the page owns -------------------------------------------------------------------
  var pageScrollKeys = { PageUp: 1, PageDown: 1, Home: 1, End: 1 };

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function () {});
    }
  }

  // Runs before the game's own listeners (capture on window).
  function onKeyDown(event) {
    if (event.getModifierState) Module.skrandelNumLock = event.getModifierState('NumLock');
    if (!running) return;
    if (event.key === 'F11') {
      event.stopPropagation();  // the browser's own full screen
      return;
    }
    if (event.altKey && event.key === 'Enter') {
      event.stopPropagation();
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    if (pageScrollKeys[event.key]) event.preventDefault();  // these give no text to lose
  }

  // --- the end of a game session ------------------------------------------------------------
  function onExit() {
    running = false;
    saveHallOfFame();
    exited = true;
    ended.hidden = false;
    again.focus();
  }

  window.Module = {
    canvas: canvas,
    preRun: [prepareFiles],
    onRuntimeInitialized: function () {
      running = true;
      canvas.focus();
    },
    onExit: onExit,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    skrandelNumLock: false,
  };

  window.addEventListener('keydown', onKeyDown, true);
  window.addEventListener('resize', fitCanvas);
  document.addEventListener('fullscreenchange', fitCanvas);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') saveHallOfFame();
  });
  window.addEventListener('pagehide', saveHallOfFame);
  canvas.addEventListener('mousedown', function () { canvas.focus(); });
  fullButton.addEventListener('click', function () {
    toggleFullScreen();
    canvas.focus();
  });
  again.addEventListener('click', function () { location.reload(); });

  fitCanvas();
  canvas.focus();
})();
