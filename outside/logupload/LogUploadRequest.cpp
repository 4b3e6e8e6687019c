/*
 * Turns the helper's flat argument list into checked key/value fields. Parsing stops at the first
 * problem and reports it through the optional error pointer; the folder is checked last, once all
 * pairs are in. Lookups scan the fields in order, which is enough because parsing admits no key
 * twice.
 */
#include "outside/logupload/LogUploadRequest.h"

#include <algorithm>
#include <cerrno>

#include "pal/foundation/FileUtils.h"

namespace {

pal::Ref<pal::Error> usageError(const std::string& text) {
  return pal::Error::make(pal::kPOSIXErrorDomain, EINVAL, {{pal::kErrorLocalizedDescriptionKey, text}});
}

}  // namespace

const std::vector<std::string>& LogUploadRequest::keys() {
  static const std::vector<std::string> names = {"LogUploadCenterKivoNumber",   "LogUploadCenterAppVersion",
                                                 "LogUploadCenterKeyUpload",    "LogUploadCenterLogDirectory",
                                                 "LogUploadCenterUploadSource", "LogUploadCenterErrorCode",
                                                 "LogUploadCenterShowDialog",   "LogUploadCenterChannelId"};
  return names;
}

std::optional<LogUploadRequest> LogUploadRequest::parse(const std::vector<std::string>& arguments,
                                                        pal::Ref<pal::Error>* error) {
  auto fail = [&](const std::string& text) -> std::optional<LogUploadRequest> {
    if (error) {
      *error = usageError(text);
    }
    return std::nullopt;
  };
  // The even count is what makes arguments[i + 1] valid in the loop below. An empty list passes
  // here and fails later for want of a log directory.
  if (arguments.size() % 2 != 0) {
    return fail("arguments must come in key/value pairs");
  }
  LogUploadRequest request;
  for (std::size_t i = 0; i < arguments.size(); i += 2) {
    const std::string& key = arguments[i];
    // Keys are matched exactly, case included; a known key that is left out is not an error, apart
    // from the log directory.
    if (std::find(keys().begin(), keys().end(), key) == keys().end()) {
      return fail("unknown key " + key);
    }
    if (std::any_of(request.fields.begin(), request.fields.end(),
                    [&](const auto& f) { return f.first == key; })) {
      return fail("key given twice: " + key);
    }
    request.fields.emplace_back(key, arguments[i + 1]);
  }
  const std::string folder = request.logDirectory();
  if (folder.empty() || !pal::FileUtils::isDirectory(folder)) {
    return fail("the log directory is not a folder: " + folder);
  }
  return request;
}

// A key that was not given and one given with an empty value both answer "".
std::string LogUploadRequest::value(const std::string& key) const {
  for (const auto& [k, v] : fields) {
    if (k == key) {
      return v;
    }
  }
  return "";
}
