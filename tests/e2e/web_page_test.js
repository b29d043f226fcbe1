// The page in headless Chromium, driven over the DevTools protocol (see web_page_test.sh):
//
//   node web_page_test.js run PAGE EVENTS OUTDIR
//     opens PAGE#events=<EVENTS, URL-encoded>, waits for window.zavoExit, and writes each of
//     window.zavoShots as OUTDIR/NAME and the exit status as OUTDIR/exit-status.
//   node web_page_test.js desktop PAGE DESKTOP KEPT OUTDIR
//     opens PAGE as a user does and, with the browser's own mouse and keys, chooses a colour
//     scheme and makes a folder at the Command Prompt (and one by a line the page's paste event
//     brings); reloads the page and expects the desktop in the new colours (the canvas equal,
//     pixel for pixel, to the PNG KEPT, as it is to DESKTOP before the change) and the folder;
//     saves a screenshot with F12 (the download goes to OUTDIR); measures the idle CPU of the
//     page's renderer against a blank page's; ends with File > Exit and expects the page to say
//     so.
'use strict';

const fs = require('fs');
const path = require('path');
const {Browser} = require('./cdp.js');

const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

function pageUrl(page) {
  return 'file://' + path.resolve(page);
}

function pngDataUrl(file) {
  return 'data:image/png;base64,' + fs.readFileSync(file).toString('base64');
}

async function runWithEvents(page, eventsFile, outDir) {
  const browser = await Browser.launch(chromium);
  try {
    const events = fs.readFileSync(eventsFile, 'utf8');
    const tab = await browser.open(pageUrl(page) + '#events=' + encodeURIComponent(events));
    const status = await tab.waitFor('window.zavoExit', 120, 'end of the run');
    const shots = await tab.evaluate('window.zavoShots');
    for (const [name, url] of Object.entries(shots)) {
      const prefix = 'data:image/png;base64,';
      if (!url.startsWith(prefix)) throw new Error('shot ' + name + ' is not a PNG data URL');
      fs.writeFileSync(path.join(outDir, name), Buffer.from(url.slice(prefix.length), 'base64'));
    }
    fs.writeFileSync(path.join(outDir, 'exit-status'), String(status) + '\n');
    console.log('page: ' + Object.keys(shots).length + ' shots, exit status ' + status);
  } finally {
    await browser.close();
  }
}

// How many bytes of the canvas's RGBA pixels differ from the PNG's, or why they cannot be
// compared. Both are decoded by the browser: the PNG has no colour profile, so it is taken as is.
const compareCanvas = `async (url) => {
  const picture = new Image();
  picture.src = url;
  await picture.decode();
  const canvas = document.getElementById('zavo-canvas');
  if (canvas.width !== picture.width || canvas.height !== picture.height)
    return 'the canvas is ' + canvas.width + 'x' + canvas.height;
  const other = document.createElement('canvas');
  other.width = picture.width;
  other.height = picture.height;
  const context = other.getContext('2d');
  context.drawImage(picture, 0, 0);
  const want = context.getImageData(0, 0, other.width, other.height).data;
  const have = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let differ = 0;
  for (let i = 0; i < want.length; ++i) if (want[i] !== have[i]) ++differ;
  return differ;
}`;

async function awaitCanvas(tab, png, seconds, what) {
  const url = pngDataUrl(png);
  const until = Date.now() + seconds * 1000;
  let last;
  for (;;) {
    last = await tab.evaluate('(' + compareCanvas + ')(' + JSON.stringify(url) + ')');
    if (last === 0) return;
    if (Date.now() > until) {
      throw new Error(what + ': the canvas is not ' + path.basename(png) + ' after ' + seconds +
                      ' s (' + last + (typeof last === 'number' ? ' bytes differ' : '') + ')' +
                      (tab.console.length ? '\n' + tab.console.slice(-10).join('\n') : ''));
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// Where a desktop point is on the page: the middle of that desktop pixel.
async function pagePoint(tab, x, y) {
  const rect = await tab.evaluate(
      'JSON.parse(JSON.stringify(document.getElementById("zavo-canvas").getBoundingClientRect()))');
  return {x: rect.left + (x + 0.5) * rect.width / 640, y: rect.top + (y + 0.5) * rect.height / 480};
}

async function click(tab, x, y) {
  const at = await pagePoint(tab, x, y);
  await tab.send('Input.dispatchMouseEvent', {type: 'mouseMoved', x: at.x, y: at.y});
  await tab.send('Input.dispatchMouseEvent',
                 {type: 'mousePressed', x: at.x, y: at.y, button: 'left', buttons: 1, clickCount: 1});
  await tab.send('Input.dispatchMouseEvent',
                 {type: 'mouseReleased', x: at.x, y: at.y, button: 'left', buttons: 0, clickCount: 1});
}

const kKeyCodes = {ArrowRight: 39, ArrowLeft: 37, Enter: 13, Escape: 27, F12: 123};

async function press(tab, key) {
  const code = kKeyCodes[key];
  const down = {type: 'keyDown', key, code: key, windowsVirtualKeyCode: code};
  if (key === 'Enter') down.text = '\r';
  await tab.send('Input.dispatchKeyEvent', down);
  await tab.send('Input.dispatchKeyEvent', {type: 'keyUp', key, code: key, windowsVirtualKeyCode: code});
}

async function typeText(tab, text) {
  for (const c of text) {
    await tab.send('Input.dispatchKeyEvent', {type: 'keyDown', key: c, text: c});
    await tab.send('Input.dispatchKeyEvent', {type: 'keyUp', key: c});
    await pause(30);
  }
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// CPU seconds used by the browser's renderers while the desktop sits in its main loop.
async function idleCpu(browser, seconds) {
  const total = async () => {
    const {processInfo} = await browser.send('SystemInfo.getProcessInfo');
    return processInfo.filter((p) => p.type === 'renderer').reduce((sum, p) => sum + p.cpuTime, 0);
  };
  const before = await total();
  const start = Date.now();
  await pause(seconds * 1000);
  const used = (await total()) - before;
  return 100 * used / ((Date.now() - start) / 1000);
}

// The floor of the page's idle CPU: a blank page in a browser of its own, measured the same way.
async function blankPageIdleCpu(seconds) {
  const browser = await Browser.launch(chromium);
  try {
    await browser.open('data:text/html,<title>blank</title>');
    await pause(2000);
    return await idleCpu(browser, seconds);
  } finally {
    await browser.close();
  }
}

async function useTheDesktop(page, desktopPng, keptPng, outDir) {
  const blank = await blankPageIdleCpu(10);
  const browser = await Browser.launch(chromium);
  try {
    await browser.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: outDir});
    const tab = await browser.open(pageUrl(page));
    await awaitCanvas(tab, desktopPng, 30, 'start-up');

    // File > Change Colors: title bars 4 to the right of black, the background 2.
    await click(tab, 15, 8);
    await pause(500);
    await click(tab, 50, 67);
    await pause(500);
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'Enter',
                       'ArrowRight', 'ArrowRight', 'Enter']) {
      await press(tab, key);
      await pause(100);
    }
    // File > Command Prompt: a folder made.
    await pause(500);
    await click(tab, 15, 8);
    await pause(500);
    await click(tab, 40, 27);
    await pause(1000);
    await typeText(tab, 'md kept');
    await press(tab, 'Enter');
    await pause(300);
    // The browser's paste, its line end the Enter.
    await tab.evaluate(`(() => {
      const data = new DataTransfer();
      data.setData('text/plain', 'md pasted\\n');
      document.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true}));
    })()`);
    await pause(300);
    // A long TYPE scrolls lines off the top, for the wheel to page back to.
    await typeText(tab, 'type NOTES.TXT');
    await press(tab, 'Enter');
    await pause(500);
    // The wheel over the screen is the program's, not the page's to scroll.
    const wheelTaken = await tab.evaluate(`(() => {
      const canvas = document.getElementById('zavo-canvas');
      const rect = canvas.getBoundingClientRect();
      const turn = new WheelEvent('wheel', {deltaY: -100, deltaMode: 0, bubbles: true,
        cancelable: true, clientX: rect.left + 10, clientY: rect.top + 10});
      canvas.dispatchEvent(turn);
      return turn.defaultPrevented && typeof Module._zavo_web_wheel === 'function';
    })()`);
    if (!wheelTaken) throw new Error('the page does not take the wheel over its screen');
    // Paged back three lines, the page says where over the screen's top right corner, and not
    // in the picture; the next key gives the live screen back and the place goes.
    const place = 'document.getElementById("zavo-position")';
    await tab.waitFor(`/^\\[3\\/[0-9]+\\]$/.test(${place}.textContent) && ` +
                      `${place}.style.display === "block"`, 10, "the history's place while paged back");
    console.log('page: paged back, the place in the history shows as ' +
                await tab.evaluate(`${place}.textContent`));
    await typeText(tab, 'exit');
    await tab.waitFor(`${place}.style.display === "none"`, 10, "the place gone at the live screen");
    await press(tab, 'Enter');
    const kept = 'FS.readdir("/zavo").some((name) => /^kept$/i.test(name))';
    await tab.waitFor(
        'window.zavoSaved && FS.readFile("/zavo/zavo.dat", {encoding: "utf8"}).startsWith(" 4 ") && ' +
        kept, 20, 'colour file and folder saved in the browser');
    const pasted = 'FS.readdir("/zavo").some((name) => /^pasted$/i.test(name))';
    if (!await tab.evaluate(pasted)) throw new Error('the pasted "md pasted" made no folder');
    console.log('page: a line pasted at the Command Prompt made its folder');

    await tab.reload();
    await awaitCanvas(tab, keptPng, 30, 'after the reload');
    console.log('page: the colour scheme chosen before the reload is in force after it');
    if (!await tab.evaluate(kept)) throw new Error('the folder made before the reload is gone');
    console.log('page: the folder made before the reload is there after it');

    // F12: the screen as a PNG download.
    await press(tab, 'F12');
    const download = path.join(outDir, 'zavo0001.png');
    for (let tries = 0; !fs.existsSync(download); ++tries) {
      if (tries > 100) throw new Error('F12 gave no zavo0001.png download');
      await pause(100);
    }

    await pause(2000);  // the start-up's own saves of the kept folder done
    const percent = await idleCpu(browser, 10);
    console.log('page: idle CPU of the renderer on the desktop: ' + percent.toFixed(1) +
                '% of one core; a blank page: ' + blank.toFixed(1) + '%');

    await click(tab, 15, 8);
    await pause(500);
    await click(tab, 20, 127);
    const status = await tab.waitFor('window.zavoExit', 20, 'end after File > Exit');
    const said = await tab.evaluate('document.getElementById("zavo-message").textContent');
    if (status !== 0) throw new Error('File > Exit ended with status ' + status);
    if (!/ended/.test(said)) throw new Error('the page does not say the program ended: ' + said);
    console.log('page: File > Exit: "' + said + '"');
  } finally {
    await browser.close();
  }
}

async function main() {
  const [what, ...args] = process.argv.slice(2);
  if (what === 'run' && args.length === 3) {
    await runWithEvents(...args);
  } else if (what === 'desktop' && args.length === 4) {
    await useTheDesktop(...args);
  } else {
    console.error('usage: web_page_test.js run PAGE EVENTS OUTDIR | desktop PAGE DESKTOP KEPT OUTDIR');
    process.exit(64);
  }
}

main().catch((error) => {
  console.error('FAIL: ' + error.message);
  process.exit(1);
});
