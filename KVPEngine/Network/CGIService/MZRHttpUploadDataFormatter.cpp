/*
 * Passes part-building calls on to a multipart body owned elsewhere. The constructor stores the
 * reference, and each operation asks formData() for a strong one, keeps it in a local for the
 * length of the call and forwards its arguments. No part or setting is kept here, so a call made
 * while the body is gone is not replayed later.
 */
#include "KVPEngine/Network/CGIService/MZRHttpUploadDataFormatter.h"

// The caller must keep its own reference to formData: given a temporary, the new formatter has no
// body from its first call on.
pal::Ref<MZRHttpUploadDataFormatter> MZRHttpUploadDataFormatter::formattterWithFormData(
    const pal::Ref<MZRMultipartFormData>& formData) {
  return std::make_shared<MZRHttpUploadDataFormatter>(formData);
}

MZRHttpUploadDataFormatter::MZRHttpUploadDataFormatter(const pal::Ref<MZRMultipartFormData>& formData)
    : formData_(formData) {}

bool MZRHttpUploadDataFormatter::appendPartWithFileURL(const std::string& path,
                                                       const std::string& name,
                                                       pal::Ref<pal::Error>* error) {
  auto body = formData();
  // The && stops before the call when the body is gone: the result is false and *error keeps what
  // the caller had in it, so false alone does not mean that an error was stored.
  return body && body->appendPartWithFileURL(path, name, error);
}

bool MZRHttpUploadDataFormatter::appendPartWithFileURL(const std::string& path,
                                                       const std::string& name,
                                                       const std::string& fileName,
                                                       const std::string& mimeType,
                                                       pal::Ref<pal::Error>* error) {
  auto body = formData();
  return body && body->appendPartWithFileURL(path, name, fileName, mimeType, error);
}

void MZRHttpUploadDataFormatter::appendPartWithInputStream(std::shared_ptr<std::istream> inputStream,
                                                           const std::string& name,
                                                           const std::string& fileName,
                                                           std::int64_t length,
                                                           const std::string& mimeType) {
  // The stream is moved on, so this function keeps no share in it; without a body the parameter's
  // reference is dropped on return.
  if (auto body = formData()) {
    body->appendPartWithInputStream(std::move(inputStream), name, fileName, length, mimeType);
  }
}

void MZRHttpUploadDataFormatter::appendPartWithFileData(const pal::Bytes& data,
                                                        const std::string& name,
                                                        const std::string& fileName,
                                                        const std::string& mimeType) {
  if (auto body = formData()) {
    body->appendPartWithFileData(data, name, fileName, mimeType);
  }
}

void MZRHttpUploadDataFormatter::appendPartWithFormData(const pal::Bytes& data, const std::string& name) {
  if (auto body = formData()) {
    body->appendPartWithFormData(data, name);
  }
}

void MZRHttpUploadDataFormatter::appendPartWithHeaders(const std::map<std::string, std::string>& headers,
                                                       const pal::Bytes& body) {
  if (auto form = formData()) {
    form->appendPartWithHeaders(headers, body);
  }
}

void MZRHttpUploadDataFormatter::throttleBandwidthWithPacketSize(std::uint64_t numberOfBytes, double delay) {
  if (auto body = formData()) {
    body->throttleBandwidthWithPacketSize(numberOfBytes, delay);
  }
}
