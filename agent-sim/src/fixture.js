// The Agent's fixture data (the store record, the sync jobs, the version and
// the error records), read from the one file the ASP.NET Core peer reads too,
// so both fakes of the Agent answer with the same data.
import { readFileSync } from 'node:fs';

const file = new URL('../../agent-fixture/agent-store.json', import.meta.url);
const fixture = JSON.parse(readFileSync(file, 'utf8'));

function deepFreeze(value) {
  if (value !== null && typeof value === 'object') {
    for (const member of Object.values(value)) deepFreeze(member);
    Object.freeze(value);
  }
  return value;
}

export default deepFreeze(fixture);

/** A fresh, changeable copy of the store's configuration. */
export function initialConfiguration() {
  return structuredClone(fixture.configuration);
}
