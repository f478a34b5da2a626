#!/usr/bin/python3
"""Stand-in Talvo service for the service client's tests.

Listens on http://127.0.0.1 and on https://127.0.0.1 (a certificate for
127.0.0.1 and localhost from a CA made at start-up) and speaks the service's
paths with a small account state: settings, a revisioned dictionary and
snippet set, statistics, reports, billing pages and latency samples.

Every request is recorded (method, path, headers in the order they arrived,
body). POST /_control queues scripted answers for a route ("METHOD /path"),
each with: status, body (text), repeat ([text, count]: a body of that text
repeated), headers ([[name, value]...]), delay (seconds before the head),
drip (seconds between body bytes), drop (close after the head), hold (a
name: the answer waits until {"release": [name]} arrives). It also
takes {"reset": true} and {"state": {...}} to set the account state.
GET /_requests lists what was received; GET /_stream tells how many body
bytes of the streamed upload in flight have arrived. Prints one JSON line
with its addresses once it listens, then serves until stdin closes.
"""
import datetime, http.server, ipaddress, json, os, socketserver, ssl, sys, threading, time

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "http", "testing"))
import test_ca  # noqa: E402

workdir = sys.argv[1]


def make_ca_and_cert():
    test_ca.make_ca_and_cert(workdir, "Talvo stand-in service CA")


lock = threading.Lock()
requests = []
scripts = {}          # route -> list of answers
holds = {}            # name -> the event that releases the answers held under it
stream = {"bytes": 0, "done": False}


def fresh_state():
    return {"settings": {}, "dictionary": {"revision": 0, "words": []},
            "snippets": {"revision": 0, "snippets": []}, "imports": [], "days": None}


state = fresh_state()


def seven_days():
    today = datetime.date.today()
    return [{"date": (today - datetime.timedelta(days=6 - i)).isoformat(), "words": i * 10, "dictations": i,
             "duration_ms": i * 1000} for i in range(7)]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # The head and the body are separate writes: with Nagle's algorithm the
    # body would wait for the client's delayed acknowledgement of the head
    # (about 40 ms), which no real service makes its clients wait.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            with lock:
                stream["bytes"] = 0
                stream["done"] = False
            data = b""
            while True:
                size_line = self.rfile.readline()
                if not size_line:
                    break
                size = int(size_line.split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    break
                chunk = self.rfile.read(size)
                self.rfile.readline()
                data += chunk
                with lock:
                    stream["bytes"] = len(data)
            with lock:
                stream["done"] = True
            return data
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n else b""

    def record(self, body):
        entry = {"method": self.command, "path": self.path,
                 "headers": [[k, v] for k, v in self.headers.items()],
                 "body": body.decode("latin-1"), "size": len(body),
                 "alpn": getattr(self.connection, "selected_alpn_protocol", lambda: None)()}
        with lock:
            requests.append(entry)

    def answer(self, status, body=b"", headers=(), delay=0, drip=0, drop=False, hold=None):
        if hold:
            with lock:
                released = holds.setdefault(hold, threading.Event())
            released.wait()
        if delay:
            time.sleep(delay)
        data = body if isinstance(body, bytes) else body.encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        try:
            if drop:
                self.wfile.flush()
                self.close_connection = True
                return
            if drip:
                for i in range(len(data)):
                    self.wfile.write(data[i:i + 1])
                    self.wfile.flush()
                    time.sleep(drip)
            else:
                self.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def scripted(self, route):
        with lock:
            queue = scripts.get(route)
            if queue:
                return queue.pop(0)
        return None

    def handle_any(self):
        path = self.path.split("?")[0]
        if path == "/_control":
            return self.control()
        if path == "/_requests":
            with lock:
                return self.answer(200, json.dumps(requests))
        if path == "/_stream":
            with lock:
                return self.answer(200, json.dumps(stream))
        body = self.read_body()
        self.record(body)
        route = self.command + " " + ("/v1/reports/" if path.startswith("/v1/reports/") else path)
        script = self.scripted(route)
        if script is not None:
            data = script.get("body", "")
            if "repeat" in script:
                text, count = script["repeat"]
                data = text * count
            return self.answer(script.get("status", 200), data.encode("latin-1"), script.get("headers", []),
                               script.get("delay", 0), script.get("drip", 0), script.get("drop", False),
                               script.get("hold"))
        return self.default(route, body)

    def default(self, route, body):
        try:
            sent = json.loads(body) if body else None
        except ValueError:
            sent = None
        with lock:
            if route == "POST /v1/transcriptions":
                return self.answer(200, json.dumps({"text": " heard %d bytes " % len(body), "heard": "raw"}),
                                   [["talvo-provider", "stand-in"], ["talvo-model", "echo-1"]])
            if route == "GET /v1/session":
                return self.answer(200, json.dumps({"account_id": "user_2abcdefghijkLMNOP", "ready": True}))
            if route == "POST /v1/stats/backfill":
                return self.answer(204)
            if route == "GET /v1/stats":
                days = state["days"] if state["days"] is not None else seven_days()
                return self.answer(200, json.dumps({"days": days, "quota": None, "purchases": True, "gift": False}))
            if route == "GET /v1/settings":
                return self.answer(200, json.dumps(state["settings"]))
            if route == "PUT /v1/settings":
                state["settings"].update(sent or {})
                return self.answer(200, json.dumps(state["settings"]))
            for name, key in (("dictionary", "words"), ("snippets", "snippets")):
                if route == "GET /v1/" + name:
                    return self.answer(200, json.dumps(state[name]))
                if route == "PUT /v1/" + name:
                    held = state[name]
                    import_id = (sent or {}).get("import_id")
                    if import_id is not None and import_id in state["imports"]:
                        return self.answer(200, json.dumps(held))
                    if (sent or {}).get("expected_revision") != held["revision"]:
                        code = "dictionary_conflict" if name == "dictionary" else "snippets_conflict"
                        return self.answer(409, json.dumps({"error": {"code": code}}))
                    state[name] = {"revision": held["revision"] + 1, key: sent[key]}
                    if import_id is not None:
                        state["imports"].append(import_id)
                    return self.answer(200, json.dumps(state[name]))
            if route in ("POST /v1/reports", "DELETE /v1/reports/", "POST /v1/latency", "POST /v1/session/logout"):
                return self.answer(204)
            if route in ("POST /v1/billing/portal", "POST /v1/billing/checkout"):
                return self.answer(200, json.dumps({"url": "https://billing.invalid/" + route.split("/")[-1]}))
        return self.answer(404, json.dumps({"error": {"code": "not_found"}}))

    def control(self):
        global state
        switches = json.loads(self.read_body() or b"{}")
        with lock:
            if switches.get("reset"):
                requests.clear()
                scripts.clear()
                for released in holds.values():
                    released.set()
                holds.clear()
                state = fresh_state()
            for name in switches.get("release", []):
                holds.setdefault(name, threading.Event()).set()
            for route, answers in switches.get("answers", {}).items():
                scripts.setdefault(route, []).extend(answers)
            state.update(switches.get("state", {}))
        self.answer(200, "{}")

    do_GET = do_POST = do_PUT = do_DELETE = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that hang up early (time limits, bodies too large) are part of the tests


make_ca_and_cert()
plain = Server(("127.0.0.1", 0), Handler)
secure = Server(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(workdir, "server.pem"))
# HTTP/2 is preferred when offered, so a client that offered it would be caught speaking it.
context.set_alpn_protocols(["h2", "http/1.1"])
secure.socket = context.wrap_socket(secure.socket, server_side=True)
for server in (plain, secure):
    threading.Thread(target=server.serve_forever, daemon=True).start()
print(json.dumps({"http": "http://127.0.0.1:%d" % plain.server_address[1],
                  "https": "https://127.0.0.1:%d" % secure.server_address[1],
                  "https_port": secure.server_address[1],
                  "ca": os.path.join(workdir, "ca.pem")}), flush=True)
sys.stdin.read()
