// Stays alive on a timer and writes a line to the file it is given when its environment ends.
const fs = require('fs');
const { setInterval } = require('timers');

onmessage = ({ data }) => {
  process.on('exit', () => fs.appendFileSync(data.file, 'exit\n'));
  setInterval(() => {}, 1000);
  postMessage('live');
};
