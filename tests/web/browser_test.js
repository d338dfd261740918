// The web page in a real browser: Debian's chromium, headless, driven by
// puppeteer-core, on the page served by `scripts/play.sh --web`.
//
// - the page is cross-origin isolated and thinks with every core (2 here);
// - the instruction screen, then a level, digits, Space, Enter and m, typed on
//   the keyboard, give the final screen, text and colours, of the native
//   `tmguess-batch keys --screen --fixed-clock` with the same keys (the
//   page's ?fixed-clock stops the clock the same way);
// - w writes the game to the browser's storage; after a reload and a new
//   game, r brings it back: the screen of the native program that wrote and
//   read the same file, whose bytes the page stored; that file loaded from the
//   disk goes on in the page the same way; a write the storage refuses gives
//   the usual failure;
// - a long think shows the clock moving while the page answers, with the
//   crew's threads at work; Ctrl-C stops it and the clock with it;
// - without the isolating headers (a plain static server) the page plays
//   on one thread; without WebAssembly it says so.
//
// Usage: node browser_test.js URL NATIVE_TMGUESS_BATCH [SCREENSHOT.png]
// URL is the isolated page; the test serves build-web/web without headers
// itself for the last case.
'use strict';

const { execFileSync, spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [pageUrl, nativeArgument, screenshot] = process.argv.slice(2);
const nativeBatch = path.resolve(nativeArgument);
const webFolder = path.join(__dirname, '..', '..', 'build-web', 'web');
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));
let failures = 0;

function check(condition, what) {
  console.log((condition ? 'ok   ' : 'FAIL ') + what);
  if (!condition) failures++;
}

// The native program's final screen for a key script, in its own folder (w
// writes there): [text lines, attribute lines].
function nativeScreen(script, folder) {
  const out = execFileSync(nativeBatch, ['keys', '--screen', '--fixed-clock'],
    { input: script, cwd: folder, encoding: 'latin1' });
  const lines = out.split('\n');
  const at = lines.indexOf('screen');
  return [lines.slice(at + 1, at + 26), lines.slice(at + 27, at + 52)];
}

// The page's screen in the same form: each cell's character, and its
// colours as the console's attribute byte (the page draws console colour c
// as ANSI colour c with bits 0 and 2 swapped).
function pageScreen(page) {
  return page.evaluate(() => {
    const buffer = tmguessPage.term.buffer.active;
    const consoleColour = ansi => (ansi & 0b1010) | (ansi & 1) << 2 | (ansi & 4) >> 2;
    const text = [];
    const attributes = [];
    const cell = buffer.getNullCell();
    for (let y = 0; y < 25; y++) {
      const line = buffer.getLine(buffer.viewportY + y);
      text.push(line.translateToString(true).replace(/ +$/, ''));
      let hex = '';
      for (let x = 0; x < 80; x++) {
        line.getCell(x, cell);
        const fore = cell.isFgPalette() ? consoleColour(cell.getFgColor()) : 7;
        const back = cell.isBgPalette() ? consoleColour(cell.getBgColor()) : 0;
        hex += (back * 16 + fore).toString(16).padStart(2, '0');
      }
      attributes.push(hex);
    }
    return [text, attributes];
  });
}

// Waits until the page's screen is `expected`; false after `ms`.
async function screenBecomes(page, expected, ms = 20000) {
  const want = JSON.stringify(expected);
  let got;
  for (const end = Date.now() + ms; Date.now() < end; await sleep(100)) {
    got = await pageScreen(page);
    if (JSON.stringify(got) === want) return true;
  }
  for (let y = 0; y < 25; y++) {
    if (got[0][y] !== expected[0][y]) console.log(`line ${y}: page "${got[0][y]}"\n        native "${expected[0][y]}"`);
    if (got[1][y] !== expected[1][y]) console.log(`attributes of line ${y} differ:\n  ${got[1][y]}\n  ${expected[1][y]}`);
  }
  return false;
}

async function lineBecomes(page, y, pattern, ms = 20000) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(100)) {
    if (pattern.test((await pageScreen(page))[0][y])) return true;
  }
  return false;
}

// Types a key script's tokens on the page's keyboard, each once the game
// waits for a key, as a player would: a key pressed while the program thinks
// is taken by its poll for Ctrl-C and dropped. Ctrl-C goes at once.
async function typeKeys(page, script) {
  for (const token of script.split(/\s+/).filter(Boolean)) {
    if (token !== 'CtrlC') await page.waitForFunction(() => tmguessPage.waitsForKey(), { timeout: 20000 });
    if (token === 'CtrlC') {
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyC');
      await page.keyboard.up('Control');
    } else if (token === 'Enter' || token === 'Space' || token === 'Escape' || token === 'Backspace') {
      await page.keyboard.press(token);
    } else {
      await page.keyboard.type(token);
    }
  }
}

const clockOf = screen => screen[0][0].slice(66).trim();
// The count of "Thinks  1,234,567 machines" on line 1, or -1 for another line.
const countOf = screen => {
  const m = /^Thinks {2}(\d{1,3}(,\d{3})*) machines?$/.exec(screen[0][1]);
  return m ? Number(m[1].replace(/,/g, '')) : -1;
};

// Whether a server answers at `url` within 20 s.
async function serving(url) {
  for (const end = Date.now() + 20000; Date.now() < end; await sleep(200)) {
    const answered = await new Promise(resolve => {
      http.get(url, response => { response.resume(); resolve(true); }).on('error', () => resolve(false));
    });
    if (answered) return true;
  }
  return false;
}

async function openPage(browser, url) {
  const page = await browser.newPage();
  page.on('pageerror', error => console.log('page error: ' + error.message));
  await page.setViewport({ width: 820, height: 640 });
  await page.goto(url);
  await page.waitForFunction(() => self.tmguessPage !== undefined);
  return page;
}

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tmguess-chromium-'));
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tmguess-native-'));
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', userDataDir: profile, headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  let plainServer = null;
  try {
    const fixed = pageUrl + '?fixed-clock';
    let page = await openPage(browser, fixed);
    const shown = await page.evaluate(() => ({
      isolated: self.crossOriginIsolated, threads: tmguessPage.threads, cores: navigator.hardwareConcurrency,
      focused: document.activeElement && document.activeElement.classList.contains('xterm-helper-textarea'),
    }));
    check(shown.isolated && shown.threads === shown.cores && shown.threads >= 2,
      `the page is cross-origin isolated and thinks with ${shown.threads} threads (${shown.cores} cores)`);
    check(shown.focused, 'the terminal has the keyboard focus when the page opens');
    check(await screenBecomes(page, nativeScreen('', folder)), 'the instruction screen');

    const play = '3 Enter 1 1 0 1 Space Enter m';
    await typeKeys(page, play);
    check(await screenBecomes(page, nativeScreen(play, folder)), `keys "${play}": the native screen`);
    if (screenshot) await page.screenshot({ path: screenshot });

    await typeKeys(page, 'w saved-game Enter');
    check(await lineBecomes(page, 0, /^We have successfully saved the file: saved-game/), 'w writes saved-game');
    check(await page.evaluate(() => !document.getElementById('download').hidden &&
      document.getElementById('download').download === 'saved-game'), 'the written file can be downloaded');
    await page.reload();
    await page.waitForFunction(() => self.tmguessPage !== undefined);
    await typeKeys(page, '1 Enter r saved-game Enter Space');
    const native = nativeScreen(`${play} w saved-game g 1 Enter r saved-game Space`, folder);
    check(await screenBecomes(page, native), 'after a reload, r reads saved-game back and the game goes on (Space)');
    const stored = fs.readFileSync(path.join(folder, 'saved-game'));
    const inPage = await page.evaluate(() => tmguessStorage.get('saved-game').then(b => Array.from(b)));
    check(stored.length === 2038 && Buffer.from(inPage).equals(stored),
      'the page stored the 2038 bytes the native program wrote');
    // The native program's file, loaded from the disk under its name, goes on in the page.
    fs.renameSync(path.join(folder, 'saved-game'), path.join(folder, 'native-game'));
    await (await page.$('#upload')).uploadFile(path.join(folder, 'native-game'));
    check(await page.waitForFunction(() => /^Loaded native-game/.test(document.getElementById('status').textContent))
      .then(() => true, () => false), 'a file from the disk is loaded under its name');
    await typeKeys(page, 'g 1 Enter r native-game Enter Space');
    check(await screenBecomes(page, nativeScreen(`${play} w native-game g 1 Enter r native-game Space`, folder)),
      'r reads the native program\'s file and the game goes on');
    await page.close();

    // Storage refused (as in a private window): the usual failure, and the game goes on.
    page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      indexedDB.open = () => { throw new DOMException('refused', 'InvalidStateError'); };
    });
    await page.goto(fixed);
    await page.waitForFunction(() => self.tmguessPage !== undefined);
    await typeKeys(page, '1 Enter w refused Enter');
    check(await lineBecomes(page, 0, /^Something wrong with the file: refused/), 'a refused write: the failure message');
    // The keys after it from the touch buttons.
    for (const label of ['y', 'Space']) {
      await page.waitForFunction(() => tmguessPage.waitsForKey(), { timeout: 20000 });
      const [button] = await page.$$(`xpath/.//div[@id="keys"]/button[text()="${label}"]`);
      await button.click();
    }
    fs.mkdirSync(path.join(folder, 'refused'));  // a folder: the native program cannot write it
    check(await screenBecomes(page, nativeScreen('1 Enter w refused y Space', folder)),
      'after the failure the game goes on (keys from the touch buttons) as after any file that cannot be written');
    await page.close();

    // A long think: level 5 and a row no machine of it reproduces soon.
    page = await openPage(browser, pageUrl);
    await typeKeys(page, '5 Enter 0 1 1 0 1 1 1 0 0 1 0 1 1 1 0 1 1 1 1 0 0 0 1 0 0 1 1 0 1 0 1 0 Enter');
    check(await lineBecomes(page, 1, /^Thinks/), 'Enter: the program thinks');
    await sleep(1200);
    const firstScreen = await pageScreen(page);
    const first = clockOf(firstScreen);
    const asked = Date.now();
    const workers = await page.evaluate(() => Module.PThread.runningWorkers.length);
    const answer = Date.now() - asked;
    await sleep(1200);
    const secondScreen = await pageScreen(page);
    const second = clockOf(secondScreen);
    check(first !== second && second > first && secondScreen[0][1].startsWith('Thinks'),
      `the clock runs during the think (${first}, then ${second})`);
    const firstCount = countOf(firstScreen);
    const secondCount = countOf(secondScreen);
    check(firstCount >= 0 && secondCount > firstCount,
      `the machines rejected follow "Thinks", growing ("${firstScreen[0][1]}", then "${secondScreen[0][1]}")`);
    check(workers >= 2, `the think runs in ${workers} threads of the game`);
    check(answer < 500, `the page answers during the think (in ${answer} ms)`);
    await typeKeys(page, 'CtrlC');
    check(await lineBecomes(page, 1, /^(?!Thinks)/), 'Ctrl-C stops the think');
    const stopped = clockOf(await pageScreen(page));
    await sleep(800);
    check(clockOf(await pageScreen(page)) === stopped, `the clock stands after Ctrl-C (${stopped})`);
    await page.close();

    // A browser without WebAssembly: a message, no blank page.
    page = await browser.newPage();
    await page.evaluateOnNewDocument(() => { delete self.WebAssembly; });
    await page.goto(fixed);
    check(/needs WebAssembly/.test(await page.$eval('#terminal', box => box.textContent)),
      'without WebAssembly the page says so');
    await page.close();

    // Without isolation: a plain static server, one thread in the page's worker.
    const port = Number(new URL(pageUrl).port) + 1;
    plainServer = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1'],
      { cwd: webFolder, stdio: 'ignore' });
    check(await serving(`http://127.0.0.1:${port}/`), `a plain server on port ${port}`);
    page = await openPage(browser, `http://127.0.0.1:${port}/?fixed-clock`);
    const single = await page.evaluate(() => ({ isolated: self.crossOriginIsolated, threads: tmguessPage.threads }));
    await typeKeys(page, play);
    check(!single.isolated && single.threads === 1 && await screenBecomes(page, nativeScreen(play, folder)),
      'without isolation the page plays on one thread, the same screen');
    await page.close();
  } finally {
    if (plainServer) plainServer.kill();
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(folder, { recursive: true, force: true });
  }
  console.log(failures === 0 ? 'the page passed every check' : `${failures} checks failed`);
  process.exit(failures === 0 ? 0 : 1);
}

main().catch(error => {
  console.error(error);
  process.exit(1);
});
