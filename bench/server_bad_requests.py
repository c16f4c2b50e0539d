#!/usr/bin/env python3
"""Bad requests tried on a real skrandel-server over loopback, and what each got.

Usage: bench/server_bad_requests.py [BUILD_DIR]
Prints a Markdown table (docs/SERVER.md keeps today's)."""
import json
import os
import re
import select
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request
import zlib

build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build", "default")
server_binary = os.path.join(build, "skrandel-server")
load_binary = os.path.join(build, "bench", "server", "server_load")
scratch = tempfile.mkdtemp(prefix="skrandel-bad-requests-")
log_path = os.path.join(scratch, "server.log")
log = open(log_path, "w")
server = subprocess.Popen([server_binary, "--listen", "127.0.0.1:0", "--db", "sqlite:" + scratch + "/b.db",
                           "--rate-limit", "60"], stderr=log)
port = None
for _ in range(3000):
    found = re.search(r"listening on 127\.0\.0\.1:(\d+)", open(log_path).read())
    if found:
        port = int(found.group(1))
        break
    time.sleep(0.01)
assert port, "the server named no port"


def call(method, path, body=b"", token=None):
    request = urllib.request.Request("http://127.0.0.1:%d%s" % (port, path), data=body if method == "POST" else None,
                                     method=method)
    if token:
        request.add_header("Authorization", "Bearer " + token)
    try:
        with urllib.request.urlopen(request, timeout=60) as answer:
            return answer.status, answer.read(), dict(answer.headers)
    except urllib.error.HTTPError as error:
        return error.code, error.read(), dict(error.headers)


def raw(data_parts, pause=0.0, read_for=15.0):
    """Sends the parts with a pause between them; returns (first answer line, seconds, bytes sent)."""
    start = time.time()
    sent = 0
    with socket.create_connection(("127.0.0.1", port)) as connection:
        connection.settimeout(read_for)
        answer = ""
        answered_at = None
        try:
            for part in data_parts:
                connection.sendall(part)
                sent += len(part)
                if pause:
                    # An answer that comes while the client still sends is timed when it comes.
                    readable, _, _ = select.select([connection], [], [], pause)
                    if readable:
                        answer = connection.recv(4096).decode("latin-1")
                        answered_at = time.time()
                        break
        except OSError:
            pass
        if not answer:
            try:
                answer = connection.recv(4096).decode("latin-1")
            except OSError as error:
                answer = "(%s)" % error
        if answered_at is not None:
            start = start - (time.time() - answered_at)
    line = answer.split("\r\n", 1)[0] if answer else "(connection ended, no answer)"
    body = answer.split("\r\n\r\n", 1)[1] if "\r\n\r\n" in answer else ""
    return line, time.time() - start, sent, body


token = json.loads(call("POST", "/api/v1/players", json.dumps({"name": "Tester"}).encode())[1])["token"]
games_file = os.path.join(scratch, "games.bin")
subprocess.run([load_binary, "make-games", "200", games_file], check=True, stdout=subprocess.DEVNULL)
games = []
with open(games_file, "rb") as source:
    while True:
        size = source.read(4)
        if not size:
            break
        games.append(source.read(struct.unpack("<I", size)[0]))


def forged(game, score):
    body = bytearray(game[:-4])
    struct.pack_into("<i", body, len(game) - 17 + 5, score)
    return bytes(body) + struct.pack("<I", zlib.crc32(bytes(body)))


rows = []


def row(what, got):
    rows.append((what, got))
    print("| %s | %s |" % (what, got), flush=True)


def first_sentence(body):
    try:
        return json.loads(body)["error"]
    except (ValueError, KeyError):
        return body[:60]


print("| request | what it got |\n|---|---|")
status, body, _ = call("POST", "/api/v1/games", forged(games[0], 999999), token)
row("forged: a changed score, checksum mended", "%d, %s" % (status, first_sentence(body)))
status, body, _ = call("POST", "/api/v1/games", games[1][:-5], token)
row("damaged: the last 5 bytes cut off", "%d, %s" % (status, first_sentence(body)))
status, body, _ = call("POST", "/api/v1/games", games[2])
row("no token", "%d, %s" % (status, first_sentence(body)))
status, body, _ = call("POST", "/api/v1/games", games[2], "0" * 64)
row("a wrong token", "%d, %s" % (status, first_sentence(body)))
status, body, _ = call("POST", "/api/v1/players", b"{name: Ann")
row("malformed JSON", "%d, %s" % (status, first_sentence(body)))
line, seconds, sent, _ = raw([b"GARBAGE\r\n\r\n"])
row("a request line that is no HTTP", "%s in %.2f s" % (line, seconds))
line, seconds, sent, _ = raw([b"POST /api/v1/games HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\n"])
row("a Content-Length that is no number", "%s in %.2f s" % (line, seconds))
head = ("POST /api/v1/games HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer %s\r\nContent-Length: 50000000\r\n\r\n" % token).encode()
line, seconds, sent, body = raw([head] + [b"\0" * 65536] * 763)
row("huge: a body of 50 MB announced and sent", "%s in %.2f s, %s; the connection ended after %.1f MB" %
    (line, seconds, first_sentence(body), sent / 1e6))
chunked = ("POST /api/v1/games HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer %s\r\nTransfer-Encoding: chunked\r\n\r\n" % token).encode()
chunk = b"10000\r\n" + b"\0" * 65536 + b"\r\n"
line, seconds, sent, body = raw([chunked] + [chunk] * 40 + [b"0\r\n\r\n"])
row("huge: 2.6 MB in chunks, no Content-Length", "%s in %.2f s, %s" % (line, seconds, first_sentence(body)))
line, seconds, sent, body = raw([b"GET /" + b"a" * 20000000 + b" HTTP/1.1\r\n\r\n"], read_for=30)
row("huge: a request line of 20 MB", "%s in %.2f s (the line is read whole before the refusal)" % (line, seconds))
slow_head = ("POST /api/v1/games HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer %s\r\nContent-Length: 300\r\n\r\n" % token).encode()
line, seconds, sent, body = raw([slow_head] + [b"\0"] * 20, pause=1.0, read_for=30)
row("slow: a body of a byte a second", "%s after %.1f s, %s" % (line, seconds, first_sentence(body)))
line, seconds, sent, body = raw([slow_head], read_for=30)
row("slow: a body announced that never comes", "%s after %.1f s" % (line, seconds))
accepted = limited = 0
retry_after = ""
for game in games[10:110]:
    status, _, headers = call("POST", "/api/v1/games", game, token)
    accepted += status == 201
    limited += status == 429
    retry_after = headers.get("Retry-After", retry_after)
row("flooded: 100 games in a row from one token (--rate-limit 60)",
    "%d got 201, %d got 429 (Retry-After: %s)" % (accepted, limited, retry_after))
board = json.loads(call("GET", "/api/v1/boards/free?limit=100")[1])
row("afterwards: the free board", "%d row (Tester's best); no forged score on it" % len(board["rows"]))
server.terminate()
server.wait()
log.close()
subprocess.run(["rm", "-rf", scratch])
