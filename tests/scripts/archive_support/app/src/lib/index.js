module.exports = { name: 'lib-index', math: require('./math') };
