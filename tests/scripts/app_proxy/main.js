// The main process's proxy: refused before ready, stored in the local state after it, an unknown mode refused
// without storing anything; and the user-agent fallback.
'use strict';

const fs = require('fs');
const path = require('path');
const { app } = require('kestrane');
const check = require('../browser_road/support/check')('app_proxy');

async function expectRejection(promise, message) {
  try {
    await promise;
  } catch (error) {
    check.expect(error instanceof Error && error.message === message, `rejected with ${error}, not "${message}"`);
    return;
  }
  check.fail(`resolved, expected "${message}"`);
}

const storedProxy = () =>
  JSON.parse(fs.readFileSync(path.join(app.getPath('userData'), 'local-state'), 'utf8')).proxy;

const early = expectRejection(app.setProxy({ mode: 'direct' }), 'app.setProxy() can only be called after app is ready.');

app.whenReady().then(async () => {
  await early;
  const cases = [
    [{ pacScript: 'http://pac.test/proxy.pac' }, { mode: 'pac_script', pac_mandatory: true, pac_url: 'http://pac.test/proxy.pac' }],
    [{}, { bypass_list: '', mode: 'fixed_servers', server: '' }],
    [{ proxyRules: 'http=proxy:80', proxyBypassRules: '<local>' },
     { bypass_list: '<local>', mode: 'fixed_servers', server: 'http=proxy:80' }],
    // A mode wins over the PAC script's; a mode that is not a text counts as none.
    [{ mode: 'direct', pacScript: 'http://pac.test/proxy.pac' }, { mode: 'direct' }],
    [{ mode: 7, pacScript: 'http://pac.test/p.pac' }, { mode: 'pac_script', pac_mandatory: true, pac_url: 'http://pac.test/p.pac' }],
    [{ mode: 'system' }, { mode: 'system' }],
  ];
  for (const [options, stored] of cases) {
    check.expect(await app.setProxy(options) === undefined, 'setProxy resolved with a value');
    check.expect(JSON.stringify(storedProxy()) === JSON.stringify(stored),
                 `${JSON.stringify(options)} stored ${JSON.stringify(storedProxy())}`);
  }
  await expectRejection(app.setProxy({ mode: 'Direct' }),
                        'Invalid mode, must be one of: direct, auto_detect, pac_script, fixed_servers, system.');
  check.expect(storedProxy().mode === 'system', 'a refused mode changed the stored proxy');
  check.pass();
});
