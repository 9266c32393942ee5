// The page in Firefox: headless Firefox, driven over WebDriver BiDi (which a
// stock Firefox speaks) by puppeteer-core, loads the page from a plain static
// server on the loopback address and runs the Chromium test's session
// (session.mjs) on a few golden dialogues: an exponent asked again, a run on
// one line and a failed read; then Backspace, Ctrl-D on an empty line and
// inside a number, and Ctrl-C, each a run again. Saves a screenshot of a
// finished session and prints the time from the page's load to the first
// prompt (measured, not asserted).
//
// Settings, from the environment: POTENCIA_WEB_DIR, POTENCIA_NPM_DIR (where
// puppeteer-core is installed), POTENCIA_GOLDEN_CASES, POTENCIA_SCREENSHOT
// and POTENCIA_FIREFOX (the browser; default: firefox-esr on PATH).
import { constants } from 'node:fs';
import { access, mkdtemp, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { goldenCases, pageSession, report, serve, setting } from './session.mjs';

const webDir = setting('POTENCIA_WEB_DIR');
const screenshot = setting('POTENCIA_SCREENSHOT');
const puppeteer = createRequire(join(setting('POTENCIA_NPM_DIR'), 'package.json'))('puppeteer-core');

const names = ['console_style', 'basic', 'fails_no_number'];
const cases = (await goldenCases(setting('POTENCIA_GOLDEN_CASES'))).filter((c) => names.includes(c.name));
if (cases.length !== names.length) throw new Error(`golden cases found: ${cases.map((c) => c.name)}; wanted: ${names}`);

// puppeteer-core wants the browser's path, not a name to look up.
async function onPath(name) {
  for (const directory of (process.env.PATH ?? '').split(':').filter(Boolean)) {
    const file = join(directory, name);
    if (await access(file, constants.X_OK).then(() => true, () => false)) return file;
  }
  throw new Error(`${name} is not on PATH`);
}
const firefox = process.env.POTENCIA_FIREFOX || (await onPath('firefox-esr'));

const { server, url } = await serve(webDir);
const profile = await mkdtemp(join(tmpdir(), 'potencia-firefox-'));
let browser;
try {
  browser = await puppeteer.launch({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath: firefox,
    headless: true,
    userDataDir: profile,
  });
  console.log(`browser: ${await browser.version()}`);
  const page = (await browser.pages())[0] ?? (await browser.newPage());
  // The launch's default viewport does not reach the page that Firefox opens with.
  await page.setViewport({ width: 900, height: 720 });
  // puppeteer-core's keyboard presses one key at a time; a letter pressed
  // with Control is the key a keyboard gives without Shift, in lower case.
  const keyboard = {
    type: (text) => page.keyboard.type(text),
    async press(chord) {
      const modifiers = chord.split('+');
      const key = modifiers.pop();
      for (const modifier of modifiers) await page.keyboard.down(modifier);
      await page.keyboard.press(modifiers.length > 0 ? key.toLowerCase() : key);
      for (const modifier of modifiers.reverse()) await page.keyboard.up(modifier);
    },
  };
  await pageSession({ page, keyboard }, { url, cases, screenshot });
} finally {
  await browser?.close();
  server.kill();
  await rm(profile, { recursive: true, force: true });
}
report();
