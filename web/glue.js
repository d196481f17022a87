// The page's side of the game, run before the module starts (emcc --pre-js): options from the URL,
// the data directory on IndexedDB, console output by severity, sound paused while the page is
// hidden. The game calls Module.grenadierSync after each committed write and publishes
// Module.grenadierState for the page (and its test) to read.
(function () {
  const params = new URLSearchParams(window.location.search);
  Module.grenadierOptions = {
    autopilot: params.get('autopilot') === '1' ? 1 : 0,
    seed: Number(params.get('seed') || 1),
    scene: params.get('scene') || '',
  };
  Module.canvas = document.getElementById('canvas');
  Module.canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  const status = document.getElementById('status');
  Module.setStatus = (text) => { if (status) status.textContent = text; };
  Module.print = (text) => console.log(text);
  // The game writes "error: ..." and "warning: ..." lines; anything else on stderr is a note.
  Module.printErr = (text) => (text.startsWith('error:') ? console.error : console.warn)(text);

  // IndexedDB holds the data directory between visits: read in before main runs, written back on
  // request (one copy at a time; a request during a copy starts one more after it).
  const kData = '/data';
  Module.preRun = (Module.preRun || []).concat([function () {
    FS.mkdir(kData);
    FS.mount(IDBFS, {}, kData);
    addRunDependency('grenadier-data');
    FS.syncfs(true, (error) => {
      if (error) console.warn('warning: the saved progress could not be read from IndexedDB: ' + error);
      removeRunDependency('grenadier-data');
    });
  }]);
  let copying = false;
  let again = false;
  let requested = 0;  // copies asked for
  let saved = 0;      // of those, the ones on IndexedDB
  Module.grenadierSync = function () {
    requested += 1;
    if (copying) { again = true; return; }
    copying = true;
    const upTo = requested;
    FS.syncfs(false, (error) => {
      copying = false;
      if (error) console.error('error: the progress could not be saved to IndexedDB: ' + error);
      else saved = upTo;
      if (again) { again = false; Module.grenadierSync(); }
    });
  };
  // Whether every write so far is on IndexedDB.
  Module.grenadierSaved = () => !copying && saved === requested;
  Module.grenadierStopped = function (code) {
    Module.grenadierExit = code;
    Module.grenadierSync();
    Module.setStatus(code === 0 ? '' : 'The game stopped (see the console).');
  };
  Module.onRuntimeInitialized = () => Module.setStatus('');

  // Browsers start sound suspended until a gesture; emscripten's OpenAL resumes its context on the
  // first touch, click or key by itself. While the page is hidden the game's contexts are suspended
  // here, and those resumed when it is shown again.
  const contexts = [];
  const Native = window.AudioContext || window.webkitAudioContext;
  if (Native) {
    window.AudioContext = class extends Native {
      constructor(...args) { super(...args); contexts.push(this); }
    };
  }
  Module.grenadierAudioContexts = () => contexts.slice();
  const suspendedWhileHidden = new Set();
  document.addEventListener('visibilitychange', () => {
    const hidden = document.visibilityState === 'hidden';
    if (hidden) Module.grenadierSync();
    for (const c of contexts) {
      if (hidden && c.state === 'running') {
        suspendedWhileHidden.add(c);
        c.suspend();
      } else if (!hidden && suspendedWhileHidden.delete(c)) {
        c.resume();
      }
    }
  });
  window.addEventListener('pagehide', () => Module.grenadierSync());
})();
