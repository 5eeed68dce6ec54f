#!/usr/bin/env python3
"""Two game processes (QDR_ARENA_BOT=1) play one online arena room against one fake backend; their
final digests and winners must agree, and `qdr arena replay` of the dumped room must agree too.
Runs plain, with a tampered delivery, with a dropped reply, with one client quitting at action 6
and restarting on the same user folder, and with the room called off in the draft, in the battle and
after a resync, where each client must end in the lobby showing the notice once.

usage: arena_two_clients.py GAME FAKE_BACKEND QDR WORK_DIR"""

import json
import os
import re
import shutil
import subprocess
import sys
import urllib.request


ABORT_NOTICE = "The match was called off."


def post(port, op, body):
    req = urllib.request.Request(f"http://127.0.0.1:{port}/_fake/{op}", data=json.dumps(body).encode(),
                                 headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=10) as r:
        return json.loads(r.read().decode() or "{}")


def bot_env(port, user_dir, extra=None):
    env = dict(os.environ)
    env.update({"QDR_BACKEND_GATEWAYS": f"http://127.0.0.1:{port}/gw1,http://127.0.0.1:{port}/gw2",
                "QDR_BACKEND_ALLOW_HTTP_LOOPBACK": "1", "QDR_ONLINE_WAIT_SCALE": "0.05", "QDR_ARENA_BOT": "1",
                "QT_QPA_PLATFORM": "offscreen", "QDR_HAS_DISPLAY": "1", "QDR_USER_DIR": user_dir})
    env.pop("QDR_ARENA_BOT_QUIT_AT_SEQ", None)
    env.update(extra or {})
    return env


def bot_line(out):
    lines = [l for l in out.splitlines() if l.startswith("arena_bot ")]
    return lines[-1] if lines else ""


def fields(line):
    return dict(re.findall(r"(\w+)=(\S*)", line))


def run_case(game, fake, qdr, work, name, faults, quit_at=None):
    case = os.path.join(work, name)
    shutil.rmtree(case, ignore_errors=True)
    os.makedirs(os.path.join(case, "a"))
    os.makedirs(os.path.join(case, "b"))
    backend = subprocess.Popen([fake, "--port", "0", "--idle-sec", "120"], stdout=subprocess.PIPE, text=True)
    try:
        port = int(re.search(r"port=(\d+)", backend.stdout.readline()).group(1))
        for f in faults:
            post(port, "room", f)
        a_extra = {"QDR_ARENA_BOT_QUIT_AT_SEQ": str(quit_at)} if quit_at else None
        a = subprocess.Popen([game], env=bot_env(port, os.path.join(case, "a"), a_extra), stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)
        b = subprocess.Popen([game], env=bot_env(port, os.path.join(case, "b")), stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)
        a_out = a.communicate(timeout=300)[0]
        if quit_at:
            if not bot_line(a_out).startswith("arena_bot quit seq="):
                return f"{name}: no quit line: {a_out!r}"
            a = subprocess.Popen([game], env=bot_env(port, os.path.join(case, "a")), stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, text=True)
            a_out = a.communicate(timeout=300)[0]
        b_out = b.communicate(timeout=300)[0]
        la, lb = fields(bot_line(a_out)), fields(bot_line(b_out))
        print(f"{name}: a: {bot_line(a_out)}\n{name}: b: {bot_line(b_out)}")
        if a.returncode != 0 or b.returncode != 0:
            return f"{name}: exit {a.returncode}/{b.returncode}"
        if any(f["op"] == "abort" for f in faults):
            for who, line in (("a", bot_line(a_out)), ("b", bot_line(b_out))):
                f = fields(line)
                if not line.startswith("arena_bot lobby ") or f.get("notices") != "1" or f.get("dialogs") != "0" \
                        or not line.endswith(" notice=" + ABORT_NOTICE):
                    return f"{name}: {who} was not told once: {line!r}"
            if any(f["op"] == "tamper" for f in faults) and "0" == la.get("resyncs") == lb.get("resyncs"):
                return f"{name}: the tamper was never noticed"
            return None
        if not la.get("digest") or la.get("digest") != lb.get("digest") or la.get("winner") != lb.get("winner"):
            return f"{name}: the clients disagree"
        if {la.get("side"), lb.get("side")} != {"0", "1"}:
            return f"{name}: sides {la.get('side')} {lb.get('side')}"
        if faults and any(f["op"] == "tamper" for f in faults) and la.get("resyncs") == "0" == lb.get("resyncs"):
            return f"{name}: the tamper was never noticed"
        room_id = la.get("room")
        room = post(port, "dump", {})["arena_rooms"][room_id]
        room_file = os.path.join(case, "room.json")
        with open(room_file, "w") as f:
            json.dump(room, f)
        rep = subprocess.run([qdr, "arena", "replay", "--room", room_id, room_file], capture_output=True, text=True)
        print(f"{name}: replay: {rep.stdout.strip()}")
        rf = fields(rep.stdout)
        if rep.returncode != 0 or rf.get("digest") != la.get("digest") or rf.get("winner") != la.get("winner"):
            return f"{name}: the replay disagrees"
        return None
    finally:
        backend.kill()
        backend.wait()


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    game, fake, qdr, work = sys.argv[1:]
    cases = [("plain", [], None), ("tamper", [{"op": "tamper", "seq": 5}], None),
             ("drop_reply", [{"op": "drop_reply", "seq": 6}], None), ("quit_at_6", [], 6),
             ("abort_draft", [{"op": "abort", "seq": 1}], None), ("abort_battle", [{"op": "abort", "seq": 7}], None),
             ("abort_after_resync", [{"op": "tamper", "seq": 5}, {"op": "abort", "seq": 9}], None)]
    problems = [p for p in (run_case(game, fake, qdr, work, *c) for c in cases) if p]
    for p in problems:
        print("problem", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
