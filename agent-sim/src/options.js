// Command-line options of the simulator.
export const USAGE = `Usage: node agent-sim/src/main.js [options]
  --port N              port to listen on (default 9000; 0 picks a free one)
  --host H              address to listen on (default 127.0.0.1)
  --expire-after-ms N   the registration expires N ms after it was made (default: never)
  --job-interval-ms N   every sync job runs each N ms (default: per job, 1 to 15 minutes)
  --unregistered        start with the machine not registered
  --agent-version V     the version the service reports (default 3.8.2)
  --help                show this text`;

function wholeNumber(flag, text, max = Number.MAX_SAFE_INTEGER) {
  const n = Number(text);
  if (text === undefined || text.trim() === '' || !Number.isInteger(n) || n < 0 || n > max) {
    throw new Error(`${flag} needs a whole number from 0 to ${max}`);
  }
  return n;
}

/** Parses argv (without node and the script); throws with a readable text on bad input. */
export function parseOptions(args) {
  const options = {
    port: 9000,
    host: '127.0.0.1',
    expireAfterMs: null,
    jobIntervalMs: null,
    registered: true,
    version: undefined,
    help: false,
  };
  for (let i = 0; i < args.length; i++) {
    const flag = args[i];
    const value = () => {
      if (i + 1 >= args.length) throw new Error(`${flag} needs a value`);
      return args[++i];
    };
    switch (flag) {
      case '--port':
        options.port = wholeNumber(flag, value(), 65535);
        break;
      case '--host':
        options.host = value();
        break;
      case '--expire-after-ms':
        options.expireAfterMs = wholeNumber(flag, value());
        break;
      case '--job-interval-ms': {
        const ms = wholeNumber(flag, value());
        if (ms === 0) throw new Error(`${flag} needs a whole number from 1`);
        options.jobIntervalMs = ms;
        break;
      }
      case '--unregistered':
        options.registered = false;
        break;
      case '--agent-version':
        options.version = value();
        break;
      case '--help':
      case '-h':
        options.help = true;
        break;
      default:
        throw new Error(`unknown option ${flag}`);
    }
  }
  return options;
}
