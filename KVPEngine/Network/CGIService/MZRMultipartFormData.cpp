/*
 * Collects the parts of an upload body in the order of the append calls; nothing is encoded here.
 * A part holds its bytes in memory, or only points to them through a file path or a stream.
 * Appending by path is the one kind that can fail, because the file is checked first. The check
 * opens the file but keeps neither handle nor contents, so the file must still be there when the
 * body is read.
 */
#include "KVPEngine/Network/CGIService/MZRMultipartFormData.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "pal/foundation/StringUtils.h"

namespace {

// Passes only a regular file that can be opened for reading. The error pointer may be null when
// the caller needs just the result.
bool isReadableFile(const std::string& path, pal::Ref<pal::Error>* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    // A directory leaves ec clear, since looking it up worked, and is then reported as ENOENT like
    // a missing file.
    if (error) {
      *error = pal::posixError(ec ? ec.value() : ENOENT, path);
    }
    return false;
  }
  // Opening is the actual test of access, and a failure to open is reported as EACCES whatever its
  // cause. The probe closes when it goes out of scope.
  std::ifstream probe(path, std::ios::binary);
  if (!probe) {
    if (error) {
      *error = pal::posixError(EACCES, path);
    }
    return false;
  }
  return true;
}

}  // namespace

// Derives the file name and type from the path: "reports/a.JSON" is sent as "a.JSON" with type
// "application/json".
bool MZRMultipartFormData::appendPartWithFileURL(const std::string& path,
                                                 const std::string& name,
                                                 pal::Ref<pal::Error>* error) {
  return appendPartWithFileURL(path, name, pal::lastPathComponent(path), mimeTypeForPath(path), error);
}

bool MZRMultipartFormData::appendPartWithFileURL(const std::string& path,
                                                 const std::string& name,
                                                 const std::string& fileName,
                                                 const std::string& mimeType,
                                                 pal::Ref<pal::Error>* error) {
  // Checked before the part is built, so a failed append leaves the list as it was.
  if (!isReadableFile(path, error)) {
    return false;
  }
  Part part;
  part.source = Part::Source::File;
  part.name = name;
  part.fileName = fileName;
  part.mimeType = mimeType;
  part.filePath = path;
  parts_.push_back(std::move(part));
  return true;
}

void MZRMultipartFormData::appendPartWithInputStream(std::shared_ptr<std::istream> inputStream,
                                                     const std::string& name,
                                                     const std::string& fileName,
                                                     std::int64_t length,
                                                     const std::string& mimeType) {
  Part part;
  part.source = Part::Source::Stream;
  part.name = name;
  part.fileName = fileName;
  part.mimeType = mimeType;
  part.stream = std::move(inputStream);
  // A negative length is stored as 0.
  part.length = length < 0 ? 0 : length;
  parts_.push_back(std::move(part));
}

void MZRMultipartFormData::appendPartWithFileData(const pal::Bytes& data,
                                                  const std::string& name,
                                                  const std::string& fileName,
                                                  const std::string& mimeType) {
  // The source stays at its default, Data, here and in the two methods below.
  Part part;
  part.name = name;
  part.fileName = fileName;
  part.mimeType = mimeType;
  part.data = data;
  parts_.push_back(std::move(part));
}

void MZRMultipartFormData::appendPartWithFormData(const pal::Bytes& data, const std::string& name) {
  Part part;
  part.name = name;
  part.data = data;
  parts_.push_back(std::move(part));
}

void MZRMultipartFormData::appendPartWithHeaders(const std::map<std::string, std::string>& headers,
                                                 const pal::Bytes& body) {
  // The name stays unset, which marks the part as raw: its headers stand in for the form-data
  // fields.
  Part part;
  part.headers = headers;
  part.data = body;
  parts_.push_back(std::move(part));
}

void MZRMultipartFormData::throttleBandwidthWithPacketSize(std::uint64_t numberOfBytes, double delay) {
  // 1000 bytes with a delay of 0.5 seconds gives 2000 bytes per second. A zero or negative delay
  // skips the division and lifts the limit; a later call replaces the earlier rate.
  maxSendBytesPerSecond_ =
      delay > 0 ? static_cast<std::uint64_t>(static_cast<double>(numberOfBytes) / delay) : 0;
}

std::string MZRMultipartFormData::mimeTypeForPath(const std::string& path) {
  static const std::map<std::string, std::string> types = {
      {"txt", "text/plain"},
      {"log", "text/plain"},
      {"json", "application/json"},
      {"xml", "application/xml"},
      {"plist", "application/x-plist"},
      {"zip", "application/zip"},
      {"gz", "application/gzip"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"png", "image/png"},
      {"gif", "image/gif"},
      {"mp4", "video/mp4"},
      {"mp3", "audio/mpeg"},
      {"html", "text/html"},
      {"pdf", "application/pdf"},
  };
  // The table's keys are lower case, so the extension is lowered before the lookup.
  auto found = types.find(pal::toLower(pal::pathExtension(path)));
  return found != types.end() ? found->second : "application/octet-stream";
}
