// The script side of the auto-updater module, and this platform's update procedure: require('kestrane')
// .autoUpdater is the native updater object (src/browser/system/api/auto_updater.h) with the check and the feed URL
// done here. The script side is the platform updater: it reports through the native delegate hooks.
//
//   feed (GET <feed URL>):  204 no update; 200 JSON {version, url, sha256, name, notes, pub_date}
//   download:               <url> into <userData>/pending-update.pelk, accepted only with the feed's SHA-256
//   install (quitAndInstall or the update-downloaded event's function, once the windows have closed):
//                           the download renamed over the running archive, the application relaunched
//
// Code is fetched only over https, or over http from this machine (loopback addresses and localhost).
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const https = require('https');
const net = require('net');
const path = require('path');

const kPendingArchiveName = 'pending-update.pelk';
const kErrorDomain = 'kestrane.updater';
const kErrorCodes = { feed: 1, download: 2, checksum: 3, install: 4 };

function isAllowedUrl(text) {
  let url;
  try {
    url = new URL(text);
  } catch {
    return false;
  }
  if (url.protocol === 'https:') return true;
  if (url.protocol !== 'http:') return false;
  const host = url.hostname.replace(/^\[|\]$/g, '');
  return host === 'localhost' || (net.isIPv4(host) && host.startsWith('127.')) || host === '::1';
}

function get(url) {
  return new Promise((resolve, reject) => {
    const request = (url.startsWith('https:') ? https : http).get(url, resolve);
    request.on('error', reject);
  });
}

return function makeAutoUpdater(binding, linkedBinding) {
  const { autoUpdater, platform } = binding;
  const { app } = linkedBinding('kestrane_app');
  let feedUrl = '';
  let checking = false;

  // Each check ends with one of these; a listener may start the next check at once.
  function fail(kind, message) {
    checking = false;
    platform.notifyErrorWithCode(message, kErrorCodes[kind], kErrorDomain);
  }

  async function readFeed() {
    const response = await get(feedUrl);
    const chunks = [];
    for await (const chunk of response) chunks.push(chunk);
    if (response.statusCode === 204) return null;
    if (response.statusCode !== 200) throw new Error(`the feed answered ${response.statusCode}`);
    const feed = JSON.parse(Buffer.concat(chunks).toString('utf8'));
    for (const key of ['version', 'url', 'sha256']) {
      if (typeof feed[key] !== 'string' || feed[key] === '') throw new Error(`the feed has no ${key}`);
    }
    return feed;
  }

  // The archive into the user-data folder; its SHA-256 as it arrived.
  async function download(url, target) {
    const response = await get(url);
    if (response.statusCode !== 200) {
      response.resume();
      throw new Error(`the download answered ${response.statusCode}`);
    }
    const hash = crypto.createHash('sha256');
    const out = fs.createWriteStream(target, { mode: 0o600 });
    for await (const chunk of response) {
      hash.update(chunk);
      if (!out.write(chunk)) await new Promise((resolve) => out.once('drain', resolve));
    }
    await new Promise((resolve, reject) => out.end((error) => (error ? reject(error) : resolve())));
    return hash.digest('hex');
  }

  function install(pending) {
    const running = app.getAppPath();
    if (path.extname(running) !== '.pelk') {
      platform.notifyErrorWithCode(`the application does not run from an archive: ${running}`, kErrorCodes.install,
                                   kErrorDomain);
      return;
    }
    try {
      fs.renameSync(pending, running);
    } catch (error) {
      platform.notifyErrorWithCode(`the update could not replace ${running}: ${error.message}`, kErrorCodes.install,
                                   kErrorDomain);
      return;
    }
    if (!platform.relaunch([process.execPath, running])) {
      platform.notifyErrorWithCode('the application could not be relaunched', kErrorCodes.install, kErrorDomain);
      return;
    }
    app.quit();
  }

  async function check() {
    platform.notifyCheckingForUpdate();
    let feed;
    try {
      feed = await readFeed();
    } catch (error) {
      fail('feed', `Could not read the update feed: ${error.message}`);
      return;
    }
    if (feed === null) {
      checking = false;
      platform.notifyUpdateNotAvailable();
      return;
    }
    platform.notifyUpdateAvailable();
    if (!isAllowedUrl(feed.url)) {
      fail('download', `The update archive must be fetched over https: ${feed.url}`);
      return;
    }
    const pending = path.join(app.getPath('userData'), kPendingArchiveName);
    let digest;
    try {
      digest = await download(feed.url, pending);
    } catch (error) {
      fs.rmSync(pending, { force: true });
      fail('download', `Could not download the update: ${error.message}`);
      return;
    }
    if (digest !== feed.sha256.toLowerCase()) {
      fs.rmSync(pending, { force: true });
      fail('checksum', `The update's SHA-256 is ${digest}, not the feed's ${feed.sha256}`);
      return;
    }
    platform.setApplyUpdateHandler(() => install(pending));
    checking = false;
    const date = Date.parse(feed.pub_date ?? '');
    platform.notifyUpdateDownloaded(String(feed.notes ?? ''), String(feed.name ?? feed.version),
                                    Number.isNaN(date) ? 0 : date, feed.url);
  }

  Object.defineProperties(autoUpdater, {
    setFeedURL: {
      value(options) {
        const url = typeof options === 'string' ? options : options?.url;
        if (typeof url !== 'string' || !isAllowedUrl(url)) {
          throw new TypeError('The feed URL must be an https URL, or http to this machine');
        }
        feedUrl = url;
      },
    },
    getFeedURL: { value: () => feedUrl },
    checkForUpdates: {
      value() {
        if (feedUrl === '') throw new Error('Set the feed URL before checking for updates');
        if (checking) return;
        checking = true;
        check().catch((error) => fail('feed', `The update check failed: ${error.message}`));
      },
    },
  });
  return autoUpdater;
};
