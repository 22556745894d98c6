"""A minimal SMTP server for the mail benchmark: it takes the message data
in bulk (the real server of the tests reads it line by line in Python,
which is slower than any sender), replies, and only then undoes the
dot-stuffing and decodes the message with Python's email package, saving
the first attachment as OUTDIR/message-N-attachment-0 and writing
OUTDIR/message-N.json when done. Serves one connection after another.

  sink_server.py OUTDIR
"""
import email
import email.policy
import json
import os
import socket
import sys

outdir = sys.argv[1]
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
print(listener.getsockname()[1], flush=True)

n = 0
while True:
    connection, _ = listener.accept()
    n += 1
    connection.sendall(b"220 sink\r\n")
    pending = b""
    data = None
    while True:
        chunk = connection.recv(1 << 20)
        if not chunk:
            break
        pending += chunk
        if data is None:
            while b"\r\n" in pending:
                line, pending = pending.split(b"\r\n", 1)
                word = line.split(b" ")[0].split(b":")[0].upper()
                if word == b"DATA":
                    connection.sendall(b"354 go ahead\r\n")
                    data = bytearray(pending)
                    pending = b""
                    break
                if word == b"QUIT":
                    connection.sendall(b"221 bye\r\n")
                    break
                connection.sendall(b"250 OK\r\n")
            else:
                continue
            if data is None:
                break
        else:
            data += pending
            pending = b""
        if data is not None and (data == b".\r\n" or data.endswith(b"\r\n.\r\n")):
            connection.sendall(b"250 accepted\r\n")
            raw = bytes(data[:-3])
            data = None
            lines = [l[1:] if l.startswith(b".") else l for l in raw.split(b"\r\n")]
            message = email.message_from_bytes(b"\r\n".join(lines), policy=email.policy.default)
            for part in message.iter_attachments():
                with open(os.path.join(outdir, "message-%d-attachment-0" % n), "wb") as f:
                    f.write(part.get_payload(decode=True))
                break
            with open(os.path.join(outdir, "message-%d.json" % n), "w") as f:
                json.dump({"size": len(raw)}, f)
    connection.close()
