// An application that keeps no timer and no other handle of its own: it loads a page in a new renderer, ends
// that renderer and waits for the process-gone event, again and again. First `count` renderers end through
// the page's forced crash, then `count` are killed by the driver (driver.js), who reads the lines this prints:
//   crash <round>          the renderer is about to be crashed
//   pid <round> <pid>      the renderer's system pid, for the driver to kill
//   gone <round> <reason>  the process-gone event of that round
//   done                   every round reported
// Between a death and its event the main script's event loop has nothing of its own to wait for, and nothing
// holds a page but its own listeners.
'use strict';

const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents } = require('kestrane');

const count = Number(process.argv[process.argv.length - 1]);
const url = pathToFileURL(path.join(__dirname, 'page.html')).href;

function say(line) {
  fs.writeSync(1, `${line}\n`);
}

function round(index) {
  if (index === 2 * count) {
    say('done');
    app.quit();
    return;
  }
  const crash = index < count;
  const page = new webContents.WebContents({});
  page.once('did-stop-loading', () => {
    // Synchronous file work right before the death, as listeners commonly do.
    fs.readFileSync(__filename);
    if (crash) {
      say(`crash ${index}`);
      page.forcefullyCrashRenderer();
    } else {
      say(`pid ${index} ${page.getOSProcessId()}`);
    }
  });
  page.once('render-process-gone', (event, details) => {
    say(`gone ${index} ${details.reason}`);
    page.destroy();
    round(index + 1);
  });
  page._loadURL(url, {});
}

app.whenReady().then(() => round(0));
