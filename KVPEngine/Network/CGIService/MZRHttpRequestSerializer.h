#pragma once
// MZRHttpRequestSerializer: builds the HTTP request of a session from a method, an address and parameters:
// the session's header fields, time-out and cookie setting, with the parameters in the query (GET) or as
// the body in form, JSON or property-list encoding (POST). After encoding it hands the finished request to
// its serialization handler, when one is set, which may rewrite it (for instance replace the body).

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "KVPEngine/Network/CGIService/MZRMultipartFormData.h"
#include "KVPEngine/Network/CGIService/MZRURLRequest.h"
#include "pal/foundation/Error.h"
#include "pal/foundation/Object.h"

class MZRHttpRequestSerializer : public pal::Object {
 public:
  enum class Encoding { Form, JSON, PropertyList };
  using SerializationHandler = std::function<void(MZRURLRequest& request)>;

  static constexpr double kDefaultTimeoutInterval = 60.0;

  explicit MZRHttpRequestSerializer(Encoding encoding);

  Encoding encoding() const { return encoding_; }

  double timeoutInterval() const;
  void setTimeoutInterval(double seconds);
  bool HTTPShouldHandleCookies() const;
  void setHTTPShouldHandleCookies(bool handle);
  // Fields sent with every request built from now on; nullopt removes one.
  void setValueForHTTPHeaderField(const std::optional<std::string>& value, std::string_view field);
  std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;
  std::map<std::string, std::string> HTTPRequestHeaders() const;

  // The hook that sees every request this serializer finishes (none clears it).
  void setSerializationHandler(SerializationHandler handler);
  bool hasSerializationHandler() const;

  // The request for the method and address with the parameters encoded (then the handler applied).
  // Empty, with the error set, when the parameters have no form in this encoding.
  std::optional<MZRURLRequest> requestWithMethod(const std::string& method,
                                                 const std::string& URLString,
                                                 const pal::Value& parameters,
                                                 pal::Ref<pal::Error>* error) const;
  // A POST whose body is multipart form data: first one form part per parameter, then what the body
  // block adds.
  MZRURLRequest multipartFormRequestWithMethod(
      const std::string& method,
      const std::string& URLString,
      const pal::Value& parameters,
      const std::function<void(const pal::Ref<MZRMultipartFormData>&)>& bodyBlock) const;

  // The form encoding of a parameter dictionary: pairs sorted by key, nested dictionaries as
  // "key[sub]=", lists as "key[]=", keys and values percent-escaped so that no "&", "=" or "+" inside a
  // value changes the structure.
  static std::string queryStringFromParameters(const pal::Value& parameters);

  std::string className() const override { return "MZRHttpRequestSerializer"; }

 private:
  // The base request: address, method, fields, time-out and cookies, no parameters.
  MZRURLRequest baseRequest(const std::string& method, const std::string& URLString) const;
  bool encodeParameters(MZRURLRequest& request,
                        const pal::Value& parameters,
                        pal::Ref<pal::Error>* error) const;

  const Encoding encoding_;
  mutable std::mutex mutex_;
  double timeoutInterval_ = kDefaultTimeoutInterval;
  bool handleCookies_ = true;
  std::map<std::string, std::string> headers_;
  SerializationHandler serializationHandler_;
};
