// The game alone in a worker of the page's own, for a page that may not share
// memory (not cross-origin isolated): tmguess-single.js, one thread, which
// waits for keys and for the storage by handing control back to this
// worker's event loop. It talks to the page (page.js) in messages: from the
// page the start and the terminal's input; to it the terminal output, beeps,
// the files written, the start and the end.
'use strict';

importScripts('storage.js');

let game = null;  // the Module of the running game

function start(fixedClock) {
  const Module = {
    preRun: [() => {
      Module.ENV.TMGUESS_THREADS = '1';
      if (fixedClock) Module.ENV.TMGUESS_WEB_FIXED_CLOCK = '1';
    }],
    onRuntimeInitialized: () => postMessage({ started: true }),
    tmguessOutput: text => postMessage({ output: text }),
    tmguessBeep: () => postMessage({ beep: true }),
    tmguessWaiting: inputs => postMessage({ waiting: inputs }),
    tmguessStore: tmguessStorage.gameCalls(() => Module.HEAPU8,
      (name, bytes) => postMessage({ written: name, bytes: bytes })),
    onExit: status => postMessage({ exit: status }),
    onAbort: what => postMessage({ abort: String(what) }),
    print: text => console.log(text),
    printErr: text => console.error(text),
  };
  self.Module = game = Module;
  importScripts('tmguess-single.js');
}

onmessage = event => {
  const m = event.data;
  if (m.start && !game) start(m.fixedClock);
  else if (m.input !== undefined && game) game.ccall('tmguess_web_input', null, ['string'], [m.input]);
};
