// The README's "Your first application" section shows the greeter example's files whole: each fenced block
// that follows a line `examples/greeter/<file>`: must be that file, byte for byte, and every file of the
// example must be shown. A changed example line that the README does not follow fails the comparison; the
// test proves that on a copy with one line changed.
'use strict';

const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [readmePath, exampleDir] = process.argv.slice(2);
const sectionTitle = '## Your first application';

function shownFiles(readme) {
  const start = readme.indexOf(`\n${sectionTitle}\n`);
  assert.ok(start >= 0, `the README has no "${sectionTitle}" section`);
  const end = readme.indexOf('\n## ', start + 1);
  const lines = readme.slice(start, end < 0 ? undefined : end).split('\n');
  const files = new Map();
  for (let i = 0; i < lines.length; ++i) {
    const named = /^`examples\/greeter\/([^`]+)`:$/.exec(lines[i]);
    if (!named) continue;
    let fence = i + 1;
    while (fence < lines.length && lines[fence] === '') ++fence;
    if (fence >= lines.length || !lines[fence].startsWith('```')) continue;
    const body = [];
    for (i = fence + 1; i < lines.length && lines[i] !== '```'; ++i) body.push(lines[i]);
    files.set(named[1], body.join('\n') + '\n');
  }
  return files;
}

// The differences between what the README shows and the example's files, one text each.
function differences(files, dir) {
  const found = [];
  const onDisk = fs.readdirSync(dir).sort();
  for (const name of onDisk) {
    if (!files.has(name)) {
      found.push(`${name} is not shown`);
      continue;
    }
    const shown = files.get(name).split('\n');
    const actual = fs.readFileSync(path.join(dir, name), 'utf8').split('\n');
    const line = actual.findIndex((text, index) => text !== shown[index]);
    if (line >= 0 || shown.length !== actual.length) {
      const at = line >= 0 ? line : Math.min(shown.length, actual.length);
      found.push(`${name} line ${at + 1}: the file has ${JSON.stringify(actual[at])}, ` +
                 `the README ${JSON.stringify(shown[at])}`);
    }
  }
  for (const name of files.keys()) {
    if (!onDisk.includes(name)) found.push(`the README shows ${name}, which the example does not have`);
  }
  return found;
}

const files = shownFiles(fs.readFileSync(readmePath, 'utf8'));
assert.deepStrictEqual(differences(files, exampleDir), []);

const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'readme-snippets-'));
try {
  for (const name of fs.readdirSync(exampleDir)) fs.copyFileSync(path.join(exampleDir, name), path.join(copy, name));
  const main = path.join(copy, 'main.js');
  fs.writeFileSync(main, fs.readFileSync(main, 'utf8').replace("'greet'", "'greet-changed'"));
  const found = differences(files, copy);
  assert.strictEqual(found.length, 1, JSON.stringify(found));
  assert.match(found[0], /^main\.js line \d+: /);
} finally {
  fs.rmSync(copy, { recursive: true, force: true });
}
