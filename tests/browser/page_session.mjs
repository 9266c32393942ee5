// The page in a real browser: headless Chromium, driven by playwright-core,
// loads the page from a plain static server on the loopback address (Python's
// http.server: no special headers) and types every golden dialogue into its
// terminal as keys. For each, the program's output and status must be the
// table's, standard error the table's lines (on a fresh line where the
// terminal's cursor was not at a line start, as on a console), the terminal's
// text the dialogue as a console shows it (the output, each line as typed,
// and the failure line) and the page's status line the run's ending. Then
// Backspace, Ctrl-D on an empty line and inside a number, and Ctrl-C; each
// case is a run again. Saves a screenshot of a finished session, and prints
// the page's sizes and the time from its load to the first prompt
// (measured, not asserted).
//
// Settings, from the environment: POTENCIA_WEB_DIR (the page),
// POTENCIA_NPM_DIR (where playwright-core is installed), POTENCIA_GOLDEN_CASES,
// POTENCIA_SCREENSHOT (the file to save) and POTENCIA_CHROMIUM (the browser;
// default: chromium on PATH).
import { mkdtemp, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { goldenCases, pageSession, report, serve, setting, sizes } from './session.mjs';

const webDir = setting('POTENCIA_WEB_DIR');
const screenshot = setting('POTENCIA_SCREENSHOT');
const { chromium } = createRequire(join(setting('POTENCIA_NPM_DIR'), 'package.json'))('playwright-core');

const casesDir = setting('POTENCIA_GOLDEN_CASES');
const cases = await goldenCases(casesDir);
if (cases.length < 40) throw new Error(`only ${cases.length} golden cases in ${casesDir}`);
const { server, url } = await serve(webDir);
const profile = await mkdtemp(join(tmpdir(), 'potencia-chromium-'));
let context;
try {
  context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.POTENCIA_CHROMIUM || 'chromium',
    headless: true,
    chromiumSandbox: process.getuid?.() !== 0,
    args: [
      '--headless',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
    viewport: { width: 900, height: 720 },
  });
  const page = context.pages()[0] ?? (await context.newPage());
  await pageSession({ page, keyboard: page.keyboard }, { url, cases, screenshot });
  await sizes(webDir);
} finally {
  await context?.close();
  server.kill();
  await rm(profile, { recursive: true, force: true });
}
report();
