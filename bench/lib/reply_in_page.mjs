// How long the page takes to run a reply script for a large answer, in the
// two forms a host can write: the value as a script literal (the form the
// host wrote before), and JSON.parse of its ASCII JSON text in a string (the
// form it writes now: the page then gets exactly what JSON.parse gives).
// V8, the engine of the Windows web view. Prints one line per answer and form
// with the median of the runs.
import vm from 'node:vm';

globalThis.window = globalThis;

const ascii = (text) =>
  text.replace(/[\u007f-\uffff]/g, (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));

function record(data) {
  return { url: 'http://localhost:9000/api/x', status: 200, headers: {}, rawHeaders: {}, data };
}

const items = [];
for (let i = 0, size = 0; size < 4 << 20; i++) {
  const item = { id: i, name: `Item é ${i}`, price: 12.5, tags: ['a', 'b'] };
  items.push(item);
  size += JSON.stringify(item).length + 1;
}
const answers = [
  ['4 MiB of JSON as text (responseType 2)', record(JSON.stringify(items))],
  ['4 MiB of JSON parsed (responseType 1)', record(items)],
];

const forms = {
  literal: (json, n) => `window._${n}(${json});`,
  'JSON.parse': (json, n) => `window._${n}(JSON.parse('${json.replace(/[\\']/g, '\\$&')}'));`,
};

const runs = Number(process.argv[2] ?? 15);
let handle = 0;
for (const [label, value] of answers) {
  const json = ascii(JSON.stringify(value));
  for (const [form, write] of Object.entries(forms)) {
    const times = [];
    for (let r = 0; r < runs; r++) {
      const n = handle++; // a new script text each run: no compilation cache
      const script = write(json, n);
      globalThis[`_${n}`] = () => {};
      const start = process.hrtime.bigint();
      vm.runInThisContext(script);
      times.push(Number(process.hrtime.bigint() - start) / 1e6);
      delete globalThis[`_${n}`];
    }
    times.sort((a, b) => a - b);
    console.log(`${label}, ${form}: ${times[runs >> 1].toFixed(1)} ms (median of ${runs})`);
  }
}
