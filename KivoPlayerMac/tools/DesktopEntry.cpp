// Writes the program's desktop entry: its name, how to start it with files, its icon, its URL scheme and
// every MIME type of the extensions the player offers to open (the supported file table of the
// preferences), as the desktop knows them.
//
//   player-desktop-entry <resources folder> <program name> <output file>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "KVPPlatform/GUIs/Preferences/System/KVPPlayerSupportFileClassify.h"
#include "KVPPlatform/GUIs/Preferences/System/MZRLaunchServicesWrapper.h"
#include "KivoPlayerMac/KVPDesktopApplication.h"
#include "pal/foundation/PropertyList.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <resources folder> <program name> <output file>\n", argv[0]);
    return 2;
  }
  const std::string resources = argv[1];
  const std::string program = argv[2];
  const auto table = pal::PropertyList::readFile(resources + "/KVPSupportFile.plist");
  const auto info = pal::PropertyList::readFile(resources + "/Info.plist");
  if (!table || !table->asArray() || !info || !info->asDictionary()) {
    std::fprintf(stderr, "%s: cannot read the supported file table or Info.plist in %s\n", argv[0],
                 resources.c_str());
    return 1;
  }
  std::set<std::string> mimeTypes;
  for (const pal::Value& record : *table->asArray()) {
    auto classify = KVPPlayerSupportFileClassify::initWithConfigData(record);
    if (!classify) {
      continue;
    }
    for (const auto& type : classify->fileTypeItems()) {
      // Only media types: an extension the desktop also knows as a text format (".ts" as translation
      // sources) must not make the player their handler.
      auto mime = MZRLaunchServicesWrapper::UTIforFileExtension(type->name());
      if (mime && (mime->rfind("video/", 0) == 0 || mime->rfind("audio/", 0) == 0 ||
                   mime->rfind("application/", 0) == 0)) {
        mimeTypes.insert(*mime);
      }
    }
  }
  mimeTypes.insert(std::string("x-scheme-handler/") + KVPDesktopApplication::kURLScheme);

  const pal::Dictionary& fields = *info->asDictionary();
  auto text = [&](const char* key, const char* fallback) {
    auto found = fields.find(key);
    return found != fields.end() && found->second.asString() ? *found->second.asString()
                                                             : std::string(fallback);
  };
  const std::string identifier = text("CFBundleIdentifier", "player");
  std::ofstream out(argv[3]);
  out << "[Desktop Entry]\n"
      << "Type=Application\n"
      << "Name=" << text("CFBundleName", "Player") << "\n"
      << "GenericName=Media Player\n"
      << "Comment=Play local video and audio files\n"
      << "Keywords=video;audio;movie;music;player;playlist;subtitles;\n"
      << "Exec=" << program << " %U\n"
      << "Icon=" << identifier << "\n"
      << "Terminal=false\n"
      << "StartupNotify=true\n"
      // The program's windows carry the application id as their WM_CLASS class.
      << "StartupWMClass=" << identifier << "\n"
      << "DBusActivatable=false\n"
      << "Categories=AudioVideo;Player;Video;Audio;\n"
      << "MimeType=";
  for (const auto& mime : mimeTypes) {
    out << mime << ";";
  }
  out << "\n";
  return out ? 0 : 1;
}
