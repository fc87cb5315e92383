"""A stand-in Agent that accepts connections on loopback and never answers.

The console's start screen shows "Starting..." while its login request is
waiting; with nothing listening at all, the refusal comes back before the
first frame is drawn and the screen goes straight to Retry. Holding the
connection open keeps the start screen as it is while an Agent starts up.

Usage: silent_agent.py PORT   (prints "listening" once bound; runs until killed)
"""
import socket
import sys


def main() -> int:
    port = int(sys.argv[1])
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        server.bind(("127.0.0.1", port))
    except OSError as e:
        print(f"silent_agent: cannot listen on 127.0.0.1:{port}: {e.strerror}", file=sys.stderr)
        return 1
    server.listen(64)
    print("listening", flush=True)
    held = []  # kept open, never read or answered
    while True:
        connection, _ = server.accept()
        held.append(connection)


if __name__ == "__main__":
    sys.exit(main())
