#!/usr/bin/env node
// Plays the Agent service on loopback for the console's tests and for `make run`.
import { parseOptions, USAGE } from './options.js';
import { createSimulator } from './simulator.js';

let options;
try {
  options = parseOptions(process.argv.slice(2));
} catch (e) {
  console.error(`agent-sim: ${e.message}\n${USAGE}`);
  process.exit(2);
}
if (options.help) {
  console.log(USAGE);
  process.exit(0);
}

const simulator = createSimulator(options);
let origin;
try {
  origin = await simulator.listen(options.port, options.host);
} catch (e) {
  const text = e.code === 'EADDRINUSE' ? `port ${options.port} is already in use` : e.message;
  console.error(`agent-sim: cannot listen on ${options.host}:${options.port}: ${text}`);
  process.exit(1);
}
// The test harness waits for exactly this line.
console.log(`Agent simulator at ${origin}/`);

let stopping = false;
async function stop() {
  if (stopping) return;
  stopping = true;
  await simulator.close();
  process.exit(0);
}
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
