// What every Node test script of the viewer and of the WebAssembly runtime shares: its arguments, the
// repository's root, and its checks, each printed as it is made, with a count at the end that sets the exit
// code. Used by tests/web/node.test.mjs, tests/view/web.test.mjs and tests/view/view.test.mjs.
import { resolve } from 'node:path';

// The repository's root, whatever the current folder.
export const root = resolve(new URL('../..', import.meta.url).pathname);

// The script's arguments as absolute paths. `usage` is its usage line (`node SCRIPT NAME...`, one NAME for
// each argument): printed, with exit code 2, when an argument is missing.
export function pathArguments(usage) {
  const wanted = usage.split(' ').length - 2;
  const paths = process.argv.slice(2).map((p) => resolve(p));
  if (paths.length < wanted) {
    console.error(`usage: ${usage}`);
    process.exit(2);
  }
  return paths;
}

let passed = 0;
let failed = 0;

// One check: `ok: what`, or `FAILED: what` with `detail` on the next line.
export function check(what, ok, detail = '') {
  if (ok) ++passed;
  else ++failed;
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}${ok || !detail ? '' : `\n  ${detail}`}`);
}

// Prints the count and ends the script: exit code 0 when no check failed, else 1.
export function finish() {
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}
