// The stand-in's wire: UTF-8 JSON objects, one per line, both ways over one
// TCP connection.

/**
 * Reads `socket` as JSON lines, calling `onMessage(object)` for each and
 * `onBadLine(text)` for a line that is no JSON object. Gives
 * `write(object)`, which sends one line.
 */
export function jsonLines(socket, { onMessage, onBadLine }) {
  let buffered = '';
  socket.setEncoding('utf8');
  socket.on('data', (chunk) => {
    buffered += chunk;
    let end;
    while ((end = buffered.indexOf('\n')) >= 0) {
      const line = buffered.slice(0, end).replace(/\r$/, '');
      buffered = buffered.slice(end + 1);
      if (!line.trim()) continue;
      let message;
      try {
        message = JSON.parse(line);
      } catch {
        message = null;
      }
      if (message && typeof message === 'object' && !Array.isArray(message)) onMessage(message);
      else onBadLine(line);
    }
  });
  return {
    write(object) {
      if (!socket.destroyed && socket.writable) socket.write(`${JSON.stringify(object)}\n`);
    },
  };
}
