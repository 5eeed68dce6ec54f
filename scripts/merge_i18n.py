#!/usr/bin/env python3
"""Folds data/i18n/pending/*.json (same shape as translations.json: locale -> key -> text) into
data/i18n/translations.json, keeping the table's order and appending new keys, then removes them
(--keep leaves them in place, so a branch can carry its keys both ways until it is merged)."""
import json, pathlib, sys
root = pathlib.Path(__file__).resolve().parent.parent / "data" / "i18n"
table_path = root / "translations.json"
table = json.loads(table_path.read_text(encoding="utf-8"), object_pairs_hook=dict)
pending = sorted((root / "pending").glob("*.json")) if (root / "pending").is_dir() else []
for p in pending:
    frag = json.loads(p.read_text(encoding="utf-8"))
    for loc, keys in frag.items():
        if loc not in table:
            sys.exit(f"{p.name}: unknown locale {loc}")
        table[loc].update(keys)
table_path.write_text(json.dumps(table, ensure_ascii=False, indent=2) + "\n", encoding="utf-8")
if "--keep" not in sys.argv[1:]:
    for p in pending:
        p.unlink()
print(f"merged {len(pending)} file(s)")
