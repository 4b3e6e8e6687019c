#pragma once
// MZRLaunchServicesWrapper: makes this application the default viewer of a file extension, or hands that
// role back to another application. On Linux the role belongs to a MIME type (several extensions may share
// one), recorded in the user's mimeapps.list; the application is named by its desktop file,
// "<bundle identifier>.desktop". The work is done by a backend, GIO's by default.

#include <memory>
#include <optional>
#include <string>
#include <vector>

class MZRLaunchServicesWrapper {
 public:
  // What the wrapper needs of the desktop's MIME associations.
  class Backend {
   public:
    virtual ~Backend() = default;
    // The MIME type for files with this extension; nothing when the extension is not known.
    virtual std::optional<std::string> mimeTypeForExtension(const std::string& extension) = 0;
    // Every application (desktop file id) that can open the type, the current default first.
    virtual std::vector<std::string> handlersForMimeType(const std::string& mimeType) = 0;
    virtual std::optional<std::string> defaultHandlerForMimeType(const std::string& mimeType) = 0;
    // Makes the application the type's default; false when it cannot (for one, when no such
    // application is installed).
    virtual bool setDefaultHandler(const std::string& mimeType, const std::string& desktopId) = 0;
  };

  // The MIME type of the extension (the counterpart of a uniform type identifier).
  static std::optional<std::string> UTIforFileExtension(const std::string& extension);

  // Answers whether this application is now the default viewer of the extension's type.
  static bool setMyselfAsDefaultApplicationForFileExtension(const std::string& extension);
  // Makes the first other application that handles the type its default. Answers whether the role was
  // handed over: with no other application, this one stays the default and the answer is false.
  static bool unsetMyselfAsDefaultApplicationForFileExtension(const std::string& extension);
  static void setMyselfAsDefaultApplicationForFileExtensions(const std::vector<std::string>& extensions);
  static void unsetMyselfAsDefaultApplicationForFileExtensions(const std::vector<std::string>& extensions);

  // "<bundle identifier>.desktop" of the main bundle.
  static std::string myDesktopId();

  // Replaces the backend (null restores GIO's); answers the one it replaced.
  static std::shared_ptr<Backend> setBackend(std::shared_ptr<Backend> backend);
  static std::shared_ptr<Backend> backend();
};
