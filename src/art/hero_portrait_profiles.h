/*
 * Describes, portrait by portrait, where the lit parts of the hero art lie and in which colour, as
 * constants fixed at compile time. A caller passes a portrait key to the lookup and gets a pointer
 * into the shared table, or null when the key has no row. Nothing is copied or allocated, so a
 * returned pointer stays valid for the whole run.
 */
#pragma once
// Lighting profiles of the hero portrait art, in the art's own pixel space (512 x 512). Plain
// data so the asset generator paints the lit parts where the portrait effect expects them.

#include <array>
#include <string_view>

namespace qdr {

struct PortraitProfile {
  std::string_view key;
  double shoulder[4];  // x, y, width, height
  // The end points follow no order: embodied_mars_commander goes from y 390 up to y 327 at a
  // constant x of 341, so differences can be zero or negative.
  double trail[4];     // x1, y1, x2, y2
  std::string_view light_color;
  bool has_eyes;
  // Test has_eyes before using these, since the zeros would otherwise read as a point in the top
  // left corner.
  double eyes[4];  // x1, y1, x2, y2; zeros when none
};

// The size must match the rows: an extra row fails to compile, while a missing one leaves a blank
// profile with an empty key.
inline constexpr std::array<PortraitProfile, 19> kPortraitProfiles = {{
    {"embodied_autonomy_navigator", {133, 268, 111, 119}, {234, 122, 354, 124}, "54edff", false, {0, 0, 0, 0}},
    {"embodied_backflip_smith", {171, 286, 105, 103}, {212, 96, 291, 91}, "53eaff", true, {225, 144, 273, 143}},
    {"embodied_mars_commander", {132, 287, 115, 95}, {341, 390, 341, 327}, "4aeaff", true, {241, 152, 298, 152}},
    {"embodied_spatial_architect", {125, 300, 97, 116}, {231, 317, 426, 273}, "61edff", true, {231, 130, 277, 133}},
    {"frontier_compute_alchemist", {225, 330, 104, 117}, {210, 103, 298, 104}, "7ceaff", true, {234, 163, 291, 161}},
    {"frontier_go_breaker", {109, 306, 104, 124}, {389, 244, 445, 232}, "82bdff", false, {0, 0, 0, 0}},
    {"frontier_scaling_prophet", {105, 305, 110, 113}, {198, 365, 327, 395}, "ffe295", true, {226, 135, 289, 136}},
    {"infra_desert_sovereign", {98, 356, 127, 136}, {447, 258, 486, 210}, "ffbf46", true, {220, 154, 291, 154}},
    {"infra_litho_cyclops", {87, 354, 109, 124}, {211, 164, 229, 164}, "ff921c", false, {0, 0, 0, 0}},
    {"infra_silicon_blade", {118, 353, 115, 127}, {253, 396, 469, 177}, "ffb144", false, {0, 0, 0, 0}},
    {"infra_yield_emperor", {101, 343, 122, 128}, {286, 460, 440, 313}, "ffbc56", false, {0, 0, 0, 0}},
    {"open_backprop_rebel", {353, 300, 83, 99}, {13, 184, 132, 192}, "52ffbc", false, {0, 0, 0, 0}},
    {"open_quant_whale", {377, 351, 119, 130}, {336, 79, 468, 34}, "36ffce", false, {0, 0, 0, 0}},
    {"open_table_flipper", {402, 243, 111, 112}, {207, 163, 293, 128}, "42ffac", false, {0, 0, 0, 0}},
    {"open_weights_keeper", {148, 352, 111, 115}, {397, 202, 453, 202}, "adff85", true, {229, 158, 293, 156}},
    {"safety_constitutional_monk", {115, 318, 117, 105}, {331, 384, 386, 324}, "ffe699", false, {0, 0, 0, 0}},
    {"safety_edict_arbiter", {141, 343, 108, 127}, {182, 35, 322, 35}, "ffe2a1", true, {244, 151, 296, 152}},
    {"safety_redteam_hacker", {137, 330, 107, 123}, {231, 161, 247, 161}, "ff286e", false, {0, 0, 0, 0}},
    {"safety_whistleblower", {115, 311, 115, 116}, {231, 420, 270, 420}, "ff394e", false, {0, 0, 0, 0}},
}};

// Compares keys exactly, row by row; callers must handle null.
inline const PortraitProfile* find_portrait_profile(std::string_view key) {
  for (const PortraitProfile& p : kPortraitProfiles) {
    if (p.key == key) return &p;
  }
  return nullptr;
}

}  // namespace qdr
