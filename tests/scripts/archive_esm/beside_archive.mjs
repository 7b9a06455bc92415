// Run as `beside_archive.mjs <folder> <archive>`, the same tree unpacked and packed: once an archive is open, ES
// modules of the folder still load on the loader's own road, and the archive's hooks (a thread of their own)
// start only with the first packed module. The process's thread count shows the hooks' thread.
import { readFileSync, promises } from 'node:fs';
import { pathToFileURL } from 'node:url';

const [folder, archive] = process.argv.slice(2);
const threads = () => Number(/^Threads:\s+(\d+)/m.exec(readFileSync('/proc/self/status', 'utf8'))[1]);
// The loader reads files through the thread pool, which starts with its first task.
await promises.readFile(`${folder}/package.json`);
readFileSync(`${archive}/package.json`);
const start = threads();
const fromFolder = (await import(pathToFileURL(`${folder}/src/lib/dynamic.mjs`))).default;
const { greet } = await import(pathToFileURL(`${folder}/src/lib/greet.mjs`));
const folderThreads = threads() - start;
const fromArchive = (await import(pathToFileURL(`${archive}/src/lib/dynamic.mjs`))).default;
const archiveThreads = threads() - start;
// With the hooks running, a folder's module and its package's "imports" still resolve and load as they would.
const afterHooks = typeof (await import(pathToFileURL(`${folder}/src/entry.mjs`))).run;
console.log(`folder: ${fromFolder}, ${typeof greet}, ${folderThreads} more threads`);
console.log(`archive: ${fromArchive}, ${archiveThreads > folderThreads ? 'the hooks thread' : 'no hooks thread'}`);
console.log(`folder after the hooks: ${afterHooks}`);
