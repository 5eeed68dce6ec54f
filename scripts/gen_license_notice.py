#!/usr/bin/env python3
"""Writes data/licenses/third_party_notices.json from the Debian copyright files of the
libraries the game links (machine-readable copyright format 1.0).

Each component lists the parts of its packages' copyright files that ship in the library
itself (the patterns below), with their licence names and copyright lines as Debian gives them.
The toolkit's own licence text comes from /usr/share/common-licenses.

    python3 scripts/gen_license_notice.py [--out FILE]
"""

import argparse
import fnmatch
import json
import os
import sys

DOC = "/usr/share/doc"
# The toolkit is the notice's head; the rest follow in this order.
ENGINE = {"name": "Qt 6", "license": "GNU Lesser General Public License v3",
          "license_file": "/usr/share/common-licenses/LGPL-3"}
COMPONENTS = [
    # name, [(package, file patterns whose stanzas count)]
    ("Qt 6", [("libqt6core6", ["*"]), ("libqt6multimedia6", ["*"])]),
    ("QCoro", [("libqcoro6core0", ["*"])]),
    ("zlib", [("zlib1g", ["*"])]),
    ("nlohmann-json", [("nlohmann-json3-dev", ["*", "include/*"])]),
    ("OpenSSL", [("libssl3", ["*"])]),
]


def stanzas(path):
    """The paragraphs of a copyright file as dicts of field -> list of lines."""
    out, cur, field = [], {}, None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if not line.strip():
                if cur:
                    out.append(cur)
                cur, field = {}, None
                continue
            if line[0] in " \t":
                if field:
                    cur[field].append(line.strip())
                continue
            name, _, value = line.partition(":")
            field = name.strip()
            cur[field] = [value.strip()] if value.strip() else []
    if cur:
        out.append(cur)
    return out


def parts_of(package, patterns):
    path = os.path.join(DOC, package, "copyright")
    parts = []
    for st in stanzas(path):
        files = " ".join(st.get("Files", [])).split()
        if not files or "License" not in st:
            continue
        if not any(f == p or (p != "*" and fnmatch.fnmatch(f, p)) for f in files for p in patterns):
            continue
        lic = st["License"][0] if st["License"] else ""
        parts.append({"files": files, "license": lic, "copyright": [c for c in st.get("Copyright", []) if c]})
    if not parts:
        sys.exit(f"no parts found in {path}")
    return parts


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "data", "licenses",
                                                  "third_party_notices.json"))
    args = ap.parse_args()
    with open(ENGINE["license_file"], encoding="utf-8") as f:
        engine_text = f.read().strip()
    doc = {
        "engine": {"name": ENGINE["name"], "license": ENGINE["license"], "license_text": engine_text},
        "components": [{"name": name, "parts": [p for pkg, pats in srcs for p in parts_of(pkg, pats)]}
                       for name, srcs in COMPONENTS],
    }
    with open(args.out, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
