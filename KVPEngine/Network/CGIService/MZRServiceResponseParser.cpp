/*
 * Reads reply bodies in three layers: the first cuts out and parses the JSON, the second adds the
 * service's errors for empty or invalid bodies, and the third unwraps the CGI envelope. The
 * returned value and the error are independent: a call can give both, or neither, so callers need
 * to look at each.
 */
#include "KVPEngine/Network/CGIService/MZRServiceResponseParser.h"

#include "KVPEngine/Network/CGIService/MZRCgiServiceError.h"
#include "KVPEngine/Network/CGIService/MZRJSONSerialization.h"
#include "pal/foundation/StringUtils.h"

namespace {

// A number, or the integer reading of a text, as the service writes them either way.
std::int64_t integerOf(const pal::Value& value) {
  // A value that is neither text nor number reads as 0, which the CGI check takes as success.
  if (value.isString()) {
    return pal::integerValue(value.stringValue());
  }
  return value.isNumber() ? value.intValue() : 0;
}

void setError(pal::Ref<pal::Error>* error,
              std::int64_t module,
              std::int64_t code,
              std::int64_t detailCode,
              std::optional<pal::Dictionary> userInfo = std::nullopt) {
  auto made =
      MZRCgiServiceError::errorWithDomain(MZRCgiServiceErrorDomain, module, code, detailCode, userInfo);
  if (error) {
    *error = made;
  }
}

}  // namespace

std::optional<pal::Value> MZRServiceResponseParser::responseDataConverter(const pal::Value& response,
                                                                          pal::Ref<pal::Error>* error) {
  const pal::Bytes* bytes = response.asBytes();
  if (!bytes) {
    return std::nullopt;
  }
  // The view borrows the reply's bytes, so nothing is copied before the parse.
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!pal::isValidUtf8(text)) {
    return std::nullopt;
  }
  // For cb({"ret":0}); the braces are at 3 and 11, so the 9 characters {"ret":0} are parsed.
  const std::size_t open = text.find('{');
  if (open == std::string_view::npos) {
    return std::nullopt;
  }
  const std::size_t close = text.rfind('}');
  // A last "}" ahead of the first "{", as in "} {", encloses nothing and would make the length
  // below wrap round.
  if (close == std::string_view::npos || close < open) {
    return std::nullopt;
  }
  return MZRJSONSerialization::JSONObjectWithText(text.substr(open, close - open + 1), error);
}

std::optional<pal::Value> MZRServiceResponseParser::responseParserJSON(const pal::Value& responseData,
                                                                       std::int64_t module,
                                                                       pal::Ref<pal::Error>* error) {
  const pal::Bytes* bytes = responseData.asBytes();
  if (responseData.isNull() || (bytes && bytes->empty())) {
    setError(error, module, MZRCgiServiceError::kEmptyReply, 0);
    return std::nullopt;
  }
  // A local error lets a parse failure be noticed even when the caller passes a null pointer.
  pal::Ref<pal::Error> parserError;
  auto object = responseDataConverter(responseData, &parserError);
  if (parserError) {
    setError(error, module, MZRCgiServiceError::kInvalidJSON, parserError->code(),
             pal::Dictionary{{"error", pal::Value(parserError)}});
    return std::nullopt;
  }
  // This is empty without an error when the body had no usable brace span, was not UTF-8 or was
  // not bytes.
  return object;
}

std::optional<pal::Value> MZRServiceResponseParser::responseParserCGIToZWE(const pal::Value& responseData,
                                                                           std::int64_t module,
                                                                           pal::Ref<pal::Error>* error) {
  auto object = responseParserJSON(responseData, module, error);
  if (!object || !object->isDictionary()) {
    return object;
  }
  // "ret" is judged first; when it is non-zero, "data" is not looked at and nothing is returned.
  const std::int64_t ret = integerOf((*object)["ret"]);
  if (ret != 0) {
    setError(error, module, MZRCgiServiceError::kServiceRefused, ret);
    return std::nullopt;
  }
  const pal::Value& data = (*object)["data"];
  if (const pal::Dictionary* dictionary = data.asDictionary()) {
    // "errCode" wins whenever it is present, even as 0; "errcode" is read only in its absence.
    const std::int64_t errorCode =
        integerOf(dictionary->contains("errCode") ? data["errCode"] : data["errcode"]);
    // Unlike a refusal by "ret", this one still returns the data: "ret" 0 with "errCode" 5 gives
    // 130006, detail code 5, and the dictionary.
    if (errorCode != 0) {
      setError(error, module, MZRCgiServiceError::kServiceRefused, errorCode);
    }
    return data;
  }
  setError(error, module, MZRCgiServiceError::kNoDataDictionary, 0);
  // Data of another kind, such as an array, is returned together with the error.
  return data.isNull() ? std::nullopt : std::optional(data);
}
