#pragma once
// Test support for the analytics reports: a bundle whose settings point the collect endpoint at a local
// server, a collect server that answers a chosen reply, and an RC4 and form decoder of the test's own
// (written apart from the product's, so a wrong cipher cannot agree with itself).

#include <cstdlib>
#include <map>
#include <string>

#include "KVPEngine/DataReport/DataReportBase/MZRHaduDataReportCmd.h"
#include "KVPEngine/tests/NetworkTestServer.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/PropertyList.h"
#include "tests/support/TempDir.h"

namespace reporttest {

inline constexpr char kTestKey[] = "0123456789abcdef0123456789abcdef";

inline std::string rc4(const std::string& key, const std::string& data) {
  unsigned char s[256];
  for (int i = 0; i < 256; ++i) {
    s[i] = static_cast<unsigned char>(i);
  }
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xff;
    std::swap(s[i], s[j]);
  }
  std::string out = data;
  int i = 0, j = 0;
  for (char& c : out) {
    i = (i + 1) & 0xff;
    j = (j + s[i]) & 0xff;
    std::swap(s[i], s[j]);
    c = static_cast<char>(static_cast<unsigned char>(c) ^ s[(s[i] + s[j]) & 0xff]);
  }
  return out;
}

inline std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// "k=v&k2=v2" into its fields; a repeated name would show as a failure of the caller's exact comparison.
inline std::map<std::string, std::string> parseForm(const std::string& form) {
  std::map<std::string, std::string> fields;
  std::size_t start = 0;
  while (start <= form.size() && !form.empty()) {
    std::size_t end = form.find('&', start);
    std::string pair = form.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::size_t eq = pair.find('=');
    fields[unescape(pair.substr(0, eq))] = eq == std::string::npos ? "" : unescape(pair.substr(eq + 1));
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  return fields;
}

// The form a collect request carried, or nothing when the body is not "0106" + cipher.
inline std::optional<std::string> decryptBody(const std::string& body) {
  if (body.rfind("0106", 0) != 0) {
    return std::nullopt;
  }
  return rc4(kTestKey, body.substr(4));
}

// Points the main bundle at settings of the test's choosing for the lifetime of the object.
class ReportSettings {
 public:
  explicit ReportSettings(const std::string& host,
                          const std::string& key = kTestKey,
                          const pal::Dictionary& extra = {})
      : root_("bundle") {
    std::filesystem::create_directories(root_.path() / "resources");
    pal::Dictionary info{
        {"CFBundleName", "KivoPlayer"},
        {"CFBundleShortVersionString", "2.3.4"},
        {"CFBundleVersion", "2.3.4.56"},
        {"AppChannel",
         pal::Dictionary{{"AppChannelType", 1}, {"AppChannelID", 42}, {"AppChannelName", "test"}}},
        {kMZRDataReportCollectHostKey, host},
        {kMZRDataReportRC4KeyKey, key},
        {kMZRDataReportPlayerPwdKey, "1111111111"},
        {kMZRDataReportClickActionPwdKey, "2222222222"},
        {kMZRDataReportActivePwdKey, "3333333333"},
    };
    for (const auto& [name, value] : extra) {
      info[name] = value;
    }
    pal::PropertyList::writeFile(root_.path() / "resources" / "Info.plist", info,
                                 pal::PropertyListFormat::Xml);
    setenv(pal::Bundle::kRootEnvironmentVariable, root_.path().c_str(), 1);
  }
  ~ReportSettings() { unsetenv(pal::Bundle::kRootEnvironmentVariable); }

 private:
  testsupport::TempDir root_;
};

// A collect endpoint that answers every report with `reply`.
class CollectServer : public networktest::TestServer {
 public:
  explicit CollectServer(std::string reply = "01") {
    server().Post("/fzkcollect", [reply](const httplib::Request&, httplib::Response& response) {
      response.set_content(reply, "text/plain");
    });
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(port()); }
  // The fields of the n-th report received (0-based), decrypted and parsed.
  std::map<std::string, std::string> reportFields(std::size_t index) const {
    auto all = requests();
    if (index >= all.size()) {
      return {};
    }
    auto form = decryptBody(all[index].body);
    return form ? parseForm(*form) : std::map<std::string, std::string>{};
  }
};

}  // namespace reporttest
