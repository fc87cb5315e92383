// The simulator's live event hub. createHub(sim) gives the object that main.js
// routes hub traffic and hub control requests to:
//   handles(req)                       -> true when the request belongs to the hub
//   handleRequest(req, res)            -> answers hub HTTP traffic (negotiate, polls, sends, CORS)
//   handleUpgrade(req, socket, head)   -> takes WebSocket upgrades for the hub
//   control(action, body)              -> Promise of a JSON-able answer for /__control/hub/<action>
//   close()                            -> ends every hub connection (simulator shutdown)
// `sim` emits 'hub' events (target, args) whenever the Agent pushes something.
export function createHub(_sim) {
  return {
    handles: () => false,
    handleRequest: (_req, res) => {
      res.writeHead(404).end();
    },
    handleUpgrade: (_req, socket) => socket.destroy(),
    control: async (action) => {
      throw new Error(`unknown hub control ${action}`);
    },
    close: () => {},
  };
}
