// The browser build's arithmetic against the native build's: `grenadier sim --json` under node and
// natively, seed by seed, must print the same bytes; the whole campaign unless --levels says fewer.
//   node web/test/same-sim.mjs --native PROGRAM --wasm grenadier.js --content DIR [--levels N] [--seeds 1,2,3]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const native = option('--native', null);
const wasm = option('--wasm', null);
const content = option('--content', 'content');
const levels = option('--levels', null);
const seeds = option('--seeds', '1,2,3').split(',');
if (!native || !wasm) {
  console.error('same-sim: --native and --wasm are required');
  process.exit(2);
}

// One run on a fresh data directory; its JSON line.
function run(program, args) {
  const dataDir = mkdtempSync(join(tmpdir(), 'grenadier-same-sim-'));
  try {
    return execFileSync(program, [...args, '--data-dir', dataDir], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  } finally {
    rmSync(dataDir, { recursive: true, force: true });
  }
}

let passed = 0;
let failed = 0;
for (const seed of seeds) {
  const args = ['sim', '--seed', seed, ...(levels ? ['--levels', levels] : []), '--json', '--content', content];
  const a = run(native, args);
  const b = run(process.execPath, ['--no-experimental-fetch', wasm, ...args]);
  let at = 0;
  while (at < a.length && a[at] === b[at]) at += 1;
  if (a === b && a.length > 0) {
    passed += 1;
    console.log(`ok: seed ${seed}, ${levels ? `${levels} levels` : 'the campaign'}: the same ${a.length} bytes`);
  } else {
    failed += 1;
    console.log(`FAILED: seed ${seed}: the runs part at byte ${at}\n  native: ${a.slice(Math.max(0, at - 60), at + 60)}\n  wasm:   ${b.slice(Math.max(0, at - 60), at + 60)}`);
  }
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
