#pragma once
// KVPFileLayoutMigration: moves the files that earlier versions of the program kept in another platform's
// folder layout (a "Containers/<id>/Data/Library" tree and folders named after the bundle identifier in the
// XDG folders) into the program's own XDG folders, once, at start, before anything reads them. File
// contents are not changed; log file names lose their spaces and the crash store's files their leading
// dot. Where the new place already holds a file, the new one is kept and the old one stays where it was.
// Emptied old folders are removed.
//
// Old place (under $XDG_DATA_HOME unless said)            New place
//   $XDG_CONFIG_HOME/<id>/<id>.plist                       $XDG_CONFIG_HOME/<name>/<id>.plist
//   <id>/<UUID>/ (the preference storage spaces)           $XDG_CONFIG_HOME/<name>/<UUID>/
//   <id>/documentCache/                                    $XDG_CACHE_HOME/<name>/documentCache/
//   <id>/<anything else>                                   $XDG_DATA_HOME/<name>/
//   Containers/<id>/Data/Library/Application Support/<id>/playlist/
//                                                          $XDG_DATA_HOME/<name>/playlist/ (the archive),
//                                                          $XDG_CACHE_HOME/<name>/thumbnails/ (the PNGs)
//   Containers/<id>/Data/Library/Application Support/<other>  $XDG_DATA_HOME/<name>/
//   Containers/<id>/Data/Library/Logs/<process>/, Logs/<process>/ and $XDG_CACHE_HOME/<process>/Logs/
//                                                          $XDG_STATE_HOME/<name>/logs/
//   Containers/<id>/Data/Documents/                        $XDG_DATA_HOME/<name>/documents/
//   com.wexmoor.vyn/ (the crash store)                     $XDG_STATE_HOME/<name>/com.wexmoor.vyn/
//   $XDG_STATE_HOME/<name>/com.wexmoor.vyn/[<folder>/].<file>  the same without the dot
//   $XDG_CACHE_HOME/<id>/LogUpload/                        $XDG_CACHE_HOME/<name>/LogUpload/
//
// <id> is the bundle identifier, <name> the program's folder name (pal::Bundle::folderName()), <process>
// the process name.

#include <filesystem>
#include <string>
#include <vector>

class KVPFileLayoutMigration {
 public:
  // Moves what it finds and answers one line per move ("<old> -> <new>") for the log.
  static std::vector<std::string> run();

 private:
  static void move(const std::filesystem::path& from,
                   const std::filesystem::path& to,
                   std::vector<std::string>& moved);
  static void moveChildren(const std::filesystem::path& from,
                           const std::filesystem::path& to,
                           std::vector<std::string>& moved);
  static void removeEmptyFolders(const std::filesystem::path& root);
};
