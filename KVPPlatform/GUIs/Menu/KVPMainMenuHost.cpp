#include "KVPPlatform/GUIs/Menu/KVPMainMenuHost.h"

#include "KVPPlatform/GUIs/Menu/KVPWorkspace.h"

void KVPMainMenuHost::showFeedbackPage(const pal::URL& address, pal::Object* /*sender*/) {
  KVPWorkspace::openURL(address.absoluteString());
}
