// The README's CORS advice for Agent owners is the code the Agent peer runs:
// its first snippet is the peer's policy file word for word, and the lines of
// its second that wire the policy in are the peer's own.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { root } from '../lib/harness.mjs';

const read = (file) => readFileSync(path.join(root, file), 'utf8');

/** The C# blocks of the README section on a real Agent service. */
function snippets() {
  const readme = read('README.md');
  const start = readme.indexOf('## Pointing the console at a real Agent service');
  assert.ok(start >= 0, 'the section is missing');
  const end = readme.indexOf('\n## ', start + 1);
  const section = readme.slice(start, end < 0 ? undefined : end);
  return [...section.matchAll(/```csharp\n([\s\S]*?)```/g)].map((m) => m[1]);
}

test("the README's CORS snippet is the Agent peer's policy, and wired in as the peer does", () => {
  const [policy, wiring] = snippets();
  assert.equal(policy, read('agent-peer/TovanelConsoleCors.cs'));
  assert.ok(wiring, 'the snippet that wires the policy in is missing');

  const server = new Set(
    read('agent-peer/PeerServer.cs')
      .split('\n')
      .map((l) => l.trim()),
  );
  const corsLines = wiring
    .split('\n')
    .map((l) => l.trim())
    .filter((l) => /Cors/.test(l) && !l.startsWith('string[]'));
  assert.deepEqual(corsLines, [
    'builder.Services.AddTovanelConsoleCors(consoleOrigins);',
    'app.UseCors();',
    '.RequireCors(TovanelConsoleCors.PolicyName);',
  ]);
  for (const line of corsLines) assert.ok(server.has(line), `the peer lacks: ${line}`);
});
