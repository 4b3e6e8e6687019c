/*
 * Defines the text identifiers of the menus and their items as compile-time character arrays, and
 * gathers them into one array of string views for code that needs to walk through them all. The
 * views point at the arrays above them, which live as long as the program, so they never dangle.
 * Nothing here ties an identifier to an action or a title; it is only a name that other code
 * compares. A constant and its text are kept equal by hand, and so is the list at the end.
 */
#pragma once
// The identifiers of the main menu's menus and items: the menu rules, the key equivalents and the usage
// reports know items by them. The value of each is its own name.

#include <array>
#include <string_view>

// Being inline, each array is a single object shared by every source file that includes this
// header. Compare identifiers by content, for instance as string views: == on two character arrays
// compares addresses. A view made from this one has 21 characters, as the terminating null is not
// counted.
inline constexpr char MenuIdentifierProduct[] = "MenuIdentifierProduct";
inline constexpr char MenuIdentifierProductAbout[] = "MenuIdentifierProductAbout";
inline constexpr char MenuIdentifierProductPreference[] = "MenuIdentifierProductPreference";
inline constexpr char MenuIdentifierProductCheckUpdate[] = "MenuIdentifierProductCheckUpdate";
inline constexpr char MenuIdentifierProductHide[] = "MenuIdentifierProductHide";
inline constexpr char MenuIdentifierProductHideOthers[] = "MenuIdentifierProductHideOthers";
inline constexpr char MenuIdentifierProductShowAll[] = "MenuIdentifierProductShowAll";
inline constexpr char MenuIdentifierProductQuit[] = "MenuIdentifierProductQuit";
// A menu's identifier is the beginning of its items' identifiers: this text also starts
// MenuIdentifierFileOpen. A match must therefore cover the whole text, as a prefix test would take
// an item for its menu.
inline constexpr char MenuIdentifierFile[] = "MenuIdentifierFile";
inline constexpr char MenuIdentifierFileOpen[] = "MenuIdentifierFileOpen";
// A second level of the same scheme: the entry below extends this text with Clear.
inline constexpr char MenuIdentifierFileRecent[] = "MenuIdentifierFileRecent";
inline constexpr char MenuIdentifierFileRecentClear[] = "MenuIdentifierFileRecentClear";
// These three stand between the File entries, here and in the list, but their texts do not begin
// with MenuIdentifierFile. Grouping by prefix would leave them out of the File entries.
inline constexpr char MenuIdentifierIncognito[] = "MenuIdentifierIncognito";
inline constexpr char MenuIdentifierIncognitoToggle[] = "MenuIdentifierIncognitoToggle";
inline constexpr char MenuIdentifierIncognitoClearNow[] = "MenuIdentifierIncognitoClearNow";
// The spelling is part of the value. Code that looks this item up by text has to use exactly these
// letters, and the constant and its text have to change together.
inline constexpr char MenuIdentifierFileInfomation[] = "MenuIdentifierFileInfomation";
inline constexpr char MenuIdentifierFileClose[] = "MenuIdentifierFileClose";
// The Playback, PlayScreen, PlayAudio and PlayCaption groups all share the beginning
// MenuIdentifierPlay, so that much of the text does not tell them apart.
inline constexpr char MenuIdentifierPlayback[] = "MenuIdentifierPlayback";
// One identifier serves both directions of the toggle; the text says nothing about the current
// state.
inline constexpr char MenuIdentifierPlaybackTogglePlay[] = "MenuIdentifierPlaybackTogglePlay";
inline constexpr char MenuIdentifierPlaybackStopPlay[] = "MenuIdentifierPlaybackStopPlay";
// This text is also the beginning of the 30Seconds and 5Minutes variants below, so the three are
// told apart only by comparing to the end. The same goes for Backword.
inline constexpr char MenuIdentifierPlaybackForword[] = "MenuIdentifierPlaybackForword";
inline constexpr char MenuIdentifierPlaybackBackword[] = "MenuIdentifierPlaybackBackword";
// The amount is only part of the name. No number is defined here, so changing this text would not
// change how far a jump goes.
inline constexpr char MenuIdentifierPlaybackForword30Seconds[] = "MenuIdentifierPlaybackForword30Seconds";
inline constexpr char MenuIdentifierPlaybackBackword30Seconds[] = "MenuIdentifierPlaybackBackword30Seconds";
inline constexpr char MenuIdentifierPlaybackForword5Minutes[] = "MenuIdentifierPlaybackForword5Minutes";
inline constexpr char MenuIdentifierPlaybackBackword5Minutes[] = "MenuIdentifierPlaybackBackword5Minutes";
inline constexpr char MenuIdentifierPlaybackPlayNext[] = "MenuIdentifierPlaybackPlayNext";
inline constexpr char MenuIdentifierPlaybackPlayLast[] = "MenuIdentifierPlaybackPlayLast";
// The submenu's own identifier, followed by its three entries, which extend it with Increase,
// Decrease and Reset.
inline constexpr char MenuIdentifierPlaybackSpeed[] = "MenuIdentifierPlaybackSpeed";
inline constexpr char MenuIdentifierPlaybackSpeedIncrease[] = "MenuIdentifierPlaybackSpeedIncrease";
inline constexpr char MenuIdentifierPlaybackSpeedDecrease[] = "MenuIdentifierPlaybackSpeedDecrease";
inline constexpr char MenuIdentifierPlaybackSpeedReset[] = "MenuIdentifierPlaybackSpeedReset";
// Also the beginning of the entry below, which is a separate item and not a child level that can
// be inferred from the text.
inline constexpr char MenuIdentifierPlaybackScreenshot[] = "MenuIdentifierPlaybackScreenshot";
inline constexpr char MenuIdentifierPlaybackScreenshotFolder[] = "MenuIdentifierPlaybackScreenshotFolder";
inline constexpr char MenuIdentifierPlaybackOpenPlayList[] = "MenuIdentifierPlaybackOpenPlayList";
// Parent of the three entries after it. Each loop choice has its own identifier, so the chosen one
// is known from the item alone.
inline constexpr char MenuIdentifierPlaybackLoop[] = "MenuIdentifierPlaybackLoop";
inline constexpr char MenuIdentifierPlaybackLoopList[] = "MenuIdentifierPlaybackLoopList";
inline constexpr char MenuIdentifierPlaybackLoopSignle[] = "MenuIdentifierPlaybackLoopSignle";
inline constexpr char MenuIdentifierPlaybackLoopRandom[] = "MenuIdentifierPlaybackLoopRandom";
inline constexpr char MenuIdentifierPlayScreen[] = "MenuIdentifierPlayScreen";
// Unlike Loop or Speed, the three Gravity entries have no identifier for a common parent;
// MenuIdentifierPlayScreenGravity is not defined. The Lightness pair below is the same.
inline constexpr char MenuIdentifierPlayScreenGravityDefault[] = "MenuIdentifierPlayScreenGravityDefault";
inline constexpr char MenuIdentifierPlayScreenGravityAspect[] = "MenuIdentifierPlayScreenGravityAspect";
inline constexpr char MenuIdentifierPlayScreenGravityResize[] = "MenuIdentifierPlayScreenGravityResize";
inline constexpr char MenuIdentifierPlayScreenLightnessIncrease[] =
    "MenuIdentifierPlayScreenLightnessIncrease";
inline constexpr char MenuIdentifierPlayScreenLightnessDecrease[] =
    "MenuIdentifierPlayScreenLightnessDecrease";
// The two rotations have an identifier for each direction, whereas each flip below has just one.
inline constexpr char MenuIdentifierPlayScreenClockRotate[] = "MenuIdentifierPlayScreenClockRotate";
inline constexpr char MenuIdentifierPlayScreenAnticlockRotate[] = "MenuIdentifierPlayScreenAnticlockRotate";
inline constexpr char MenuIdentifierPlayScreenVerticalFlip[] = "MenuIdentifierPlayScreenVerticalFlip";
inline constexpr char MenuIdentifierPlayScreenHorizeontalFlip[] = "MenuIdentifierPlayScreenHorizeontalFlip";
inline constexpr char MenuIdentifierPlayScreenAutoEnhance[] = "MenuIdentifierPlayScreenAutoEnhance";
// Begins the audio group, whose items sit directly under this prefix with no second level.
inline constexpr char MenuIdentifierPlayAudio[] = "MenuIdentifierPlayAudio";
inline constexpr char MenuIdentifierPlayAudioChannel[] = "MenuIdentifierPlayAudioChannel";
inline constexpr char MenuIdentifierPlayAudioCurrentValue[] = "MenuIdentifierPlayAudioCurrentValue";
inline constexpr char MenuIdentifierPlayAudioIncrease[] = "MenuIdentifierPlayAudioIncrease";
inline constexpr char MenuIdentifierPlayAudioDecrease[] = "MenuIdentifierPlayAudioDecrease";
inline constexpr char MenuIdentifierPlayAudioMuteToggle[] = "MenuIdentifierPlayAudioMuteToggle";
inline constexpr char MenuIdentifierPlayCaption[] = "MenuIdentifierPlayCaption";
inline constexpr char MenuIdentifierPlayCaptionLoad[] = "MenuIdentifierPlayCaptionLoad";
inline constexpr char MenuIdentifierPlayCaptionList[] = "MenuIdentifierPlayCaptionList";
inline constexpr char MenuIdentifierPlayCaptionNone[] = "MenuIdentifierPlayCaptionNone";
// Follows the pattern of the Speed entries: a parent, then Increase, Decrease and Reset. Its
// Increase and Decrease entries are the longest texts in the header at 48 characters each, which
// matters to anything that stores identifiers in a fixed width.
inline constexpr char MenuIdentifierPlayCaptionSynchronization[] = "MenuIdentifierPlayCaptionSynchronization";
inline constexpr char MenuIdentifierPlayCaptionSynchronizationIncrease[] =
    "MenuIdentifierPlayCaptionSynchronizationIncrease";
inline constexpr char MenuIdentifierPlayCaptionSynchronizationDecrease[] =
    "MenuIdentifierPlayCaptionSynchronizationDecrease";
inline constexpr char MenuIdentifierPlayCaptionSynchronizationReset[] =
    "MenuIdentifierPlayCaptionSynchronizationReset";
// Here too the menu's text begins each of its items' texts, so the whole text has to be compared.
inline constexpr char MenuIdentifierWindow[] = "MenuIdentifierWindow";
inline constexpr char MenuIdentifierWindowFront[] = "MenuIdentifierWindowFront";
inline constexpr char MenuIdentifierWindowMinimize[] = "MenuIdentifierWindowMinimize";
inline constexpr char MenuIdentifierWindowZoon[] = "MenuIdentifierWindowZoon";
inline constexpr char MenuIdentifierWindowFullScreen[] = "MenuIdentifierWindowFullScreen";
inline constexpr char MenuIdentifierHelp[] = "MenuIdentifierHelp";
inline constexpr char MenuIdentifierHelpOfficialWebsite[] = "MenuIdentifierHelpOfficialWebsite";
inline constexpr char MenuIdentifierHelpFeedback[] = "MenuIdentifierHelpFeedback";
// A new identifier also needs an entry in the list below, at its place in the menu order, and the
// size 73 raised by one. An entry too many for the size does not compile, but a size larger than
// the number of entries does, and leaves empty views at the end that match no identifier.
inline constexpr char MenuIdentifierHelpUploadLog[] = "MenuIdentifierHelpUploadLog";

// Every identifier above, in the order of the menus.
inline constexpr std::array<std::string_view, 73> kAllMenuIdentifiers = {
    MenuIdentifierProduct,
    MenuIdentifierProductAbout,
    MenuIdentifierProductPreference,
    MenuIdentifierProductCheckUpdate,
    MenuIdentifierProductHide,
    MenuIdentifierProductHideOthers,
    MenuIdentifierProductShowAll,
    MenuIdentifierProductQuit,
    MenuIdentifierFile,
    MenuIdentifierFileOpen,
    MenuIdentifierFileRecent,
    MenuIdentifierFileRecentClear,
    MenuIdentifierIncognito,
    MenuIdentifierIncognitoToggle,
    MenuIdentifierIncognitoClearNow,
    MenuIdentifierFileInfomation,
    MenuIdentifierFileClose,
    MenuIdentifierPlayback,
    MenuIdentifierPlaybackTogglePlay,
    MenuIdentifierPlaybackStopPlay,
    MenuIdentifierPlaybackForword,
    MenuIdentifierPlaybackBackword,
    MenuIdentifierPlaybackForword30Seconds,
    MenuIdentifierPlaybackBackword30Seconds,
    MenuIdentifierPlaybackForword5Minutes,
    MenuIdentifierPlaybackBackword5Minutes,
    MenuIdentifierPlaybackPlayNext,
    MenuIdentifierPlaybackPlayLast,
    MenuIdentifierPlaybackSpeed,
    MenuIdentifierPlaybackSpeedIncrease,
    MenuIdentifierPlaybackSpeedDecrease,
    MenuIdentifierPlaybackSpeedReset,
    MenuIdentifierPlaybackScreenshot,
    MenuIdentifierPlaybackScreenshotFolder,
    MenuIdentifierPlaybackOpenPlayList,
    MenuIdentifierPlaybackLoop,
    MenuIdentifierPlaybackLoopList,
    MenuIdentifierPlaybackLoopSignle,
    MenuIdentifierPlaybackLoopRandom,
    MenuIdentifierPlayScreen,
    MenuIdentifierPlayScreenGravityDefault,
    MenuIdentifierPlayScreenGravityAspect,
    MenuIdentifierPlayScreenGravityResize,
    MenuIdentifierPlayScreenLightnessIncrease,
    MenuIdentifierPlayScreenLightnessDecrease,
    MenuIdentifierPlayScreenClockRotate,
    MenuIdentifierPlayScreenAnticlockRotate,
    MenuIdentifierPlayScreenVerticalFlip,
    MenuIdentifierPlayScreenHorizeontalFlip,
    MenuIdentifierPlayScreenAutoEnhance,
    MenuIdentifierPlayAudio,
    MenuIdentifierPlayAudioChannel,
    MenuIdentifierPlayAudioCurrentValue,
    MenuIdentifierPlayAudioIncrease,
    MenuIdentifierPlayAudioDecrease,
    MenuIdentifierPlayAudioMuteToggle,
    MenuIdentifierPlayCaption,
    MenuIdentifierPlayCaptionLoad,
    MenuIdentifierPlayCaptionList,
    MenuIdentifierPlayCaptionNone,
    MenuIdentifierPlayCaptionSynchronization,
    MenuIdentifierPlayCaptionSynchronizationIncrease,
    MenuIdentifierPlayCaptionSynchronizationDecrease,
    MenuIdentifierPlayCaptionSynchronizationReset,
    MenuIdentifierWindow,
    MenuIdentifierWindowFront,
    MenuIdentifierWindowMinimize,
    MenuIdentifierWindowZoon,
    MenuIdentifierWindowFullScreen,
    MenuIdentifierHelp,
    MenuIdentifierHelpOfficialWebsite,
    MenuIdentifierHelpFeedback,
    MenuIdentifierHelpUploadLog,
};
