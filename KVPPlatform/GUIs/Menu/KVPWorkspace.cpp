/*
 * Opens addresses through one replaceable function shared by the whole process; while none is
 * installed, GIO launches the default application, and a failed launch is logged and answered with
 * false.
 */
#include "KVPPlatform/GUIs/Menu/KVPWorkspace.h"

#include <gio/gio.h>

#include "KVPEngine/LogManager/MZRLog.h"

namespace KVPWorkspace {

namespace {

bool openWithDesktop(const std::string& address) {
  GError* error = nullptr;
  const bool opened = g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error);
  if (!opened) {
    MZR_LOG_WARN("Could not open " + address + ": " + (error ? error->message : "unknown error"));
    g_clear_error(&error);
  }
  return opened;
}

Opener& current() {
  static Opener opener;  // main thread only
  return opener;
}

}  // namespace

bool openURL(const std::string& address) {
  if (address.empty()) {
    return false;
  }
  return current() ? current()(address) : openWithDesktop(address);
}

Opener setOpener(Opener opener) {
  // The move leaves the stored function in an unspecified state, so the assignment has to follow
  // directly.
  Opener previous = std::move(current());
  current() = std::move(opener);
  return previous;
}

}  // namespace KVPWorkspace
