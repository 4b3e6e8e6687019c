#pragma once
// MZRServiceResponseParser: turns reply bodies into JSON objects. The body is read leniently: the JSON is
// the span from the first "{" to the last "}", so text wrapped around it (a callback name, say) is
// ignored. The CGI form also checks the service's "ret" and "errCode"/"errcode" numbers.

#include <cstdint>
#include <optional>

#include "pal/foundation/Error.h"
#include "pal/foundation/Value.h"

class MZRServiceResponseParser {
 public:
  // The JSON object in the reply bytes, or nothing: for a reply that is not bytes or not UTF-8, without
  // braces, or (with the parser's error) not valid JSON.
  static std::optional<pal::Value> responseDataConverter(const pal::Value& response,
                                                         pal::Ref<pal::Error>* error);
  // As above, with the service's errors: 130002 for a missing or empty reply, 130003 for invalid JSON.
  static std::optional<pal::Value> responseParserJSON(const pal::Value& responseData,
                                                      std::int64_t module,
                                                      pal::Ref<pal::Error>* error);
  // The "data" member of a CGI reply; 130006 for a non-zero "ret" or error code, 130004 without a
  // "data" dictionary.
  static std::optional<pal::Value> responseParserCGIToZWE(const pal::Value& responseData,
                                                          std::int64_t module,
                                                          pal::Ref<pal::Error>* error);
};
