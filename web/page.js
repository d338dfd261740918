// The page around the game: the terminal and its keys, the touch keys, the
// beep, the situation files and the start of the game.
//
// When the page is cross-origin isolated it may share memory between
// threads: the game (tmguess.js) then runs in a thread of its own and thinks
// with every core. Otherwise it runs in a worker of the page's own
// (game-worker.js, with tmguess-single.js), on one thread. The results are
// the same either way.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const statusLine = document.getElementById('status');
  const terminalBox = document.getElementById('terminal');

  function say(text) {
    statusLine.textContent = text;
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    terminalBox.className = 'message';
    terminalBox.textContent = 'tmguess needs WebAssembly, which this browser does not have ' +
      '(or has switched off). Open this page in a current browser, or play the program in a terminal.';
    document.getElementById('keys').hidden = true;
    document.getElementById('files').hidden = true;
    return;
  }

  // Every core when the page may share memory (up to 32, which the game's
  // fixed memory holds), else one; ?threads=N asks for fewer (for measurements).
  const isolated = self.crossOriginIsolated === true;
  const cores = Math.min(32, Math.max(1, navigator.hardwareConcurrency || 1));
  const asked = parseInt(params.get('threads'), 10);
  const threads = !isolated ? 1 : asked >= 1 && asked < cores ? asked : cores;
  const fixedClock = params.has('fixed-clock');

  // The console's 16 colours as a text console shows them, in ANSI order.
  const theme = {
    background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa', cursorAccent: '#000000',
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
    brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
  };
  const term = new Terminal({
    cols: 80, rows: 25, scrollback: 0, theme: theme, cursorBlink: true,
    fontFamily: 'DejaVu Sans Mono, Menlo, Consolas, monospace', fontSize: 16,
    minimumContrastRatio: 1, drawBoldTextInBrightColors: false,
  });
  term.open(terminalBox);
  term.focus();

  // ---- the beep: a 366 Hz tone of 250 ms, once a key has been pressed ----
  let audio = null;
  function allowSound() {
    const Context = self.AudioContext || self.webkitAudioContext;
    if (!audio && Context) audio = new Context();
    if (audio && audio.state === 'suspended') audio.resume();
  }
  function beep() {
    if (!audio || audio.state !== 'running') return;
    const tone = audio.createOscillator();
    const volume = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = 366;
    volume.gain.value = 0.08;
    tone.connect(volume).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.25);
  }

  // ---- the last file written, to download ----
  const download = document.getElementById('download');
  let downloadUrl = null;
  function fileWritten(name, bytes) {
    if (downloadUrl) URL.revokeObjectURL(downloadUrl);
    downloadUrl = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    download.href = downloadUrl;
    download.download = name;
    download.textContent = 'Download ' + name + ' (the last file written)';
    download.hidden = false;
  }

  // ---- the game ----
  let sendInput = null;   // hands terminal input to the game, once it runs
  const early = [];       // input typed before that
  let inputsSent = 0;     // inputs handed to the game
  let inputsTaken = -1;   // inputs the game had when it last began to wait for a key
  function input(data) {
    allowSound();
    inputsSent++;
    if (sendInput) sendInput(data);
    else early.push(data);
  }
  function waiting(inputs) {
    inputsTaken = inputs;
  }
  function started(send) {
    sendInput = send;
    early.splice(0).forEach(send);
  }
  function ended(status) {
    say('The game has ended' + (status === 1 ? ' (level 0)' : ' (status ' + status + ')') +
      '. Reload the page to play again.');
  }

  term.onData(input);
  for (const button of document.querySelectorAll('#keys button')) {
    button.addEventListener('click', () => {
      input(button.dataset.key);
      term.focus();
    });
  }

  if (isolated) startInThreads();
  else startInWorker();

  // The game in a thread of its own (PROXY_TO_PTHREAD); the runtime calls
  // the Module's functions below on this, the page's main thread.
  function startInThreads() {
    const Module = {
      preRun: [() => {
        Module.ENV.TMGUESS_THREADS = String(threads);
        if (fixedClock) Module.ENV.TMGUESS_WEB_FIXED_CLOCK = '1';
      }],
      onRuntimeInitialized: () => started(data => Module.ccall('tmguess_web_input', null, ['string'], [data])),
      tmguessOutput: text => term.write(text),
      tmguessBeep: beep,
      tmguessWaiting: waiting,
      tmguessStore: tmguessStorage.gameCalls(() => Module.HEAPU8, fileWritten),
      onExit: ended,
      onAbort: what => say('The game stopped: ' + what),
      print: text => console.log(text),
      printErr: text => console.error(text),
    };
    self.Module = Module;
    const script = document.createElement('script');
    script.src = 'tmguess.js';
    script.onerror = () => say('The game could not be loaded.');
    document.body.appendChild(script);
  }

  // The game alone in a worker; the worker sends its output, beeps and the
  // files it writes here as messages.
  function startInWorker() {
    const worker = new Worker('game-worker.js');
    worker.onmessage = event => {
      const m = event.data;
      if (m.output !== undefined) term.write(m.output);
      else if (m.beep) beep();
      else if (m.waiting !== undefined) waiting(m.waiting);
      else if (m.written) fileWritten(m.written, m.bytes);
      else if (m.started) started(data => worker.postMessage({ input: data }));
      else if (m.exit !== undefined) ended(m.exit);
      else if (m.abort !== undefined) say('The game stopped: ' + m.abort);
    };
    worker.onerror = () => say('The game could not be loaded.');
    worker.postMessage({ start: true, fixedClock: fixedClock });
  }

  // ---- a file from the disk, kept in the page's storage under its name ----
  document.getElementById('upload').addEventListener('change', event => {
    const file = event.target.files[0];
    if (!file) return;
    file.arrayBuffer()
      .then(buffer => tmguessStorage.put(file.name, new Uint8Array(buffer)))
      .then(() => say('Loaded ' + file.name + ': press r and type ' + file.name + ' to read it.'),
        () => say('The browser refused to store ' + file.name + '.'))
      .finally(() => { event.target.value = ''; term.focus(); });
  });

  // For tests and the curious: the terminal, the threads, and whether the
  // game has taken every key and waits for the next.
  self.tmguessPage = {
    term: term, threads: threads, isolated: isolated, input: input,
    waitsForKey: () => inputsTaken === inputsSent,
  };
})();
