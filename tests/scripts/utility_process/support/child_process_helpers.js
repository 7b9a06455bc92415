// Helpers of the utility-process tests: waiting for one event, and for the next answer of a child.
'use strict';

function once(emitter, name) {
  return new Promise((resolve) => emitter.once(name, (...values) => resolve(values)));
}

async function ask(child, command, transfer) {
  const answer = once(child, 'message');
  if (transfer) child.postMessage(command, transfer);
  else child.postMessage(command);
  const [value] = await answer;
  return value;
}

module.exports = { once, ask };
