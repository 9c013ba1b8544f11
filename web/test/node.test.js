// The wasm build under Node prints what the native build prints.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

// The program as emscripten wrote it (the site holds it under content-hashed names).
const game = process.env.EXC_GAME;
const native = process.env.EXC_NATIVE;

function run(cmd, args) {
  const r = spawnSync(cmd, args, {cwd: game, encoding: 'utf8', timeout: 120000});
  return {status: r.status, stdout: r.stdout, stderr: r.stderr};
}

const cases = [
  ['the scene check', ['--check']],
  ['every level won by the built-in player', ['--headless', '--autoplay', 'all']],
  ['a traced level-1 run', ['--headless', '--level', '1', '--seconds', '3', '--trace']],
];

for (const [name, args] of cases) {
  test(`wasm and native agree: ${name}`, () => {
    const data = [fs.mkdtempSync(path.join(os.tmpdir(), 'exc-native-')), fs.mkdtempSync(path.join(os.tmpdir(), 'exc-wasm-'))];
    const extra = args[0] === '--check' ? [] : ['--data-dir'];
    // The wasm's data folder lives in its own memory file system.
    const nat = run(native, args.concat(extra.length ? [...extra, data[0]] : []));
    const wasm = run('node', ['--no-experimental-fetch', path.join(game, 'excavator.js'), ...args, ...(extra.length ? [...extra, '/tmp/run'] : [])]);
    for (const d of data) fs.rmSync(d, {recursive: true, force: true});
    assert.strictEqual(nat.status, 0, nat.stderr);
    assert.strictEqual(wasm.status, 0, wasm.stderr);
    assert.ok(nat.stdout.length > 0);
    assert.strictEqual(wasm.stdout, nat.stdout);
  });
}
