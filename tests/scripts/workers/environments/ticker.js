// Appends a line to the file it is given on every tick of a timer of its own environment.
const fs = require('fs');
const { setInterval } = require('timers');

onmessage = ({ data }) => {
  setInterval(() => fs.appendFileSync(data.file, 'tick\n'), 5);
  postMessage('ticking');
};
