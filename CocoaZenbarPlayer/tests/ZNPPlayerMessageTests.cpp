// Bus value objects: actions, the four message kinds, header fields, action URLs, actors; and the
// vocabulary values that break their constants' pattern.

#include <gtest/gtest.h>

#include "CocoaZenbarPlayer/Core/ZNPPlayerActor.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerEventMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/tests/PlayerTestKit.h"
#include "pal/foundation/Exception.h"

namespace {

// The values are compared as literal text because they cannot be derived from the names: the
// unload action contains "component", the time component is called "seek", and one attribute key
// is its own name.
TEST(ZNPPlayerMessageTests, VocabularyQuirksAreKeptExactly) {
  struct Case {
    const char* constant;
    const char* value;
  } cases[] = {
      {ZNPPlayerUnloadMediaActionType, "cocoaZenbarPlayer.component.unloadMedia"},
      {ZNPPlayerPictureSaturationActionType, "cocoaZenbarPlayer.action.Saturation"},
      {ZNPPlayerPictureSaturationPropertyKey, "cocoaZenbarPlayer.property.saturation"},
      {ZNPPlayerTimeComponentKey, "cocoaZenbarPlayer.component.seek"},
      {ZNPPlayerIsPausedPropertyKey, "cocoaZenbarPlayer.property.paused"},
      {ZNPPlayerItemProgressAttributeKey, "ZNPPlayerItemProgressAttributeKey"},
      {kZNPAudioInfoSampleRateAttributeKey, "audioSampleRate"},
      {ZNPPlayerMessageHeaderKeyPlayer, "cocoaZenbarPlayer.header.player"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.constant, c.value);
  }
}

TEST(ZNPPlayerMessageTests, FactoriesRefuseMissingParts) {
  // A factory given an empty or null required part returns null instead of throwing, so its result
  // has to be checked before use.
  EXPECT_EQ(ZNPPlayerActionMessage::messageWithPlayerScheme("", "a", 0), nullptr);
  EXPECT_EQ(ZNPPlayerActionMessage::messageWithPlayerScheme("TestPlayer", "", 0), nullptr);
  EXPECT_EQ(ZNPPlayerPropertyMessage::messageWithPropertyKeyPath("k", pal::Value()), nullptr);
  EXPECT_EQ(ZNPPlayerPropertyMessage::messageWithPropertyKeyPath("", 1), nullptr);
  EXPECT_EQ(ZNPPlayerErrorMessage::messageWithError(nullptr), nullptr);
  EXPECT_EQ(ZNPPlayerEventMessage::messageWithEventType(""), nullptr);
  // A property that becomes null cannot be announced, but false and 0 can.
  EXPECT_NE(ZNPPlayerPropertyMessage::messageWithPropertyKeyPath("k", false), nullptr);
}

TEST(ZNPPlayerMessageTests, ActionURLNamesSchemeTypeAndAspect) {
  // The type becomes the host and the aspect goes into the path, so aspect 0 is written as
  // "/aspect=0".
  auto message =
      ZNPPlayerActionMessage::messageWithPlayerScheme("ZNPVortaPlayer", ZNPPlayerPlayActionType, 0);
  ASSERT_TRUE(message->actionURL());
  EXPECT_EQ(message->actionURL()->scheme(), "ZNPVortaPlayer");
  EXPECT_EQ(message->actionURL()->host(), std::optional<std::string>("cocoaZenbarPlayer.action.play"));
  EXPECT_EQ(message->actionURL()->path(), "/aspect=0");
  // A type that cannot be written into a URL leaves the message without one.
  EXPECT_FALSE(ZNPPlayerActionMessage::messageWithPlayerScheme("P", "has space", 1)->actionURL());
}

TEST(ZNPPlayerMessageTests, HeaderFieldsSetReadAndRemove) {
  auto message = ZNPPlayerPropertyMessage::messageWithPropertyKeyPath("k", 1);
  message->setValueForHeaderField(7, "x");
  // An empty field name is ignored, which is why one field is counted after two writes.
  message->setValueForHeaderField(8, "");
  EXPECT_EQ(message->valueForHeaderField("x"), pal::Value(7));
  EXPECT_EQ(message->allHeaderFields().size(), 1u);
  // Storing a null value removes the field. Reading it then gives null, the same answer as for a
  // name that was never set.
  message->setValueForHeaderField(pal::Value(), "x");
  EXPECT_TRUE(message->valueForHeaderField("x").isNull());
  EXPECT_TRUE(message->valueForHeaderField("").isNull());

  std::string text = "M";
  auto player = std::make_shared<TestPlayer>();
  message->setPlayer(player);
  message->writeHeaderFieldDescription(&text);
  // Calling rfind with position 0 tests for a prefix. The object's address follows the 0x and
  // changes from run to run, so only the text before it and the ending are compared.
  EXPECT_EQ(text.rfind("M\n{\n[cocoaZenbarPlayer.header.player: <TestPlayer: 0x", 0), 0u) << text;
  EXPECT_TRUE(text.ends_with(">]\n}\n"));
  // A null target is accepted and nothing is written.
  message->writeHeaderFieldDescription(nullptr);
}

TEST(ZNPPlayerMessageTests, PlayerStampsMessagesAndActionMessagesCarryTheActionsSource) {
  PlayerRig rig;
  auto source = std::make_shared<pal::Object>();
  auto action = rig.controller->actionWithActionType(ZNPPlayerPauseActionType, source, 3);
  action->setUserInfo(pal::Dictionary{{"a", 1}});
  // The copy is a separate object with equal payload and user info.
  auto copy = action->copy();
  EXPECT_NE(copy, action);
  EXPECT_EQ(copy->payload(), pal::Value(3));
  EXPECT_EQ(copy->userInfo(), action->userInfo());

  // The message takes its source from the action, not from the player that builds it. The player
  // is recorded separately, and the scheme here is the name of the player's type.
  auto message = rig.player->actionMessageWithAction(action, 1);
  EXPECT_EQ(message->player(), rig.player);
  EXPECT_EQ(message->source(), source);
  EXPECT_EQ(message->playerScheme(), "TestPlayer");
  // A null action throws, while an empty event type, checked further down, gives null. Callers
  // need to handle the two differently.
  EXPECT_THROW(rig.player->actionMessageWithAction(nullptr, 0), pal::InternalInconsistencyException);

  // A property message has no action to take a source from, so the player itself becomes the
  // source.
  auto property = rig.player->emptyPropertyMessageWithPropertyKeyPath("k", 1);
  EXPECT_EQ(property->source(), rig.player);
  EXPECT_EQ(rig.player->emptyEventMessageWithEventType(""), nullptr);
  EXPECT_NE(action->description().find("[action: cocoaZenbarPlayer.action.pause][source: pal::Object(0x"),
            std::string::npos)
      << action->description();
}

TEST(ZNPPlayerMessageTests, ActorSpeaksForItsComponent) {
  PlayerRig rig;
  // The lookup makes the component without any action having been sent, so the volume still reads
  // as null through the actor.
  auto volume = rig.controller->awakeComponentForComponentKey(ZNPPlayerVolumeComponentKey);
  ZNPPlayerActor actor(volume);
  EXPECT_EQ(actor.actorIdentifier(), ZNPPlayerVolumeComponentKey);
  EXPECT_TRUE(actor.valueForPropertyKey(ZNPPlayerVolumePropertyKey).isNull());
  EXPECT_TRUE(
      actor.description().ends_with("[identifier: cocoaZenbarPlayer.component.volume]"
                                    "[action:cocoaZenbarPlayer.action.volume/cocoaZenbarPlayer.action.mute]"))
      << actor.description();
  // The payload becomes an action that the actor's component carries out, and the player then
  // reads 12. The next call uses a type the component does not support and is dropped, so the
  // handled count stays at 1.
  actor.sendPayload(12.0, nullptr, ZNPPlayerVolumeActionType);
  actor.sendPayload(true, nullptr, ZNPPlayerPlayActionType);  // not the component's type: nothing
  EXPECT_EQ(rig.player->volume(), 12.0);
  EXPECT_EQ(std::dynamic_pointer_cast<TestVolumeComponent>(volume)->handled.load(), 1);
}

TEST(ZNPPlayerMessageTests, ComponentRefusesActionsOfAnotherPlayerAndUnknownTypes) {
  PlayerRig rig;
  auto volume = rig.controller->awakeComponentForComponentKey(ZNPPlayerVolumeComponentKey);
  auto stranger = std::make_shared<StrangerPlayer>();
  auto foreign = ZNPPlayerAction::actionWithActionType(ZNPPlayerVolumeActionType, nullptr, stranger);
  // There are three outcomes: null is refused with false, an action of another player throws, and
  // an action of the right player with an unsupported type is refused with false.
  EXPECT_FALSE(volume->respondActionTest(nullptr));
  try {
    // The type is one the component supports, so the exception can come only from the player that
    // does not match.
    volume->respondActionTest(foreign.get());
    FAIL() << "expected an exception";
  } catch (const pal::InternalInconsistencyException& e) {
    EXPECT_NE(std::string(e.what()).find("can NOT handle invalid action"), std::string::npos);
  }
  auto play = rig.controller->actionWithActionType(ZNPPlayerPlayActionType, nullptr);
  EXPECT_FALSE(volume->respondActionTest(play.get()));
  // The same action that the test refuses quietly throws when it is handed over directly, so a
  // caller has to ask respondActionTest before handleAction.
  EXPECT_THROW(volume->handleAction(play), pal::InvalidArgumentException);
  EXPECT_NE(volume->description().find("<ComponentKey: cocoaZenbarPlayer.component.volume>"),
            std::string::npos);
}

}  // namespace
