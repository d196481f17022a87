// The page's side of the game, run before the module starts (emcc --pre-js): options from the URL,
// the data directory on IndexedDB, console output by severity, audio unlocked by the first touch,
// sound paused while the page is hidden. The game calls Module.grenadierSync after each committed
// write and publishes Module.grenadierState for the page (and its test) to read.
(function () {
  const params = new URLSearchParams(window.location.search);
  Module.grenadierOptions = {
    autopilot: params.get('autopilot') === '1' ? 1 : 0,
    seed: Number(params.get('seed') || 1),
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
  Module.grenadierSyncs = 0;
  Module.grenadierSync = function () {
    if (copying) { again = true; return; }
    copying = true;
    FS.syncfs(false, (error) => {
      copying = false;
      if (error) console.error('error: the progress could not be saved to IndexedDB: ' + error);
      else Module.grenadierSyncs += 1;
      if (again) { again = false; Module.grenadierSync(); }
    });
  };
  Module.grenadierStopped = function (code) {
    Module.grenadierExit = code;
    Module.grenadierSync();
    Module.setStatus(code === 0 ? '' : 'The game stopped (see the console).');
  };
  Module.onRuntimeInitialized = () => Module.setStatus('');

  // Browsers start audio suspended until a gesture: every context the game makes is resumed by the
  // first touch, click or key, and suspended while the page is hidden.
  const contexts = [];
  const Native = window.AudioContext || window.webkitAudioContext;
  if (Native) {
    window.AudioContext = class extends Native {
      constructor(...args) { super(...args); contexts.push(this); }
    };
  }
  let unlocked = false;
  const unlock = () => {
    unlocked = true;
    for (const c of contexts) if (c.state === 'suspended') c.resume();
  };
  for (const type of ['touchstart', 'touchend', 'mousedown', 'keydown']) {
    window.addEventListener(type, unlock, { capture: true, passive: true });
  }
  document.addEventListener('visibilitychange', () => {
    const hidden = document.visibilityState === 'hidden';
    if (hidden) Module.grenadierSync();
    for (const c of contexts) {
      if (hidden && c.state === 'running') c.suspend();
      else if (!hidden && unlocked && c.state === 'suspended') c.resume();
    }
  });
  window.addEventListener('pagehide', () => Module.grenadierSync());
})();
