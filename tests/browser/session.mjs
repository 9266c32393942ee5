// What the browser tests share, whatever drives the browser: a plain static
// server for the page, the keys that type a dialogue, the transcript a
// console would show for it, and a session that types golden dialogues and
// the editing keys into the page and checks each run. The driver's page must
// have goto, waitForFunction, evaluate, click, screenshot and on('pageerror')
// and on('console'), as playwright-core's and puppeteer-core's both do;
// `keyboard` types a text and presses a key named as playwright-core names
// it ('Control+D').
import { spawn } from 'node:child_process';
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

export const setting = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
};

const kBase = ' DIGITE A BASE DA POTENCIA: ';
const kExponent = ' DIGITE EXPOENTE DA POTENCIA: ';
const kLabel = ' A POTENCIA EH:  ';
const kEndedWithoutNumber = 'potencia: ERRO: A ENTRADA TERMINOU SEM UM NUMERO\n';
const kEndedInsideNumber = 'potencia: ERRO: A ENTRADA TERMINOU NO MEIO DO NUMERO\n';

let failures = 0;
// The test's last line and its status.
export function report() {
  console.log(failures === 0 ? 'all passed' : `${failures} failed`);
  process.exitCode = failures === 0 ? 0 : 1;
}
const fail = (name, what, got, expected) => {
  failures += 1;
  console.log(`FAILED ${name}: ${what}\n  got:      ${JSON.stringify(got)}\n  expected: ${JSON.stringify(expected)}`);
};

// A plain static server on a free port of the loopback address.
export async function serve(directory) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', directory, '0'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const port = await new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (data) => {
      said += data;
      const found = /port (\d+)/.exec(said);
      if (found) resolve(Number(found[1]));
    });
    server.on('exit', (status) => reject(new Error(`the static server ended with status ${status}`)));
  });
  return { server, url: `http://127.0.0.1:${port}/` };
}

// The keys that type these bytes: Enter for a line end (CR LF or LF; the
// page's Enter gives CR LF, which the program's text mode reads as LF),
// Tab, Escape and Ctrl-key for control characters (Ctrl-Space for NUL),
// Ctrl-V then Backspace for the byte 127; a character otherwise. Null where
// no key types a byte.
function keysOf(bytes) {
  const keys = [];
  const text = new TextDecoder().decode(bytes).replace(/\r\n/g, '\n');
  for (const character of text) {
    const code = character.codePointAt(0);
    if (character === '\n') keys.push({ press: 'Enter' });
    else if (code === 0) keys.push({ press: 'Control+Space', typed: character });
    else if (character === '\t') keys.push({ press: 'Tab', typed: '\t' });
    else if (character === '\x1b') keys.push({ press: 'Escape', typed: character });
    else if (character === '\x1f') keys.push({ press: 'Control+7', typed: character });
    else if (code >= 1 && code <= 26) {
      keys.push({ press: `Control+${String.fromCharCode(code + 0x40)}`, typed: character });
    } else if (code === 0x7f) keys.push({ press: 'Control+V' }, { press: 'Backspace', typed: character });
    else if (code < 0x20) return null;
    else keys.push({ type: character, typed: character });
  }
  return keys;
}

// What a console shows for a typed character: control characters as ^X, 127 as ^?.
const echoOf = (character) => {
  const code = character.codePointAt(0);
  if (code < 0x20 && character !== '\t') return '^' + String.fromCharCode(code + 0x40);
  return code === 0x7f ? '^?' : character;
};

// The text of a terminal that was written `text`: a tab moves to the next
// multiple of 8 and writes nothing, so that the cells it passes count as
// blanks only before something written; no empty lines at the end.
function screenOf(text) {
  return text
    .replace(/\r\n/g, '\n')
    .split('\n')
    .map((line) => {
      let shown = '';
      for (const character of line) {
        shown += character === '\t' ? '\0'.repeat(8 - (shown.length % 8)) : character;
      }
      return shown.replace(/\0+$/, '').replace(/\0/g, ' ');
    })
    .join('\n')
    .replace(/\n+$/, '');
}

async function waitForInputOrEnd(page) {
  await page.waitForFunction(() => window.potencia.state === 'waiting' || window.potencia.state === 'ended');
  return page.evaluate(() => window.potencia.state);
}

const outputCount = (page) => page.evaluate(() => window.potencia.output.length);

// One run: types `lines` (each a list of keys, with or without Enter at its
// end) as the program asks, then Ctrl-D on empty lines until it ends, as a
// file's end does at every read. Returns the run's results and the
// transcript of what the terminal must show, built from `expectedOutput`
// split where the program waited.
async function converse({ page, keyboard }, lines, expectedOutput, { endWith = 'Control+D' } = {}) {
  const decoder = new TextDecoder();
  let transcript = '';
  let shown = 0;
  const showOutputUpTo = (count) => {
    transcript += decoder.decode(expectedOutput.subarray(shown, count));
    shown = count;
  };
  for (const keys of lines) {
    if ((await waitForInputOrEnd(page)) === 'ended') break;
    showOutputUpTo(await outputCount(page));
    const echoed = []; // the echo of each character typed on this line
    for (const key of keys) {
      if (key.type) await keyboard.type(key.type);
      else await keyboard.press(key.press);
      if (key.typed !== undefined) {
        echoed.push(echoOf(key.typed));
        transcript += echoed[echoed.length - 1];
      } else if (key.press === 'Backspace') {
        const erased = echoed.pop();
        if (erased) transcript = transcript.slice(0, -erased.length);
      } else if (key.press === 'Enter' || key.press === 'Control+D') {
        transcript += key.press === 'Enter' ? '\n' : '';
        echoed.length = 0;
      }
    }
  }
  for (let ends = 0; ends < 8 && (await waitForInputOrEnd(page)) === 'waiting'; ++ends) {
    showOutputUpTo(await outputCount(page));
    await keyboard.press(endWith);
    if (endWith === 'Control+C') transcript += '^C';
  }
  await page.waitForFunction(() => window.potencia.state === 'ended');
  showOutputUpTo(expectedOutput.length);
  const run = await page.evaluate(async () => ({
    output: window.potencia.output,
    error: window.potencia.error,
    ending: window.potencia.ending,
    screen: await window.potencia.terminalText(),
    status: document.getElementById('status').textContent,
  }));
  return { ...run, transcript };
}

// Splits keys into lines, each ending with its Enter (the last one may not).
function linesOf(keys) {
  const lines = [[]];
  for (const key of keys) {
    lines[lines.length - 1].push(key);
    if (key.press === 'Enter') lines.push([]);
  }
  if (lines[lines.length - 1].length === 0) lines.pop();
  else lines[lines.length - 1].push({ press: 'Control+D' });
  return lines;
}

function check(name, run, expected) {
  const decoder = new TextDecoder();
  const output = Uint8Array.from(run.output);
  if (Buffer.compare(Buffer.from(output), Buffer.from(expected.output)) !== 0) {
    fail(name, 'standard output differs', decoder.decode(output), decoder.decode(expected.output));
  }
  const freshLine = expected.error.length > 0 && run.transcript !== '' && !run.transcript.endsWith('\n');
  const error = (freshLine ? '\n' : '') + decoder.decode(expected.error);
  if (decoder.decode(Uint8Array.from(run.error)) !== error) {
    fail(name, 'standard error differs', decoder.decode(Uint8Array.from(run.error)), error);
  }
  if (JSON.stringify(run.ending) !== JSON.stringify(expected.ending)) {
    fail(name, 'the ending differs', run.ending, expected.ending);
  }
  const screen = screenOf(run.transcript + error);
  if (run.screen !== screen) fail(name, "the terminal's text differs", run.screen, screen);
  const status = expected.ending.interrupted
    ? 'O programa foi interrompido (Ctrl-C).'
    : `O programa terminou com o estado ${expected.ending.status}.`;
  if (run.status !== status) fail(name, 'the status the page shows differs', run.status, status);
}

export async function goldenCases(casesDir) {
  const cases = [];
  for (const file of (await readdir(casesDir)).sort()) {
    if (!file.endsWith('.in')) continue;
    const base = join(casesDir, file.slice(0, -3));
    cases.push({
      name: file.slice(0, -3),
      input: await readFile(`${base}.in`),
      output: await readFile(`${base}.out`),
      error: await readFile(`${base}.err`),
      status: Number((await readFile(`${base}.status`, 'utf8')).trim()),
    });
  }
  return cases;
}

export async function sizes(webDir) {
  for (const file of ['potencia.wasm', 'xterm.js', 'potencia.js', 'wasi.js', 'index.html', 'xterm.css']) {
    const bytes = await readFile(join(webDir, file));
    console.log(`size ${file}: ${bytes.length} bytes, ${gzipSync(bytes, { level: 9 }).length} gzipped`);
  }
}

// Loads the page from `url` and prints the time from its load to the first
// prompt (measured, not asserted); types `cases` (golden dialogues), then
// Backspace, Ctrl-D on an empty line and inside a number, and Ctrl-C; each
// run after the first is a run again. Ends with a finished session, saved
// as `screenshot`.
export async function pageSession(driver, { url, cases, screenshot }) {
  const { page } = driver;
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => message.type() === 'error' && problems.push(message.text()));

  await page.goto(url);
  await page.waitForFunction(() => window.potencia?.firstPromptMs !== null && window.potencia.firstPromptMs !== undefined);
  const loadToPrompt = await page.evaluate(() => window.potencia.firstPromptMs);
  console.log(`load to the first prompt: ${loadToPrompt.toFixed(0)} ms`);

  let first = true;
  const again = async () => {
    if (!first) await page.click('#again');
    first = false;
  };
  let typed = 0;
  for (const c of cases) {
    const keys = keysOf(c.input);
    if (keys === null) {
      console.log(`not typed: ${c.name} (a byte no key types)`);
      continue;
    }
    await again();
    const run = await converse(driver, linesOf(keys), c.output);
    check(c.name, run, { output: c.output, error: c.error, ending: { status: c.status } });
    typed += 1;
  }
  console.log(`${typed} of ${cases.length} golden dialogues typed`);
  if (typed !== cases.length) fail('golden dialogues', 'not all typed', typed, cases.length);

  const bytes = (text) => new TextEncoder().encode(text);
  const enter = { press: 'Enter' };
  const typing = (text) => [...text].map((character) => ({ type: character, typed: character }));
  const backspace = { press: 'Backspace' };
  const ctrlD = { press: 'Control+D' };
  const special = [
    {
      name: 'Backspace erases what it follows',
      lines: [[...typing('2x'), backspace, enter], [...typing('100'), backspace, enter]],
      output: kBase + kExponent + kLabel + '1024',
      error: '',
      ending: { status: 0 },
      screen: `${kBase}2\n${kExponent}10\n${kLabel}1024`,
    },
    {
      name: 'Ctrl-D on an empty line ends the input of that read',
      lines: [[ctrlD]],
      output: kBase,
      error: kEndedWithoutNumber,
      ending: { status: 1 },
      screen: `${kBase}\n${kEndedWithoutNumber.trimEnd()}`,
    },
    {
      name: 'Ctrl-D inside a number delivers it, a second one ends it',
      lines: [[...typing('7'), ctrlD, ctrlD], [...typing('2'), enter]],
      output: kBase + kExponent + kLabel + '49',
      error: '',
      ending: { status: 0 },
      screen: `${kBase}7${kExponent}2\n${kLabel}49`,
    },
    {
      name: 'Ctrl-D inside a number that the end leaves incomplete',
      lines: [[...typing('7e'), ctrlD, ctrlD]],
      output: kBase,
      error: kEndedInsideNumber,
      ending: { status: 1 },
      screen: `${kBase}7e\n${kEndedInsideNumber.trimEnd()}`,
    },
    {
      name: 'Ctrl-D twice after a point ends the number there',
      lines: [[...typing('7.'), ctrlD, ctrlD], [...typing('2'), enter]],
      output: kBase + kExponent + kLabel + '49',
      error: '',
      ending: { status: 0 },
      screen: `${kBase}7.${kExponent}2\n${kLabel}49`,
    },
    {
      name: 'Ctrl-D twice after a sign ends the read inside the number',
      lines: [[...typing('-'), ctrlD, ctrlD]],
      output: kBase,
      error: kEndedInsideNumber,
      ending: { status: 1 },
      screen: `${kBase}-\n${kEndedInsideNumber.trimEnd()}`,
    },
    {
      name: 'Ctrl-C at the exponent prompt',
      lines: [[...typing('2'), enter]],
      endWith: 'Control+C',
      output: kBase + kExponent,
      error: '',
      ending: { interrupted: true },
      screen: `${kBase}2\n${kExponent}^C`,
    },
  ];
  for (const s of special) {
    await again();
    const run = await converse(driver, s.lines, bytes(s.output), { endWith: s.endWith });
    check(s.name, run, { output: bytes(s.output), error: bytes(s.error), ending: s.ending });
    if (run.screen !== s.screen) fail(s.name, "the terminal's text differs from the console's", run.screen, s.screen);
  }

  // A finished session for a person to look at: a negative exponent asked
  // again, then the result.
  await again();
  const shown = await converse(driver, [[...typing('2.275'), enter], [...typing('-1'), enter], [...typing('8'), enter]],
    bytes(kBase + kExponent + kExponent + kLabel + '717.548'));
  check('the session of the screenshot', shown, {
    output: bytes(kBase + kExponent + kExponent + kLabel + '717.548'),
    error: new Uint8Array(),
    ending: { status: 0 },
  });
  await page.screenshot({ path: screenshot });
  console.log(`screenshot: ${screenshot}`);
  for (const problem of problems) fail('the page', 'reported an error', problem, 'none');
}
