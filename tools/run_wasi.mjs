// Runs a WASI program under Node as a process runs: standard input, output
// and error are the runner's own descriptors, and the program's exit status
// is the runner's. A trap (the module failed, as a crash does natively) is
// reported on standard error and ends with status 134, as an abort would.
// The program sees no files but the directories named, colon-separated, in
// POTENCIA_WASI_DIRECTORIES, each under its own path.
//   node --no-warnings run_wasi.mjs PROGRAM.wasm [ARGUMENT...]
import { readFile } from 'node:fs/promises';
import { WASI } from 'node:wasi';

const [program, ...args] = process.argv.slice(2);
if (!program) {
  process.stderr.write('usage: run_wasi.mjs PROGRAM.wasm [ARGUMENT...]\n');
  process.exit(2);
}
const preopens = {};
for (const directory of (process.env.POTENCIA_WASI_DIRECTORIES ?? '').split(':')) {
  if (directory) preopens[directory] = directory;
}
const wasi = new WASI({ version: 'preview1', args: [program, ...args], env: {}, preopens, returnOnExit: true });
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
try {
  process.exitCode = wasi.start(instance);
} catch (error) {
  process.stderr.write(`run_wasi.mjs: ${program}: ${error}\n`);
  process.exitCode = 134;
}
