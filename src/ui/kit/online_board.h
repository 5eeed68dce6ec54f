#pragma once
// The battle board as the online room client and the arena bot see it: which side the player holds,
// the input lock while a command is with the server, the hook that sends the player's commands, and
// the redraws after the room's actions land. The battle view implements it; the arena never needs the
// battle room's headers.

#include <functional>
#include <string>

#include "data/json_util.h"

namespace qdr {

class OnlineBoard {
 public:
  // The player's own command, handed to the room instead of the rules; false refuses it.
  using Sender = std::function<bool(const std::string& command, const ojson& args)>;

  virtual ~OnlineBoard() = default;

  virtual int board_side() const = 0;
  virtual void set_board_side(int side) = 0;
  virtual bool board_locked() const = 0;
  virtual void set_board_locked(bool locked) = 0;
  virtual void set_online_sender(Sender sender) = 0;
  // A room action was applied to the battle: the board follows it.
  virtual void board_action_applied() = 0;
  // The room's state moved on (a command answered, the battle resumed): the board redraws.
  virtual void board_refresh() = 0;
  // A command pressed as the player would (the bot's).
  virtual bool board_perform(const std::string& command, const ojson& args) = 0;
};

}  // namespace qdr
