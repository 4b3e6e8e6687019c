#pragma once
// Where the program's files go: the standard folders every part of the program shares, the
// application's own folders below them, and folder creation that reports failures as errors.
//
// On Linux the application's folders are its own folders in the XDG base directories
// (pal::StandardFolders): the document folder, which holds the playlist and other user data, is
// $XDG_DATA_HOME/<program folder>; the document cache lies in $XDG_CACHE_HOME/<program folder>. A
// sandboxed build's container layout has no place of its own here: both layouts are the same folders, so
// the switch that forces it changes no path.

#include <optional>
#include <string>
#include <string_view>

#include "pal/foundation/Error.h"

inline constexpr const char* kMZRFileAccessErrorDomain = "MZRFileAccessErrorDomain";

class MZRFileAccess {
 public:
  static std::string homePath();
  // The process's temporary folder, without a trailing "/".
  static std::string temporaryPath();
  // The main bundle's folder.
  static std::string applicationPath();

  // The application's document folder (see above); created when missing. Computed once, and again after
  // setForceSandboxPath(). Nothing when the folder cannot be created (the failure is logged).
  static std::optional<std::string> documentPath();
  // Always nothing: the program keeps no cache folder of its own here.
  static std::optional<std::string> cachePath();
  // The user's videos folder plus "KivoLive"; created when missing; computed once.
  static std::optional<std::string> videoPath();
  // documentPath() plus "documents": the application's own documents, apart from the user's; created
  // when missing; computed once.
  static std::optional<std::string> dataDocumentPath();
  // The program's cache folder plus "documentCache"; created when missing; computed once.
  static std::optional<std::string> documentCachePath();
  // documentCachePath() plus the name (documentCachePath() itself for an empty name); created when
  // missing. Nothing for a name that could leave the folder (one holding "/" or "..", or ".").
  static std::optional<std::string> businessDocumentCachePath(std::string_view name);
  // documentPath() plus the user; created when missing. Nothing for no user, an empty user, or one that
  // could leave the folder.
  static std::optional<std::string> userDocumentPath(std::optional<std::string_view> user);

  // The switch that forces the container layout; off at start. Setting it makes the next documentPath()
  // compute the folder again (which lands on the same folder, see above).
  static bool forceSandboxPath();
  static void setForceSandboxPath(bool force);

  // True when a folder is at the path afterwards. An empty path is an error (MZRFileAccessErrorDomain,
  // code 1, "errorMessage": "path can not be nil."); so is a file that is not a folder at the path
  // ("path is not a folder."), which is left as it is. Creation failures pass on the file error.
  static bool createFolderIfNeededAtPath(std::string_view path, pal::Ref<pal::Error>* error = nullptr);
  // True when an empty folder is at the path afterwards: a folder there is removed with everything in it
  // and made again. The same errors as createFolderIfNeededAtPath.
  static bool rebuildFolderAtPath(std::string_view path, pal::Ref<pal::Error>* error = nullptr);

  // True when some component of the path is "Containers" and a component at or after it is exactly the
  // main bundle's identifier (never true without one).
  static bool enabledSandboxForPath(std::string_view path);

  // The application's identifier where files are named after it (the log files): the main bundle's, or,
  // when it has none, "com.wexmoor.wexVideoDefaultBundle" (with a warning on the console).
  static std::string folderBundleIdentifier();

  // Forgets every computed folder and turns the sandbox switch off, as at the start of the process.
  static void resetCaches();
};
