#!/usr/bin/python3
"""Stand-in identity provider and service for the sign-in tests.

Serves, on https://127.0.0.1 with a CA made at start-up, an OpenID Connect
provider (discovery, key set, authorization redirect, token endpoint with
RS256 ID tokens and refresh-token rotation), and on http://127.0.0.1 the
service's logout endpoint. Switches set through POST /_control make it
misbehave; GET /_stats tells what it saw. Prints one JSON line with its
addresses once it listens, then serves until stdin closes.
"""
import base64, datetime, hashlib, http.server, json, os, secrets, socketserver, ssl, sys, threading, time
import urllib.parse

import jwt
from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec, rsa
from cryptography.x509.oid import NameOID
import ipaddress

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "http", "testing"))
import test_ca  # noqa: E402

workdir = sys.argv[1]


def make_ca_and_cert():
    test_ca.make_ca_and_cert(workdir, "Talvo test CA")


def b64(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def int_b64(n):
    return b64(n.to_bytes((n.bit_length() + 7) // 8, "big"))


make_ca_and_cert()
signing_key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
other_key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
lock = threading.Lock()
refresh_released = threading.Event()  # "hold_refresh" holds refresh requests until "release_refresh"
switches = {}
codes = {}      # code -> dict(client_id, redirect_uri, challenge, nonce)
refresh = {}    # refresh token -> dict(sub, nonce, client_id)
stats = {"token_requests": 0, "refresh_requests": 0, "discovery_requests": 0, "logouts": [], "requests": 0,
         "authorize_query": ""}
SUBJECT = "user_2abcdefghijkLMNOP"
state = {}


def issuer():
    return state["issuer"]


def id_token(client_id, sub, nonce, access_token):
    now = int(time.time())
    claims = {"iss": switches.get("id_issuer", issuer()), "sub": switches.get("id_subject", sub),
              "aud": client_id, "iat": now, "exp": now + 600}
    if switches.get("wrong_audience"):
        claims["aud"] = "someone-else"
    if switches.get("extra_audience"):
        claims["aud"] = [client_id, "someone-else"]
    if "id_exp_offset" in switches:
        claims["exp"] = now + switches["id_exp_offset"]
    if nonce is not None and not switches.get("no_nonce"):
        claims["nonce"] = switches.get("id_nonce", nonce)
    if not switches.get("no_at_hash"):
        hashed = access_token if not switches.get("bad_at_hash") else access_token + "x"
        claims["at_hash"] = b64(hashlib.sha256(hashed.encode()).digest()[:16])
    key = other_key if switches.get("bad_signature") else signing_key
    alg = switches.get("id_alg", "RS256")
    if alg == "HS256":
        return jwt.encode(claims, "a-shared-secret-of-enough-length-for-hmac", algorithm="HS256", headers={"kid": "k1"})
    return jwt.encode(claims, key, algorithm=alg, headers={"kid": "k1"})


def token_answer(client_id, sub, nonce, with_id_token):
    access = "at-" + secrets.token_urlsafe(24)
    answer = {"access_token": switches.get("access_token", access), "token_type": switches.get("token_type", "Bearer")}
    if "expires_in" in switches:
        if switches["expires_in"] is not None:
            answer["expires_in"] = switches["expires_in"]
    else:
        answer["expires_in"] = 3600
    if with_id_token and not switches.get("no_id_token"):
        answer["id_token"] = id_token(client_id, sub, nonce, answer["access_token"])
    if not switches.get("no_refresh_token"):
        rt = "rt-" + secrets.token_urlsafe(24)
        refresh[rt] = {"sub": sub, "nonce": nonce, "client_id": client_id}
        answer["refresh_token"] = rt
    return answer


class Provider(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body, content_type="application/json", headers=()):
        data = body if isinstance(body, bytes) else json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def read_body(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n else b""

    def do_GET(self):
        with lock:
            stats["requests"] += 1
        url = urllib.parse.urlsplit(self.path)
        q = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        if url.path == "/.well-known/openid-configuration":
            with lock:
                stats["discovery_requests"] += 1
            if "discovery_status" in switches:
                return self.send(switches["discovery_status"], {"error": "nope"})
            if "discovery_body" in switches:
                return self.send(200, switches["discovery_body"].encode())
            doc = {"issuer": switches.get("discovery_issuer", issuer()),
                   "authorization_endpoint": issuer() + "/authorize",
                   "token_endpoint": switches.get("token_endpoint", issuer() + "/token"),
                   "jwks_uri": switches.get("jwks_uri", issuer() + "/jwks"),
                   "code_challenge_methods_supported": switches.get("methods", ["S256"]),
                   "response_types_supported": ["code"], "scopes_supported": ["openid"],
                   "grant_types_supported": ["authorization_code", "refresh_token"]}
            if switches.get("require_iss"):
                doc["authorization_response_iss_parameter_supported"] = True
            return self.send(200, doc)
        if url.path == "/jwks":
            if "jwks_body" in switches:
                return self.send(200, switches["jwks_body"].encode())
            pub = signing_key.public_key().public_numbers()
            return self.send(200, {"keys": [{"kty": "EC", "crv": "P-256", "x": "AA", "y": "AA", "kid": "ec"},
                                            {"kty": "RSA", "kid": "k1", "alg": "RS256", "use": "sig",
                                             "n": int_b64(pub.n), "e": int_b64(pub.e)}]})
        if url.path == "/authorize":
            with lock:
                stats["authorize_query"] = url.query
            redirect = q.get("redirect_uri", "")
            params = {"state": q.get("state", "")}
            if switches.get("deny"):
                params["error"] = "access_denied"
            else:
                code = secrets.token_urlsafe(16)
                with lock:
                    codes[code] = {"client_id": q.get("client_id"), "redirect_uri": redirect,
                                   "challenge": q.get("code_challenge"), "nonce": q.get("nonce")}
                params["code"] = code
            if switches.get("require_iss"):
                params["iss"] = switches.get("callback_iss", issuer())
            return self.send(302, b"", "text/plain", [("Location", redirect + "?" + urllib.parse.urlencode(params))])
        if url.path == "/big":
            return self.send(200, b"x" * int(q["n"]), "text/plain")
        if url.path == "/redirect":
            return self.send(302, b"", "text/plain", [("Location", issuer() + "/jwks")])
        if url.path == "/_stats":
            with lock:
                return self.send(200, stats)
        return self.send(404, {"error": "not_found"})

    def do_POST(self):
        body = self.read_body()
        url = urllib.parse.urlsplit(self.path)
        with lock:
            stats["requests"] += 1
        if url.path == "/_control":
            update = json.loads(body)
            with lock:
                if update.pop("reset", False):
                    switches.clear()
                    stats.update({"token_requests": 0, "refresh_requests": 0, "discovery_requests": 0,
                                  "logouts": [], "authorize_query": ""})
                if update.pop("release_refresh", False):
                    refresh_released.set()
                if update.get("hold_refresh"):
                    refresh_released.clear()
                switches.update(update)
            return self.send(200, {})
        if url.path == "/v1/session/logout":
            with lock:
                stats["logouts"].append(self.headers.get("Authorization", ""))
            return self.send(switches.get("logout_status", 204), b"", "text/plain")
        if url.path != "/token":
            return self.send(404, {"error": "not_found"})
        form = dict(urllib.parse.parse_qsl(body.decode()))
        with lock:
            stats["token_requests"] += 1
            if form.get("grant_type") == "refresh_token":
                stats["refresh_requests"] += 1
        if switches.get("token_delay"):
            time.sleep(switches["token_delay"])
        if switches.get("hold_refresh") and form.get("grant_type") == "refresh_token":
            refresh_released.wait(60)
        if switches.get("oversized"):
            return self.send(200, b"{" + b" " * 262200 + b"}")
        if "token_error" in switches:
            return self.send(400, {"error": switches["token_error"]})
        if "token_raw" in switches:
            return self.send(switches.get("token_raw_status", 200), switches["token_raw"].encode(),
                             switches.get("token_raw_type", "application/json"))
        grant = form.get("grant_type")
        with lock:
            if grant == "authorization_code":
                entry = codes.pop(form.get("code", ""), None)
                ok = (entry is not None and entry["redirect_uri"] == form.get("redirect_uri")
                      and entry["client_id"] == form.get("client_id")
                      and b64(hashlib.sha256(form.get("code_verifier", "").encode()).digest()) == entry["challenge"])
                if not ok:
                    return self.send(400, {"error": "invalid_grant"})
                answer = token_answer(entry["client_id"], SUBJECT, entry["nonce"], True)
            elif grant == "refresh_token":
                entry = refresh.get(form.get("refresh_token", ""))
                if entry is None or entry["client_id"] != form.get("client_id"):
                    return self.send(400, {"error": "invalid_grant"})
                if not switches.get("keep_refresh_token"):
                    del refresh[form["refresh_token"]]
                answer = token_answer(entry["client_id"], entry["sub"], entry["nonce"],
                                      not switches.get("refresh_without_id_token"))
                if switches.get("keep_refresh_token"):
                    answer["refresh_token"] = form["refresh_token"]
            else:
                return self.send(400, {"error": "unsupported_grant_type"})
        return self.send(200, answer)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


tls = Server(("127.0.0.1", 0), Provider)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(workdir, "server.pem"))
tls.socket = context.wrap_socket(tls.socket, server_side=True)
plain = Server(("127.0.0.1", 0), Provider)
state["issuer"] = "https://127.0.0.1:%d" % tls.server_address[1]
for server in (tls, plain):
    threading.Thread(target=server.serve_forever, daemon=True).start()
print(json.dumps({"issuer": state["issuer"], "service": "http://127.0.0.1:%d" % plain.server_address[1],
                  "port": tls.server_address[1], "ca": os.path.join(workdir, "ca.pem")}), flush=True)
sys.stdin.read()
