/*
 * Gives each kind of failure its own type to catch, while code that catches the base still reads
 * the kind from name(). The subclasses fix the name in their constructors, so type and name agree.
 */
#pragma once
// Exceptions for programming errors. Each carries the name of its kind (as the messages in logs show it)
// and a reason text.

#include <stdexcept>
#include <string>

namespace pal {

class Exception : public std::logic_error {
 public:
  // The reason is kept by std::logic_error alone; only the name needs a field here.
  Exception(std::string name, const std::string& reason) : std::logic_error(reason), name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  // Builds a new string from what(), so it outlives the exception, unlike the reference that
  // name() returns.
  std::string reason() const { return what(); }

 private:
  std::string name_;
};

inline constexpr const char* kInternalInconsistencyException = "NSInternalInconsistencyException";
inline constexpr const char* kInvalidArgumentException = "NSInvalidArgumentException";
inline constexpr const char* kRangeException = "NSRangeException";
inline constexpr const char* kGenericException = "NSGenericException";

class InternalInconsistencyException : public Exception {
 public:
  explicit InternalInconsistencyException(const std::string& reason)
      : Exception(kInternalInconsistencyException, reason) {}
};

class InvalidArgumentException : public Exception {
 public:
  explicit InvalidArgumentException(const std::string& reason) : Exception(kInvalidArgumentException, reason) {}
};

class RangeException : public Exception {
 public:
  explicit RangeException(const std::string& reason) : Exception(kRangeException, reason) {}
};

}  // namespace pal
