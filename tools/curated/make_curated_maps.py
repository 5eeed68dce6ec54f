#!/usr/bin/env python3
"""Builds the built-in curated map pack (data/curated_maps.json).

Each map is laid out from a few numbers: castle cells, the valley radius, ridges,
neutral castles and frontier sites. Every seat sits in a square valley whose rock
ring has one opening, held by its main gate; the ten home sites (three mines, a
vault, six pickups) lie inside. The script checks what it can (connectivity of the
frontier, objects on free cells) and the C++ tests run the seal audit on the pack.

    tools/curated/make_curated_maps.py [OUT]   (default: data/curated_maps.json)
"""

import hashlib
import json
import sys
from collections import deque

PLAIN, ROAD, OBST = 0, 1, 2
CORE = 5

NEU = {
    "CRAWLER": "NEU_T1_CRAWLER", "THIEF": "NEU_T2_THIEF", "SYNTH": "NEU_T3_SYNTH",
    "HALLUCINATION": "NEU_T4_HALLUCINATION", "WORM": "NEU_T5_WORM", "WRAITH": "NEU_T6_WRAITH",
    "LEVIATHAN": "NEU_T7_LEVIATHAN",
}


def army(*stacks):
    return [{"unit_id": NEU[u], "count": c} for u, c in stacks]


def key(c):
    return "%d,%d" % c


class Map:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.tiles = [PLAIN] * (w * h)
        self.objects = {}
        self.castles = []
        self.home_sites = []
        self.valley_cells = set()
        self.problems = []

    def inside(self, c):
        return 0 <= c[0] < self.w and 0 <= c[1] < self.h

    def idx(self, c):
        return c[1] * self.w + c[0]

    def tile(self, c):
        return self.tiles[self.idx(c)]

    def set_tile(self, c, t):
        if self.inside(c):
            self.tiles[self.idx(c)] = t

    def put_frontier(self, c, rec):
        self.put(c, rec, True)

    def put(self, c, rec, frontier=False):
        problem = None
        if not self.inside(c):
            problem = "off the map"
        elif key(c) in self.objects:
            problem = "cell taken"
        elif frontier and c in self.valley_cells:
            problem = "inside a valley"
        if problem:
            self.problems.append("%s at %s: %s" % (rec["type"], c, problem))
            return
        if self.tile(c) == OBST:
            # A ridge gives way to a site; valley rings are never placed on (checked above).
            self.set_tile(c, PLAIN)
        rec = dict(rec)
        t = rec.pop("type")
        self.objects[key(c)] = dict({"type": t, "pos": [c[0], c[1]]}, **rec)


def cheb(a, b):
    return max(abs(a[0] - b[0]), abs(a[1] - b[1]))


def bfs_path(m, start, goal, blocked):
    prev = {start: None}
    q = deque([start])
    while q:
        cur = q.popleft()
        if cur == goal:
            break
        for d in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            n = (cur[0] + d[0], cur[1] + d[1])
            if not m.inside(n) or n in prev or n in blocked or m.tile(n) == OBST:
                continue
            prev[n] = cur
            q.append(n)
    if goal not in prev:
        raise SystemExit("no road from %s to %s" % (start, goal))
    path, cur = [], goal
    while cur is not None:
        path.append(cur)
        cur = prev[cur]
    return path[::-1]


def build(spec):
    w, h, r = spec["width"], spec["height"], spec["radius"]
    m = Map(w, h)
    centre = (w // 2, h // 2)
    castles = spec["castles"]
    m.castles = castles

    # Valleys: a rock ring at Chebyshev distance r, open only at the gate facing the centre.
    gates = []
    for i, c in enumerate(castles):
        dx, dy = centre[0] - c[0], centre[1] - c[1]
        if abs(dx) >= abs(dy):
            gate = (c[0] + (r if dx > 0 else -r), c[1])
        else:
            gate = (c[0], c[1] + (r if dy > 0 else -r))
        gates.append(gate)
        for y in range(c[1] - r, c[1] + r + 1):
            for x in range(c[0] - r, c[0] + r + 1):
                cell = (x, y)
                if not m.inside(cell):
                    continue
                m.valley_cells.add(cell)
                if cheb(cell, c) == r and cell != gate:
                    m.set_tile(cell, OBST)

    # Ridges in the frontier.
    for (a, b) in spec.get("ridges", []):
        x0, y0 = a
        x1, y1 = b
        steps = max(abs(x1 - x0), abs(y1 - y0))
        for s in range(steps + 1):
            cell = (x0 + round((x1 - x0) * s / steps), y0 + round((y1 - y0) * s / steps))
            if cell not in m.valley_cells:
                m.set_tile(cell, OBST)

    # Roads: castle to its gate, then out to the centre around the valleys.
    for i, c in enumerate(castles):
        g = gates[i]
        inner = bfs_path(m, c, g, set(m.valley_cells) - {v for v in m.valley_cells if cheb(v, c) <= r})
        for cell in inner:
            m.set_tile(cell, ROAD)
        out = (g[0] + (g[0] - c[0]) // r, g[1] + (g[1] - c[1]) // r)
        road = bfs_path(m, out, centre, m.valley_cells)
        for cell in [g] + road:
            m.set_tile(cell, ROAD)

    # Seats: castle, gate, home sites.
    faction_rare = "SIL"
    for i, c in enumerate(castles):
        g = gates[i]
        m.put(c, {"type": "CASTLE", "hub_id": i, "owner_id": i, "cleared": True})
        m.put(g, {"type": "GATE_GUARD", "name_key": "UI_GATE_GUARD", "reward_cap": 1500, "zoc": True,
                  "is_gate": True, "owner_zone": i, "gate_role": "MAIN", "cleared": False,
                  "guard_unit": NEU["SYNTH"], "guard_army": army(("SYNTH", 24), ("WORM", 2), ("HALLUCINATION", 1))})
        # Home sites on free interior cells, nearest the castle first, off the road and the gate's zone.
        zoc = {(g[0] + d[0], g[1] + d[1]) for d in ((1, 0), (-1, 0), (0, 1), (0, -1))}
        free = [(x, y) for y in range(c[1] - r + 1, c[1] + r) for x in range(c[0] - r + 1, c[0] + r)
                if m.inside((x, y)) and (x, y) != c and (x, y) not in zoc and m.tile((x, y)) == PLAIN
                and cheb((x, y), c) >= 2]
        free.sort(key=lambda p: ((p[0] - c[0]) ** 2 + (p[1] - c[1]) ** 2, p[1], p[0]))
        # Spread the sites: take every other candidate.
        cells = free[::2][:10]
        if len(cells) < 10:
            cells = free[:10]
        assert len(cells) == 10, ("valley too small", c)
        sites = [
            {"type": "MINE", "res_type": "PWR", "daily_amt": 2, "owner_id": -1, "guard_unit": NEU["CRAWLER"],
             "guard_army": army(("CRAWLER", 28), ("THIEF", 4)), "cleared": False},
            {"type": "MINE", "res_type": "STL", "daily_amt": 2, "owner_id": -1, "guard_unit": NEU["THIEF"],
             "guard_army": army(("THIEF", 11)), "cleared": False},
            {"type": "MINE", "res_type": faction_rare, "daily_amt": 1, "owner_id": -1, "guard_unit": NEU["SYNTH"],
             "guard_army": army(("SYNTH", 9)), "cleared": False},
            {"type": "VAULT", "name_key": "VAULT_DATA_CACHE", "guard_unit": NEU["CRAWLER"],
             "guard_army": army(("CRAWLER", 20), ("THIEF", 10)), "reward_cap": 1500, "reward_rare": "SIL",
             "reward_rare_amt": 3, "relic_rarity": "COMMON", "relic_drops": 1, "cleared": False},
            {"type": "PICKUP_CHEST", "reward_cap": 1500, "reward_xp": 1000, "cleared": False},
            {"type": "PICKUP_RES", "res_type": "CAP", "amount": 750, "cleared": False},
            {"type": "PICKUP_SHRINE", "stat": ["atk", "def", "sp", "knw"][i % 4], "cleared": False},
            {"type": "PICKUP_RES", "res_type": "PWR", "amount": 3, "cleared": False},
            {"type": "PICKUP_RES", "res_type": "STL", "amount": 3, "cleared": False},
            {"type": "PICKUP_RES", "res_type": faction_rare, "amount": 2, "cleared": False},
        ]
        for cell, rec in zip(cells, sites):
            m.put(cell, rec)
        m.home_sites.append([list(cp) for cp in cells])

    # The centre: the sanctum, obelisks and central mines.
    m.put(centre, {"type": "SANCTUM", "name_key": "VAULT_BLACKBOX_SANCTUM", "guard_unit": NEU["LEVIATHAN"],
                   "guard_army": army(("LEVIATHAN", 1), ("WRAITH", 2), ("WORM", 3)), "reward_cap": 6000,
                   "reward_rare": "SIL", "reward_rare_amt": 6, "relic_rarity": "LEGENDARY", "relic_drops": 2,
                   "cleared": False})
    cx, cy = centre
    obelisks = [
        ("VAULT_WEIGHT_COLD", NEU["WORM"], army(("WORM", 3), ("HALLUCINATION", 5)), 2500, "DAT"),
        ("VAULT_ENCRYPTED", NEU["HALLUCINATION"], army(("WRAITH", 3), ("HALLUCINATION", 5)), 3000, "RAR"),
        ("VAULT_ENCRYPTED", NEU["WRAITH"], army(("WRAITH", 3), ("HALLUCINATION", 5)), 3500, "SIL"),
    ]
    for (dx, dy), (name, face, guard, cap, rare) in zip(spec["obelisk_offsets"], obelisks):
        m.put((cx + dx, cy + dy), {"type": "OBELISK", "name_key": name, "guard_unit": face, "guard_army": guard,
                                   "reward_cap": cap, "reward_rare": rare, "reward_rare_amt": 4,
                                   "relic_rarity": "RARE", "relic_drops": 1, "is_obelisk": True, "cleared": False})
    for (dx, dy), (res, amt) in zip(spec["core_mine_offsets"], [("CAP", 1000), ("SIL", 2)]):
        m.put((cx + dx, cy + dy), {"type": "MINE", "res_type": res, "daily_amt": amt, "owner_id": -1,
                                   "guard_unit": NEU["SYNTH"], "guard_army": army(("SYNTH", 11)), "cleared": False})

    # Neutral castles and the frontier.
    for (cell, faction) in spec.get("neutral_castles", []):
        m.put_frontier(cell, {"type": "CASTLE", "owner_id": -1, "faction_id": faction, "is_neutral": True,
                     "name_key": "UI_NEUTRAL_CASTLE", "guard_unit": NEU["HALLUCINATION"],
                     "guard_army": army(("HALLUCINATION", 4), ("SYNTH", 8), ("THIEF", 14)), "cleared": False})
    loot_k = 0
    mine_i = 0
    vault_i = 0
    for (cell, kind) in spec.get("frontier", []):
        if kind == "mine":
            res = ["CAP", "SIL", "DAT", "RAR", "PWR", "STL"][mine_i % 6]
            mine_i += 1
            amt = 1000 if res == "CAP" else (2 if res in ("PWR", "STL") else 1)
            m.put_frontier(cell, {"type": "MINE", "res_type": res, "daily_amt": amt, "owner_id": -1,
                         "guard_unit": NEU["SYNTH"],
                         "guard_army": army(("SYNTH", 9 if res in ("PWR", "STL") else 11)), "cleared": False})
        elif kind == "vault":
            m.put_frontier(cell, {"type": "VAULT", "name_key": "VAULT_WEIGHT_COLD" if vault_i % 2 == 0 else "VAULT_ENCRYPTED",
                         "guard_unit": NEU["WORM"], "guard_army": army(("WORM", 3), ("HALLUCINATION", 5)),
                         "reward_cap": 3000, "reward_rare": ["SIL", "DAT", "RAR"][vault_i % 3],
                         "reward_rare_amt": 4, "relic_rarity": "RARE", "relic_drops": 1, "cleared": False})
            vault_i += 1
        elif kind.startswith("barracks"):
            tier = int(kind[-1])
            unit, weekly, guard = [("SYNTH", 4, army(("SYNTH", 10))),
                                   ("HALLUCINATION", 3, army(("HALLUCINATION", 6), ("THIEF", 10))),
                                   ("WORM", 2, army(("WORM", 3), ("SYNTH", 8)))][tier]
            m.put_frontier(cell, {"type": "WILD_BARRACKS", "name_key": "UI_WILD_BARRACKS", "unit_id": NEU[unit],
                         "weekly_count": weekly, "owner_id": -1, "guard_unit": NEU[unit], "guard_army": guard,
                         "cleared": False})
        elif kind == "station":
            m.put_frontier(cell, {"type": "CHARGE_STATION", "name_key": "UI_CHARGE_STATION", "mp_bonus": 4, "used_week": -1,
                         "cleared": True})
        elif kind == "tower":
            m.put_frontier(cell, {"type": "WATCHTOWER", "name_key": "UI_WATCHTOWER", "vision_radius": 8, "owner_id": -1,
                         "cleared": True})
        elif kind == "mill":
            m.put_frontier(cell, {"type": "COMPUTE_MILL", "name_key": "UI_COMPUTE_MILL", "owner_id": -1, "used_week": -1,
                         "cleared": True})
        elif kind == "loot":
            k = loot_k
            loot_k += 1
            if k % 3 == 0:
                res = ["CAP", "SIL", "DAT", "RAR"][(k // 3) % 4]
                rec = {"type": "PICKUP_RES", "res_type": res, "amount": 1500 if res == "CAP" else 3}
            elif k % 3 == 1:
                rec = {"type": "PICKUP_CHEST", "reward_cap": 1500, "reward_xp": 1000}
            else:
                rec = {"type": "PICKUP_SHRINE", "stat": ["atk", "def", "sp", "knw"][k % 4]}
            rec.update({"zone": "frontier", "cleared": False})
            m.put_frontier(cell, rec)
        else:
            raise SystemExit("unknown frontier kind " + kind)

    # Zones: the nearest castle's seat, the core around the centre.
    core_r = spec["core_radius"]
    biomes = []
    for y in range(h):
        for x in range(w):
            if (x - cx) ** 2 + (y - cy) ** 2 <= core_r * core_r:
                biomes.append(CORE)
                continue
            best = min(range(len(castles)), key=lambda i: ((x - castles[i][0]) ** 2 + (y - castles[i][1]) ** 2, i))
            biomes.append(best)

    # Everything must be reachable from the centre with all gates open.
    seen = {centre}
    q = deque([centre])
    while q:
        cur = q.popleft()
        for d in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            n = (cur[0] + d[0], cur[1] + d[1])
            if m.inside(n) and n not in seen and m.tile(n) != OBST:
                seen.add(n)
                q.append(n)
    for k_, o in m.objects.items():
        assert tuple(o["pos"]) in seen, ("cut off", spec["id"], k_)

    for p in m.problems:
        print(spec["id"], p)
    PROBLEMS.extend(m.problems)
    if "--ascii" in sys.argv:
        for y in range(h):
            row = ""
            for x in range(w):
                o = m.objects.get(key((x, y)))
                t = m.tile((x, y))
                if o:
                    row += {"CASTLE": "C", "GATE_GUARD": "G", "SANCTUM": "S"}.get(o["type"], "$")
                else:
                    row += "#" if t == OBST else ("=" if t == ROAD else ".")
            print(row)
        print()
    return {
        "id": spec["id"],
        "enabled": True,
        "sort_order": spec["sort_order"],
        "recommended": spec.get("recommended", False),
        "name_key": "CURATED_%s_NAME" % spec["id"],
        "desc_key": "CURATED_%s_DESC" % spec["id"],
        "name_i18n": {"en": spec["name_en"]},
        "desc_i18n": {"en": spec["desc_en"]},
        "player_count": spec["player_count"],
        "size_preset": spec["size_preset"],
        "template_id": spec["template_id"],
        "recommended_minutes": spec["minutes"],
        "metrics": {"castles": len(castles), "objects": len(m.objects),
                    "neutral_castles": len(spec.get("neutral_castles", []))},
        "width": w,
        "height": h,
        "tiles": m.tiles,
        "biomes": biomes,
        "castle_cells": [list(c) for c in castles],
        "home_sites": m.home_sites,
        "objects": m.objects,
    }


SPECS = [
    {
        "id": "QC_TWIN_VALLEYS", "sort_order": 1, "recommended": True, "player_count": 2,
        "name_en": "Twin Valleys", "desc_en": "Two sealed valleys face each other across a ridged frontier.",
        "size_preset": "STANDARD", "template_id": "STANDARD_RING", "minutes": 35,
        "width": 30, "height": 22, "radius": 4, "core_radius": 3,
        "castles": [(5, 5), (24, 16)],
        "ridges": [((12, 2), (12, 7)), ((17, 14), (17, 19)), ((8, 13), (11, 13)), ((18, 8), (21, 8))],
        "obelisk_offsets": [(0, -2), (2, 1), (-2, 1)], "core_mine_offsets": [(3, -2), (-3, 2)],
        "neutral_castles": [((25, 4), "SOVEREIGN_INFRA"), ((4, 17), "SAFETY_GOVERNANCE")],
        "frontier": [((15, 4), "mine"), ((14, 17), "mine"), ((20, 3), "vault"), ((9, 18), "vault"),
                     ((22, 10), "barracks0"), ((8, 11), "barracks1"), ((15, 2), "station"), ((14, 19), "tower"),
                     ((26, 9), "mill"), ((11, 16), "loot"), ((19, 6), "loot"), ((3, 12), "loot"),
                     ((27, 11), "loot"), ((10, 9), "loot"), ((14, 13), "loot")],
    },
    {
        "id": "QC_FOUR_CORNERS", "sort_order": 2, "player_count": 4,
        "name_en": "Four Corners", "desc_en": "Four valleys hold the corners; the sanctum waits where their roads meet.",
        "size_preset": "STANDARD", "template_id": "STANDARD_RING", "minutes": 55,
        "width": 36, "height": 28, "radius": 4, "core_radius": 3,
        "castles": [(5, 5), (30, 22), (30, 5), (5, 22)],
        "ridges": [((14, 3), (14, 8)), ((21, 19), (21, 24)), ((9, 13), (13, 13)), ((22, 14), (26, 14))],
        "obelisk_offsets": [(0, -3), (3, 2), (-3, 2)], "core_mine_offsets": [(2, -2), (-2, 2)],
        "neutral_castles": [((18, 3), "EMBODIED_WORLD"), ((18, 24), "OPEN_DIFFUSION")],
        "frontier": [((11, 11), "mine"), ((24, 11), "mine"), ((11, 16), "mine"), ((24, 16), "mine"),
                     ((18, 8), "vault"), ((18, 19), "vault"), ((3, 14), "barracks0"), ((32, 13), "barracks2"),
                     ((16, 6), "station"), ((20, 21), "station"), ((9, 14), "tower"), ((27, 13), "mill"),
                     ((13, 4), "loot"), ((22, 4), "loot"), ((13, 23), "loot"), ((22, 23), "loot"),
                     ((2, 12), "loot"), ((33, 16), "loot"), ((15, 11), "loot"), ((20, 16), "loot")],
    },
    {
        "id": "QC_FIVE_CROWNS", "sort_order": 3, "player_count": 5,
        "name_en": "Five Crowns", "desc_en": "Five valleys ring a rich core; every road leads to the sanctum.",
        "size_preset": "LARGE", "template_id": "RICH_CORE", "minutes": 80,
        "width": 44, "height": 36, "radius": 4, "core_radius": 4,
        "castles": [(6, 6), (37, 29), (37, 6), (6, 29), (22, 31)],
        "ridges": [((15, 3), (15, 9)), ((28, 3), (28, 9)), ((10, 16), (14, 16)), ((30, 19), (34, 19)),
                   ((14, 25), (14, 30)), ((30, 25), (30, 30))],
        "obelisk_offsets": [(0, -3), (3, 2), (-3, 2)], "core_mine_offsets": [(2, -2), (-2, 2)],
        "neutral_castles": [((22, 4), "SOVEREIGN_INFRA"), ((3, 18), "OPEN_DIFFUSION"), ((40, 18), "FRONTIER_SCALE")],
        "frontier": [((13, 12), "mine"), ((30, 12), "mine"), ((13, 23), "mine"), ((30, 23), "mine"),
                     ((22, 9), "mine"), ((17, 26), "mine"), ((9, 19), "vault"), ((34, 15), "vault"),
                     ((22, 25), "vault"), ((18, 6), "barracks1"), ((28, 22), "barracks2"), ((7, 15), "barracks0"),
                     ((19, 12), "station"), ((25, 23), "station"), ((36, 22), "tower"), ((8, 23), "mill"),
                     ((12, 7), "loot"), ((31, 7), "loot"), ((11, 28), "loot"), ((32, 22), "loot"),
                     ((20, 15), "loot"), ((25, 21), "loot"), ((41, 11), "loot"), ((2, 11), "loot"),
                     ((16, 20), "loot")],
    },
    {
        "id": "QC_BROKEN_RING", "sort_order": 4, "player_count": 3,
        "name_en": "Broken Ring", "desc_en": "Five old seats, three rulers: the empty valleys are neutral towns to take.",
        "size_preset": "STANDARD", "template_id": "OUTER_FRONTIER", "minutes": 60,
        "width": 40, "height": 30, "radius": 4, "core_radius": 3,
        "castles": [(6, 6), (33, 6), (6, 23), (33, 23), (20, 25)],
        "ridges": [((14, 12), (14, 17)), ((25, 12), (25, 17)), ((17, 4), (22, 4))],
        "obelisk_offsets": [(0, -3), (3, 1), (-3, 1)], "core_mine_offsets": [(2, -2), (-2, 2)],
        "neutral_castles": [((20, 2), "EMBODIED_WORLD")],
        "frontier": [((12, 10), "mine"), ((27, 10), "mine"), ((12, 19), "mine"), ((27, 19), "mine"),
                     ((20, 7), "vault"), ((3, 15), "vault"), ((36, 15), "barracks1"), ((12, 16), "barracks0"),
                     ((27, 17), "station"), ((17, 8), "tower"), ((23, 8), "mill"), ((10, 14), "loot"),
                     ((29, 14), "loot"), ((16, 2), "loot"), ((24, 2), "loot"), ((12, 28), "loot"),
                     ((27, 28), "loot")],
    },
]


PROBLEMS = []


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    out = args[0] if args else "data/curated_maps.json"
    maps = [build(s) for s in SPECS]
    if any(PROBLEMS):
        raise SystemExit("fix the layout first")
    digest = hashlib.sha256(json.dumps(maps, separators=(",", ":"), ensure_ascii=False).encode()).hexdigest()
    pack = {"pack_version": "2026.12.31-v1", "pack_sha256": digest, "maps": maps}
    with open(out, "w", encoding="utf-8") as f:
        json.dump(pack, f, separators=(",", ":"), ensure_ascii=False)
        f.write("\n")
    print("wrote %s: %d maps, sha256 %s" % (out, len(maps), digest))


if __name__ == "__main__":
    main()
