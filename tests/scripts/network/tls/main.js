// Server certificates of the scripts' requests: a leaf of a CA nobody trusts fails before any request byte,
// the same CA in the user's root store is trusted, and a leaf for another name fails with the name's error.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
// The user's stores live in the state folder: this run's own.
const state = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrane-tls-state-'));
process.env.XDG_STATE_HOME = state;

const { app, net } = require('kestrane');
const check = require('../../browser_road/support/check')('network.tls');
const { makeCertificates, startHttpsServer, collect } = require('../support/servers');

app.whenReady().then(async () => {
  const certificates = makeCertificates(['localhost', '127.0.0.1']);
  const server = await startHttpsServer(certificates);
  const untrusted = await collect(net.makeHttpRequest({ href: `https://localhost:${server.port}/first` }));
  check.expect(untrusted.error === 'net::ERR_CERT_AUTHORITY_INVALID', `an untrusted CA gave ${untrusted.error}`);
  check.expect(server.seen.length === 0, `the server saw ${server.seen}`);

  const der = new crypto.X509Certificate(certificates.ca).raw;
  const root = path.join(state, 'kestrane-win', 'certificates', 'Root');
  fs.mkdirSync(root, { recursive: true });
  fs.writeFileSync(path.join(root, crypto.createHash('sha256').update(der).digest('hex') + '.pem'), certificates.ca);
  const trusted = await collect(net.makeHttpRequest({ href: `https://localhost:${server.port}/second` }));
  check.expect(trusted.head && trusted.head.httpStatus === 200 && trusted.body.toString() === 'secure hello',
               `the user's root gave ${trusted.events} ${trusted.error}`);

  const other = await startHttpsServer(makeCertificates(['other.test'], certificates));
  const misnamed = await collect(net.makeHttpRequest({ href: `https://localhost:${other.port}/` }));
  check.expect(misnamed.error === 'net::ERR_CERT_COMMON_NAME_INVALID',
               `another name gave ${misnamed.error}`);
  fs.rmSync(state, { recursive: true, force: true });
  check.pass();
}).catch((error) => check.fail(error.stack));
