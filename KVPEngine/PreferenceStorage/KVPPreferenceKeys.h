/*
 * Supplies the shared string constants through which writers, readers and observers of preferences
 * agree on keys. Each is an inline constexpr array, so the header can be included in many source
 * files without duplicate definitions. The strings are compared by content when used as map keys,
 * so changing a value, unlike renaming a constant, makes entries stored under the former string
 * unreachable.
 */
#pragma once
// The names of the storage spaces, the deletion notice, and the application's preference keys (each
// constant's value is its own name).

inline constexpr char GlobalStorageSpaceName[] = "GlobalStorageSpaceName";
inline constexpr char DefulatsValueSpace[] = "DefulatsValueSpace";
inline constexpr char StorageSpaceDeleteNotification[] = "StorageSpaceDeleteNotification";
inline constexpr char StorageSpaceDeleteSpaceNameKey[] = "StorageSpaceDeleteSpaceNameKey";

inline constexpr char KVPPreferenceIncognitoState[] = "KVPPreferenceIncognitoState";
inline constexpr char KVPPreferencePlaybackMode[] = "KVPPreferencePlaybackMode";
inline constexpr char KVPPreferencePlaybackContentGravity[] = "KVPPreferencePlaybackContentGravity";
inline constexpr char KVPPreferenceVideoAutoEnhance[] = "KVPPreferenceVideoAutoEnhance";
inline constexpr char KVPPreferenceScreenShotPictureSaveMethod[] = "KVPPreferenceScreenShotPictureSaveMethod";
inline constexpr char KVPPreferenceScreenShotPicturePath[] = "KVPPreferenceScreenShotPicturePath";
inline constexpr char KVPPreferenceMinimizeStopPlay[] = "KVPPreferenceMinimizeStopPlay";
inline constexpr char KVPPreferenceFileAssociation[] = "KVPPreferenceFileAssociation";
inline constexpr char KVPPreferenceFileAssociationSupportFiles[] = "KVPPreferenceFileAssociationSupportFiles";
inline constexpr char KVPPreferencePlayerWindowMode[] = "KVPPreferencePlayerWindowMode";
inline constexpr char KVPPreferencePlayerDragFileClearList[] = "KVPPreferencePlayerDragFileClearList";
inline constexpr char KVPPreferencePlayerRecordEndDuration[] = "KVPPreferencePlayerRecordEndDuration";
inline constexpr char KVPPreferencePlayerSliderShowPreview[] = "KVPPreferencePlayerSliderShowPreview";
inline constexpr char KVPPreferencePlayerControlViewOrigin[] = "KVPPreferencePlayerControlViewOrigin";

// The keys of a change handed to storage observers.
inline constexpr char KVPStorageChangeOldKey[] = "old";
// A change without this entry means that the key now has no value, as after writing null. These
// two strings differ from their constants' names, so use the constants when reading a change.
inline constexpr char KVPStorageChangeNewKey[] = "new";
