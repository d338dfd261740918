// Loads tmguess-batch.wasm from beside tmguess-batch.js under node. The
// runtime would otherwise fetch it with node's own fetch, which takes no file
// paths; the helper threads get the compiled module from the main thread.
if (typeof process == 'object' && typeof require == 'function' && !Module['ENVIRONMENT_IS_PTHREAD'] &&
    !Module['wasmBinary']) {
  Module['wasmBinary'] = require('fs').readFileSync(__filename.replace(/\.js$/, '.wasm'));
}
