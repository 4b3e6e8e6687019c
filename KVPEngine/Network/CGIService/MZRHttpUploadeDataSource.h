#pragma once
// MZRHttpUploadeDataSource: what the body block of a multipart upload may do to build the body: add file,
// stream, data, form-field and raw parts, and throttle the upload.

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <string>

#include "pal/foundation/Error.h"
#include "pal/foundation/Value.h"

class MZRHttpUploadeDataSource {
 public:
  virtual ~MZRHttpUploadeDataSource() = default;

  // A file part named after the file, with a type from its extension. false (error set) when the file
  // cannot be read.
  virtual bool appendPartWithFileURL(const std::string& path,
                                     const std::string& name,
                                     pal::Ref<pal::Error>* error) = 0;
  virtual bool appendPartWithFileURL(const std::string& path,
                                     const std::string& name,
                                     const std::string& fileName,
                                     const std::string& mimeType,
                                     pal::Ref<pal::Error>* error) = 0;
  // `length` bytes read from the stream when the body is sent.
  virtual void appendPartWithInputStream(std::shared_ptr<std::istream> inputStream,
                                         const std::string& name,
                                         const std::string& fileName,
                                         std::int64_t length,
                                         const std::string& mimeType) = 0;
  virtual void appendPartWithFileData(const pal::Bytes& data,
                                      const std::string& name,
                                      const std::string& fileName,
                                      const std::string& mimeType) = 0;
  virtual void appendPartWithFormData(const pal::Bytes& data, const std::string& name) = 0;
  // A part with exactly these header fields (name to value) and body.
  virtual void appendPartWithHeaders(const std::map<std::string, std::string>& headers,
                                     const pal::Bytes& body) = 0;
  // At most `numberOfBytes` bytes per `delay` seconds.
  virtual void throttleBandwidthWithPacketSize(std::uint64_t numberOfBytes, double delay) = 0;
};
