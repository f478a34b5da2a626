#!/usr/bin/python3
"""Stand-in release feed for the update tests.

Serves the files of a folder on https://127.0.0.1 (with the certificate and
key given) and on http://127.0.0.1, logs every request path to "requests.log"
beside the folder, and makes a request for a path ending in ".slow" wait a
second first. Prints one JSON line with both ports, then serves until stdin
closes.
"""
import functools, http.server, json, os, socketserver, ssl, sys, threading, time

root, pem = sys.argv[1], sys.argv[2]
log_path = os.path.join(os.path.dirname(os.path.abspath(root)), "requests.log")
log_lock = threading.Lock()


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_head(self):
        with log_lock, open(log_path, "a") as log:
            log.write(self.path + "\n")
        if self.path.endswith(".slow"):
            time.sleep(1)
        return super().send_head()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


handler = functools.partial(Handler, directory=root)
tls = Server(("127.0.0.1", 0), handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(pem)
tls.socket = context.wrap_socket(tls.socket, server_side=True)
plain = Server(("127.0.0.1", 0), handler)
for server in (tls, plain):
    threading.Thread(target=server.serve_forever, daemon=True).start()
print(json.dumps({"https": tls.server_address[1], "http": plain.server_address[1]}), flush=True)
sys.stdin.read()
