/*
 * Holds the strings by which the player's parts address each other, as inline constants that many
 * source files can include without duplicate definitions. A component key selects where a monitor
 * is registered, an action type says what is asked of the player, and a property key tells a
 * monitor which value a message reports. The kind word in the middle of these values keeps equal
 * names apart. Because the constants are character arrays, == between two of them compares
 * addresses; one side has to be a std::string or std::string_view for the text to be compared.
 */
#pragma once
// The vocabulary of the player bus: component keys, action types, property keys, payload and header keys,
// media and entry attribute keys. Callers always use these constants and compare by string equality.

// ---- Component keys (a component class's componentIdentifier) ----
inline constexpr char ZNPPlayerPlayPauseComponentKey[] = "cocoaZenbarPlayer.component.playPause";
// The word "volume" also ends an action type and a property key. The middle word is what separates
// the three: component.volume, action.volume and property.volume.
inline constexpr char ZNPPlayerVolumeComponentKey[] = "cocoaZenbarPlayer.component.volume";
// The value ends in "seek" although the constant says Time, so searching logged keys for "time"
// does not find this component.
inline constexpr char ZNPPlayerTimeComponentKey[] = "cocoaZenbarPlayer.component.seek";
inline constexpr char ZNPPlayerPictureComponentKey[] = "cocoaZenbarPlayer.component.picture";
inline constexpr char ZNPPlayerAudioComponentKey[] = "cocoaZenbarPlayer.component.audio";
inline constexpr char ZNPPlayerScreenshotComponentKey[] = "cocoaZenbarPlayer.component.screenshot";
inline constexpr char ZNPPlayerRateComponentKey[] = "cocoaZenbarPlayer.component.rate";
// ZNPPlayerManager registers itself as a monitor under this key, the loader key and the subtitle
// key. The controller registers nothing for a key that no component class has, so the value must
// stay equal to the class's componentIdentifier.
inline constexpr char ZNPPlayerStatusComponentKey[] = "cocoaZenbarPlayer.component.status";
inline constexpr char ZNPPlayerMediaLoaderComponentKey[] = "cocoaZenbarPlayer.component.loader";
inline constexpr char ZNPPlayerSubtitleComponentKey[] = "cocoaZenbarPlayer.component.subtitle";

// ---- Action types ----
inline constexpr char ZNPPlayerPlayActionType[] = "cocoaZenbarPlayer.action.play";
// ZNPPlayerManager sends this to its own player before it starts a remote one.
inline constexpr char ZNPPlayerPauseActionType[] = "cocoaZenbarPlayer.action.pause";
inline constexpr char ZNPPlayerVolumeActionType[] = "cocoaZenbarPlayer.action.volume";
// Ends in "mute" while the property key ends in "muted", so swapping the middle word of one does
// not give the other.
inline constexpr char ZNPPlayerMuteActionType[] = "cocoaZenbarPlayer.action.mute";
inline constexpr char ZNPPlayerSeekActionType[] = "cocoaZenbarPlayer.action.seek";
inline constexpr char ZNPPlayerPictureBrightnessActionType[] = "cocoaZenbarPlayer.action.brightness";
inline constexpr char ZNPPlayerPictureContrastActionType[] = "cocoaZenbarPlayer.action.contrast";
// The capital S is part of the value. String comparison is case-sensitive, so
// "cocoaZenbarPlayer.action.saturation" would not match, although the property key further down is
// written in lower case.
inline constexpr char ZNPPlayerPictureSaturationActionType[] = "cocoaZenbarPlayer.action.Saturation";
inline constexpr char ZNPPlayerPictureHueActionType[] = "cocoaZenbarPlayer.action.hue";
inline constexpr char ZNPPlayerPictureMatrixActionType[] = "cocoaZenbarPlayer.action.matrix";
inline constexpr char ZNPPlayerPictureGravityActionType[] = "cocoaZenbarPlayer.action.gravity";
// The matching words differ again in the property list, which has "picturePerformanceEnhanced";
// use the constants and do not build one key from another.
inline constexpr char ZNPPlayerPictureEnhanceActionType[] = "cocoaZenbarPlayer.action.pictureEnhance";
inline constexpr char ZNPPlayerPictureClockwiseRotationActionType[] =
    "cocoaZenbarPlayer.action.clockwiseRotation";
// The C is a capital here, so a case-sensitive search for "clockwiseRotation" finds the constant
// above but not this one.
inline constexpr char ZNPPlayerPictureAntiClockwiseRotationActionType[] =
    "cocoaZenbarPlayer.action.antiClockwiseRotation";
inline constexpr char ZNPPlayerPictureVerticalFlipActionType[] = "cocoaZenbarPlayer.action.verticalFlip";
inline constexpr char ZNPPlayerPictureHorizontalFlipActionType[] = "cocoaZenbarPlayer.action.horizontalFlip";
inline constexpr char ZNPPlayerAudioTrackSwitchingActionType[] =
    "cocoaZenbarPlayer.action.audioTrackSwitching";
inline constexpr char ZNPPlayerScreenshotActionType[] = "cocoaZenbarPlayer.action.screenshot";
inline constexpr char ZNPPlayerRateActionType[] = "cocoaZenbarPlayer.action.rate";
// ZNPPlayerManager looks for this type in the action messages it receives. When the message's
// aspect is 1 and auto play after loading is on, it goes on to send the play action.
inline constexpr char ZNPPlayerLoadMediaActionType[] = "cocoaZenbarPlayer.action.loadMedia";
// The unload action's value carries the kind word "component"; it is used exactly so.
inline constexpr char ZNPPlayerUnloadMediaActionType[] = "cocoaZenbarPlayer.component.unloadMedia";
// Sent by the controller's reload when there is a current entry. Its value has the usual "action"
// kind word, unlike the unload type above.
inline constexpr char ZNPPlayerReloadMediaActionType[] = "cocoaZenbarPlayer.action.reloadMedia";
// ZNPPlayerManager sends this whenever a Playing status reaches it, with the current entry's media
// item as payload, or a null value when there is none. It can therefore arrive more than once for
// the same media.
inline constexpr char ZNPPlayerInitializeInternalSubtitlesActionType[] =
    "cocoaZenbarPlayer.action.initializeInternalSubtitles";
inline constexpr char ZNPPlayerLoadSubtitleActionType[] = "cocoaZenbarPlayer.action.loadSubtitle";
inline constexpr char ZNPPlayerUnloadSubtitleActionType[] = "cocoaZenbarPlayer.action.unloadSubtitle";
inline constexpr char ZNPPlayerSyncSubtitleActionType[] = "cocoaZenbarPlayer.action.syncSubtitle";

// ---- Property keys ----
inline constexpr char ZNPPlayerIsPlayingPropertyKey[] = "cocoaZenbarPlayer.property.isPlaying";
// The value drops the "is" that the constant has, while the isPlaying value above keeps it.
inline constexpr char ZNPPlayerIsPausedPropertyKey[] = "cocoaZenbarPlayer.property.paused";
inline constexpr char ZNPPlayerVolumePropertyKey[] = "cocoaZenbarPlayer.property.volume";
inline constexpr char ZNPPlayerVolumeRangePropertyKey[] = "cocoaZenbarPlayer.property.volumeRange";
inline constexpr char ZNPPlayerMutedPropertyKey[] = "cocoaZenbarPlayer.property.muted";
inline constexpr char ZNPPlayerCurrentTimePropertyKey[] = "cocoaZenbarPlayer.property.currentTime";
inline constexpr char ZNPPlayerMediaDurationPropertyKey[] = "cocoaZenbarPlayer.property.mediaDuration";
inline constexpr char ZNPPlayerPictureBrightnessPropertyKey[] = "cocoaZenbarPlayer.property.brightness";
inline constexpr char ZNPPlayerPictureContrastPropertyKey[] = "cocoaZenbarPlayer.property.contrast";
inline constexpr char ZNPPlayerPictureSaturationPropertyKey[] = "cocoaZenbarPlayer.property.saturation";
inline constexpr char ZNPPlayerPictureHuePropertyKey[] = "cocoaZenbarPlayer.property.hue";
inline constexpr char ZNPPlayerPictureGravityPropertyKey[] = "cocoaZenbarPlayer.property.gravity";
inline constexpr char ZNPPlayerPictureMatrixPropertyKey[] = "cocoaZenbarPlayer.property.matrix";
inline constexpr char ZNPPlayerPicturePerformanceEnhancedPropertyKey[] =
    "cocoaZenbarPlayer.property.picturePerformanceEnhanced";
inline constexpr char ZNPPlayerCurrentAudioTrackIndexPropertyKey[] =
    "cocoaZenbarPlayer.property.currentAudioTrackIndex";
inline constexpr char ZNPPlayerAudioTrackItemsPropertyKey[] = "cocoaZenbarPlayer.property.audioTrackItems";
inline constexpr char ZNPPlayerRatePropertyKey[] = "cocoaZenbarPlayer.property.rate";
inline constexpr char ZNPPlayerValidRateRangePropertyKey[] = "cocoaZenbarPlayer.property.validRateRange";
// ZNPPlayerManager converts the reported value with ZNPPlayerStatusFromValue and acts on Playing
// alone.
inline constexpr char ZNPPlayerStatusPropertyKey[] = "cocoaZenbarPlayer.property.status";
// ZNPPlayerManager reads this as a boolean. True ends the current entry and may start the next;
// false is ignored.
inline constexpr char ZNPPlayerPlayDidCompletePropertyKey[] = "cocoaZenbarPlayer.property.playDidComplete";
// The word Status appears in this constant and the next but not in their values, which end in
// "isActive" and "isRunning".
inline constexpr char ZNPPlayerStatusIsActivePropertyKey[] = "cocoaZenbarPlayer.property.isActive";
inline constexpr char ZNPPlayerStatusIsRunningPropertyKey[] = "cocoaZenbarPlayer.property.isRunning";
inline constexpr char ZNPPlayerCurrentMediaItemPropertyKey[] = "cocoaZenbarPlayer.property.currentMediaItem";
inline constexpr char ZNPPlayerInternalSubtitlesPropertyKey[] =
    "cocoaZenbarPlayer.property.internalSubtitles";
inline constexpr char ZNPPlayerSubtitleOffsetPropertyKey[] = "cocoaZenbarPlayer.property.subtitleOffset";
inline constexpr char ZNPPlayerCurrentSubtitlePropertyKey[] = "cocoaZenbarPlayer.property.currentSubtitle";
inline constexpr char ZNPPlayerApplyingSubtitlePropertyKey[] = "cocoaZenbarPlayer.property.applyingSubtitle";

// ---- Payload keys (keys inside a dictionary payload or an action's user info) ----
inline constexpr char ZNPPlayerPayloadHandlerKey[] = "cocoaZenbarPlayer.payload.handler";
inline constexpr char ZNPPlayerPayloadToleranceBeforeTimeKey[] =
    "cocoaZenbarPlayer.payload.toleranceBeforeTime";
inline constexpr char ZNPPlayerPayloadToleranceAfterTimeKey[] =
    "cocoaZenbarPlayer.payload.toleranceAfterTime";
inline constexpr char ZNPPlayerPayloadSeekModeKey[] = "cocoaZenbarPlayer.payload.seekMode";
// Payload stands near the end of this name, so a search for ZNPPlayerPayload finds the other
// payload keys but misses this one.
inline constexpr char ZNPPlayerMediaStartTimePayloadKey[] = "cocoaZenbarPlayer.payload.mediaStartTime";

// ---- Message header fields ----
inline constexpr char ZNPPlayerMessageHeaderKeySource[] = "cocoaZenbarPlayer.header.source";
inline constexpr char ZNPPlayerMessageHeaderKeyPlayer[] = "cocoaZenbarPlayer.header.player";
inline constexpr char ZNPPlayerMessageHeaderKeyError[] = "cocoaZenbarPlayer.header.error";
inline constexpr char ZNPPlayerMessageHeaderKeyFilePath[] = "cocoaZenbarPlayer.header.filePath";
// A payload key ends in "handler" too; the word "header" keeps the two distinct if both meet in
// one dictionary.
inline constexpr char ZNPPlayerMessageHeaderKeyHandler[] = "cocoaZenbarPlayer.header.handler";

// ---- Media attribute keys and the keys inside one stream dictionary ----
inline constexpr char kZNPMediaDurationAttributeKey[] = "duration";
// The media keys are plain words without the product prefix, so any other entry put in the same
// dictionary has to avoid them.
inline constexpr char kZNPMediaVideoInfosAttributeKey[] = "videoInfos";
inline constexpr char kZNPMediaAudioInfosAttributeKey[] = "audioInfos";
inline constexpr char kZNPMediaVideoSizeAttributeKey[] = "videoSize";
// Video fields start with "video" and audio fields with "audio", so "videoCodec" and "audioCodec"
// would not collide even in one dictionary.
inline constexpr char kZNPVideoInfoCodecAttributeKey[] = "videoCodec";
inline constexpr char kZNPVideoInfoBitrateAttributeKey[] = "videoBitrate";
inline constexpr char kZNPVideoInfoFPSAttributeKey[] = "videoFPS";
inline constexpr char kZNPVideoInfoWidthAttributeKey[] = "videoWidth";
inline constexpr char kZNPVideoInfoHeightAttributeKey[] = "videoHeight";
inline constexpr char kZNPAudioInfoCodecAttributeKey[] = "audioCodec";
inline constexpr char kZNPAudioInfoBitrateAttributeKey[] = "audioBitrate";
inline constexpr char kZNPAudioInfoChannelsAttributeKey[] = "audioChannels";
inline constexpr char kZNPAudioInfoSampleRateAttributeKey[] = "audioSampleRate";
inline constexpr char kZNPAudioInfoBitsAttributeKey[] = "audioBits";

// ---- Entry attribute keys (a playlist entry's attribute dictionary); each value is its own name ----
inline constexpr char ZNPPlayerItemProgressAttributeKey[] = "ZNPPlayerItemProgressAttributeKey";
// ZNPPlayerItem archives the whole attribute dictionary, keys included. Changing this text means
// that a value stored under the old one is no longer found after decoding.
inline constexpr char ZNPPlayerItemAppliedAudioTrackAttributeKey[] =
    "ZNPPlayerItemAppliedAudioTrackAttributeKey";
inline constexpr char ZNPPlayerItemAppliedSubtitleAttributeKey[] = "ZNPPlayerItemAppliedSubtitleAttributeKey";
inline constexpr char ZNPPlayerItemPluginSubtitlesAttributeKey[] = "ZNPPlayerItemPluginSubtitlesAttributeKey";

// ---- Other exported constants ----
inline constexpr char ZNPPlayerClassDidInitializeNotification[] = "ZNPPlayerClassDidInitializeNotification";

// As a double, this cannot tell 1.1 from 1.10.
inline constexpr double CocoaZenbarPlayerVersionNumber = 1.0;
// Starts with "@(#)", the marker that the Unix what command searches binaries for. The "-1" is
// typed in, not derived from the number above, so a version change has to touch both.
inline constexpr char CocoaZenbarPlayerVersionString[] =
    "@(#)PROGRAM:CocoaZenbarPlayer  PROJECT:CocoaZenbarPlayer-1\n";
