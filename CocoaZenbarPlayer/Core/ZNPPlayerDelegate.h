#pragma once
// ZNPPlayerDelegate: told around each action the player carries out. Both operations are optional; the
// default bodies do nothing.

class ZNPPlayer;
class ZNPPlayerAction;

class ZNPPlayerDelegate {
 public:
  virtual ~ZNPPlayerDelegate() = default;
  virtual void willExecuteAction(ZNPPlayer& player, const ZNPPlayerAction& action);
  virtual void didExecuteAction(ZNPPlayer& player, const ZNPPlayerAction& action);
};
