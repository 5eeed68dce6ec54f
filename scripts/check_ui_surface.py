#!/usr/bin/env python3
"""Fails when a screen under src/ui reaches past the rules' surface.

Screens hold const references to WorldTurnSim and HexCombatSim and read through accessors, quotes and typed results.
Two things give a screen away when it does not:
  1. indexing raw records: `<obj>.players[...]`, `<obj>->hubs.at(...)` and the like;
  2. calling a rules method whose name starts with an underscore: on an object named like a rules object
     (sim, world, campaign, battle, combat, ...), on a name declared in the same file as a WorldTurnSim or
     HexCombatSim reference, pointer or shared_ptr, or as WorldTurnSim::_x / HexCombatSim::_x.
A widget's own `_private` members are not matched: plain `_x(...)`, `this->_x(...)` and calls on other names are fine.

ALLOWED lists the underscore calls a screen is meant to make (method names; add one only when the rules for that
screen name the call).

usage: check_ui_surface.py [SRC_UI_DIR]   (default: src/ui beside this script)
       check_ui_surface.py --self-test
"""
import os
import re
import sys

# Named for the screens: a stack's speed this round and its hit points (battle view), an army's value and a
# player's field army value (world panels).
ALLOWED = {"_eff_speed", "_stack_total_hp", "_army_value", "_estimate_army_power",
           # the encounter road: a rival or route guard with no army of its own fights a starter army
           "_default_starter_army"}

RULES_TYPES = r"(?:WorldTurnSim|HexCombatSim)"
RAW_RECORDS = re.compile(r"(?:\.|->)\s*(players|hubs)\s*(?:\[|\.at\s*\(|\.front\s*\(|\.back\s*\()")
SIM_NAMED_CALL = re.compile(
    r"\b(\w*(?:sim|world|campaign|battle|combat|rules)\w*)\s*(?:\(\s*\))?\s*(?:\.|->)\s*(_[a-z]\w*)\s*\(", re.I)
STATIC_CALL = re.compile(RULES_TYPES + r"\s*::\s*(_[a-z]\w*)\s*\(")
TYPED_NAME = re.compile(
    RULES_TYPES + r"\s*(?:const\s*)?[&*]+\s*(?:const\s*)?(\w+)|"
    r"(?:shared_ptr|unique_ptr|QPointer|weak_ptr)\s*<\s*(?:const\s+)?" + RULES_TYPES + r"\s*>\s*&?\s*(\w+)")
SCREEN_SUFFIXES = ("view", "canvas", "modal", "overlay", "panel", "dialog")
COMMENT = re.compile(r"//.*?$|/\*.*?\*/", re.S | re.M)
STRING = re.compile(r'"(?:\\.|[^"\\])*"')


def strip(text):
    # Comments and string literals never count; keep the line breaks so line numbers stay right.
    text = COMMENT.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    return STRING.sub('""', text)


def problems_in(text):
    code = strip(text)
    typed = {m.group(1) or m.group(2) for m in TYPED_NAME.finditer(code)}
    typed.discard(None)
    typed_call = None
    if typed:
        names = "|".join(sorted(re.escape(n) for n in typed))
        typed_call = re.compile(r"\b(" + names + r")\s*(?:\.|->)\s*(_[a-z]\w*)\s*\(")
    out = []
    for no, line in enumerate(code.split("\n"), 1):
        for m in RAW_RECORDS.finditer(line):
            out.append((no, "raw %s record" % m.group(1)))
        found = set()
        for m in SIM_NAMED_CALL.finditer(line):
            # A screen named after what it shows (battle_view, world_canvas) is not the rules.
            if not m.group(1).lower().endswith(SCREEN_SUFFIXES):
                found.add(m.group(2))
        for m in STATIC_CALL.finditer(line):
            found.add(m.group(1))
        if typed_call:
            for m in typed_call.finditer(line):
                found.add(m.group(2))
        for name in sorted(found - ALLOWED):
            out.append((no, "rules method %s" % name))
    return out


def check(root):
    bad = 0
    for base, _, files in os.walk(root):
        for f in sorted(files):
            if not f.endswith((".cpp", ".h")):
                continue
            path = os.path.join(base, f)
            with open(path, encoding="utf-8", errors="replace") as fh:
                for no, what in problems_in(fh.read()):
                    print("%s:%d: a screen reaches past the rules' surface: %s" % (path, no, what))
                    bad += 1
    if bad:
        print("%d problem(s); read through accessors and typed results, or allow-list a call its rules name" % bad)
    return 1 if bad else 0


def self_test():
    flagged = [
        "int n = sim.players[0].size();",
        "auto& h = _sim->hubs.at(2);",
        "const auto& r = world().players[i];",
        "campaign->_run_ai_turns();",
        "m_battle._apply_damage(1);",
        "WorldTurnSim::_check_world(w, 2);",
        "void f(const WorldTurnSim& w) { w._hub_cell(1); }",
        "std::shared_ptr<HexCombatSim> arena; void g() { arena->_end_turn(); }",
    ]
    clean = [
        "_layout->addWidget(x); _refresh(); this->_update_labels();",
        "const PlayerView p = sim.player_view(0); sim.is_revealed(c);",
        "std::vector<QString> players; players[0] = name;",
        "// sim._hidden() in a comment",
        'label->setText("sim._x()");',
        "_panel->_private_helper();",
        "m_players_list[0]; hubs_model[1];",
        "battle_view->_post_action(); world_view->_show_chest_dialog();",
    ]
    ok = True
    for s in flagged:
        if not problems_in(s):
            print("not flagged: " + s)
            ok = False
    for s in clean:
        if problems_in(s):
            print("falsely flagged: " + s + " " + str(problems_in(s)))
            ok = False
    print("self-test " + ("passed" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--self-test":
        sys.exit(self_test())
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "ui")
    sys.exit(check(root))
