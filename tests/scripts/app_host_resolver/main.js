// The host-resolver settings: refused before ready, each key checked (the first bad one ends the call and
// nothing is applied), DNS-over-HTTPS templates parsed.
'use strict';

const { app, testControls } = require('kestrane');
const check = require('../browser_road/support/check')('app_host_resolver');

function expectThrows(call, type, message) {
  try {
    call();
  } catch (error) {
    check.expect(error instanceof type && error.message === message, `threw ${error} instead of "${message}"`);
    return;
  }
  check.fail(`no error, expected "${message}"`);
}

expectThrows(() => app.configureHostResolver({}), Error,
             'configureHostResolver() can only be called after app is ready.');

app.whenReady().then(() => {
  app.configureHostResolver({
    enableBuiltInResolver: false, secureDnsMode: 'secure', enableAdditionalDnsQueryTypes: false,
    secureDnsServers: ['https://dns.test/dns-query{?dns}', 'https://dns.test/dns-query'],
  });
  const applied = testControls.stubResolverConfig();
  check.expect(JSON.stringify(applied) === JSON.stringify({
    builtIn: false, secureDnsMode: 2,
    servers: [{ template: 'https://dns.test/dns-query{?dns}', usePost: false },
              { template: 'https://dns.test/dns-query', usePost: true }],
    additionalQueryTypes: false,
  }), `applied: ${JSON.stringify(applied)}`);

  const refusals = [
    [{ enableBuiltInResolver: 'yes' }, 'enableBuiltInResolver must be a boolean'],
    [{ secureDnsMode: 'Secure' }, 'secureDnsMode must be one of: off, automatic, secure'],
    [{ secureDnsServers: 'https://dns.test/' }, 'secureDnsServers must be an array of strings'],
    [{ enableAdditionalDnsQueryTypes: 1 }, 'enableAdditionalDnsQueryTypes must be a boolean'],
  ];
  for (const [options, message] of refusals) expectThrows(() => app.configureHostResolver(options), TypeError, message);
  for (const bad of ['http://dns.test/dns-query', 'https://dns.test/q{?name}', 'https://dns.test/q{?dns', 'not a url',
                     'https:///q']) {
    expectThrows(() => app.configureHostResolver({ secureDnsMode: 'off', secureDnsServers: ['https://ok.test/', bad] }),
                 TypeError, `Not a valid DoH template: ${bad}`);
  }
  check.expect(JSON.stringify(testControls.stubResolverConfig()) === JSON.stringify(applied),
               'a refused call changed the configuration');
  // An empty server list replaces the servers.
  app.configureHostResolver({ secureDnsServers: [] });
  const cleared = testControls.stubResolverConfig();
  check.expect(cleared.servers.length === 0 && cleared.secureDnsMode === 0 && cleared.additionalQueryTypes === true,
               `cleared: ${JSON.stringify(cleared)}`);
  check.pass();
});
