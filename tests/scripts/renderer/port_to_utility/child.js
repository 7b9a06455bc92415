// The utility child: echoes every message of the port that comes through its parent port.
'use strict';

const { parentPort } = require('kestrane');

parentPort.on('message', ({ ports }) => {
  const [port] = ports;
  port.on('message', ({ data }) => port.send(data));
  port.beginDelivery();
});
parentPort.start();
