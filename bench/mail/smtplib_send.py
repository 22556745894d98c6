"""The peer of mail_bench: Python's smtplib and email package send the same
file as the attachment of one message.

  smtplib_send.py HOST PORT FILE
"""
import os
import smtplib
import sys
import time
from email.message import EmailMessage

host, port, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
start = time.monotonic()
message = EmailMessage()
message["From"] = "bench@example.org"
message["To"] = "receiver@example.org"
message["Subject"] = "bench"
message.set_content("attached")
with open(path, "rb") as f:
    message.add_attachment(f.read(), maintype="application", subtype="octet-stream",
                           filename=os.path.basename(path))
with smtplib.SMTP(host, port) as client:
    client.send_message(message)
print("sent in %.3f s" % (time.monotonic() - start))
