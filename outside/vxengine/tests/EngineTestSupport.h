/*
 * Starts the engine and gives a test its own player, created and initialized in SetUp and released
 * in TearDown. The helpers pair a call with a wait: they ask the player for something, then block
 * until the recorder in events has seen the matching status from the engine.
 */
#pragma once
// A started engine and one headless player with a recording event handler, for the engine's tests.

#include <gtest/gtest.h>

#include "outside/vxengine/ComPtr.h"
#include "outside/vxengine/MZPlayerSDK.h"
#include "outside/vxengine/tests/EventRecorder.h"
#include "outside/vxengine/tests/TestMedia.h"

namespace vxtest {

inline MZPlayer::IGlobalService* startedEngine() {
  MZPlayer_InitializeSDK(U"{5C2E0B38-7F61-4D9A-B3E4-2A07C1F8D6E5}", 200, MZPlayer::SDK_USING_MODE_PLAYER);
  return MZPlayer_GetGlobalService();
}

class PlayerTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* service = startedEngine();
    ASSERT_NE(service, nullptr);
    ASSERT_EQ(service->CreatePlayer(0, player.put()), MZC::MZ_OK);
    ASSERT_EQ(player->Initialize(view(), 0, 0), MZC::MZ_OK);
    ASSERT_EQ(player->SetEventHandler(&events), MZC::MZ_OK);
  }
  void TearDown() override { player.reset(); }

  // SetUp hands this to Initialize; null means no window, and a derived fixture can override it to
  // supply a view.
  virtual pal::VideoView* view() { return nullptr; }

  // Opens a file and waits for the prepared status.
  void openPrepared(const std::string& path, long startSeconds = 0) {
    ASSERT_EQ(player->Open(TestMedia::openURL(path, startSeconds).c_str(), nullptr), MZC::MZ_OK);
    // An older prepared event also satisfies this wait, so a test that opens twice must clear
    // events in between.
    ASSERT_TRUE(events.waitForStatus(MZPlayer::VORTA_PLAYER_STATUS_PREPARED));
  }
  void startPlaying() {
    ASSERT_EQ(player->Play(), MZC::MZ_OK);
    ASSERT_TRUE(events.waitForStatus(MZPlayer::VORTA_PLAYER_STATUS_PLAYING));
  }

  template <class I>
  MZC::ComPtr<I> service(const MZC::GUID& iid) {
    MZC::ComPtr<I> s;
    EXPECT_EQ(player->GetService(MZPlayer::PLAYER_CTRL_SERVICE, iid, s.putVoid()), MZC::MZ_OK);
    return s;
  }

  TestMedia& media = TestMedia::shared();
  EventRecorder events;
  // Declared after events, so it is destroyed before the recorder it reports to.
  MZC::ComPtr<MZPlayer::IVortaPlayer> player;
};

}  // namespace vxtest
