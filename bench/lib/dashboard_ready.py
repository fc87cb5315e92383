"""Waits until the console shows the dashboard of the Agent simulator: the
simulator has answered a login and holds a connected event hub connection
(the dashboard frame opens it once the dashboard is shown).

Usage: dashboard_ready.py forget PORT         before the console starts: forget
                                             earlier consoles' requests and hubs
       dashboard_ready.py wait PORT SECONDS   then wait for the dashboard
Asks the simulator's control interface on 127.0.0.1:PORT only.
"""
import json
import sys
import time
import urllib.request


# Straight to loopback, whatever proxy the environment names.
OPENER = urllib.request.build_opener(urllib.request.ProxyHandler({}))


def control(port: int, action: str, method: str = "GET"):
    url = f"http://127.0.0.1:{port}/__control/{action}"
    request = urllib.request.Request(url, data=b"{}" if method == "POST" else None, method=method)
    with OPENER.open(request, timeout=5) as r:
        return json.load(r)


def shown(port: int) -> bool:
    logged_in = any(r["path"].endswith("/actions/login") for r in control(port, "requests"))
    hub = any(c["state"] == "connected" and c["handshake"] for c in control(port, "hub/connections"))
    return logged_in and hub


def main() -> int:
    if len(sys.argv) == 3 and sys.argv[1] == "forget":
        control(int(sys.argv[2]), "requests/clear", "POST")
        control(int(sys.argv[2]), "hub/reset", "POST")
        return 0
    if len(sys.argv) != 4 or sys.argv[1] != "wait":
        print(__doc__, file=sys.stderr)
        return 2
    port, timeout = int(sys.argv[2]), float(sys.argv[3])
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if shown(port):
            return 0
        time.sleep(0.2)
    print(f"dashboard_ready: no login and hub connection within {timeout:g} s", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
