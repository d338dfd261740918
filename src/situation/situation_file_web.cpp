// The situation file in a web page: the record under the typed name in the
// browser's own persistent storage, through the page's Module.tmguessStore
// (web/storage.js: IndexedDB), which stores a write whole or not at all. The
// storage answers later, on the page's side; the game waits for the answer,
// so a refused write gives the usual failure and a read finds what the last
// write stored.
#include <emscripten.h>

#include <cstdint>

#include "situation/situation_file.h"

#ifdef __EMSCRIPTEN_PTHREADS__
#include <emscripten/threading.h>

#include <atomic>
#include <cmath>
#endif

namespace tmguess {

namespace {

#ifdef __EMSCRIPTEN_PTHREADS__

// The page's main thread carries out the call and stores its outcome in
// `outcome` (1 done, 2 failed), waking this thread, which waits meanwhile:
// the name and the record stay where they are until then.
bool storageCall(int write, const char* name, unsigned char* record) {
  std::atomic<int32_t> outcome{0};
  // The block is JavaScript, whose arrow function clang-format would split.
  // clang-format off
  MAIN_THREAD_ASYNC_EM_ASM(
      {
        const at = $3 >> 2;
        Module['tmguessStore']($0 ? 'write' : 'read', UTF8ToString($1), $2).then(ok => {
          Atomics.store(HEAP32, at, ok ? 1 : 2);
          Atomics.notify(HEAP32, at);
        });
      },
      write, name, record, &outcome);
  // clang-format on
  int32_t now;
  while ((now = outcome.load()) == 0) emscripten_futex_wait(&outcome, 0, INFINITY);
  return now == 1;
}

#else

// The game is alone in its worker: the call waits there (Asyncify).
EM_ASYNC_JS(int, storageCallJs, (int write, const char* name, unsigned char* record), {
  const ok = await Module['tmguessStore'](write ? 'write' : 'read', UTF8ToString(name), record);
  return ok ? 1 : 0;
});

bool storageCall(int write, const char* name, unsigned char* record) { return storageCallJs(write, name, record) != 0; }

#endif

}  // namespace

bool writeRecordFile(const char* name, const SituationRecord& record) {
  return storageCall(1, name, const_cast<unsigned char*>(record.bytes));
}

bool readRecordFile(const char* name, SituationRecord& record) { return storageCall(0, name, record.bytes); }

}  // namespace tmguess
