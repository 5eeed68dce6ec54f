#!/usr/bin/env python3
"""Fails when a screen under src/ui reaches past the rules' surface.

Screens hold const references to WorldTurnSim and HexCombatSim and read through accessors, quotes and typed results.
Two things give a screen away when it does not:
  1. indexing raw records: `<obj>.players[...]`, `<obj>->hubs.at(...)` and the like;
  2. calling a rules method whose name starts with an underscore: on an object named like a rules object
     (sim, world, campaign, battle, combat, ...), on a name declared in the same file as a WorldTurnSim or
     HexCombatSim reference, pointer or shared_ptr, or as WorldTurnSim::_x / HexCombatSim::_x.
A widget's own `_private` members are not matched: plain `_x(...)`, `this->_x(...)` and calls on other names are fine.
And a few more a screen never does:
  3. assigning to a rules field (`world.game_day = 3`, `sim->finished = true`): state changes through named actions;
  4. reaching a raw record through `player()` / `hub()` or writing a record by key (`(*rec)["x"]`);
  5. reading the held day's `pending_ai_*` fields: the day flow says which battle waits;
  6. including `ui/shell/...` from another room: the kit is the one shared room;
  7. `setStyleSheet` or `QTimer` outside the kit: looks come from StyleBox, time from the FrameDriver
     (STYLE_SHEET_STAND_INS lists the placeholder panels that still use a sheet until their screens land);
  8. a screen room (battle, world, town, hero, arena, menus) including anything but its own room, the kit, the
     cards room, src/sim, src/data and src/platform; the cards room includes no screen room either.
     CROSS_ROOM_ALLOWANCES names the links between screen rooms that remain for now, each with its reason; an
     allowance that no longer matches an include is a problem too, so the list only shrinks.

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

# The placeholder panels drawn with a style sheet until their screens replace them (paths under src/ui).
STYLE_SHEET_STAND_INS = {"arena/lobby_settings_view.cpp"}

SCREEN_ROOMS = ("battle", "world", "town", "hero", "arena", "menus")
SHARED_ROOMS = ("kit", "cards")
# What a screen room may include outside src/ui; the cards room may also read the art tables.
SCREEN_OUTSIDE_UI = ("sim", "data", "platform")
CARDS_OUTSIDE_UI = SCREEN_OUTSIDE_UI + ("art",)

# The includes between screen rooms that stay until the kit's screen services replace them:
# (file under src/ui, included header) -> why it is still there.
CROSS_ROOM_ALLOWANCES = {
    ("battle/battle_hud_result.cpp", "ui/arena/lobby_settings_view.h"):
        "the battle result tells the lobby which arena room to forget until the kit's screen context does",
    ("battle/battle_hud.cpp", "ui/arena/arena_session.h"):
        "BattleHud reads the online room and its turn clock from the arena until the kit's screen context answers",
    ("battle/battle_hud_result.cpp", "ui/arena/arena_session.h"):
        "the battle result reads the online room and finish reason until the kit's screen context answers",
    ("battle/battle_start.cpp", "ui/arena/arena_session.h"):
        "the battle start hands online battles to the arena session until the kit's screen context does",
    ("battle/battle_hud.cpp", "ui/world/world_map_view.h"):
        "BattleHud reaches the campaign through the world view until CampaignSession is the one way",
    ("battle/battle_hud_result.cpp", "ui/world/world_map_view.h"):
        "the battle result returns to the world view until CampaignSession is the one way",
    ("town/town_mode.cpp", "ui/world/world_map_view.h"):
        "TownMode refreshes the world view on leaving until the shell's mode switch takes it",
    ("arena/arena_session_room.cpp", "ui/battle/hex_battle_view.h"):
        "the arena room drives the online battle board until the kit's screen context carries it",
    ("arena/arena_bot.cpp", "ui/battle/hex_battle_view.h"):
        "the arena bot reads the battle board until the kit's screen context carries it",
}

RULES_TYPES = r"(?:WorldTurnSim|HexCombatSim)"
RAW_RECORDS = re.compile(r"(?:\.|->)\s*(players|hubs)\s*(?:\[|\.at\s*\(|\.front\s*\(|\.back\s*\()")
SIM_NAMED_CALL = re.compile(
    r"\b(\w*(?:sim|world|campaign|battle|combat|rules)\w*)\s*(?:\(\s*\))?\s*(?:\.|->)\s*(_[a-z]\w*)\s*\(", re.I)
STATIC_CALL = re.compile(RULES_TYPES + r"\s*::\s*(_[a-z]\w*)\s*\(")
TYPED_NAME = re.compile(
    RULES_TYPES + r"\s*(?:const\s*)?[&*]+\s*(?:const\s*)?(\w+)|"
    r"(?:shared_ptr|unique_ptr|QPointer|weak_ptr)\s*<\s*(?:const\s+)?" + RULES_TYPES + r"\s*>\s*&?\s*(\w+)")
SCREEN_SUFFIXES = ("view", "canvas", "modal", "overlay", "panel", "dialog")
RULES_NAME = r"\w*(?:sim|world|campaign|battle|combat|rules)\w*"
FIELD_WRITE = r"\s*(?:\.|->)\s*([a-z]\w*)\s*(?:=(?!=)|\+=|-=|\*=|/=|%=|\|=|&=|\+\+|--)"
NAMED_FIELD_WRITE = re.compile(r"\b(" + RULES_NAME + r")(?:\s*\(\s*\))?" + FIELD_WRITE, re.I)
NAMED_RECORD_CALL = re.compile(r"\b(" + RULES_NAME + r")(?:\s*\(\s*\))?\s*(?:\.|->)\s*(player|hub)\s*\(", re.I)
RECORD_BY_KEY = re.compile(r"\(\s*\*\s*\w+\s*\)\s*\[\s*\"")
HELD_DAY = re.compile(r"\bpending_ai_\w+")
SHELL_INCLUDE = re.compile(r'^\s*#\s*include\s*"ui/shell/', re.M)
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"(([^"/]+)/(?:([^"/]+)/)?[^"]*)"', re.M)
KIT_ONLY = re.compile(r"\bsetStyleSheet\s*\(|\bQTimer\b")
COMMENT = re.compile(r"//.*?$|/\*.*?\*/", re.S | re.M)
STRING = re.compile(r'"(?:\\.|[^"\\])*"')


def strip(text):
    # Comments and string literals never count; keep the line breaks so line numbers stay right.
    text = COMMENT.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    return STRING.sub('""', text)


def is_screen_name(name):
    # A screen named after what it shows (battle_view, world_canvas) is not the rules.
    return name.lower().endswith(SCREEN_SUFFIXES)


def room_problems(raw, code, path):
    """The rules that depend on where a file lives (`path` relative to src/ui, "" when unknown)."""
    out = []
    room = path.split("/")[0] if "/" in path else ""
    if room and room != "shell":
        for m in SHELL_INCLUDE.finditer(raw):
            out.append((raw.count("\n", 0, m.start()) + 1, "ui/shell include from the %s room" % room))
    if room in SCREEN_ROOMS or room == "cards":
        out += include_problems(raw, path, room)
    if room != "kit" and path not in STYLE_SHEET_STAND_INS:
        for no, line in enumerate(code.split("\n"), 1):
            for m in KIT_ONLY.finditer(line):
                out.append((no, "%s outside the kit" % m.group(0).rstrip("( ")))
    return out


def include_problems(raw, path, room):
    """Includes from a screen room or the cards room that reach past the shared rooms."""
    out = []
    outside = CARDS_OUTSIDE_UI if room == "cards" else SCREEN_OUTSIDE_UI
    for m in QUOTED_INCLUDE.finditer(raw):
        header, top, sub = m.group(1), m.group(2), m.group(3)
        no = raw.count("\n", 0, m.start()) + 1
        if top != "ui":
            if top not in outside:
                out.append((no, "%s/ include from the %s room" % (top, room)))
            continue
        if sub in (room, "shell") + SHARED_ROOMS:
            continue  # the shell has its own rule
        if room == "cards" or (path, header) not in CROSS_ROOM_ALLOWANCES:
            out.append((no, "ui/%s include from the %s room (go through the kit or the cards room)" % (sub, room)))
    return out


def problems_in(text, path=""):
    code = strip(text)
    typed = {m.group(1) or m.group(2) for m in TYPED_NAME.finditer(code)}
    typed.discard(None)
    typed_call = typed_write = typed_record = None
    if typed:
        names = "|".join(sorted(re.escape(n) for n in typed))
        typed_call = re.compile(r"\b(" + names + r")\s*(?:\.|->)\s*(_[a-z]\w*)\s*\(")
        typed_write = re.compile(r"\b(" + names + r")" + FIELD_WRITE)
        typed_record = re.compile(r"\b(" + names + r")\s*(?:\.|->)\s*(player|hub)\s*\(")
    out = []
    for no, line in enumerate(code.split("\n"), 1):
        for m in RAW_RECORDS.finditer(line):
            out.append((no, "raw %s record" % m.group(1)))
        found = set()
        for m in SIM_NAMED_CALL.finditer(line):
            if not is_screen_name(m.group(1)):
                found.add(m.group(2))
        for m in NAMED_FIELD_WRITE.finditer(line):
            if not is_screen_name(m.group(1)):
                out.append((no, "write to rules field %s" % m.group(2)))
        if typed_write:
            for m in typed_write.finditer(line):
                out.append((no, "write to rules field %s" % m.group(2)))
        for m in NAMED_RECORD_CALL.finditer(line):
            if not is_screen_name(m.group(1)):
                out.append((no, "raw record through %s()" % m.group(2)))
        if typed_record:
            for m in typed_record.finditer(line):
                out.append((no, "raw record through %s()" % m.group(2)))
        for m in RECORD_BY_KEY.finditer(line):
            out.append((no, "record written by key"))
        for m in HELD_DAY.finditer(line):
            out.append((no, "held-day field %s outside the day flow" % m.group(0)))
        for m in STATIC_CALL.finditer(line):
            found.add(m.group(1))
        if typed_call:
            for m in typed_call.finditer(line):
                found.add(m.group(2))
        for name in sorted(found - ALLOWED):
            out.append((no, "rules method %s" % name))
    # Each finding once, in line order (a typed name may also match by its name).
    return sorted(set(out) | set(room_problems(text, code, path)))


def check(root):
    bad = 0
    used = set()
    for base, _, files in os.walk(root):
        for f in sorted(files):
            if not f.endswith((".cpp", ".h")):
                continue
            path = os.path.join(base, f)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as fh:
                text = fh.read()
            for m in QUOTED_INCLUDE.finditer(text):
                used.add((rel, m.group(1)))
            for no, what in problems_in(text, rel):
                print("%s:%d: a screen reaches past the rules' surface: %s" % (path, no, what))
                bad += 1
    for rel, header in sorted(set(CROSS_ROOM_ALLOWANCES) - used):
        print("%s: the allowance for %s matches no include any more; remove it from CROSS_ROOM_ALLOWANCES"
              % (rel, header))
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
        "w_sim.pending_day_settlement = false;",
        "void f(WorldTurnSim& w) { w.game_day += 1; }",
        "world_sim.player(2);",
        "if (ojson* rec = find(2)) (*rec)[\"hero_alive\"] = false;",
        "if (world.pending_ai_sanctum_challenge_pid > 0) raise();",
        ("world/world_map_canvas.cpp", '#include "ui/shell/main_app.h"'),
        ("battle/battle_hud.cpp", "setStyleSheet(\"color: red\");"),
        ("town/town_view_extra.cpp", "QTimer::singleShot(0, this, [] {});"),
        ("town/town_view.cpp", "_title->setStyleSheet(\"color: #FFF\");"),
        ("hero/hero_inspector_modal.cpp", '#include "ui/battle/hex_battle_view.h"'),
        ("battle/battle_hud.cpp", '#include "ui/town/town_view.h"'),
        ("menus/settings_modal.cpp", '#include "app/app_main.h"'),
        ("cards/unit_pose.cpp", '#include "ui/battle/battle_motion.h"'),
        ("battle/battle_hud.cpp", '#include "ui/hero/skill_book_modal.h"'),
        ("world/world_mode.cpp", '#include "ui/menus/save_slots_modal.h"'),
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
        "const bool same = world.game_day == day; battle_view->player_side = 1;",
        "world.drop_pending_ai_assault(); if (world.has_pending_ai_battle()) next();",
        "const PlayerView v = world.player_view(2); hub_view->hub(3);",
        "if ((*subs)[i].is_string()) n++;",
        ("shell/main_app.cpp", '#include "ui/shell/shell_mode.h"'),
        ("kit/style_box.cpp", "QTimer t; w->setStyleSheet(QString());"),
        ("arena/lobby_settings_view.cpp", "_title->setStyleSheet(\"color: #FFF\");"),
        ("hero/hero_inspector_modal.cpp",
         '#include "ui/cards/unit_details.h"\n#include "ui/kit/canvas.h"\n#include "ui/hero/law_tree_modal.h"\n'
         '#include "sim/campaign/world_turn_sim.h"\n#include "data/json_util.h"\n#include "platform/locale_mgr.h"'),
        ("arena/arena_bot.cpp", '#include "ui/battle/hex_battle_view.h"'),
        ("cards/unit_pose.h", '#include "art/unit_rigs.h"\n#include "ui/kit/mesh.h"'),
    ]
    ok = True
    def row(r):
        return r if isinstance(r, tuple) else ("", r)

    for path, s in map(row, flagged):
        if not problems_in(s, path):
            print("not flagged: " + path + " " + s)
            ok = False
    for path, s in map(row, clean):
        if problems_in(s, path):
            print("falsely flagged: " + path + " " + s + " " + str(problems_in(s, path)))
            ok = False
    print("self-test " + ("passed" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--self-test":
        sys.exit(self_test())
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "ui")
    sys.exit(check(root))
