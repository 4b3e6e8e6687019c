#pragma once
// MZRMultipartFormData: the multipart body of an upload, collected part by part while the request is
// built and turned into the wire form when the transfer starts.

#include <cstdint>
#include <filesystem>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pal/foundation/Error.h"
#include "pal/foundation/Object.h"

class MZRMultipartFormData : public pal::Object {
 public:
  struct Part {
    enum class Source { Data, File, Stream };
    Source source = Source::Data;
    // Form-data parts have a name (and, for files, a file name and type); raw parts carry their own
    // header fields instead.
    std::optional<std::string> name;
    std::optional<std::string> fileName;
    std::optional<std::string> mimeType;
    std::map<std::string, std::string> headers;
    pal::Bytes data;
    std::filesystem::path filePath;
    std::shared_ptr<std::istream> stream;
    std::int64_t length = 0;
  };

  bool appendPartWithFileURL(const std::string& path, const std::string& name, pal::Ref<pal::Error>* error);
  bool appendPartWithFileURL(const std::string& path,
                             const std::string& name,
                             const std::string& fileName,
                             const std::string& mimeType,
                             pal::Ref<pal::Error>* error);
  void appendPartWithInputStream(std::shared_ptr<std::istream> inputStream,
                                 const std::string& name,
                                 const std::string& fileName,
                                 std::int64_t length,
                                 const std::string& mimeType);
  void appendPartWithFileData(const pal::Bytes& data,
                              const std::string& name,
                              const std::string& fileName,
                              const std::string& mimeType);
  void appendPartWithFormData(const pal::Bytes& data, const std::string& name);
  void appendPartWithHeaders(const std::map<std::string, std::string>& headers, const pal::Bytes& body);
  void throttleBandwidthWithPacketSize(std::uint64_t numberOfBytes, double delay);

  const std::vector<Part>& parts() const { return parts_; }
  // Bytes per second the upload may use; 0 for no limit.
  std::uint64_t maxSendBytesPerSecond() const { return maxSendBytesPerSecond_; }

  // The type for a file name's extension; "application/octet-stream" when unknown.
  static std::string mimeTypeForPath(const std::string& path);

  std::string className() const override { return "MZRMultipartFormData"; }

 private:
  std::vector<Part> parts_;
  std::uint64_t maxSendBytesPerSecond_ = 0;
};
