#pragma once
// KVPWorkspace: opens an address with the desktop's default application for it (a web page in the
// browser, a folder in the file manager). Tests replace the opener.

#include <functional>
#include <string>

namespace KVPWorkspace {

// Answers whether the desktop took the address.
using Opener = std::function<bool(const std::string& address)>;

bool openURL(const std::string& address);
// Installs an opener in place of the desktop's (an empty one restores it); answers the previous one.
Opener setOpener(Opener opener);

}  // namespace KVPWorkspace
