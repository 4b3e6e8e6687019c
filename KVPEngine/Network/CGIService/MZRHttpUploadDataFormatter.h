/*
 * Lets code that knows only the MZRHttpUploadeDataSource interface add parts to an
 * MZRMultipartFormData. Its one piece of state is a weak reference, set at construction and
 * resolved anew by each operation, so the same formatter can work on one call and have no body on
 * the next. Somebody else has to hold the body for as long as parts are being added.
 */
#pragma once
// MZRHttpUploadDataFormatter: hands the body block of an upload the seven body-building operations,
// forwarded unchanged to the multipart body it wraps (held weakly; without one they do nothing).

#include "KVPEngine/Network/CGIService/MZRHttpUploadeDataSource.h"
#include "KVPEngine/Network/CGIService/MZRMultipartFormData.h"
#include "pal/foundation/Object.h"

class MZRHttpUploadDataFormatter : public pal::Object, public MZRHttpUploadeDataSource {
 public:
  static pal::Ref<MZRHttpUploadDataFormatter> formattterWithFormData(
      const pal::Ref<MZRMultipartFormData>& formData);
  explicit MZRHttpUploadDataFormatter(const pal::Ref<MZRMultipartFormData>& formData);

  // Null once the last strong reference to the body is gone. Keep the result in a local while
  // using it, because the body may end between two calls.
  pal::Ref<MZRMultipartFormData> formData() const { return formData_.lock(); }

  bool appendPartWithFileURL(const std::string& path,
                             const std::string& name,
                             pal::Ref<pal::Error>* error) override;
  bool appendPartWithFileURL(const std::string& path,
                             const std::string& name,
                             const std::string& fileName,
                             const std::string& mimeType,
                             pal::Ref<pal::Error>* error) override;
  void appendPartWithInputStream(std::shared_ptr<std::istream> inputStream,
                                 const std::string& name,
                                 const std::string& fileName,
                                 std::int64_t length,
                                 const std::string& mimeType) override;
  void appendPartWithFileData(const pal::Bytes& data,
                              const std::string& name,
                              const std::string& fileName,
                              const std::string& mimeType) override;
  void appendPartWithFormData(const pal::Bytes& data, const std::string& name) override;
  void appendPartWithHeaders(const std::map<std::string, std::string>& headers,
                             const pal::Bytes& body) override;
  void throttleBandwidthWithPacketSize(std::uint64_t numberOfBytes, double delay) override;

  std::string className() const override { return "MZRHttpUploadDataFormatter"; }

 private:
  // Weak so that a formatter kept after the upload does not keep the body alive.
  pal::Weak<MZRMultipartFormData> formData_;
};
