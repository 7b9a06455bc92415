// A utility child's request of the protected URL its parent names; the outcome goes back as a message.
'use strict';

const { net, parentPort } = require('kestrane');

parentPort.on('message', ({ data }) => {
  const request = net.makeHttpRequest({ href: data.href });
  const parts = [];
  let status = 0;
  request.on('headers-arrived', (event, url, head) => { status = head.httpStatus; });
  request.on('data', (event, chunk, resume) => { parts.push(chunk); resume(); });
  request.on('finished', () => parentPort.postMessage({ status, body: Buffer.concat(parts).toString() }));
  request.on('failure', (event, error) => parentPort.postMessage({ error }));
});
parentPort.start();
