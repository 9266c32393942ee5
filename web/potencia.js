// The page: the program in a terminal that behaves as a console does for
// it. What is typed is echoed and can be erased with Backspace until Enter,
// which delivers the line with its line end (CR LF); Ctrl-D delivers what is
// typed so far, or on an empty line a read of no bytes; Ctrl-Z is typed as
// the byte 26; Ctrl-V takes the next key as its byte, Backspace's 127 too;
// Ctrl-C ends the program as an interrupt does. Every write of the program
// is shown at once. Lines typed before the program asks wait for it, as a
// console keeps them.
import { INTERRUPTED, run } from './wasi.js';

const encoder = new TextEncoder();
const terminal = new Terminal({ convertEol: true, cols: 80, rows: 24, cursorBlink: false, scrollback: 1000 });
terminal.open(document.getElementById('terminal'));
const statusLine = document.getElementById('status');
const again = document.getElementById('again');

// What the browser test reads: the state of the run, its output and how it ended.
const page = {
  state: 'loading', // then 'running', 'waiting' (for input) or 'ended'
  runs: 0,
  output: [],
  error: [],
  ending: null, // { status } or { interrupted: true } or { failure }
  firstPromptMs: null,
  // The terminal's text once it has shown every write: lines joined where
  // they wrapped, each without the cells that nothing was written to at its end.
  async terminalText() {
    await new Promise((resolve) => terminal.write('', resolve));
    const buffer = terminal.buffer.active;
    let text = '';
    for (let y = 0; y < buffer.length; ++y) {
      const line = buffer.getLine(y);
      if (y > 0 && !line.isWrapped) text += '\n';
      text += line.translateToString(true);
    }
    return text.replace(/\n+$/, '');
  },
};
window.potencia = page;

let line = []; // the characters typed since the last delivery, with their echo
let literal = false; // Ctrl-V was typed: the next character is taken as it is
let delivered = []; // lines delivered and not yet read
let waiting = null; // the pending read: { capacity, resolve }

function echoOf(character) {
  const code = character.codePointAt(0);
  if (code < 0x20 && character !== '\t') return '^' + String.fromCharCode(code + 0x40);
  return code === 0x7f ? '^?' : character;
}

function deliver(bytes) {
  delivered.push(bytes);
  if (waiting) {
    const { capacity, resolve } = waiting;
    waiting = null;
    page.state = 'running';
    resolve(take(capacity));
  }
}

function take(capacity) {
  const chunk = delivered[0];
  if (chunk.length <= capacity) return delivered.shift();
  delivered[0] = chunk.subarray(capacity);
  return chunk.subarray(0, capacity);
}

function read(capacity) {
  if (delivered.length > 0) return take(capacity);
  if (page.firstPromptMs === null) page.firstPromptMs = performance.now();
  page.state = 'waiting';
  return new Promise((resolve) => {
    waiting = { capacity, resolve };
  });
}

function write(descriptor, bytes) {
  (descriptor === 1 ? page.output : page.error).push(...bytes);
  terminal.write(bytes);
}

let interrupt = null; // ends the current run

// Enter, Backspace (127 or 8), Ctrl-D, Ctrl-C and Ctrl-V.
const EDITING = new Set(['\r', '\x7f', '\b', '\x04', '\x03', '\x16']);

terminal.onData((data) => {
  if (page.state === 'ended' || page.state === 'loading') return;
  for (const character of data) {
    if (literal || !EDITING.has(character)) {
      literal = false;
      const echo = echoOf(character);
      line.push({ character, echo });
      terminal.write(echo);
    } else if (character === '\x16') {
      literal = true;
    } else if (character === '\r') {
      terminal.write('\r\n');
      deliver(encoder.encode(line.map((typed) => typed.character).join('') + '\r\n'));
      line = [];
    } else if (character === '\x7f' || character === '\b') {
      const erased = line.pop();
      if (erased) terminal.write('\b'.repeat(erased.echo.length) + '\x1b[K');
    } else if (character === '\x04') {
      deliver(encoder.encode(line.map((typed) => typed.character).join('')));
      line = [];
    } else if (character === '\x03') {
      terminal.write('^C');
      interrupt();
      return;
    }
  }
});

function describe(ending) {
  if (ending.interrupted) return 'O programa foi interrompido (Ctrl-C).';
  if (ending.failure) return `O programa falhou: ${ending.failure}`;
  return `O programa terminou com o estado ${ending.status}.`;
}

async function start(module) {
  page.runs += 1;
  page.output = [];
  page.error = [];
  page.ending = null;
  line = [];
  literal = false;
  delivered = [];
  waiting = null;
  statusLine.textContent = 'O programa está em execução.';
  again.hidden = true;
  // After an interrupt the run reads and writes nothing more: its next read
  // ends it.
  let over = false;
  const interrupted = new Promise((resolve) => {
    interrupt = () => {
      over = true;
      resolve({ interrupted: true });
    };
  });
  page.state = 'running';
  const reading = (capacity) => {
    if (over) return Promise.resolve(INTERRUPTED);
    const answer = read(capacity);
    return answer instanceof Uint8Array ? answer : Promise.race([answer, interrupted.then(() => INTERRUPTED)]);
  };
  const writing = (descriptor, bytes) => {
    if (!over) write(descriptor, bytes);
  };
  let ending;
  try {
    ending = await Promise.race([run(module, { read: reading, write: writing }), interrupted]);
  } catch (failure) {
    ending = { failure: String(failure) };
  }
  waiting = null;
  page.ending = ending;
  page.state = 'ended';
  statusLine.textContent = describe(ending);
  again.hidden = false;
}

// By its bytes rather than streamed: a server need not know the type of a .wasm file.
async function load() {
  const response = await fetch('potencia.wasm');
  if (!response.ok) throw new Error(`potencia.wasm: ${response.status} ${response.statusText}`);
  return WebAssembly.compile(await response.arrayBuffer());
}

try {
  const module = await load();
  again.addEventListener('click', () => {
    terminal.reset();
    terminal.focus();
    start(module);
  });
  terminal.focus();
  start(module);
} catch (failure) {
  page.state = 'ended';
  page.ending = { failure: String(failure) };
  statusLine.textContent = `O programa não pôde ser carregado: ${failure}`;
}
