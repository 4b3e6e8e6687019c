#pragma once
// ZNPPlayerMonitor: an object of the application that listens to the messages of one component key. All
// four operations are optional; the default bodies do nothing. Monitors are held weakly and are called on
// the thread that sent the message.

class ZNPPlayerMessage;
class ZNPPlayerActionMessage;
class ZNPPlayerPropertyMessage;
class ZNPPlayerErrorMessage;
class ZNPPlayerActor;

class ZNPPlayerMonitor {
 public:
  virtual ~ZNPPlayerMonitor() = default;

  // Every message, before the operation of its kind.
  virtual void receiveMessage(const ZNPPlayerMessage& message, const ZNPPlayerActor& actor);
  virtual void receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor& actor);
  virtual void receivePropertyMessage(const ZNPPlayerPropertyMessage& message, const ZNPPlayerActor& actor);
  virtual void receiveErrorMessage(const ZNPPlayerErrorMessage& message, const ZNPPlayerActor& actor);
};
