/*
 * Default behaviour for a host that does not override these commands, each handed to the current
 * desktop: an address is opened, a notice becomes an alert that nothing here waits for, and
 * terminate becomes a quit.
 */
#include "KVPPlatform/GUIs/Menu/KVPMainMenuHost.h"

#include "KVPPlatform/GUIs/Common/KVPDesktop.h"
#include "pal/foundation/Bundle.h"

void KVPMainMenuHost::showFeedbackPage(const pal::URL& address, pal::Object* /*sender*/) {
  KVPDesktop::current()->openURL(address.absoluteString());
}

void KVPMainMenuHost::showNotice(const std::string& message, const std::string& information) {
  KVPDesktop::Alert alert;
  alert.style = KVPDesktop::AlertStyle::Informational;
  alert.message = message;
  alert.information = information;
  alert.buttons = {pal::Bundle::mainBundle()->localizedString("OK", "", "")};
  KVPDesktop::current()->beginAlert(nullptr, alert, nullptr);
}

void KVPMainMenuHost::terminate(pal::Object*) {
  KVPDesktop::current()->quit();
}
