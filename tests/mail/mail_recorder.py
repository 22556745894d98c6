"""A desktop mail client for the hand-off tests: set as the "mailto"
handler, it writes what it was handed to OUTFILE as JSON, and whether each
attachment exists while it runs.

  mail_recorder.py OUTFILE MAILTO-URI
"""
import json
import os
import sys
import urllib.parse

uri = sys.argv[2]
address, _, query = uri[len("mailto:"):].partition("?")
fields = urllib.parse.parse_qs(query, keep_blank_values=True)
to = [urllib.parse.unquote(address)] if address else []
to += fields.get("to", [])
attachments = []
for path in fields.get("attach", []):
    if path.startswith("file://"):
        path = urllib.parse.unquote(path[len("file://"):])
    exists = os.path.isfile(path)
    attachments.append({"path": path, "exists": exists, "size": os.path.getsize(path) if exists else -1})
with open(sys.argv[1], "w") as f:
    json.dump({"to": to, "cc": fields.get("cc", []), "bcc": fields.get("bcc", []),
               "subject": fields.get("subject", [""])[0], "body": fields.get("body", [""])[0],
               "attachments": attachments}, f)
