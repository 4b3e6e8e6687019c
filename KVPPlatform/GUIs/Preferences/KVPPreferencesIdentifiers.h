#pragma once
// Identifiers of the application's preferences window: its preference manager and its three toolbar pages
// (each page's item carries the page's identifier). Each value equals its name.

inline constexpr char KVPPreferencesDefaultManagerIdentifier[] = "KVPPreferencesDefaultManagerIdentifier";
inline constexpr char KVPPreferenceAppDefaultsKeySystem[] = "KVPPreferenceAppDefaultsKeySystem";
inline constexpr char KVPPreferenceAppDefaultsKeyPlayer[] = "KVPPreferenceAppDefaultsKeyPlayer";
inline constexpr char KVPPreferenceAppDefaultsKeyPicture[] = "KVPPreferenceAppDefaultsKeyPicture";
