import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import path from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { parseOptions } from '../src/options.js';

const main = path.join(path.dirname(fileURLToPath(import.meta.url)), '../src/main.js');

function run(args) {
  const child = spawn(process.execPath, [main, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stdout.on('data', (d) => (out += d));
  child.stderr.on('data', (d) => (err += d));
  return { child, out: () => out, err: () => err };
}

describe('the simulator program', () => {
  it('prints its address once listening and stops cleanly on SIGTERM and SIGINT', async () => {
    for (const signal of ['SIGTERM', 'SIGINT']) {
      const p = run(['--port', '0']);
      while (!/\n/.test(p.out())) await once(p.child.stdout, 'data');
      const [, origin] = p.out().match(/^Agent simulator at (http:\/\/127\.0\.0\.1:\d+)\/\n$/);
      assert.equal((await fetch(`${origin}/version`)).status, 200);
      p.child.kill(signal);
      const [code] = await once(p.child, 'exit');
      assert.equal(code, 0, `${signal}: ${p.err()}`);
    }
  });

  it('refuses bad options with a message and exit code 2', async () => {
    const p = run(['--port', '70000']);
    const [code] = await once(p.child, 'exit');
    assert.equal(code, 2);
    assert.match(p.err(), /--port needs a whole number from 0 to 65535/);
  });

  it('parses its options', () => {
    assert.deepEqual(
      parseOptions([
        '--port',
        '9100',
        '--host',
        '::1',
        '--expire-after-ms',
        '500',
        '--job-interval-ms',
        '2000',
        '--unregistered',
        '--agent-version',
        '4.0',
      ]),
      {
        port: 9100,
        host: '::1',
        expireAfterMs: 500,
        jobIntervalMs: 2000,
        registered: false,
        version: '4.0',
        help: false,
      },
    );
    for (const args of [['--port'], ['--port', 'x'], ['--job-interval-ms', '0'], ['--what']]) {
      assert.throws(() => parseOptions(args), Error, args.join(' '));
    }
  });
});
