// The situation files of the page: kept in the browser's own persistent
// storage (IndexedDB), one entry a file, under the name typed at the prompt,
// holding the file's bytes. Used on the page and in the game's worker alike.
//
// A write is one transaction, which stores the whole new file or, when the
// storage refuses it (a private window, a full disk), nothing at all: no file
// is ever left half-written.
'use strict';

var tmguessStorage = (function () {
  const recordBytes = 2038;
  let opened = null;  // the promise of the database

  function open() {
    if (!opened) {
      opened = new Promise((resolve, reject) => {
        if (typeof indexedDB === 'undefined') {
          reject(new Error('no IndexedDB'));
          return;
        }
        const request = indexedDB.open('tmguess', 1);
        request.onupgradeneeded = () => request.result.createObjectStore('files');
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
        request.onblocked = () => reject(new Error('storage blocked'));
      });
      opened.catch(() => { opened = null; });
    }
    return opened;
  }

  // Runs one transaction on the files; resolves to what `body` gave once it
  // is committed, rejects when it is not.
  function transaction(mode, body) {
    return open().then(db => new Promise((resolve, reject) => {
      const tx = db.transaction('files', mode);
      const files = tx.objectStore('files');
      let result;
      body(files, value => { result = value; });
      tx.oncomplete = () => resolve(result);
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error || new Error('aborted'));
    }));
  }

  return {
    recordBytes: recordBytes,

    // The file's bytes (a Uint8Array), or undefined when there is none.
    get(name) {
      return transaction('readonly', (files, give) => {
        const request = files.get(name);
        request.onsuccess = () => give(request.result);
      });
    },

    // Stores the file's bytes as they are (a file from the disk).
    put(name, bytes) {
      return transaction('readwrite', files => { files.put(bytes, name); });
    },

    // Writes a record at offset 0 of the file, creating it if missing; the
    // bytes of a longer file beyond the record stay. Resolves to the file's
    // new bytes.
    // The storage calls of the game, as its Module.tmguessStore(kind, name,
    // at): 'write' stores the record at `at` of the game's memory (the
    // Uint8Array memory() gives) under `name` and tells written(name, the
    // file's bytes); 'read' puts the first 2038 bytes of the file there.
    // Resolves to true when done, false when there is no such file or the
    // storage refused.
    gameCalls(memory, written) {
      return (kind, name, at) => {
        if (kind === 'write') {
          return this.writeRecord(name, memory().slice(at, at + recordBytes))
            .then(bytes => { written(name, bytes); return true; }, () => false);
        }
        return this.get(name).then(bytes => {
          if (!(bytes instanceof Uint8Array) || bytes.length < recordBytes) return false;
          memory().set(bytes.subarray(0, recordBytes), at);
          return true;
        }, () => false);
      };
    },

    writeRecord(name, record) {
      return transaction('readwrite', (files, give) => {
        const request = files.get(name);
        request.onsuccess = () => {
          const old = request.result;
          const bytes = new Uint8Array(Math.max(record.length, old ? old.length : 0));
          if (old) bytes.set(old);
          bytes.set(record);
          files.put(bytes, name);
          give(bytes);
        };
      });
    },
  };
})();
