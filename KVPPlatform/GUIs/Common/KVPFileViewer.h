#pragma once
// KVPFileViewer: shows a file selected in the desktop's file manager, asked over the session bus's
// file-manager interface without waiting for an answer. The way can be replaced, so that tests see what
// would be revealed instead of starting a file manager. Main thread only.

#include <functional>
#include <string>

namespace KVPFileViewer {

using RevealHandler = std::function<void(const std::string& path)>;

// Reveals the file; an empty path does nothing.
void revealFile(const std::string& path);
// Answers the handler installed before; an empty handler puts the file-manager request back.
RevealHandler setRevealHandler(RevealHandler handler);

}  // namespace KVPFileViewer
