// One client connection of the simulated hub, over whichever transport the
// client opened: a WebSocket, a Server-Sent Events stream, or long polling.
// The connection reads the client's records (handshake, pings, invocations,
// close) and writes the hub's records through its transport.
import {
  MessageType,
  closeMessage,
  completionError,
  handshakeError,
  handshakeOk,
  readHandshake,
  splitRecords,
} from './hub-protocol.js';

const KEPT_MESSAGES = 50;
// A long-polling client polls again at once after every answer; one that has
// not come back for this long has gone away without saying so. ASP.NET Core's
// hub waits as long (its disconnect timeout) before it ends such a connection.
const POLL_ABSENCE_MS = 15000;

export class HubConnection {
  /**
   * @param {{ id: string, token: string, settings: { pollTimeoutMs: number, silentHandshake: boolean } }} init
   */
  constructor({ id, token, settings }) {
    this.id = id;
    this.token = token;
    this.settings = settings;
    this.transport = null;
    this.state = 'negotiated';
    this.handshake = false;
    this.received = [];
    this.pending = '';
    // Long polling: the waiting poll, the records queued for it, and whether the
    // hub has ended the connection (the next poll then gets 204).
    this.poll = null;
    this.pollTimer = null;
    this.absenceTimer = null;
    this.queue = [];
    this.ending = false;
    this.socket = null;
    this.stream = null;
  }

  get open() {
    return this.state === 'connected';
  }

  get ready() {
    return this.open && this.handshake && !this.ending;
  }

  summary() {
    return {
      id: this.id,
      transport: this.transport,
      state: this.state,
      handshake: this.handshake,
      polling: this.poll !== null,
      received: this.received.slice(),
    };
  }

  // ---- transports -------------------------------------------------------

  attachWebSocket(ws) {
    this.transport = 'WebSockets';
    this.state = 'connected';
    this.socket = ws;
    ws.on('message', (data) => this.receive(data.toString('utf8')));
    ws.on('close', () => this.markClosed());
    ws.on('error', () => this.markClosed());
  }

  attachEventStream(res, headers) {
    this.transport = 'ServerSentEvents';
    this.state = 'connected';
    this.stream = res;
    res.writeHead(200, {
      ...headers,
      'Content-Type': 'text/event-stream',
      'Cache-Control': 'no-cache',
      Connection: 'keep-alive',
    });
    res.flushHeaders();
    res.on('close', () => this.markClosed());
  }

  /** Answers one long poll: the first at once, later ones when there is something to send. */
  acceptPoll(res, headers) {
    if (this.transport === null) {
      this.transport = 'LongPolling';
      this.state = 'connected';
      res.writeHead(200, { ...headers, 'Content-Type': 'text/plain' }).end();
      this.watchAbsence();
      return;
    }
    if (this.ending && this.queue.length === 0) {
      this.markClosed();
      res.writeHead(204, headers).end();
      return;
    }
    if (this.poll) this.answerPoll(''); // a newer poll replaces a waiting one
    clearTimeout(this.absenceTimer);
    this.poll = { res, headers };
    res.on('close', () => {
      if (this.poll && this.poll.res === res) {
        this.poll = null;
        clearTimeout(this.pollTimer);
        this.watchAbsence();
      }
    });
    if (this.queue.length > 0) {
      this.answerPoll(this.queue.splice(0).join(''));
    } else {
      this.pollTimer = setTimeout(() => this.answerPoll(''), this.settings.pollTimeoutMs);
    }
  }

  answerPoll(body) {
    const poll = this.poll;
    if (!poll) return;
    this.poll = null;
    clearTimeout(this.pollTimer);
    poll.res.writeHead(200, { ...poll.headers, 'Content-Type': 'text/plain' }).end(body);
    this.watchAbsence();
  }

  watchAbsence() {
    clearTimeout(this.absenceTimer);
    if (this.state !== 'connected') return;
    this.absenceTimer = setTimeout(() => {
      if (!this.poll) this.markClosed();
    }, POLL_ABSENCE_MS);
    this.absenceTimer.unref?.();
  }

  // ---- reading ----------------------------------------------------------

  /** Takes text the client sent (one WebSocket frame, or one POST body). */
  receive(text) {
    const { records, rest } = splitRecords(this.pending + text);
    this.pending = rest;
    for (const record of records) {
      if (this.state !== 'connected') return;
      if (!this.handshake) {
        this.readHandshakeRecord(record);
        continue;
      }
      let message;
      try {
        message = JSON.parse(record);
      } catch {
        this.end({
          error: 'Connection closed with an error. InvalidDataException: Invalid message.',
        });
        return;
      }
      this.readMessage(message);
    }
  }

  readHandshakeRecord(record) {
    const answer = readHandshake(record);
    if (!answer.ok) {
      this.write(handshakeError(answer.error));
      this.finish();
      return;
    }
    if (this.settings.silentHandshake) return;
    this.handshake = true;
    this.write(handshakeOk());
  }

  readMessage(message) {
    if (message === null || typeof message !== 'object') return;
    if (message.type !== MessageType.Ping) {
      this.received.push(message);
      if (this.received.length > KEPT_MESSAGES) this.received.shift();
    }
    switch (message.type) {
      case MessageType.Invocation:
      case MessageType.StreamInvocation:
        // The simulated Agent has no hub methods the console may call.
        if (message.invocationId !== undefined) {
          this.write(
            completionError(message.invocationId, `Unknown hub method '${message.target}'`),
          );
        }
        break;
      case MessageType.Close:
        this.finish();
        break;
      default:
        break;
    }
  }

  // ---- writing ----------------------------------------------------------

  /** Sends one or more records through the transport. */
  write(text) {
    if (this.state !== 'connected') return;
    if (this.transport === 'WebSockets') {
      if (this.socket.readyState === this.socket.OPEN) this.socket.send(text);
    } else if (this.transport === 'ServerSentEvents') {
      this.stream.write(`data: ${text}\r\n\r\n`);
    } else if (this.transport === 'LongPolling') {
      this.queue.push(text);
      if (this.poll) this.answerPoll(this.queue.splice(0).join(''));
    }
  }

  /** Ends the connection with a close message, as a server that shuts it down orderly. */
  end(close = {}) {
    if (this.state !== 'connected') return;
    this.write(closeMessage(close));
    this.finish();
  }

  /** Ends the transport in order, after what has been written. */
  finish() {
    if (this.transport === 'WebSockets') {
      this.socket.close(1000);
    } else if (this.transport === 'ServerSentEvents') {
      this.stream.end();
    } else if (this.transport === 'LongPolling') {
      this.ending = true;
      if (this.poll && this.queue.length === 0) {
        const { res, headers } = this.poll;
        this.poll = null;
        clearTimeout(this.pollTimer);
        res.writeHead(204, headers).end();
        this.markClosed();
      }
      return;
    }
    this.markClosed();
  }

  /** Cuts the connection without any goodbye, as a crashed service would. */
  drop() {
    if (this.transport === 'WebSockets') {
      this.socket.terminate();
    } else if (this.transport === 'ServerSentEvents') {
      this.stream.socket?.destroy();
    } else if (this.transport === 'LongPolling' && this.poll) {
      this.poll.res.socket?.destroy();
      this.poll = null;
    }
    this.markClosed();
  }

  /** The client asked to end a long-polling connection. */
  deleteByClient() {
    if (this.poll) {
      const { res, headers } = this.poll;
      this.poll = null;
      res.writeHead(204, headers).end();
    }
    this.markClosed();
  }

  markClosed() {
    if (this.state === 'closed') return;
    this.state = 'closed';
    clearTimeout(this.pollTimer);
    clearTimeout(this.absenceTimer);
    this.queue = [];
  }
}
