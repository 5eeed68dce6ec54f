// The digest's JSON text written straight from the typed state: the same bytes as dumping
// arena_state_json(), without building the JSON tree (the digest runs after every online command
// and is the largest cost of an AI battle otherwise).

#include <array>
#include <charconv>
#include <cstring>
#include <string>

#include "data/digest.h"
#include "sim/battle/hex_combat_sim.h"

namespace qdr {

namespace {

// Length of the well-formed UTF-8 sequence of two to four bytes at the start of `s`, 0 when it is
// not one (overlong forms, surrogates and code points past U+10FFFF are not).
size_t utf8_sequence_length(std::string_view s) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  auto cont = [&](size_t i, unsigned char lo = 0x80, unsigned char hi = 0xbf) {
    return i < s.size() && byte(i) >= lo && byte(i) <= hi;
  };
  const unsigned char lead = byte(0);
  if (lead >= 0xc2 && lead <= 0xdf) return cont(1) ? 2 : 0;
  if (lead == 0xe0) return cont(1, 0xa0) && cont(2) ? 3 : 0;
  if ((lead >= 0xe1 && lead <= 0xec) || lead == 0xee || lead == 0xef) return cont(1) && cont(2) ? 3 : 0;
  if (lead == 0xed) return cont(1, 0x80, 0x9f) && cont(2) ? 3 : 0;
  if (lead == 0xf0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
  if (lead >= 0xf1 && lead <= 0xf3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
  if (lead == 0xf4) return cont(1, 0x80, 0x8f) && cont(2) && cont(3) ? 4 : 0;
  return 0;
}

// Bytes a string scan must stop at: control bytes, the quote, the backslash and every non-ASCII byte.
constexpr std::array<bool, 256> make_stop_bytes() {
  std::array<bool, 256> stop{};
  for (int c = 0; c < 256; ++c) stop[static_cast<size_t>(c)] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
  return stop;
}
constexpr std::array<bool, 256> STOP_BYTES = make_stop_bytes();

// Whether the JSON writer puts the string out byte for byte: well-formed UTF-8 with nothing to escape.
bool written_as_is(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (!STOP_BYTES[c]) {
      ++i;
      continue;
    }
    if (c < 0x80) return false;
    const size_t n = utf8_sequence_length(s.substr(i));
    if (n == 0) return false;
    i += n;
  }
  return true;
}

class StateWriter {
 public:
  explicit StateWriter(std::string& out) : _out(out) {}

  void raw(std::string_view s) { _out.append(s); }
  void ch(char c) { _out.push_back(c); }

  void num(int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    _out.append(buf, r.ptr);
  }
  void unum(uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    _out.append(buf, r.ptr);
  }
  void boolean(bool v) { raw(v ? "true" : "false"); }

  // Text the JSON writer would put out unchanged is written as is; anything else (escapes, broken
  // UTF-8 and its replacement) goes through the JSON writer so its bytes are exactly its own.
  void str(std::string_view s) {
    if (written_as_is(s)) {
      ch('"');
      raw(s);
      ch('"');
    } else {
      raw(dump_json(ojson(std::string(s))));
    }
  }

  // A JSON value in the JSON writer's compact form. Containers, strings, booleans and whole numbers
  // are written here (most of a hero's and a stack's records); reals and anything rarer go through the
  // JSON writer, whose number format is its own.
  void json(const ojson& v) {
    switch (v.type()) {
      case ojson::value_t::object: {
        ch('{');
        bool first = true;
        for (const auto& [k, item] : v.get_ref<const ojson::object_t&>()) {
          text_key(k, first);
          json(item);
        }
        ch('}');
        return;
      }
      case ojson::value_t::array: {
        ch('[');
        bool first = true;
        for (const auto& item : v) {
          if (!first) ch(',');
          first = false;
          json(item);
        }
        ch(']');
        return;
      }
      case ojson::value_t::string: str(v.get_ref<const std::string&>()); return;
      case ojson::value_t::boolean: boolean(v.get<bool>()); return;
      case ojson::value_t::null: raw("null"); return;
      case ojson::value_t::number_integer: num(v.get<int64_t>()); return;
      case ojson::value_t::number_unsigned: unum(v.get<uint64_t>()); return;
      default: raw(dump_json(v)); return;
    }
  }

  // "(c, r)" as cell_text writes it, without building the text apart.
  void cell(Cell c) {
    raw("\"(");
    num(c.c);
    raw(", ");
    num(c.r);
    raw(")\"");
  }

  // "key": with a leading comma after the first member of the current object. These keys are this
  // file's own plain names, so they need no escape scan; each goes out in one piece (a state has
  // about a thousand of them).
  template <size_t N>
  void key(const char (&k)[N], bool& first) {
    char buf[N + 3];
    size_t n = 0;
    if (!first) buf[n++] = ',';
    first = false;
    buf[n++] = '"';
    std::memcpy(buf + n, k, N - 1);
    n += N - 1;
    buf[n++] = '"';
    buf[n++] = ':';
    _out.append(buf, n);
  }
  // The same for a key that comes from a record (a status id, a skill id), escaped as the JSON writer does.
  void text_key(std::string_view k, bool& first) {
    if (!first) ch(',');
    first = false;
    str(k);
    ch(':');
  }

  template <typename Seq>
  void int_array(const Seq& v) {
    ch('[');
    bool first = true;
    for (auto x : v) {
      if (!first) ch(',');
      first = false;
      num(static_cast<int64_t>(x));
    }
    ch(']');
  }

 private:
  std::string& _out;
};

void write_hero(StateWriter& w, const BattleHeroState& h) {
  bool f = true;
  w.ch('{');
  w.key("id", f), w.str(h.id);
  w.key("faction_id", f), w.str(h.faction_id);
  w.key("name_zh", f), w.str(h.name_zh);
  w.key("level", f), w.num(h.level);
  w.key("atk", f), w.num(h.atk);
  w.key("def", f), w.num(h.def);
  w.key("sp", f), w.num(h.sp);
  w.key("knw", f), w.num(h.knw);
  w.key("tokens", f), w.num(h.tokens);
  w.key("max_tokens", f), w.num(h.max_tokens);
  w.key("morale", f), w.num(h.morale);
  w.key("luck", f), w.num(h.luck);
  w.key("arena_perk", f), w.str(h.arena_perk);
  w.key("world_perk", f), w.str(h.world_perk);
  w.key("skills", f), w.json(h.skills);
  w.key("sub_skills", f), w.json(h.sub_skills);
  w.key("law_bonuses", f), w.json(h.law_bonuses);
  w.key("protocols", f), w.json(h.protocols);
  if (h.portrait) w.key("portrait", f), w.json(*h.portrait);
  if (h.force_name_key) w.key("force_name_key", f), w.json(*h.force_name_key);
  w.ch('}');
}

void write_stack(StateWriter& w, const BattleStack& s) {
  bool f = true;
  w.ch('{');
  w.key("idx", f), w.num(s.idx);
  w.key("side", f), w.num(s.side);
  w.key("slot", f), w.num(s.slot);
  w.key("unit_id", f), w.str(s.unit_id);
  w.key("name_zh", f), w.str(s.name_zh);
  w.key("tier", f), w.num(s.tier);
  w.key("count", f), w.num(s.count);
  w.key("initial_count", f), w.num(s.initial_count);
  w.key("max_hp", f), w.num(s.max_hp);
  w.key("top_hp", f), w.num(s.top_hp);
  w.key("atk", f), w.num(s.atk);
  w.key("def", f), w.num(s.def);
  w.key("dmg_min", f), w.num(s.dmg_min);
  w.key("dmg_max", f), w.num(s.dmg_max);
  w.key("speed", f), w.num(s.speed);
  w.key("initiative", f), w.num(s.initiative);
  w.key("cost_cap", f), w.num(s.cost_cap);
  w.key("ranged", f), w.boolean(s.ranged);
  w.key("flying", f), w.boolean(s.flying);
  w.key("mechanical", f), w.boolean(s.mechanical);
  w.key("tags", f);
  w.ch('[');
  for (size_t i = 0; i < s.tags.size(); ++i) {
    if (i) w.ch(',');
    w.str(s.tags[i]);
  }
  w.ch(']');
  w.key("concentration_skill", f), w.json(s.concentration_skill);
  w.key("skill_uses_left", f), w.num(s.skill_uses_left);
  w.key("pos", f), w.cell(s.pos);
  w.key("alive", f), w.boolean(s.alive);
  w.key("retaliations_left", f), w.num(s.retaliations_left);
  w.key("waited_this_round", f), w.boolean(s.waited_this_round);
  w.key("wait_overclock_ready", f), w.boolean(s.wait_overclock_ready);
  w.key("atk_conc_this_round", f), w.boolean(s.atk_conc_this_round);
  w.key("dmg_conc_this_round", f), w.boolean(s.dmg_conc_this_round);
  w.key("extra_used_this_round", f), w.boolean(s.extra_used_this_round);
  w.key("failover_used", f), w.boolean(s.failover_used);
  w.key("statuses", f);
  {
    bool g = true;
    w.ch('{');
    for (const auto& [k, v] : s.statuses.items()) w.text_key(k, g), w.num(v);
    w.ch('}');
  }
  w.key("cc_history", f);
  {
    bool g = true;
    w.ch('{');
    for (const auto& [k, v] : s.cc_history.items()) {
      w.text_key(k, g);
      bool h = true;
      w.ch('{');
      w.key("last_round", h), w.num(v.last_round);
      w.key("count", h), w.num(v.count);
      w.ch('}');
    }
    w.ch('}');
  }
  w.key("shield_hp", f), w.num(s.shield_hp);
  w.key("atk_buff", f), w.num(s.atk_buff);
  w.key("def_buff", f), w.num(s.def_buff);
  w.key("speed_buff", f), w.num(s.speed_buff);
  if (s.first_strike_received) w.key("first_strike_received", f), w.boolean(true);
  if (s.pending_failover_counter) w.key("_pending_failover_counter", f), w.boolean(true);
  if (s.is_clone) w.key("is_clone", f), w.boolean(true);
  w.ch('}');
}

void write_obstacle(StateWriter& w, const BattleObstacle& o) {
  bool f = true;
  w.ch('{');
  w.key("hp", f), w.num(o.hp);
  w.key("turns_left", f), w.num(o.turns_left);
  w.key("destructible", f), w.boolean(o.destructible);
  if (o.max_hp) w.key("max_hp", f), w.num(*o.max_hp);
  if (o.siege_art) w.key("siege_art", f), w.str(*o.siege_art);
  if (o.is_tower) w.key("is_tower", f), w.boolean(true);
  w.ch('}');
}

}  // namespace

std::string HexCombatSim::_state_text() const {
  std::string out;
  _write_state_text(out);
  return out;
}

void HexCombatSim::_write_state_text(std::string& out) const {
  out.clear();
  out.reserve(4096 + stacks.size() * 700 + action_log.size() * 24);
  StateWriter w(out);
  w.ch('[');
  w.num(round_num), w.ch(',');
  w.boolean(finished), w.ch(',');
  w.num(winner_side), w.ch(',');
  w.boolean(tactics_phase), w.ch(',');
  w.num(tactics_side), w.ch(',');
  w.int_array(_tactics_queue), w.ch(',');
  w.num(active_stack_idx), w.ch(',');
  w.unum(rng.state()), w.ch(',');
  w.int_array(conc_bars), w.ch(',');
  w.int_array(conc_points), w.ch(',');
  w.ch('[');
  for (size_t i = 0; i < heroes.size(); ++i) {
    if (i) w.ch(',');
    write_hero(w, heroes[i]);
  }
  w.raw("],[");
  for (size_t i = 0; i < stacks.size(); ++i) {
    if (i) w.ch(',');
    write_stack(w, stacks[i]);
  }
  w.raw("],[");
  for (size_t i = 0; i < action_log.size(); ++i) {
    if (i) w.ch(',');
    w.str(action_log[i]);
  }
  w.raw("],{");
  {
    bool f = true;
    for (const auto& [cell, ob] : obstacles.items()) {
      if (!f) w.ch(',');
      f = false;
      w.cell(cell);
      w.ch(':');
      write_obstacle(w, ob);
    }
  }
  w.raw("},");
  w.int_array(normal_queue), w.ch(',');
  w.int_array(extra_queue), w.ch(',');
  w.int_array(wait_queue), w.ch(',');
  w.ch('[');
  w.boolean(hero_cast_used_round[0]), w.ch(',');
  w.boolean(hero_cast_used_round[1]);
  w.raw("],");
  w.boolean(active_from_extra_or_wait);
  w.ch(']');
}

std::string HexCombatSim::arena_state_digest() const {
  // The digest runs after every online command and every AI turn of a shown battle: its text goes
  // into one buffer per thread that keeps its size between calls.
  thread_local std::string text;
  _write_state_text(text);
  return sha256_hex(text);
}

}  // namespace qdr
