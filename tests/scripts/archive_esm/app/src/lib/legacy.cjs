module.exports = { kind: 'a CommonJS file' };
