/*
 * Builds the class tree of the player's context menu. Each row class is first defined under a
 * name, which yields a pal::Class handle, and is then registered under a parent handle, or under
 * null for the top level. The handles of the four submenu owners are made before any registration,
 * because they serve both as top-level entries and as parents. The public entry point runs the
 * whole sequence behind a once flag.
 */
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuRegistration.h"

#include <mutex>

#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerAudioTrackMenuItem.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerContentModeMenuItems.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerPlaybackMenuItems.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerSubtitleMenuItems.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerTopMenuItems.h"

namespace KVPPlayerMenuRegistration {
namespace {

// T appears only in the explicit template argument, so each call names the class twice, as a type
// and as text. For the playback and subtitle rows the text equals what className() returns.
template <class T>
pal::Class* define(const char* name) {
  return KVPPlayerMenuItem::defineMenuItemClass<T>(name);
}

void registerAll() {
  auto add = [](pal::Class* cls, pal::Class* parent) {
    KVPPlayerMenuItem::registerMenuItemClass(cls, parent);
  };

  pal::Class* play = define<KVPPlayerPlayMenu>("KVPPlayerPlayMenu");
  pal::Class* screen = define<KVPPlayerScreenMenuItem>("KVPPlayerScreenMenuItem");
  pal::Class* voice = define<KVPPlayerVoiceMenuItem>("KVPPlayerVoiceMenuItem");
  pal::Class* subtitles = define<KVPPlayerSubtitleMenuItem>("KVPPlayerSubtitleMenuItem");

  // Top level.
  add(define<KVPWindowFontMenuItem>("KVPWindowFontMenuItem"), nullptr);
  add(subtitles, nullptr);
  add(screen, nullptr);
  add(define<KVPEnterFullScreenMenuItem>("KVPEnterFullScreenMenuItem"), nullptr);
  add(play, nullptr);
  add(define<KVPFileInfomationMenuItem>("KVPFileInfomationMenuItem"), nullptr);
  add(voice, nullptr);
  add(define<KVPPlayerFinderMenuItem>("KVPPlayerFinderMenuItem"), nullptr);

  // Playback.
  add(define<KVPPlayerCycleSingleMenuItem>("KVPPlayerCycleSingleMenuItem"), play);
  add(define<KVPPlayerCycleRandMenuItem>("KVPPlayerCycleRandMenuItem"), play);
  add(define<KVPPlayerPlayCycleListMenuItem>("KVPPlayerPlayCycleListMenuItem"), play);
  // Speed Up and Speed Down both have index 4, so their relative place rests on this line coming
  // before the Speed Down one. Rows with different indexes, such as the three play modes, can be
  // listed in any order.
  add(define<KVPPlayerSpeedAddMenuItem>("KVPPlayerSpeedAddMenuItem"), play);
  add(define<KVPPlayerSpeedResetMenuItem>("KVPPlayerSpeedResetMenuItem"), play);
  add(define<KVPPlayerScreenshotFinderMenuItem>("KVPPlayerScreenshotFinderMenuItem"), play);
  add(define<KVPPlayerSpeedSubtractMenuItem>("KVPPlayerSpeedSubtractMenuItem"), play);
  add(define<KVPPlayerScreenshotMenuItem>("KVPPlayerScreenshotMenuItem"), play);
  add(define<KVPPlayerSpeedValueMenuItem>("KVPPlayerSpeedValueMenuItem"), play);

  // Content Mode.
  add(define<KVPPlayerRotateAnticlockwiseMenuItem>("KVPPlayerRotateAnticlockwiseMenuItem"), screen);
  add(define<KVPPlayerHorizontalOverturnMenuItem>("KVPPlayerHorizontalOverturnMenuItem"), screen);
  add(define<KVPPlayerVerticalOverturnMenuItem>("KVPPlayerVerticalOverturnMenuItem"), screen);
  add(define<KVPPlayerSecondRadioMenuItem>("KVPPlayerSecondRadioMenuItem"), screen);
  add(define<KVPPlayerFirstRadioMenuItem>("KVPPlayerFirstRadioMenuItem"), screen);
  add(define<KVPPlayerImageQualityMenuItem>("KVPPlayerImageQualityMenuItem"), screen);
  add(define<KVPPlayerRotateClockwiseMenuItem>("KVPPlayerRotateClockwiseMenuItem"), screen);
  add(define<KVPPlayerRadioDefaultMenuItem>("KVPPlayerRadioDefaultMenuItem"), screen);

  // Audio.
  add(define<KVPPlayerAudioTrackMenuItem>("KVPPlayerAudioTrackMenuItem"), voice);

  // Subtitles.
  add(define<KVPPlayerSubtitleSwitchMenuItem>("KVPPlayerSubtitleSwitchMenuItem"), subtitles);
  // Subtitle Switch and Subtitle Load both have index 0, so swapping these two lines changes their
  // order in the menu.
  add(define<KVPPlayerSubtitleLoadMenuItem>("KVPPlayerSubtitleLoadMenuItem"), subtitles);
}

}  // namespace

void registerPlayerMenuItemClasses() {
  static std::once_flag once;
  // Concurrent first callers wait here until registerAll has finished, so none returns with a
  // half-filled registry.
  std::call_once(once, registerAll);
}

}  // namespace KVPPlayerMenuRegistration
