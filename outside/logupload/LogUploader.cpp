/*
 * Posts the archive and the request's fields as one multipart form through libcurl. The address is
 * checked before any transfer is set up, and a guard attached to the handle can refuse during the
 * transfer as well. Success needs three things in turn: no refusal, a clean curl result and a 2xx
 * status.
 */
#include "outside/logupload/LogUploader.h"

#include <curl/curl.h>

#include <memory>

#include "pal/net/TransportSecurity.h"

namespace {

struct EasyCleanup {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct MimeFree {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

// The code's meaning depends on the stage that failed: -1 for setup, kRefusedCode for a refusal,
// else curl's result or the HTTP status.
pal::Ref<pal::Error> uploadError(long code, const std::string& text, const std::string& address) {
  return pal::Error::make("LogUploadErrorDomain", code,
                          {{pal::kErrorLocalizedDescriptionKey, text}, {"address", address}});
}

// Claiming all the bytes matters: a smaller count makes curl abort the transfer, and without a
// callback the answer's body would go to stdout.
size_t discard(char*, size_t size, size_t count, void*) {
  return size * count;
}

}  // namespace

bool LogUploader::upload(const std::string& address,
                         const std::filesystem::path& archive,
                         const LogUploadRequest& request,
                         pal::Ref<pal::Error>* error) {
  // A static local, so the global set-up runs once however often upload is called.
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)initialised;
  // The archive holds the user's logs: it goes over https, or plain http only to this machine.
  if (auto refusal = pal::TransportSecurity::refusalOf(address)) {
    if (error) {
      *error = uploadError(kRefusedCode, *refusal, address);
    }
    return false;
  }
  std::unique_ptr<CURL, EasyCleanup> curl(curl_easy_init());
  if (!curl) {
    if (error) {
      *error = uploadError(-1, "curl could not start", address);
    }
    return false;
  }
  // Declared after the handle, so the form is freed before it.
  std::unique_ptr<curl_mime, MimeFree> form(curl_mime_init(curl.get()));
  for (const auto& [key, value] : request.fields) {
    curl_mimepart* part = curl_mime_addpart(form.get());
    curl_mime_name(part, key.c_str());
    curl_mime_data(part, value.c_str(), CURL_ZERO_TERMINATED);
  }
  curl_mimepart* file = curl_mime_addpart(form.get());
  curl_mime_name(file, kFileField);
  curl_mime_type(file, "application/gzip");
  // curl reads the file's contents during the transfer, so the archive must stay in place until
  // upload returns.
  if (curl_mime_filedata(file, archive.c_str()) != CURLE_OK) {
    if (error) {
      *error = uploadError(-1, "cannot read the archive " + archive.string(), address);
    }
    return false;
  }

  char message[CURL_ERROR_SIZE] = {};
  pal::TransportGuard guard;
  curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
  guard.secure(curl.get());
  curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, form.get());
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 600L);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, discard);
  curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, message);
  CURLcode result = curl_easy_perform(curl.get());
  // Looked at before curl's result, so the caller gets the guard's reason and not a general curl
  // error.
  if (guard.refusal()) {
    if (error) {
      *error = uploadError(kRefusedCode, *guard.refusal(), address);
    }
    return false;
  }
  // The buffer starts zeroed, so an empty first character means curl left no detail and its
  // standard text is used.
  if (result != CURLE_OK) {
    if (error) {
      *error = uploadError(result, message[0] ? message : curl_easy_strerror(result), address);
    }
    return false;
  }
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  // A completed transfer can still carry a server error: a 503 fails here with 503 as the error
  // code.
  if (status < 200 || status >= 300) {
    if (error) {
      *error = uploadError(status, "the server answered HTTP " + std::to_string(status), address);
    }
    return false;
  }
  return true;
}
