#pragma once
// MZRServiceHttpResponse: what a caller's completion block makes of a request's outcome: the reply object,
// the error, and the caller's own completion to run with them.

#include <functional>

#include "pal/foundation/Error.h"
#include "pal/foundation/Object.h"

class MZRServiceHttpResponse : public pal::Object {
 public:
  using CompletionHandle =
      std::function<void(const pal::Value& responseObject, const pal::Ref<pal::Error>& error)>;

  static pal::Ref<MZRServiceHttpResponse> initWithResponseObject(pal::Value responseObject,
                                                                 CompletionHandle completionHandle,
                                                                 pal::Ref<pal::Error> error);
  MZRServiceHttpResponse(pal::Value responseObject,
                         CompletionHandle completionHandle,
                         pal::Ref<pal::Error> error);

  const pal::Value& responseObject() const { return responseObject_; }
  const pal::Ref<pal::Error>& error() const { return error_; }
  const CompletionHandle& completionHandle() const { return completionHandle_; }

  std::string className() const override { return "MZRServiceHttpResponse"; }

 private:
  const pal::Value responseObject_;
  const CompletionHandle completionHandle_;
  const pal::Ref<pal::Error> error_;
};
