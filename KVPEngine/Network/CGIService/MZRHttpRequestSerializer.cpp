/*
 * Turns a method, an address and a parameter value into a request that is ready to send.
 * baseRequest copies the current settings under the mutex, encodeParameters then places the
 * parameters in the query or the body, and the serialization handler gets the last word. Multipart
 * requests share the first step but turn the parameters into form parts instead. The settings are
 * guarded by one non-recursive mutex, so code that holds it must not call the public getters or
 * setters.
 */
#include "KVPEngine/Network/CGIService/MZRHttpRequestSerializer.h"

#include "KVPEngine/Network/CGIService/MZRJSONSerialization.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/PropertyList.h"
#include "pal/foundation/StringUtils.h"
#include "pal/foundation/URL.h"

namespace {

// Flattens a value into name and value pairs by recursion, carrying the path so far in key. For
// {"a": {"b": [1, 2]}} the key grows from "a" to "a[b]" to "a[b][]", which gives a[b][]=1 and
// a[b][]=2. An empty dictionary or list adds no pair at all. The pairs are not escaped here,
// because multipart parts need the raw text.
void appendPairs(pal::QueryItems& items, const std::string& key, const pal::Value& value) {
  if (const pal::Dictionary* dictionary = value.asDictionary()) {
    for (const auto& [name, member] : *dictionary) {
      // While the key is empty, at the top level, the member name stands alone without brackets.
      appendPairs(items, key.empty() ? name : key + "[" + name + "]", member);
    }
  } else if (const pal::Array* array = value.asArray()) {
    for (const pal::Value& element : *array) {
      appendPairs(items, key + "[]", element);
    }
  } else if (value.isString()) {
    items.emplace_back(key, value.stringValue());
  } else if (value.isBool()) {
    // Booleans go out as 1 and 0, not as the words true and false.
    items.emplace_back(key, value.boolValue() ? "1" : "0");
  } else if (value.isNumber() || value.isNull()) {
    items.emplace_back(key, value.isNull() ? "" : value.description());
  } else {
    items.emplace_back(key, value.description());
  }
}

std::string userAgent() {
  auto bundle = pal::Bundle::mainBundle();
  std::string name = bundle->objectForInfoDictionaryKey("CFBundleName").stringValue();
  std::string version = bundle->shortVersion().value_or("");
  return pal::format("%s/%s (Linux)", name.empty() ? "KivoPlayer" : name.c_str(), version.c_str());
}

}  // namespace

// The two default fields are written without the lock, since no other thread can hold the object
// yet. The user agent is worked out once here, and later changes go through the header setter.
MZRHttpRequestSerializer::MZRHttpRequestSerializer(Encoding encoding) : encoding_(encoding) {
  headers_["Accept-Language"] = "en;q=1";
  headers_["User-Agent"] = userAgent();
}

double MZRHttpRequestSerializer::timeoutInterval() const {
  std::lock_guard lock(mutex_);
  return timeoutInterval_;
}

void MZRHttpRequestSerializer::setTimeoutInterval(double seconds) {
  std::lock_guard lock(mutex_);
  timeoutInterval_ = seconds;
}

bool MZRHttpRequestSerializer::HTTPShouldHandleCookies() const {
  std::lock_guard lock(mutex_);
  return handleCookies_;
}

void MZRHttpRequestSerializer::setHTTPShouldHandleCookies(bool handle) {
  std::lock_guard lock(mutex_);
  handleCookies_ = handle;
}

// Names are compared exactly, so a different letter case makes a second entry. Removing a field
// that is not there does nothing.
void MZRHttpRequestSerializer::setValueForHTTPHeaderField(const std::optional<std::string>& value,
                                                          std::string_view field) {
  std::lock_guard lock(mutex_);
  if (value) {
    headers_[std::string(field)] = *value;
  } else {
    headers_.erase(std::string(field));
  }
}

// Gives nullopt for an absent field, which differs from a field set to an empty value. A caller
// can hand the result back to the setter to restore the earlier state exactly.
std::optional<std::string> MZRHttpRequestSerializer::valueForHTTPHeaderField(std::string_view field) const {
  std::lock_guard lock(mutex_);
  auto found = headers_.find(std::string(field));
  return found != headers_.end() ? std::optional(found->second) : std::nullopt;
}

std::map<std::string, std::string> MZRHttpRequestSerializer::HTTPRequestHeaders() const {
  std::lock_guard lock(mutex_);
  return headers_;
}

void MZRHttpRequestSerializer::setSerializationHandler(SerializationHandler handler) {
  std::lock_guard lock(mutex_);
  serializationHandler_ = std::move(handler);
}

bool MZRHttpRequestSerializer::hasSerializationHandler() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(serializationHandler_);
}

// Takes all settings under one lock, so a request never mixes values from before and after a
// change. It reads the members directly, because timeoutInterval() and the other getters would
// lock the same mutex again.
MZRURLRequest MZRHttpRequestSerializer::baseRequest(const std::string& method,
                                                    const std::string& URLString) const {
  std::lock_guard lock(mutex_);
  MZRURLRequest request;
  request.HTTPMethod = method;
  request.URL = URLString;
  request.timeoutInterval = timeoutInterval_;
  request.HTTPShouldHandleCookies = handleCookies_;
  for (const auto& [name, value] : headers_) {
    request.setValueForHTTPHeaderField(value, name);
  }
  return request;
}

// Parameters that are not a dictionary have no names to send and add no pairs.
std::string MZRHttpRequestSerializer::queryStringFromParameters(const pal::Value& parameters) {
  pal::QueryItems items;
  if (parameters.isDictionary()) {
    appendPairs(items, "", parameters);
  }
  return pal::queryString(items, pal::QueryEncoding::PercentEscaped);
}

// The method is looked at before the encoding: GET, HEAD and DELETE put the parameters in the
// query even on a JSON or property-list serializer. Method names must be in capitals to match. It
// returns false only when the JSON or property-list writer gives nothing.
bool MZRHttpRequestSerializer::encodeParameters(MZRURLRequest& request,
                                                const pal::Value& parameters,
                                                pal::Ref<pal::Error>* error) const {
  // Null parameters leave the request as it is, with neither a body nor a content type added.
  if (parameters.isNull()) {
    return true;
  }
  const bool inQuery =
      request.HTTPMethod == "GET" || request.HTTPMethod == "HEAD" || request.HTTPMethod == "DELETE";
  if (inQuery || encoding_ == Encoding::Form) {
    std::string query = queryStringFromParameters(parameters);
    if (inQuery) {
      if (!query.empty()) {
        // Appends to a query that is already there: "/list?x=1" with a=2 becomes "/list?x=1&a=2",
        // while "/list" becomes "/list?a=2".
        request.URL += (request.URL.find('?') == std::string::npos ? "?" : "&") + query;
      }
      return true;
    }
    // A content type that came from the session's own header fields wins over the default of the
    // encoding. The JSON and property-list branches keep the same rule.
    if (!request.valueForHTTPHeaderField("Content-Type")) {
      request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    }
    request.HTTPBody.assign(query.begin(), query.end());
    return true;
  }
  if (encoding_ == Encoding::JSON) {
    auto text = MZRJSONSerialization::dataWithJSONObject(parameters, error);
    if (!text) {
      return false;
    }
    if (!request.valueForHTTPHeaderField("Content-Type")) {
      request.setValueForHTTPHeaderField("application/json", "Content-Type");
    }
    request.HTTPBody.assign(text->begin(), text->end());
    return true;
  }
  // The one encoding left at this point is the property list, written as XML.
  auto bytes = pal::PropertyList::write(parameters, pal::PropertyListFormat::Xml, error);
  if (!bytes) {
    return false;
  }
  if (!request.valueForHTTPHeaderField("Content-Type")) {
    request.setValueForHTTPHeaderField("application/x-plist", "Content-Type");
  }
  request.HTTPBody = std::move(*bytes);
  return true;
}

std::optional<MZRURLRequest> MZRHttpRequestSerializer::requestWithMethod(const std::string& method,
                                                                         const std::string& URLString,
                                                                         const pal::Value& parameters,
                                                                         pal::Ref<pal::Error>* error) const {
  MZRURLRequest request = baseRequest(method, URLString);
  if (!encodeParameters(request, parameters, error)) {
    return std::nullopt;
  }
  // The handler is copied under the lock but called without it, so it may use this serializer
  // without a deadlock, and replacing the handler meanwhile cannot destroy the one that is
  // running.
  SerializationHandler handler;
  {
    std::lock_guard lock(mutex_);
    handler = serializationHandler_;
  }
  if (handler) {
    handler(request);
  }
  return request;
}

// The encoding of the serializer plays no part here, as the parameters become form parts and not a
// query or an encoded body.
MZRURLRequest MZRHttpRequestSerializer::multipartFormRequestWithMethod(
    const std::string& method,
    const std::string& URLString,
    const pal::Value& parameters,
    const std::function<void(const pal::Ref<MZRMultipartFormData>&)>& bodyBlock) const {
  MZRURLRequest request = baseRequest(method, URLString);
  auto body = std::make_shared<MZRMultipartFormData>();
  pal::QueryItems fields;
  if (parameters.isDictionary()) {
    appendPairs(fields, "", parameters);
  }
  for (const auto& [name, value] : fields) {
    // The value goes in as its plain bytes, since form parts are not percent-escaped.
    body->appendPartWithFormData(pal::Bytes(value.begin(), value.end()), name);
  }
  // The block runs before this method returns and after the parameter parts are in, so its own
  // parts follow them.
  if (bodyBlock) {
    bodyBlock(body);
  }
  request.multipartBody = std::move(body);
  return request;
}
