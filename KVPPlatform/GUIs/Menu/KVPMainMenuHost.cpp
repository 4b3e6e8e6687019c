#include "KVPPlatform/GUIs/Menu/KVPMainMenuHost.h"

#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/GUIs/Menu/KVPWorkspace.h"

void KVPMainMenuHost::showFeedbackPage(const pal::URL& address, pal::Object* /*sender*/) {
  KVPWorkspace::openURL(address.absoluteString());
}

void KVPMainMenuHost::showNotice(const std::string& message, const std::string& information) {
  MZR_LOG_WARN(message + " " + information);
}
