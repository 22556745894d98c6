"""SMTP servers on loopback for the mail tests.

  smtp_server.py receive OUTDIR [--starttls CERT KEY] [--tls CERT KEY]
                 [--auth USER PASSWORD [--no-plain]] [--defer]
      A real server (aiosmtpd). Every message it accepts is written to
      OUTDIR as message-N.json: the envelope, whether EHLO was used, the
      login mechanism, the headers and text as Python's email package
      decodes them, and each attachment's name, type and saved file.
      --defer accepts each message before decoding it, so that a sender's
      time does not include the decoding (the benchmark's setting).

  smtp_server.py script SCENARIO OUTDIR
      A server that misbehaves as SCENARIO says; the lines it received go
      to OUTDIR/received.txt.

Both print the port they listen on (chosen by the system) as their first line.
"""
import asyncio
import email
import email.policy
import json
import os
import socket
import ssl
import sys
import time


def receive(outdir, args):
    from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

    tls_context = None
    implicit = None
    user = password = None
    exclude = []
    defer = False
    i = 0
    while i < len(args):
        if args[i] in ("--starttls", "--tls"):
            context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            context.load_cert_chain(args[i + 1], args[i + 2])
            if args[i] == "--starttls":
                tls_context = context
            else:
                implicit = context
            i += 3
        elif args[i] == "--auth":
            user, password = args[i + 1], args[i + 2]
            i += 3
        elif args[i] == "--no-plain":
            exclude.append("PLAIN")
            i += 1
        elif args[i] == "--defer":
            defer = True
            i += 1
        else:
            raise SystemExit("unknown option " + args[i])

    count = [0]
    logins = {}

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            count[0] += 1
            if defer:
                asyncio.get_running_loop().call_soon(self.record, count[0], server, session, envelope)
            else:
                self.record(count[0], server, session, envelope)
            return "250 OK"

        def record(self, n, server, session, envelope):
            raw = envelope.original_content or envelope.content
            message = email.message_from_bytes(raw, policy=email.policy.default)
            body = message.get_body(("plain",))
            attachments = []
            for k, part in enumerate(message.iter_attachments()):
                path = os.path.join(outdir, "message-%d-attachment-%d" % (n, k))
                with open(path, "wb") as f:
                    f.write(part.get_payload(decode=True))
                attachments.append({"name": part.get_filename(), "type": part.get_content_type(), "file": path})
            record = {
                "mail_from": envelope.mail_from,
                "rcpt_tos": envelope.rcpt_tos,
                "extended": bool(session.extended_smtp),
                "hello": session.host_name,
                "tls": server.transport.get_extra_info("ssl_object") is not None,
                "login": logins.get(id(session)),
                "headers": {key: str(value) for key, value in message.items()},
                "text": body.get_content().replace("\r\n", "\n") if body is not None else None,
                "attachments": attachments,
            }
            with open(os.path.join(outdir, "message-%d.eml" % n), "wb") as f:
                f.write(raw)
            with open(os.path.join(outdir, "message-%d.json.part" % n), "w") as f:
                json.dump(record, f)
            os.rename(os.path.join(outdir, "message-%d.json.part" % n), os.path.join(outdir, "message-%d.json" % n))

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user \
            and auth_data.password.decode() == password
        if ok:
            logins[id(session)] = mechanism + ":" + auth_data.login.decode()
        return AuthResult(success=ok, handled=False)

    kwargs = {}
    if tls_context:
        kwargs.update(tls_context=tls_context, require_starttls=True)
    if user is not None:
        kwargs.update(authenticator=authenticator, auth_require_tls=bool(tls_context),
                      auth_exclude_mechanism=exclude)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(
        lambda: SMTP(Handler(), hostname="test.local", loop=loop, **kwargs),
        host="127.0.0.1", port=0, ssl=implicit))
    print(server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


# What a misbehaving server answers: the greeting, then a reply per command
# word (None: say nothing and keep the connection; "close": drop it).
SCENARIOS = {
    "drop-after-mail": {"greeting": "220 test", "MAIL": "close"},
    "reject-rcpt": {"greeting": "220 test", "RCPT": "550 5.1.1 <nobody@example.org>: no such user"},
    "busy-mail": {"greeting": "220 test", "MAIL": "451 4.3.0 try again later"},
    "shutting-down": {"greeting": "421 4.3.2 service not available, closing channel", "then": "close"},
    "reject-data": {"greeting": "220 test", "DOT": "550 5.7.1 message refused (contains 221 in its text)"},
    "silent": {"greeting": None},
    "silent-after-data": {"greeting": "220 test", "DOT": None},
    "not-smtp": {"greeting": "hello, this is no mail server"},
    "multiline-greeting": {"greeting": "220-test first line\r\n220-221 is no code here\r\n220 ready"},
    # A greeting that never ends, a byte every half second.
    "trickle": {"greeting": "trickle"},
}


def script(name, outdir):
    scenario = SCENARIOS[name]
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print(listener.getsockname()[1], flush=True)
    connection, _ = listener.accept()
    received = open(os.path.join(outdir, "received.txt"), "w")

    def say(reply):
        if reply is None:
            return True
        if reply == "trickle":
            try:
                while True:
                    connection.sendall(b"2")
                    time.sleep(0.5)
            except OSError:
                return False
        if reply == "close":
            connection.close()
            return False
        connection.sendall(reply.encode() + b"\r\n")
        return True

    if not say(scenario["greeting"]) or scenario.get("then") == "close":
        connection.close()
        return
    buffer = b""
    in_data = False
    while True:
        chunk = connection.recv(65536)
        if not chunk:
            break
        buffer += chunk
        while b"\r\n" in buffer:
            line, buffer = buffer.split(b"\r\n", 1)
            text = line.decode("utf-8", "replace")
            if in_data:
                if text == ".":
                    in_data = False
                    received.write(".\n")
                    if not say(scenario.get("DOT", "250 accepted")):
                        return
                continue
            received.write(text + "\n")
            received.flush()
            word = text.split(" ")[0].split(":")[0].upper()
            if word == "DATA":
                in_data = True
                say(scenario.get("DATA", "354 go ahead"))
                continue
            if word == "QUIT":
                say("221 bye")
                connection.close()
                return
            default = {"HELO": "250 test", "EHLO": "250 test"}.get(word, "250 OK")
            if not say(scenario.get(word, default)):
                return


if __name__ == "__main__":
    if sys.argv[1] == "receive":
        receive(sys.argv[2], sys.argv[3:])
    else:
        script(sys.argv[2], sys.argv[3])
