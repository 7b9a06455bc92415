// The net module in the main process: header tests by HTTP's field grammar, file URLs to paths, host
// resolution on the machine's own resolver.
'use strict';

const { app, net } = require('kestrane');
const check = require('../browser_road/support/check')('net_module');

app.whenReady().then(async () => {
  const names = [['Content-Type', true], ['x!#$%&\'*+-.^_`|~9', true], ['', false], ['Two Words', false],
    ['colon:', false], ['tab\t', false]];
  for (const [name, valid] of names) {
    check.expect(net.isValidHeaderName(name) === valid, `header name ${JSON.stringify(name)}`);
  }
  const values = [['', true], ['text/html; q=0.9', true], ['inner\ttab', true], [' leading', false],
    ['trailing ', false], ['line\r\nBreak: 1', false], ['nul\0', false]];
  for (const [value, valid] of values) {
    check.expect(net.isValidHeaderValue(value) === valid, `header value ${JSON.stringify(value)}`);
  }
  check.expect(typeof net.isOnline() === 'boolean', 'isOnline gave no boolean');

  check.expect(net.fileURLToFilePath('file:///tmp/a%20b') === '/tmp/a b', 'a file URL gave the wrong path');
  try {
    net.fileURLToFilePath('http://example.com/a');
    check.fail('an http URL gave a path');
  } catch (error) {
    check.expect(error.message === 'Failed to convert URL to file path', `threw ${error}`);
  }

  // Endpoints carry exactly an address and a family: never a port.
  for (const [host, options] of [['localhost', { queryType: 'A' }], ['127.0.0.1', undefined]]) {
    const resolved = await net.resolveHost(host, options);
    check.expect(JSON.stringify(resolved) === '{"endpoints":[{"address":"127.0.0.1","family":"ipv4"}]}',
                 `${host} resolved to ${JSON.stringify(resolved)}`);
  }
  const withNumber = await net.resolveHost('::1', 7);
  check.expect(withNumber.endpoints.length === 1 && withNumber.endpoints[0].address === '::1',
               `number options gave ${JSON.stringify(withNumber)}`);
  await net.resolveHost('no-such-host.invalid').then(
      (result) => check.fail(`an unknown host resolved to ${JSON.stringify(result)}`),
      (error) => check.expect(error.message === 'net::ERR_NAME_NOT_RESOLVED', `rejected with ${error.message}`));
  check.pass();
});
