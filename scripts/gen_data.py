#!/usr/bin/env python3
"""Writes the game's seven data tables into data/.

The tables are authored here as designer tables (one row per unit, hero, law...) and
written as JSON with a fixed key order. Unit prices are not typed in by hand: they come
from one price rule (price_of) so that every faction buys the same fighting value per CAP,
and a tier's price follows from its stats and traits.

Run: python3 scripts/gen_data.py   (rewrites data/*.json; --out DIR writes them there instead)
"""
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "data")

# ---------------------------------------------------------------- prices
# Weight of a trait in a unit's price, as a share of its bare fighting value.
TAG_WEIGHT = {
    "DOUBLE_SHOT": 0.35, "DOUBLE_MELEE": 0.35, "NO_RETALIATION": 0.14,
    "EXTRA_ACTION_ON_KILL_ONCE": 0.08, "EXTRA_ACTION_ON_LUCK_ONCE": 0.06, "VERIFIABLE_CRIT": 0.05,
    "ADJ_ENEMY_ATK_MINUS_20": 0.10, "IGNORE_DEF_50": 0.16, "IGNORE_DEF_40": 0.12,
    "PLUGGABLE_MODE_ENHANCED": 0.14, "PLUGGABLE_MODE": 0.10, "CHARGE_5PCT_PER_HEX": 0.10,
    "BONUS_30_VS_HIGH_OR_MARKED": 0.10, "BONUS_25_VS_MARKED_OR_BUFFED": 0.08, "MOVE_AND_SHOOT": 0.06,
    "NO_RANGE_PENALTY": 0.05, "NO_MELEE_PENALTY": 0.06, "RANGED_DMG_TAKEN_MINUS_25": 0.10,
    "REFLECT_MELEE_15": 0.07, "SHIELD_20_FINE_SIPHON": 0.10, "KNOCKBACK_LINE_2HEX": 0.05,
    "CHAIN_SPLASH_2HEX": 0.16, "CLEAVE_ADJ_6HEX": 0.14, "PIERCE_LINE_2HEX": 0.10,
    "MARK_VIOLATION_15": 0.06, "SLOW_ON_HIT_35": 0.08, "DISPEL_1_BUFF_ON_HIT": 0.05,
    "BLIND_ON_HIT_30": 0.12, "LIFE_DRAIN_28_NON_MECH": 0.12, "STEAL_ATK_20_HIGH_TIER": 0.06,
    "DRAIN_HERO_TOKENS_10": 0.05, "API_BOUNTY_ON_HIGH_TIER": 0.02, "POST_BATTLE_CAP_BONUS": 0.02,
    "FIRST_DEATH_KEEP_15PCT_COUNTER": 0.10, "ON_DEATH_HEAL_ADJ_15": 0.04, "ON_DEATH_HEAL_ADJ_20": 0.05,
    "MAGIC_RESIST_50": 0.08, "MAGIC_RESIST_75": 0.12, "AURA_T1_T5_SPEED_PLUS_2": 0.08,
    "LEAP_OBSTACLES_2HEX": 0.08, "UNBLOCKABLE_MOVE": 0.06, "RETALIATE_TWICE": 0.12,
    "WAIT_OVERCLOCK_25_PIERCE_20": 0.08, "FAST_SHOT": 0.03, "SWARM_DEPLOY": 0.03,
    "ADJ_MORALE_MINUS_1": 0.03, "IMMUNE_LOW_MORALE": 0.02, "IMMUNE_MIND": 0.04,
    "AURA_IMMUNE_JAILBREAK": 0.02, "IMMUNE_OVERHEAT": 0.02, "IMMUNE_SOFT_DEBUFF": 0.05,
    "IMMUNE_DISTILL": 0.0,
}
ULT_WEIGHT = 0.06  # an ultimate is a once-a-battle burst

# Measured corrections to the price rule: AI-played duels of equal-value stacks of
# one tier (every faction against every other, both sides) showed what the rule misjudges,
# mostly how traits combine. Filled in by the tuning runs; 1.0 where the rule was right.
# One factor per faction and tier ("OP_T6"), shared by the base and the upgraded unit so the
# upgrade keeps the rule's price step. They live in scripts/price_calibration.json; the
# environment variable QDR_CALIBRATION names another file (tuning runs).
_calibration_file = os.environ.get("QDR_CALIBRATION") or os.path.join(ROOT, "scripts", "price_calibration.json")
CALIBRATION = {}
if os.path.exists(_calibration_file):
    with open(_calibration_file) as _f:
        CALIBRATION = json.load(_f)


def price_of(u):
    """CAP price of one creature: its fighting value with a Lanchester-style square root,
    scaled by mobility and traits. One rule for every faction keeps armies of equal price even."""
    davg = (u["dmg_min"] + u["dmg_max"]) / 2.0
    core = math.sqrt(u["hp"] * davg * (1 + 0.05 * u["atk"]) * (1 + 0.05 * u["def"]))
    mob = 1 + 0.045 * (u["speed"] - 6) + 0.02 * (u["initiative"] - 10)
    kind = 1.0
    if u["ranged"]:
        kind *= 1.32
    if u["flying"]:
        kind *= 1.12
    traits = sum(TAG_WEIGHT[t] for t in u["tags"])
    if u["concentration_skill"]:
        traits += ULT_WEIGHT
    raw = 10.5 * core * mob * kind * (1 + traits) * CALIBRATION.get(u["id"].rsplit("_", 1)[0], 1.0)
    step = 5 if raw < 400 else 10
    return int(step * round(raw / step))


# ---------------------------------------------------------------- units
RARE = {"FRONTIER_SCALE": ("SIL", "DAT"), "OPEN_DIFFUSION": ("DAT", None),
        "SOVEREIGN_INFRA": ("RAR", "SIL"), "EMBODIED_WORLD": ("RAR", "DAT"),
        "SAFETY_GOVERNANCE": ("SIL", "DAT")}
STEM = {"FRONTIER_SCALE": "FR", "OPEN_DIFFUSION": "OP", "SOVEREIGN_INFRA": "IN",
        "EMBODIED_WORLD": "EM", "SAFETY_GOVERNANCE": "SA"}
# Weekly growth by tier; the open faction breeds faster.
GROWTH = {1: 14, 2: 9, 3: 7, 4: 4, 5: 3, 6: 2, 7: 1}
GROWTH_OPEN = {1: 18, 2: 12, 3: 9, 4: 5, 5: 4, 6: 2, 7: 1}


def ult(uid, bars, uses=1):
    return {"id": uid, "bars": bars, "uses_per_battle": uses}


# One row per tier: (tier, flags, base, upgraded).
# flags: r = ranged, f = flying, m = mechanical.
# base/upg: (name_zh, name_en, hp, atk, def, dmg_min, dmg_max, speed, initiative, tags, ultimate)
FACTION_UNITS = {
    # Frontier labs: fragile, fast, precise; lucky strikes, deliberate reasoners and the strongest apex.
    "FRONTIER_SCALE": [
        (1, "fm",
         ("令牌无人机", "Token Drone", 8, 5, 2, 1, 3, 6, 11, [], None),
         ("爆发令牌机", "Burst Token Drone", 10, 6, 3, 2, 3, 7, 12, ["VERIFIABLE_CRIT"], None)),
        (2, "r",
         ("提示枪手", "Prompt Lancer", 14, 7, 4, 2, 4, 5, 10, ["FAST_SHOT"], None),
         ("思维链枪手", "Chain-of-Thought Lancer", 15, 8, 4, 2, 4, 5, 11, ["FAST_SHOT", "DOUBLE_SHOT"], None)),
        (3, "f",
         ("榜单猎手", "Benchmark Hunter", 35, 10, 7, 5, 10, 7, 12, ["EXTRA_ACTION_ON_LUCK_ONCE"], None),
         ("榜首猎手", "Leaderboard Hunter", 41, 12, 8, 6, 11, 8, 13, ["EXTRA_ACTION_ON_LUCK_ONCE", "VERIFIABLE_CRIT"], None)),
        (4, "r",
         ("推理者", "Reasoner", 42, 13, 9, 8, 13, 5, 9, ["WAIT_OVERCLOCK_25_PIERCE_20"], ult("AGENT_EXEC_SURGE", 1)),
         ("深度推理者", "Deep Reasoner", 50, 15, 11, 9, 15, 5, 10, ["WAIT_OVERCLOCK_25_PIERCE_20", "NO_MELEE_PENALTY"], ult("AGENT_EXEC_SURGE", 1))),
        (5, "",
         ("集群泰坦", "Cluster Titan", 85, 17, 13, 14, 22, 7, 10, ["CHARGE_5PCT_PER_HEX"], ult("HBM_RAM_CHARGE", 1)),
         ("超节点泰坦", "Superpod Titan", 100, 19, 15, 16, 25, 7, 11, ["CHARGE_5PCT_PER_HEX", "IGNORE_DEF_40", "API_BOUNTY_ON_HIGH_TIER"], ult("HBM_RAM_CHARGE", 1))),
        (6, "fm",
         ("深研飞艇", "Deep Research Carrier", 135, 21, 16, 22, 32, 8, 12, ["BONUS_30_VS_HIGH_OR_MARKED"], ult("DEEP_REFLECT", 2)),
         ("深研母舰", "Deep Research Mothership", 160, 23, 18, 25, 36, 9, 13, ["BONUS_30_VS_HIGH_OR_MARKED", "EXTRA_ACTION_ON_KILL_ONCE"], ult("DEEP_REFLECT_EX", 2))),
        (7, "f",
         ("奇点炽天使", "Singularity Seraph", 250, 28, 22, 38, 56, 9, 13, ["AURA_T1_T5_SPEED_PLUS_2", "IMMUNE_LOW_MORALE"], ult("COMPUTE_BEAM_OVERLOAD", 2)),
         ("飞升奇点", "Ascended Singularity", 300, 31, 25, 44, 64, 10, 14, ["AURA_T1_T5_SPEED_PLUS_2", "IMMUNE_LOW_MORALE", "STEAL_ATK_20_HIGH_TIER"], ult("COMPUTE_BEAM_OVERLOAD", 2))),
    ],
    # Open diffusion: cheap, plentiful, self-healing swarms that spread damage and feed on the fallen.
    "OPEN_DIFFUSION": [
        (1, "",
         ("分叉甲虫", "Fork Beetle", 9, 3, 3, 1, 3, 5, 9, ["SWARM_DEPLOY"], None),
         ("合并甲虫", "Merge Beetle", 11, 4, 4, 1, 4, 5, 10, ["SWARM_DEPLOY", "ON_DEATH_HEAL_ADJ_15"], None)),
        (2, "r",
         ("镜像织者", "Mirror Weaver", 14, 5, 4, 2, 4, 5, 10, ["MOVE_AND_SHOOT"], None),
         ("镜像典藏者", "Mirror Archivist", 17, 6, 5, 2, 5, 6, 11, ["MOVE_AND_SHOOT", "DRAIN_HERO_TOKENS_10"], None)),
        (3, "",
         ("低秩潜行者", "LoRA Stalker", 30, 9, 7, 4, 7, 6, 10, ["UNBLOCKABLE_MOVE"], None),
         ("量化潜行者", "QLoRA Stalker", 33, 9, 8, 4, 7, 6, 11, ["UNBLOCKABLE_MOVE", "DOUBLE_MELEE"], None)),
        (4, "",
         ("混合专家巢", "Mixture Hive", 50, 11, 10, 7, 12, 5, 9, ["CHAIN_SPLASH_2HEX"], ult("SPARSE_BURST", 1)),
         ("稀疏专家巢", "Sparse Expert Hive", 60, 13, 12, 8, 14, 6, 10, ["CHAIN_SPLASH_2HEX", "RETALIATE_TWICE"], ult("SPARSE_BURST", 1))),
        (5, "f",
         ("蒸馏者", "Distiller", 75, 15, 12, 12, 18, 7, 11, ["LIFE_DRAIN_28_NON_MECH"], ult("DISTILL_SIPHON", 1)),
         ("师生蒸馏者", "Teacher Distiller", 90, 17, 14, 14, 21, 8, 12, ["LIFE_DRAIN_28_NON_MECH", "POST_BATTLE_CAP_BONUS"], ult("DISTILL_SIPHON", 1))),
        (6, "r",
         ("分叉巨像", "Fork Colossus", 150, 19, 16, 22, 35, 5, 10, ["PIERCE_LINE_2HEX"], ult("TECH_LOCKOUT_OR_REVIVE", 2)),
         ("社区巨像", "Community Colossus", 180, 21, 18, 26, 40, 6, 11, ["PIERCE_LINE_2HEX", "IMMUNE_OVERHEAT"], ult("TECH_LOCKOUT_OR_REVIVE", 2))),
        (7, "f",
         ("开源凤凰", "Open Weight Phoenix", 230, 25, 21, 32, 50, 9, 12, ["RETALIATE_TWICE", "ON_DEATH_HEAL_ADJ_20"], ult("OPEN_WEIGHT_SHARE", 2)),
         ("永续凤凰", "Perpetual Phoenix", 275, 28, 24, 38, 56, 10, 13, ["RETALIATE_TWICE", "ON_DEATH_HEAL_ADJ_20", "LIFE_DRAIN_28_NON_MECH"], ult("OPEN_WEIGHT_SHARE", 2))),
    ],
    # Sovereign infrastructure: slow, armoured machines that hold the line and answer every blow.
    "SOVEREIGN_INFRA": [
        (1, "m",
         ("机架哨兵", "Rack Sentinel", 12, 3, 5, 1, 2, 4, 8, ["RETALIATE_TWICE"], None),
         ("液冷哨兵", "Liquid-Cooled Sentinel", 15, 4, 6, 1, 3, 4, 9, ["RETALIATE_TWICE", "IMMUNE_OVERHEAT"], None)),
        (2, "rm",
         ("晶圆圣甲虫", "Wafer Scarab", 20, 5, 6, 2, 4, 4, 8, ["RANGED_DMG_TAKEN_MINUS_25"], None),
         ("蚀刻圣甲虫", "Etched Scarab", 24, 6, 8, 3, 4, 4, 9, ["RANGED_DMG_TAKEN_MINUS_25", "NO_MELEE_PENALTY"], None)),
        (3, "m",
         ("架构骑士", "ARM Core Knight", 40, 8, 10, 4, 7, 5, 9, ["PLUGGABLE_MODE"], None),
         ("大小核骑士", "Big-Little Knight", 48, 10, 12, 5, 8, 5, 10, ["PLUGGABLE_MODE", "REFLECT_MELEE_15"], None)),
        (4, "m",
         ("供应链重卡", "Supply Chain Hauler", 65, 11, 14, 8, 12, 4, 8, ["ADJ_ENEMY_ATK_MINUS_20"], ult("SUPPLY_LOCKDOWN", 1)),
         ("出口管制重卡", "Export Control Hauler", 78, 13, 16, 9, 14, 5, 9, ["ADJ_ENEMY_ATK_MINUS_20", "SLOW_ON_HIT_35"], ult("SUPPLY_LOCKDOWN", 1))),
        (5, "rm",
         ("极紫外光刻炮", "EUV Battery", 80, 16, 14, 12, 20, 4, 8, ["IGNORE_DEF_50"], ult("EUV_PIERCE_BEAM", 1)),
         ("高数值孔径光刻炮", "High-NA EUV Battery", 95, 18, 16, 14, 23, 4, 9, ["IGNORE_DEF_50", "PIERCE_LINE_2HEX"], ult("EUV_PIERCE_BEAM", 1))),
        (6, "m",
         ("主权堡垒", "Sovereign Bastion", 175, 18, 24, 18, 28, 5, 9, ["PLUGGABLE_MODE_ENHANCED", "MAGIC_RESIST_50"], ult("NODE_FAILOVER", 2)),
         ("气隙堡垒", "Air-Gap Bastion", 210, 20, 27, 21, 31, 5, 10, ["PLUGGABLE_MODE_ENHANCED", "MAGIC_RESIST_50", "ON_DEATH_HEAL_ADJ_20"], ult("AIRGAP_FORTRESS", 2))),
        (7, "m",
         ("吉瓦巨构", "Gigawatt Colossus", 320, 25, 30, 34, 50, 6, 10, ["RETALIATE_TWICE", "IMMUNE_OVERHEAT"], ult("SEISMIC_WAFER_SHOCK", 2)),
         ("沙漠算力巨构", "Desert Compute Colossus", 380, 28, 34, 40, 56, 6, 11, ["RETALIATE_TWICE", "IMMUNE_OVERHEAT", "REFLECT_MELEE_15", "LIFE_DRAIN_28_NON_MECH"], ult("SEISMIC_WAFER_SHOCK", 2))),
    ],
    # Embodied world: robots that charge, leap, shove and tear through formations.
    "EMBODIED_WORLD": [
        (1, "m",
         ("漫游侦察车", "Rover Scout", 10, 4, 3, 1, 3, 7, 10, [], None),
         ("全地形漫游车", "All-Terrain Rover", 12, 5, 4, 2, 3, 8, 11, ["IMMUNE_LOW_MORALE"], None)),
        (2, "rm",
         ("激光雷达车", "Lidar Spotter", 17, 6, 4, 2, 4, 6, 10, ["SLOW_ON_HIT_35"], None),
         ("固态雷达车", "Solid-State Spotter", 20, 7, 5, 2, 5, 6, 11, ["SLOW_ON_HIT_35", "FAST_SHOT"], None)),
        (3, "m",
         ("货运机甲", "Cargo Mech", 36, 10, 8, 4, 8, 6, 10, ["KNOCKBACK_LINE_2HEX"], None),
         ("重载货运机甲", "Heavy Cargo Mech", 43, 12, 10, 5, 9, 6, 11, ["KNOCKBACK_LINE_2HEX", "IMMUNE_SOFT_DEBUFF"], None)),
        (4, "m",
         ("四足机犬", "Quadruped Hound", 48, 14, 9, 8, 12, 8, 12, ["LEAP_OBSTACLES_2HEX", "NO_RETALIATION"], ult("LEAP_POUNCE", 1)),
         ("后空翻机犬", "Backflip Hound", 56, 16, 11, 9, 14, 9, 13, ["LEAP_OBSTACLES_2HEX", "NO_RETALIATION", "EXTRA_ACTION_ON_KILL_ONCE"], ult("LEAP_POUNCE", 1))),
        (5, "rm",
         ("世界模型引擎", "World Model Engine", 80, 15, 14, 12, 19, 5, 10, ["NO_RANGE_PENALTY"], ult("TERRAIN_REWRITE", 1)),
         ("时空模型引擎", "Spatial Model Engine", 95, 17, 16, 14, 22, 5, 11, ["NO_RANGE_PENALTY", "DISPEL_1_BUFF_ON_HIT"], ult("TERRAIN_REWRITE", 1))),
        (6, "m",
         ("人形先锋", "Humanoid Vanguard", 150, 21, 18, 20, 30, 7, 11, ["CLEAVE_ADJ_6HEX", "ADJ_MORALE_MINUS_1", "IMMUNE_OVERHEAT"], ult("KINETIC_OVERDRIVE", 2)),
         ("人形统帅", "Humanoid Commander", 180, 23, 20, 23, 34, 7, 12, ["CLEAVE_ADJ_6HEX", "ADJ_MORALE_MINUS_1", "IMMUNE_OVERHEAT", "CHARGE_5PCT_PER_HEX"], ult("KINETIC_OVERDRIVE", 2))),
        (7, "m",
         ("改造泰坦", "Terraform Titan", 290, 27, 25, 36, 54, 7, 11, ["CHARGE_5PCT_PER_HEX", "IMMUNE_SOFT_DEBUFF", "IMMUNE_OVERHEAT"], ult("KINETIC_BULLDOZE", 2)),
         ("火星殖民泰坦", "Mars Colony Titan", 345, 30, 28, 42, 60, 8, 12, ["CHARGE_5PCT_PER_HEX", "IMMUNE_SOFT_DEBUFF", "IMMUNE_OVERHEAT", "KNOCKBACK_LINE_2HEX"], ult("KINETIC_BULLDOZE", 2))),
    ],
    # Safety governance: marks, blinds, shields and resistances; it wins by denying the enemy's plan.
    "SAFETY_GOVERNANCE": [
        (1, "fm",
         ("审计无人机", "Audit Drone", 9, 4, 3, 1, 2, 6, 10, ["MARK_VIOLATION_15"], None),
         ("合规无人机", "Compliance Drone", 11, 5, 4, 1, 3, 7, 11, ["MARK_VIOLATION_15", "IMMUNE_MIND"], None)),
        (2, "r",
         ("红队狙击手", "Red-Team Sniper", 15, 6, 4, 2, 4, 5, 10, ["BONUS_25_VS_MARKED_OR_BUFFED"], None),
         ("精英红队狙击手", "Elite Red-Team Sniper", 18, 7, 5, 3, 4, 5, 11, ["BONUS_25_VS_MARKED_OR_BUFFED", "NO_RANGE_PENALTY"], None)),
        (3, "",
         ("内容过滤者", "Content Filter", 34, 8, 9, 4, 7, 6, 10, ["DISPEL_1_BUFF_ON_HIT"], None),
         ("越狱过滤者", "Jailbreak Filter", 40, 9, 11, 5, 8, 6, 11, ["DISPEL_1_BUFF_ON_HIT", "AURA_IMMUNE_JAILBREAK"], None)),
        (4, "",
         ("护栏圣骑", "Guardrail Paladin", 55, 12, 12, 7, 12, 5, 10, ["SHIELD_20_FINE_SIPHON", "FIRST_DEATH_KEEP_15PCT_COUNTER"], ult("TECH_LOCKOUT", 1)),
         ("宪章圣骑", "Charter Paladin", 65, 14, 14, 8, 14, 6, 11, ["SHIELD_20_FINE_SIPHON", "FIRST_DEATH_KEEP_15PCT_COUNTER", "IMMUNE_MIND"], ult("TECH_LOCKOUT", 1))),
        (5, "r",
         ("宪章僧侣", "Constitutional Monk", 70, 14, 13, 11, 17, 5, 10, ["BLIND_ON_HIT_30", "MAGIC_RESIST_50"], ult("PRECISION_JAILBREAK", 1)),
         ("宪章大僧侣", "Constitutional Abbot", 84, 16, 15, 13, 19, 5, 11, ["BLIND_ON_HIT_30", "MAGIC_RESIST_75"], ult("PRECISION_JAILBREAK", 1))),
        (6, "",
         ("仲裁执行者", "Tribunal Enforcer", 150, 20, 19, 20, 30, 6, 11, ["BONUS_30_VS_HIGH_OR_MARKED", "DRAIN_HERO_TOKENS_10"], ult("SANCTION_SIPHON", 2)),
         ("最高仲裁执行者", "High Tribunal Enforcer", 180, 22, 21, 23, 34, 7, 12, ["BONUS_30_VS_HIGH_OR_MARKED", "DRAIN_HERO_TOKENS_10", "IGNORE_DEF_40"], ult("SANCTION_SIPHON", 2))),
        (7, "f",
         ("法令仲裁者", "Edict Arbiter", 270, 26, 26, 34, 52, 8, 12, ["MAGIC_RESIST_75", "IMMUNE_MIND", "AURA_IMMUNE_JAILBREAK"], ult("FORCED_KILLSWITCH", 2)),
         ("终审仲裁者", "Final Arbiter", 320, 29, 29, 40, 58, 9, 13, ["MAGIC_RESIST_75", "IMMUNE_MIND", "AURA_IMMUNE_JAILBREAK", "MARK_VIOLATION_15"], ult("FORCED_KILLSWITCH", 2))),
    ],
}

# Neutral units of the map's guards and the sanctum (one version each).
NEUTRAL_UNITS = [
    ("NEU_T1_CRAWLER", 1, "", "垃圾爬虫", "Spam Crawler", 8, 3, 2, 1, 3, 5, 9, ["SWARM_DEPLOY"], None, 16),
    ("NEU_T2_THIEF", 2, "", "数据窃贼", "Data Thief", 16, 6, 4, 2, 4, 7, 12, ["NO_RETALIATION", "DRAIN_HERO_TOKENS_10"], None, 10),
    ("NEU_T3_SYNTH", 3, "r", "合成回声", "Synthetic Echo", 26, 8, 7, 3, 6, 5, 10, [], None, 7),
    ("NEU_T4_HALLUCINATION", 4, "", "幻觉体", "Hallucination", 48, 12, 10, 7, 12, 6, 11, ["BLIND_ON_HIT_30", "ADJ_MORALE_MINUS_1"], None, 4),
    ("NEU_T5_WORM", 5, "", "提示蠕虫", "Prompt Worm", 90, 16, 14, 12, 20, 6, 9, ["UNBLOCKABLE_MOVE", "LIFE_DRAIN_28_NON_MECH"], None, 3),
    ("NEU_T6_WRAITH", 6, "f", "弃用幽灵", "Deprecated Wraith", 140, 20, 17, 20, 30, 8, 12, ["IMMUNE_MIND", "STEAL_ATK_20_HIGH_TIER", "IMMUNE_DISTILL"], None, 2),
    ("NEU_T7_LEVIATHAN", 7, "f", "黑盒利维坦", "Black Box Leviathan", 420, 30, 28, 45, 65, 8, 12,
     ["RETALIATE_TWICE", "MAGIC_RESIST_50", "CLEAVE_ADJ_6HEX", "IMMUNE_DISTILL"], ult("SPARSE_BURST", 2), 1),
]


def rare_cost_of(faction, tier, upgraded):
    primary, secondary = RARE[faction]
    amount = {5: 1 if upgraded else 0, 6: 2 if upgraded else 1, 7: 3 if upgraded else 2}.get(tier, 0)
    rc = {}
    if amount:
        rc[primary] = amount
    if tier == 7 and upgraded and secondary:
        rc[secondary] = 1
    return rc


def make_unit(uid, faction, tier, upgraded, flags, row, growth, rare_cost):
    name_zh, name_en, hp, atk, df, dmin, dmax, speed, init, tags, skill = row
    u = {
        "id": uid, "faction_id": faction, "tier": tier, "upgraded": upgraded,
        "name_zh": name_zh, "name_en": name_en,
        "hp": hp, "atk": atk, "def": df, "dmg_min": dmin, "dmg_max": dmax,
        "speed": speed, "initiative": init, "cost_cap": 0,
        "ranged": "r" in flags, "flying": "f" in flags, "mechanical": "m" in flags,
        "tags": list(tags), "concentration_skill": skill, "growth": growth, "rare_cost": rare_cost,
    }
    u["cost_cap"] = price_of(u)
    return u


def build_units():
    units = []
    for faction, rows in FACTION_UNITS.items():
        stem = STEM[faction]
        growth = GROWTH_OPEN if faction == "OPEN_DIFFUSION" else GROWTH
        for tier, flags, base, upg in rows:
            for upgraded, row in ((False, base), (True, upg)):
                uid = "%s_T%d_%s" % (stem, tier, "UPG" if upgraded else "BASE")
                units.append(make_unit(uid, faction, tier, upgraded, flags, row, growth[tier],
                                       rare_cost_of(faction, tier, upgraded)))
    for uid, tier, flags, zh, en, hp, atk, df, dmin, dmax, spd, ini, tags, skill, growth in NEUTRAL_UNITS:
        units.append(make_unit(uid, "NEUTRAL", tier, False, flags,
                               (zh, en, hp, atk, df, dmin, dmax, spd, ini, tags, skill), growth, {}))
    return units


# ---------------------------------------------------------------- factions
FACTIONS = [
    ("FRONTIER_SCALE", "前沿规模", "Frontier Scale",
     "Frontier labs: fragile, fast and precise, with the strongest apex units."),
    ("OPEN_DIFFUSION", "开放扩散", "Open Diffusion",
     "Open weights: cheap, plentiful swarms that spread damage and distil the fallen."),
    ("SOVEREIGN_INFRA", "主权基建", "Sovereign Infra",
     "National compute: slow armoured machines that hold the line and strike back."),
    ("EMBODIED_WORLD", "具身世界", "Embodied World",
     "Robots in the world: charging, leaping, shoving machines."),
    ("SAFETY_GOVERNANCE", "安全治理", "Safety Governance",
     "Alignment and oversight: marks, blinds, shields and resistances."),
]


def build_factions():
    out = []
    for fid, zh, en, desc in FACTIONS:
        primary, secondary = RARE[fid]
        # The town's own building and its grail name their pictures under assets/buildings.
        out.append({"id": fid, "name_zh": zh, "name_en": en, "primary_rare_resource": primary,
                    "secondary_rare_resource": secondary, "desc_en": desc,
                    "unique_building_id": fid + "_UNIQUE", "grail_building_id": fid + "_GRAIL"})
    return out


# ---------------------------------------------------------------- protocols
SCHOOL_BY_PREFIX = {"P_INF_": "DISRUPT", "P_DIF_": "MANEUVER", "P_ALG_": "SUPPORT", "P_RED_": "STRIKE"}
# (id, scope, effect, level, token_cost, expert_mass, hard_cc, name_zh, name_en)
PROTOCOLS = [
    ("P_DIF_LIGHTNING", "COMBAT", "DIRECT_DMG_BASE_20_SP_25", 2, 8, False, False, "梯度闪电", "Gradient Lightning"),
    ("P_INF_IMPLOSION", "COMBAT", "DIRECT_DMG_BASE_100_SP_75", 5, 18, False, False, "算力内爆", "Compute Implosion"),
    ("P_DIF_CHAIN_DIST", "COMBAT", "CHAIN_DMG_BASE_50_SP_40_BOUNCE_4", 3, 14, False, False, "链式蒸馏", "Chain Distillation"),
    ("P_RED_INFERNO", "COMBAT", "AOE_2HEX_BASE_40_SP_15", 3, 14, False, False, "过热炼狱", "Overheat Inferno"),
    ("P_RED_MELTDOWN", "COMBAT", "ALL_UNITS_DMG_BASE_60_SP_40", 5, 24, False, False, "全域熔毁", "Total Meltdown"),
    ("P_INF_SLOW", "COMBAT", "SPEED_MINUS_25_TO_50", 1, 6, True, False, "限流", "Rate Limit"),
    ("P_DIF_HASTE", "COMBAT", "SPEED_PLUS_3_TO_5", 1, 6, True, False, "推理加速", "Inference Boost"),
    ("P_ALG_BLESS", "COMBAT", "FORCE_MAX_DMG", 1, 5, True, False, "对齐祝福", "Alignment Blessing"),
    ("P_INF_WEAKNESS", "COMBAT", "FORCE_MIN_DMG", 2, 6, True, False, "权重衰减", "Weight Decay"),
    ("P_ALG_DISPEL", "COMBAT", "CLEANSE_STATUS", 1, 5, True, False, "状态清洗", "State Flush"),
    ("P_INF_STONE_SKIN", "COMBAT", "DEF_PLUS_3_TO_6", 1, 5, True, False, "硅晶护甲", "Silicon Skin"),
    ("P_DIF_PRUNE", "COMBAT", "DEF_MINUS_3_TO_5_STACKABLE", 2, 6, False, False, "结构剪枝", "Structured Pruning"),
    ("P_INF_SHIELD", "COMBAT", "MELEE_DMG_TAKEN_MINUS_15_TO_30", 1, 5, True, False, "防火墙", "Firewall"),
    ("P_INF_AIR_SHIELD", "COMBAT", "RANGED_DMG_TAKEN_MINUS_25_TO_50", 2, 8, True, False, "抗扰屏障", "Jamming Screen"),
    ("P_INF_FORGET", "COMBAT", "DISABLE_RANGED", 2, 8, True, False, "上下文清空", "Context Wipe"),
    ("P_ALG_PRAYER", "COMBAT", "ATK_DEF_SPEED_PLUS_2_TO_4", 4, 14, True, False, "共识祷言", "Consensus Prayer"),
    ("P_ALG_LAW_VEIL", "COMBAT", "IMMUNE_LV1_LV4_PROTOCOLS", 5, 16, True, False, "法令面纱", "Law Veil"),
    ("P_RED_BLIND", "COMBAT", "STUN_UNTIL_HIT", 2, 10, False, True, "致盲注入", "Blinding Injection"),
    ("P_RED_BERSERK", "COMBAT", "ATTACK_NEAREST_UNIT", 4, 14, False, True, "越狱狂暴", "Jailbreak Frenzy"),
    ("P_INF_RESURRECT", "COMBAT", "HEAL_REVIVE_BASE_40_SP_50", 4, 16, False, False, "检查点回滚", "Checkpoint Restore"),
    ("P_INF_FORCE_FIELD", "COMBAT", "SPAWN_BARRIER_2T", 3, 10, False, False, "力场隔离", "Force Field"),
    ("P_ALG_TELEPORT", "COMBAT", "COMBAT_TELEPORT_ALLY", 3, 10, False, False, "任务迁移", "Task Migration"),
    ("P_ALG_CLONE", "COMBAT", "SPAWN_1HP_CLONE", 4, 18, False, False, "影子副本", "Shadow Replica"),
    ("P_INF_TOWN_PORTAL", "ADVENTURE", "COMBAT_TELEPORT_ALLY", 4, 16, False, False, "回城传送", "Town Portal"),
    ("P_DIF_DIM_DOOR", "ADVENTURE", "COMBAT_TELEPORT_ALLY", 5, 20, False, False, "维度之门", "Dimension Door"),
]


def build_protocols():
    out = []
    for pid, scope, effect, level, cost, mass, cc, zh, en in PROTOCOLS:
        school = SCHOOL_BY_PREFIX[pid[:6]]
        out.append({"id": pid, "scope": scope, "effect": effect, "level": level, "token_cost": cost,
                    "school": school, "expert_mass": mass, "hard_cc": cc, "name_zh": zh, "name_en": en})
    return out


# ---------------------------------------------------------------- skills
SKILLS = [
    ("SK_LOGISTICS", "后勤", "Logistics", ["SUB_LOG_EXTRA_STEP", "SUB_LOG_AIRDROP_FAST"]),
    ("SK_PATHFIND", "寻路", "Pathfinding", ["SUB_PATH_NO_PENALTY", "SUB_PATH_SCOUT_BONUS"]),
    ("SK_ESTATES", "资产", "Estates", ["SUB_EST_CAP_600", "SUB_EST_RARE_1"]),
    ("SK_SCOUTING", "侦察", "Scouting", ["SUB_SCOUT_INIT_1", "SUB_SCOUT_VISION"]),
    ("SK_OFFENSE", "进攻", "Offense", ["SUB_OFF_CRIT_DMG", "SUB_OFF_PIERCE_10"]),
    ("SK_ARMORER", "装甲", "Armorer", ["SUB_ARM_FIRST_HIT_25", "SUB_ARM_RANGED_SHIELD"]),
    ("SK_ARCHERY", "远程", "Archery", ["SUB_ARC_NO_PENALTY", "SUB_ARC_MARK_BONUS"]),
    ("SK_TACTICS", "战术", "Tactics", ["SUB_TAC_R1_SPEED_1", "SUB_TAC_R1_CONC_2"]),
    ("SK_RESISTANCE", "抗性", "Resistance", ["SUB_RES_REFLECT_20", "SUB_RES_CC_IMMUNE"]),
    ("SK_ARTILLERY", "炮兵", "Artillery", ["SUB_ART_WALL_BREAK", "SUB_ART_DOUBLE_SHOT"]),
    ("SK_WISDOM", "智慧", "Wisdom", ["SUB_WIS_SP_2", "SUB_WIS_COST_MINUS_15"]),
    ("SK_INTEL", "情报", "Intel", ["SUB_INT_START_FULL", "SUB_INT_REGEN_10"]),
    ("SK_SORCERY", "法术", "Sorcery", ["SUB_SOR_AOE_15", "SUB_SOR_PIERCE_RES"]),
    ("SK_INFRA_M", "基建协议", "Infra Protocols", ["SUB_INF_MASS_SLOW", "SUB_INF_SHIELD_PLUS"]),
    ("SK_DIFF_M", "扩散协议", "Diffusion Protocols", ["SUB_DIF_MASS_HASTE", "SUB_DIF_CHAIN_5"]),
    ("SK_RED_ALIGN_M", "红队对齐", "Red-Team Alignment", ["SUB_ALG_MASS_BLESS", "SUB_RED_CHEAP_CC"]),
]


def build_skills():
    return [{"id": sid, "name_zh": zh, "name_en": en, "subs": list(subs)} for sid, zh, en, subs in SKILLS]


# ---------------------------------------------------------------- heroes
# (id, faction, portrait key, class, name_zh, name_en, (atk, def, sp, knw), arena perk, world perk,
#  skills, sub_skills, protocols or None for the faction's defaults)
HEROES = [
    ("H_FR_SCALING_PROPHET", "FRONTIER_SCALE", "frontier_scaling_prophet", "SYSTEMS", "规模先知", "Scaling Prophet",
     (3, 1, 2, 2), "ONE_HIGH_TIER_DRAFT_DISCOUNT_20", "SPEC_T7_SINGULARITY_COST_MINUS_10",
     {"SK_OFFENSE": 2, "SK_ESTATES": 1}, [], None),
    ("H_FR_COMPUTE_ALCHEMIST", "FRONTIER_SCALE", "frontier_compute_alchemist", "PROTOCOL", "算力炼金师", "Compute Alchemist",
     (1, 1, 3, 3), "START_EXTRA_TOKENS_40", "DOUBLE_TOKEN_POOL",
     {"SK_SORCERY": 2, "SK_WISDOM": 1}, [], ["P_INF_IMPLOSION", "P_DIF_LIGHTNING", "P_RED_MELTDOWN", "P_DIF_HASTE", "P_INF_SLOW"]),
    ("H_FR_GO_BREAKER", "FRONTIER_SCALE", "frontier_go_breaker", "SYSTEMS", "弈局破壁者", "Go Breaker",
     (3, 2, 2, 1), "GUARANTEED_T4_REASONER_WAIT_BOOST", "SPEC_T4_REASONER_WAIT_BOOST",
     {"SK_TACTICS": 1, "SK_ARCHERY": 2}, [], None),
    ("H_FR_STARGATE", "FRONTIER_SCALE", "frontier_stargate", "SYSTEMS", "星门建造者", "Stargate Builder",
     (2, 3, 1, 2), "EXTRA_DRAFT_BUDGET_10_PCT", "DAILY_CAP_PLUS_500_AND_BUILD_DISCOUNT",
     {"SK_ESTATES": 2, "SK_LOGISTICS": 1}, [], None),

    ("H_OP_WEIGHTS_KEEPER", "OPEN_DIFFUSION", "open_weights_keeper", "SYSTEMS", "权重守护者", "Weights Keeper",
     (2, 2, 2, 2), "LOW_TIER_STACK_COUNT_PLUS_15", "T1_T3_GROWTH_PLUS_15",
     {"SK_TACTICS": 1, "SK_ARMORER": 1}, [], None),
    ("H_OP_BACKPROP_REBEL", "OPEN_DIFFUSION", "open_backprop_rebel", "PROTOCOL", "反向传播叛军", "Backprop Rebel",
     (1, 1, 3, 3), "GUARANTEED_T4_MOE_COST_MINUS_15", "SPEC_T4_MOE_DISTILL_PLUS_15",
     {"SK_DIFF_M": 2, "SK_WISDOM": 1}, [], ["P_DIF_CHAIN_DIST", "P_DIF_HASTE", "P_DIF_PRUNE", "P_INF_WEAKNESS"]),
    ("H_OP_QUANT_WHALE", "OPEN_DIFFUSION", "open_quant_whale", "SYSTEMS", "量化巨鲸", "Quant Whale",
     (2, 2, 2, 2), "FREE_LOW_TIER_DRAFT_REROLL_2", "DAILY_PWR_PLUS_3_CAP_PLUS_350",
     {"SK_ESTATES": 3, "SK_INTEL": 1}, ["SUB_EST_CAP_600"], None),
    ("H_OP_TABLE_FLIPPER", "OPEN_DIFFUSION", "open_table_flipper", "SYSTEMS", "掀桌者", "Table Flipper",
     (3, 2, 1, 2), "MELEE_SPEED_PLUS_1_ROUND1", "SPEC_T2_MIRROR_AND_AIRDROP_FREE",
     {"SK_OFFENSE": 2, "SK_LOGISTICS": 1}, [], ["P_ALG_CLONE", "P_DIF_HASTE", "P_DIF_CHAIN_DIST", "P_INF_SHIELD"]),

    ("H_IN_DESERT_SOVEREIGN", "SOVEREIGN_INFRA", "infra_desert_sovereign", "SYSTEMS", "沙漠君主", "Desert Sovereign",
     (1, 3, 2, 2), "ARMY_DAMAGE_TAKEN_MINUS_10", "ESTATES_MINE_BOOST",
     {"SK_ARMORER": 2, "SK_ESTATES": 1}, [], None),
    ("H_IN_LITHO_CYCLOPS", "SOVEREIGN_INFRA", "infra_litho_cyclops", "PROTOCOL", "光刻独眼巨人", "Litho Cyclops",
     (1, 2, 3, 2), "GUARANTEED_T5_EUV_DMG_PLUS_15", "SPEC_T5_EUV_ARTILLERY",
     {"SK_ARTILLERY": 3, "SK_INFRA_M": 1}, ["SUB_ART_WALL_BREAK"],
     ["P_INF_STONE_SKIN", "P_INF_AIR_SHIELD", "P_INF_SHIELD", "P_INF_FORCE_FIELD", "P_INF_RESURRECT"]),
    ("H_IN_SILICON_BLADE", "SOVEREIGN_INFRA", "infra_silicon_blade", "SYSTEMS", "硅刃", "Silicon Blade",
     (3, 3, 1, 1), "ARMY_ATK_PLUS_1", "DAILY_SIL_PLUS_1_ATK_AURA",
     {"SK_OFFENSE": 2, "SK_TACTICS": 1}, [], None),
    ("H_IN_YIELD_EMPEROR", "SOVEREIGN_INFRA", "infra_yield_emperor", "SYSTEMS", "良率皇帝", "Yield Emperor",
     (2, 3, 2, 1), "ARMY_ATK_PLUS_2", "SPEC_T3_T4_SPEED_PLUS_2",
     {"SK_RESISTANCE": 1, "SK_ARMORER": 1}, [], None),

    ("H_EM_MARS_COMMANDER", "EMBODIED_WORLD", "embodied_mars_commander", "SYSTEMS", "火星指挥官", "Mars Commander",
     (3, 2, 1, 2), "GUARANTEED_T6_HUMANOID_ATK_DEF_2", "SPEC_T6_HUMANOID_BUILD_FAST",
     {"SK_OFFENSE": 1, "SK_TACTICS": 1}, [], None),
    ("H_EM_SPATIAL_ARCHITECT", "EMBODIED_WORLD", "embodied_spatial_architect", "PROTOCOL", "空间建筑师", "Spatial Architect",
     (1, 2, 3, 2), "GUARANTEED_T5_WORLD_MODEL_FREE_COVER", "SPEC_T5_WORLD_MODEL",
     {"SK_WISDOM": 2, "SK_PATHFIND": 1}, [], ["P_INF_FORCE_FIELD", "P_ALG_TELEPORT", "P_DIF_HASTE", "P_INF_STONE_SKIN"]),
    ("H_EM_AUTONOMY_NAVIGATOR", "EMBODIED_WORLD", "embodied_autonomy_navigator", "SYSTEMS", "自动驾驶领航员", "Autonomy Navigator",
     (2, 2, 2, 2), "FREE_TACTICS_ROUND1_INIT_PLUS_1", "LOGISTICS_SPECIALIST",
     {"SK_LOGISTICS": 3, "SK_SCOUTING": 1}, ["SUB_LOG_EXTRA_STEP"], None),
    ("H_EM_BACKFLIP_SMITH", "EMBODIED_WORLD", "embodied_backflip_smith", "SYSTEMS", "后空翻铁匠", "Backflip Smith",
     (3, 3, 1, 1), "START_CONCENTRATION_1_BAR", "TIDE_SHIELD_KILLSWITCH_BOOST",
     {"SK_ARMORER": 2, "SK_TACTICS": 1}, [], None),

    ("H_SA_EDICT_ARBITER", "SAFETY_GOVERNANCE", "safety_edict_arbiter", "SYSTEMS", "法令仲裁官", "Edict Arbiter",
     (2, 2, 2, 2), "ARMY_MAGIC_RESIST_15_START_BLESS", "SPEC_T7_ARBITER_BLESS",
     {"SK_RESISTANCE": 1, "SK_WISDOM": 1}, [], None),
    ("H_SA_CONSTITUTIONAL_MONK", "SAFETY_GOVERNANCE", "safety_constitutional_monk", "PROTOCOL", "宪章修士", "Constitutional Monk",
     (1, 2, 2, 3), "IMMUNE_MIND_MORALE_PLUS_1", "DAILY_DAT_PLUS_3_LAW_PTS",
     {"SK_RED_ALIGN_M": 2, "SK_INTEL": 1}, [], ["P_ALG_BLESS", "P_ALG_DISPEL", "P_ALG_PRAYER", "P_INF_SHIELD", "P_ALG_LAW_VEIL"]),
    ("H_SA_REDTEAM_HACKER", "SAFETY_GOVERNANCE", "safety_redteam_hacker", "PROTOCOL", "红队黑客", "Red-Team Hacker",
     (2, 1, 3, 2), "REDTEAM_TOKEN_COST_MINUS_30", "SPEC_T2_SNIPER_REDTEAM_DISCOUNT",
     {"SK_SORCERY": 1, "SK_ARCHERY": 1}, [], ["P_RED_BLIND", "P_RED_BERSERK", "P_INF_FORGET", "P_RED_INFERNO", "P_DIF_LIGHTNING"]),
    ("H_SA_WHISTLEBLOWER", "SAFETY_GOVERNANCE", "safety_whistleblower", "SYSTEMS", "吹哨人", "Whistleblower",
     (3, 2, 1, 2), "MARK_TOP_ENEMY_VIOLATION_ROUND1", "COMPLIANCE_FINE_DOUBLE",
     {"SK_SCOUTING": 1, "SK_OFFENSE": 1}, [], None),
]

# The sanctum's boss. The campaign builds its battle record itself; this entry gives it a
# name, a portrait and a roster place for the screens.
BOSS = ("H_BLACKBOX_VOID", "NEUTRAL", None, "PROTOCOL", "黑盒龙皇 · 沃伊德", "Void, the Black Box Sovereign",
        (5, 6, 5, 4), "RANGED_NO_PENALTY_INIT_PLUS_1", "PATHFINDING_T2_NO_RANGE_PENALTY",
        {"SK_SORCERY": 2, "SK_RESISTANCE": 2}, [], None)


def build_heroes():
    out = []
    for (hid, faction, art, cls, zh, en, stats, aperk, wperk, skills, subs, protos) in HEROES + [BOSS]:
        h = {"id": hid, "faction_id": faction, "name_zh": zh, "name_en": en, "class": cls,
             "portrait": ("assets/concepts/hero_%s.jpg" % art) if art else "assets/ui/app_icon.png",
             "stats": {"atk": stats[0], "def": stats[1], "sp": stats[2], "knw": stats[3]},
             "arena_perk": aperk, "world_perk": wperk, "skills": dict(skills), "sub_skills": list(subs)}
        if protos is not None:
            h["protocols"] = list(protos)
        out.append(h)
    return out


# ---------------------------------------------------------------- relics
# (id, rarity, name_zh, name_en, atk, def, sp, knw, daily_cap, bonus_conc); descriptions follow from the numbers
RELICS = [
    ("RL_CACHED_GRADIENT", "COMMON", "缓存梯度", "Cached Gradient", 1, 0, 0, 0, 0, 0),
    ("RL_SPARE_HEATSINK", "COMMON", "备用散热片", "Spare Heatsink", 0, 1, 0, 0, 0, 0),
    ("RL_PROMPT_NOTEBOOK", "COMMON", "提示笔记本", "Prompt Notebook", 0, 0, 1, 0, 0, 0),
    ("RL_SCRATCH_MEMORY", "COMMON", "草稿内存", "Scratch Memory", 0, 0, 0, 1, 0, 0),
    ("RL_MICROGRANT", "COMMON", "小额资助", "Microgrant", 0, 0, 0, 0, 200, 0),
    ("RL_BENCH_TROPHY", "COMMON", "跑分奖杯", "Benchmark Trophy", 1, 1, 0, 0, 0, 0),
    ("RL_OPEN_DATASET", "COMMON", "开放数据集", "Open Dataset", 0, 0, 0, 1, 100, 0),
    ("RL_LINT_CHARM", "COMMON", "代码检查护符", "Lint Charm", 0, 1, 1, 0, 0, 0),

    ("RL_TENSOR_BLADE", "RARE", "张量之刃", "Tensor Blade", 3, 0, 0, 0, 0, 0),
    ("RL_FAB_PLATING", "RARE", "晶圆装甲板", "Fab Plating", 0, 3, 0, 0, 0, 0),
    ("RL_ATTENTION_LENS", "RARE", "注意力透镜", "Attention Lens", 0, 0, 3, 0, 0, 0),
    ("RL_LONG_CONTEXT", "RARE", "长上下文卷轴", "Long-Context Scroll", 0, 0, 0, 3, 0, 0),
    ("RL_VENTURE_ROUND", "RARE", "风投轮次", "Venture Round", 0, 0, 0, 0, 500, 0),
    ("RL_FOCUS_CRYSTAL", "RARE", "专注晶体", "Focus Crystal", 0, 0, 0, 0, 0, 1),
    ("RL_REWARD_MODEL", "RARE", "奖励模型", "Reward Model", 2, 0, 1, 0, 0, 0),
    ("RL_SANDBOX_SHELL", "RARE", "沙箱外壳", "Sandbox Shell", 0, 2, 0, 1, 0, 0),
    ("RL_MIXED_PRECISION", "RARE", "混合精度核心", "Mixed-Precision Core", 1, 1, 1, 1, 0, 0),
    ("RL_SYSTEM_PROMPT", "RARE", "系统提示词", "System Prompt", 0, 0, 2, 2, 0, 0),
    ("RL_LICENSE_FEE", "RARE", "授权费", "License Fee", 1, 0, 0, 0, 300, 0),
    ("RL_WATCHDOG_TIMER", "RARE", "看门狗定时器", "Watchdog Timer", 0, 1, 0, 0, 0, 1),

    ("RL_FRONTIER_WEIGHTS", "LEGENDARY", "前沿权重", "Frontier Weights", 4, 2, 0, 0, 0, 0),
    ("RL_SOVEREIGN_CROWN", "LEGENDARY", "主权王冠", "Sovereign Crown", 2, 2, 2, 2, 0, 0),
    ("RL_BLACKBOX_CORE", "LEGENDARY", "黑盒核心", "Black Box Core", 0, 0, 4, 0, 0, 2),
    ("RL_GRAIL_CLUSTER", "LEGENDARY", "圣杯集群", "Grail Cluster", 0, 0, 0, 2, 1500, 0),
]

def describe_relic(atk, df, sp, knw, cap, conc):
    en, zh = [], []
    stats = ((atk, "attack", "攻击"), (df, "defence", "防御"), (sp, "spell power", "法力"), (knw, "knowledge", "知识"))
    if atk and atk == df == sp == knw:
        en.append("+%d to every stat" % atk)
        zh.append("全属性 +%d" % atk)
    else:
        for n, e, z in stats:
            if n:
                en.append("+%d %s" % (n, e))
                zh.append("%s +%d" % (z, n))
    if cap:
        en.append("+%d CAP a day" % cap)
        zh.append("每日 CAP +%d" % cap)
    if conc:
        en.append("starts battles with %d concentration bar%s" % (conc, "s" if conc > 1 else ""))
        zh.append("战斗开始时专注 +%d 格" % conc)
    return ", ".join(en) + ".", "，".join(zh) + "。"


def build_relics():
    out = []
    for rid, rarity, zh, en, atk, df, sp, knw, cap, conc in RELICS:
        desc_en, desc_zh = describe_relic(atk, df, sp, knw, cap, conc)
        out.append({"id": rid, "rarity": rarity, "name_zh": zh, "name_en": en, "desc_zh": desc_zh, "desc_en": desc_en,
                    "atk": atk, "def": df, "sp": sp, "knw": knw, "daily_cap": cap, "bonus_conc": conc})
    return out


# ---------------------------------------------------------------- laws
# (id, faction, branch, cost_pts, effect, name_zh, name_en, desc_zh, desc_en)
LAWS = [
    ("L_FR_COMPUTE_SUBSIDY", "FRONTIER_SCALE", "ECON", 14, "DAILY_CAP_PLUS_500_T7_COST_MINUS_10",
     "算力补贴", "Compute Subsidy", "每日 CAP +500；七阶单位价格 -10%。", "+500 CAP a day; tier-7 units cost 10% less."),
    ("L_FR_GRID_PRIORITY", "FRONTIER_SCALE", "ECON", 10, "ALL_MINES_PLUS_15_PCT",
     "电网优先", "Grid Priority", "城镇的 PWR 与 STL 产出 +15%。", "Towns yield 15% more PWR and STL."),
    ("L_FR_SCALING_MANDATE", "FRONTIER_SCALE", "WAR", 16, "T4_T7_ATK_PLUS_2_HEAT_PLUS_1",
     "规模法令", "Scaling Mandate", "四阶及以上单位攻击 +2；热度上升。", "Tier 4 and higher units +2 attack; raises the heat."),
    ("L_FR_BUG_BOUNTIES", "FRONTIER_SCALE", "WAR", 12, "REDTEAM_DMG_PLUS_15",
     "漏洞赏金", "Bug Bounties", "打击与干扰协议伤害 +15%。", "Strike and disrupt protocols deal 15% more damage."),
    ("L_FR_SAFETY_CASE", "FRONTIER_SCALE", "DEF", 10, "TIDE_MITIGATION_55",
     "安全论证", "Safety Case", "浪潮造成的收入损失减轻 55%。", "The tide's income penalty is reduced by 55%."),
    ("L_FR_CONTINUITY_PLAN", "FRONTIER_SCALE", "DEF", 22, "TIDE_MITIGATION_70",
     "连续性预案", "Continuity Plan", "浪潮造成的收入损失减轻 70%。", "The tide's income penalty is reduced by 70%."),

    ("L_OP_DISTILL_COMMONS", "OPEN_DIFFUSION", "ECON", 10, "DISTILL_WEEKLY_BUDGET_PLUS_25",
     "蒸馏公地", "Distillation Commons", "每周蒸馏预算上限 +25%，当前预算 +30。", "Weekly distillation cap +25% and +30 budget now."),
    ("L_OP_FORK_FREEDOM", "OPEN_DIFFUSION", "ECON", 12, "T1_T4_GROWTH_PLUS_15",
     "分叉自由", "Fork Freedom", "一至四阶单位每周增长 +15%。", "Tier 1 to 4 units grow 15% faster each week."),
    ("L_OP_MIRROR_NETWORK", "OPEN_DIFFUSION", "ECON", 10, "ALL_MINES_PLUS_15_PCT",
     "镜像网络", "Mirror Network", "城镇的 PWR 与 STL 产出 +15%。", "Towns yield 15% more PWR and STL."),
    ("L_OP_HACKATHON", "OPEN_DIFFUSION", "WAR", 16, "T4_T7_ATK_PLUS_2_HEAT_PLUS_1",
     "黑客马拉松", "Hackathon", "四阶及以上单位攻击 +2；热度上升。", "Tier 4 and higher units +2 attack; raises the heat."),
    ("L_OP_COMMUNITY_AUDIT", "OPEN_DIFFUSION", "DEF", 8, "TIDE_MITIGATION_50",
     "社区审计", "Community Audit", "浪潮造成的收入损失减轻 50%。", "The tide's income penalty is reduced by 50%."),
    ("L_OP_PERMISSIVE_LICENSE", "OPEN_DIFFUSION", "DEF", 14, "TIDE_MITIGATION_60",
     "宽松许可", "Permissive License", "浪潮造成的收入损失减轻 60%。", "The tide's income penalty is reduced by 60%."),

    ("L_IN_FAB_SUBSIDY", "SOVEREIGN_INFRA", "ECON", 14, "DAILY_CAP_PLUS_500_T7_COST_MINUS_10",
     "晶圆厂补贴", "Fab Subsidy", "每日 CAP +500；七阶单位价格 -10%。", "+500 CAP a day; tier-7 units cost 10% less."),
    ("L_IN_NATIONAL_GRID", "SOVEREIGN_INFRA", "ECON", 10, "ALL_MINES_PLUS_15_PCT",
     "国家电网", "National Grid", "城镇的 PWR 与 STL 产出 +15%。", "Towns yield 15% more PWR and STL."),
    ("L_IN_MOBILISATION", "SOVEREIGN_INFRA", "WAR", 16, "T4_T7_ATK_PLUS_2_HEAT_PLUS_1",
     "产业动员", "Industrial Mobilisation", "四阶及以上单位攻击 +2；热度上升。", "Tier 4 and higher units +2 attack; raises the heat."),
    ("L_IN_HARDENED_RACKS", "SOVEREIGN_INFRA", "DEF", 12, "MECH_DEF_PLUS_2",
     "加固机架", "Hardened Racks", "机械单位防御 +2。", "Mechanical units +2 defence."),
    ("L_IN_BUNKER_CODE", "SOVEREIGN_INFRA", "DEF", 12, "ROCK_HP_220_MECH_SPEED_PLUS_1",
     "地堡规范", "Bunker Code", "战场掩体生命 220；机械单位速度 +1。", "Battle cover rocks have 220 hit points; mechanical units +1 speed."),
    ("L_IN_STRATEGIC_RESERVE", "SOVEREIGN_INFRA", "DEF", 14, "TIDE_MITIGATION_60",
     "战略储备", "Strategic Reserve", "浪潮造成的收入损失减轻 60%。", "The tide's income penalty is reduced by 60%."),

    ("L_EM_RUSH_ORDERS", "EMBODIED_WORLD", "ECON", 8, "RUSH_PREMIUM_115_INSTEAD_125",
     "加急订单", "Rush Orders", "加急招募溢价降为 115%。", "Rush purchases cost 115% instead of 125%."),
    ("L_EM_ASSEMBLY_LINES", "EMBODIED_WORLD", "ECON", 12, "T1_T4_GROWTH_PLUS_15",
     "装配流水线", "Assembly Lines", "一至四阶单位每周增长 +15%。", "Tier 1 to 4 units grow 15% faster each week."),
    ("L_EM_FIELD_TRIALS", "EMBODIED_WORLD", "WAR", 16, "T4_T7_ATK_PLUS_2_HEAT_PLUS_1",
     "实地试验", "Field Trials", "四阶及以上单位攻击 +2；热度上升。", "Tier 4 and higher units +2 attack; raises the heat."),
    ("L_EM_TERRAFORMING", "EMBODIED_WORLD", "WAR", 14, "ROCK_HP_220_MECH_SPEED_PLUS_1",
     "地形改造", "Terraforming", "战场掩体生命 220；机械单位速度 +1。", "Battle cover rocks have 220 hit points; mechanical units +1 speed."),
    ("L_EM_ACTUATOR_ARMOR", "EMBODIED_WORLD", "DEF", 12, "MECH_DEF_PLUS_2",
     "执行器装甲", "Actuator Armour", "机械单位防御 +2。", "Mechanical units +2 defence."),
    ("L_EM_SAFETY_INTERLOCKS", "EMBODIED_WORLD", "DEF", 10, "TIDE_MITIGATION_55",
     "安全联锁", "Safety Interlocks", "浪潮造成的收入损失减轻 55%。", "The tide's income penalty is reduced by 55%."),

    ("L_SA_TRIBUNAL_FINES", "SAFETY_GOVERNANCE", "ECON", 10, "TRIBUNAL_CAP_PLUS_20_PCT",
     "仲裁罚金", "Tribunal Fines", "仲裁罚金上限 +20%。", "Tribunal fines collected +20%."),
    ("L_SA_AUDIT_LEVY", "SAFETY_GOVERNANCE", "ECON", 14, "DAILY_CAP_PLUS_500_T7_COST_MINUS_10",
     "审计税", "Audit Levy", "每日 CAP +500；七阶单位价格 -10%。", "+500 CAP a day; tier-7 units cost 10% less."),
    ("L_SA_INSPECTION_REGIME", "SAFETY_GOVERNANCE", "ECON", 10, "ALL_MINES_PLUS_15_PCT",
     "巡检制度", "Inspection Regime", "城镇的 PWR 与 STL 产出 +15%。", "Towns yield 15% more PWR and STL."),
    ("L_SA_REDTEAM_CHARTER", "SAFETY_GOVERNANCE", "WAR", 12, "REDTEAM_DMG_PLUS_15",
     "红队章程", "Red-Team Charter", "打击与干扰协议伤害 +15%。", "Strike and disrupt protocols deal 15% more damage."),
    ("L_SA_ENFORCEMENT_ACT", "SAFETY_GOVERNANCE", "WAR", 16, "T4_T7_ATK_PLUS_2_HEAT_PLUS_1",
     "执法法案", "Enforcement Act", "四阶及以上单位攻击 +2；热度上升。", "Tier 4 and higher units +2 attack; raises the heat."),
    ("L_SA_CERTIFIED_HARDWARE", "SAFETY_GOVERNANCE", "DEF", 8, "MECH_DEF_PLUS_2",
     "认证硬件", "Certified Hardware", "机械单位防御 +2。", "Mechanical units +2 defence."),
]


def build_laws():
    out = []
    for lid, faction, branch, cost, effect, zh, en, dzh, den in LAWS:
        out.append({"id": lid, "faction_id": faction, "branch": branch, "cost_pts": cost, "effect": effect,
                    "name_zh": zh, "name_en": en, "desc_zh": dzh, "desc_en": den})
    return out


# ---------------------------------------------------------------- writing
def dump_table(name, records):
    # One record a line keeps diffs readable; ensure_ascii=False keeps the Chinese names legible.
    lines = [json.dumps(r, ensure_ascii=False, separators=(", ", ": ")) for r in records]
    text = "{\"%s\": [\n  " % name + ",\n  ".join(lines) + "\n]}\n"
    with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
        f.write(text)


def main():
    global OUT
    if "--out" in sys.argv:
        at = sys.argv.index("--out")
        if at + 1 >= len(sys.argv):
            sys.exit("usage: gen_data.py [--out DIR] [--prices]")
        OUT = sys.argv[at + 1]
    os.makedirs(OUT, exist_ok=True)
    tables = {
        "factions": build_factions(), "heroes": build_heroes(), "units": build_units(),
        "protocols": build_protocols(), "laws": build_laws(), "skills": build_skills(),
        "relics": build_relics(),
    }
    for name, records in tables.items():
        dump_table(name, records)
    if "--prices" in sys.argv:
        for u in tables["units"]:
            print("%-16s t%d %5d  hp=%-4d %d-%d" % (u["id"], u["tier"], u["cost_cap"], u["hp"], u["dmg_min"], u["dmg_max"]))


if __name__ == "__main__":
    main()
