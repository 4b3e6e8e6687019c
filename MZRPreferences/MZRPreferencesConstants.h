#pragma once
// Names the preferences framework exports: notifications of the manager, their user-information keys, and
// the library's version.

// Page notifications (their values keep the leading "k").
inline constexpr const char* kMZRPreferenceManagerPreferenceSetItemWillAddNotification =
    "kMZRPreferenceManagerPreferenceSetItemWillAddNotification";
inline constexpr const char* kMZRPreferenceManagerPreferenceSetItemDidAddNotification =
    "kMZRPreferenceManagerPreferenceSetItemDidAddNotification";
inline constexpr const char* kMZRPreferenceManagerPreferenceSetItemWillRemoveNotification =
    "kMZRPreferenceManagerPreferenceSetItemWillRemoveNotification";
inline constexpr const char* kMZRPreferenceManagerPreferenceSetItemDidRemoveNotification =
    "kMZRPreferenceManagerPreferenceSetItemDidRemoveNotification";
// Item notifications (only did-add keeps the leading "k" in its value).
inline constexpr const char* kMZRPreferenceManagerPreferenceItemWillAddNotification =
    "MZRPreferenceManagerPreferenceItemWillAddNotification";
inline constexpr const char* kMZRPreferenceManagerPreferenceItemDidAddNotification =
    "kMZRPreferenceManagerPreferenceItemDidAddNotification";
inline constexpr const char* kMZRPreferenceManagerPreferenceItemWillRemoveNotification =
    "MZRPreferenceManagerPreferenceItemWillRemoveNotification";
inline constexpr const char* kMZRPreferenceManagerPreferenceItemDidRemoveNotification =
    "MZRPreferenceManagerPreferenceItemDidRemoveNotification";
// User-information keys of those notifications.
inline constexpr const char* kMZRPreferenceManagerNotificationKeyPreferenceSetItem =
    "MZRPreferenceManagerNotificationKeyPreferenceSetItem";
inline constexpr const char* kMZRPreferenceManagerNotificationKeyPreferenceItem =
    "MZRPreferenceManagerNotificationKeyPreferenceItem";
// Declared for clients; the framework itself never posts it.
inline constexpr const char* MZRPreferencesSelectionDidChangeNotification =
    "MZRPreferencesSelectionDidChangeNotification";

inline constexpr double MZRPreferencesVersionNumber = 1.0;
inline constexpr const char* MZRPreferencesVersionString =
    "@(#)PROGRAM:MZRPreferences  PROJECT:MZRPreferences-1\n";
