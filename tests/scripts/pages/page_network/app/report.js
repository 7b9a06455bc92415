// What the pages of this application observe, one console line each.
const report = (line) => console.log('page: ' + line);
report('lib ' + (typeof libValue === 'undefined' ? 'missing' : libValue));
const imageOutcome = (id) => new Promise((resolve) => {
  const image = document.getElementById(id);
  image.onload = () => resolve(`${id} load ${image.naturalWidth}x${image.naturalHeight}`);
  image.onerror = () => resolve(`${id} error ${image.naturalWidth}x${image.naturalHeight}`);
});
const fetchOutcome = (url) => fetch(url).then((response) => response.json())
  .then((data) => `fetch ${url} ${JSON.stringify(data)}`, (error) => `fetch ${url} ${error.name}: ${error.message}`);
const xhrOutcome = (url) => new Promise((resolve) => {
  const request = new XMLHttpRequest();
  request.open('GET', url);
  request.onload = () => resolve(`xhr ${request.status} ${request.responseText.trim()}`);
  request.onerror = () => resolve(`xhr error ${request.status}`);
  request.send();
});
const finish = (lines) => {
  for (const line of lines) report(line);
  report('done');
};
