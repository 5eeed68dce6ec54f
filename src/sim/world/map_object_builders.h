#pragma once
// Starting fields of every generated object kind.

#include <string>
#include <string_view>

#include "sim/world/map_object.h"

namespace qdr::map_objects {

MapObject seat_castle(Cell pos, int seat, std::string_view faction);
MapObject neutral_castle(Cell pos, int64_t hub_id, std::string_view faction);
MapObject sanctum(Cell pos);
// Central ring item i: obelisks 0-2, mines 3-4, vault 5, mines 6-7.
MapObject central_item(Cell pos, int i);
// Home items 0-2 (mines) and 3 (vault) of a seat of the given faction.
MapObject home_item(Cell pos, int i, std::string_view faction);
// Home pickups 0-5 of a seat.
MapObject home_pickup(Cell pos, int i, int seat, std::string_view faction);
MapObject gate_guard(Cell pos, int64_t owner_zone, std::string_view role);
MapObject travel_end(Cell pos, Cell destination, std::string_view type, std::string_view name_key);
MapObject wild_barracks(Cell pos, int tier);
MapObject frontier_barracks(Cell pos, int64_t seat, double guard_multiplier);
MapObject charge_station(Cell pos);
MapObject watchtower(Cell pos);
MapObject compute_mill(Cell pos);
MapObject frontier_mine(Cell pos, int i);
MapObject frontier_vault(Cell pos, int i);
MapObject frontier_loot(Cell pos, int k);

}  // namespace qdr::map_objects
