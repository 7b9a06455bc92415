// Saving a page runs as one of the profile's downloads: the complete format writes the page and its folder
// with the style sheet and the image, announces no download to the session and leaves a completed
// save-package item; cancelling that item while the image is held back rejects the save, leaves no folder and
// keeps an older save of the same name as it was.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { app, webContents, session, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('downloads_save_page');

const out = process.env.DOWNLOADS_OUT;
const kPixel = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000' +
                           '1f15c4890000000d49444154789c6360000002000154a24f5d0000000049454e44ae426082', 'hex');

let releaseImage = null;
let heldOnce = false;
const server = http.createServer((request, response) => {
  if (request.url === '/page.html' || request.url === '/slow.html') {
    const image = request.url === '/slow.html' ? 'held.png' : 'pixel.png';
    response.setHeader('Content-Type', 'text/html');
    response.end(`<!doctype html><title>saved</title><link rel="stylesheet" href="/style.css">` +
                 `<img src="/${image}"><p>text</p>`);
  } else if (request.url === '/style.css') {
    response.setHeader('Content-Type', 'text/css');
    response.end('p { color: green; }');
  } else if (request.url === '/pixel.png') {
    response.setHeader('Content-Type', 'image/png');
    response.end(kPixel);
  } else if (request.url === '/held.png' && !heldOnce) {
    // The page's own load is answered; the save's fetch only once the test lets it go.
    heldOnce = true;
    response.setHeader('Content-Type', 'image/png');
    response.end(kPixel);
  } else if (request.url === '/held.png') {
    releaseImage = () => {
      response.setHeader('Content-Type', 'image/png');
      response.end(kPixel);
    };
  } else {
    response.writeHead(404);
    response.end();
  }
});

function load(page, url) {
  return new Promise((resolve) => {
    page.once('did-stop-loading', resolve);
    page._loadURL(url, {});
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

app.whenReady().then(async () => {
  try {
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const base = `http://127.0.0.1:${server.address().port}`;
    const page = check.keep(new webContents.WebContents({}));
    let requested = 0;
    session.sessionForPartition('').on('download-requested', () => ++requested);

    await load(page, `${base}/page.html`);
    const saved = path.join(out, 'page.html');
    const result = await page.savePage(saved, 'htmlcomplete');
    check.expect(result === undefined, `the save resolves undefined: ${result}`);
    check.expect(fs.readFileSync(saved, 'utf8').includes('page_files/'), 'the page points into its folder');
    const files = fs.readdirSync(path.join(out, 'page_files')).sort();
    check.expect(JSON.stringify(files) === '["pixel.png","style.css"]', `the folder holds ${files}`);
    check.expect(JSON.stringify(fs.readdirSync(out).sort()) === '["page.html","page_files"]',
                 `no temporary names left: ${fs.readdirSync(out)}`);
    check.expect(requested === 0, 'a page save announces no download');
    let items = testControls.downloadItemsOfPage(page);
    check.expect(items.length === 1 && items[0].savePackage && items[0].state === 'completed' &&
                     items[0].targetPath === saved,
                 `the save's item: ${JSON.stringify(items)}`);

    // An older save stays whole when a new one of the same name is cancelled.
    const slow = path.join(out, 'slow.html');
    fs.writeFileSync(slow, 'the older save');
    await load(page, `${base}/slow.html`);
    const saving = page.savePage(slow, 'htmlcomplete');
    while (!releaseImage) await sleep(20);
    items = testControls.downloadItemsOfPage(page);
    const item = items[items.length - 1];
    check.expect(item.savePackage && item.state === 'progressing', `the slow save runs: ${JSON.stringify(item)}`);
    check.expect(testControls.cancelDownloadItem(page, item.id), 'the save is cancelled');
    let rejection = null;
    try {
      await saving;
    } catch (error) {
      rejection = error;
    }
    check.expect(rejection && rejection.message === "The page's save did not complete",
                 `a cancelled save rejects: ${rejection}`);
    releaseImage();
    await sleep(300);
    check.expect(fs.readFileSync(slow, 'utf8') === 'the older save', 'the older save reads as before');
    check.expect(!fs.existsSync(path.join(out, 'slow_files')), 'no folder of the cancelled save');
    check.expect(fs.readdirSync(out).every((name) => !name.includes('.partial')), `no temporary names: ${fs.readdirSync(out)}`);
    page.destroy();
    server.close();
    check.pass();
  } catch (error) {
    check.fail(error.stack);
  }
});
