// The transport rule: which hosts are loopback, which addresses are refused before anything is sent, the
// guard's check of every connection (a redirect off the machine included), and the certificate and
// host-name checks of https against a local TLS server with a certificate the test makes.

// cpp-httplib's build flags (pkg-config) turn on its OpenSSL support, so it offers SSLServer.
#include <httplib.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "pal/net/TransportSecurity.h"
#include "tests/support/ConnectionProbe.h"
#include "tests/support/TempDir.h"

namespace {

using pal::TransportGuard;
using pal::TransportSecurity;
using testsupport::ConnectionProbe;

TEST(TransportSecurityTest, LoopbackHostsAreTheLoopbackRangeIPv6LoopbackAndLocalhost) {
  for (const char* host : {"127.0.0.1", "127.255.255.254", "127.1.2.3", "::1", "[::1]", "0:0:0:0:0:0:0:1",
                           "localhost", "LocalHost", "localhost."}) {
    EXPECT_TRUE(TransportSecurity::isLoopbackHost(host)) << host;
  }
  for (const char* host :
       {"", "0.0.0.0", "128.0.0.1", "10.0.0.1", "192.168.1.1", "::", "::2", "::ffff:10.0.0.1", "example.com",
        "localhost.example.com", "127.0.0.1.example.com", "mylocalhost", "127.1", "[::1"}) {
    EXPECT_FALSE(TransportSecurity::isLoopbackHost(host)) << host;
  }
}

// Covers the check on the address text alone, so no connection is made. A loopback address or name
// counts only as the host: in front of an @ or as the first labels of a longer name it does not
// help. An ftp address passes here because refusalOf judges only http.
TEST(TransportSecurityTest, PlainHttpIsRefusedUnlessItsHostIsLoopback) {
  for (const char* allowed :
       {"http://127.0.0.1:8080/fzkcollect", "http://localhost/x", "HTTP://LOCALHOST:1/", "http://[::1]:9/a",
        "http://127.9.9.9/", "https://collect.example.com/fzkcollect", "HTTPS://example.com:8443/a?b=1",
        "https://10.0.0.1/", "ftp://example.com/"}) {
    EXPECT_FALSE(TransportSecurity::refusalOf(allowed)) << allowed;
  }
  for (const char* refused :
       {"http://collect.example.com/fzkcollect", "HTTP://Example.COM/", "http://0.0.0.0:1/",
        "http://10.0.0.1/", "http://[2001:db8::1]/",
        "http://127.0.0.1@example.com/",  // user name, then the real host
        "http://localhost.example.com/", "http://127.0.0.1.example.com/",
        "example.com/fzkcollect"}) {  // libcurl guesses http for an address without a scheme
    const auto refusal = TransportSecurity::refusalOf(refused);
    ASSERT_TRUE(refusal) << refused;
    EXPECT_NE(refusal->find("plain http to "), std::string::npos) << *refusal;
  }
  // The host must appear in the message so that the log is of use, while the text after the
  // question mark must not.
  const auto refusal = TransportSecurity::refusalOf("http://collect.example.com/fzkcollect?mac=00:11");
  ASSERT_TRUE(refusal);
  EXPECT_NE(refusal->find("collect.example.com"), std::string::npos);
  EXPECT_EQ(refusal->find("mac=00:11"), std::string::npos) << "the query stays out of the log";
}

// A handle with the guard on, sending a GET with a short time-out and keeping the body.
struct Transfer {
  // The guard and the body are handed to libcurl by address, so a Transfer must stay where it was
  // built; transferTo therefore returns it in a unique_ptr.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle{curl_easy_init(), &curl_easy_cleanup};
  TransportGuard guard;
  std::string body;
  long status = 0;

  explicit Transfer(const std::string& url) {
    curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
    // Runs before a test adds options of its own, so a test can still add a CA file or the
    // following of redirects on top of the guard's settings.
    guard.secure(handle.get());
    curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
    // The star turns proxies off for every host, so a proxy set in the environment cannot come
    // between the test and its local server.
    curl_easy_setopt(handle.get(), CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &body);
  }
  CURLcode perform() {
    const CURLcode code = curl_easy_perform(handle.get());
    // The status stays 0 when no response arrived, for instance after a refused connection.
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    return code;
  }
  static size_t collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    // libcurl treats any other count than the one it passed as a write error and ends the
    // transfer.
    return size * count;
  }
};

// An HTTP (or HTTPS) server on 127.0.0.1 for the length of a test.
template <typename Server>
class LocalServer {
 public:
  template <typename... Args>
  explicit LocalServer(Args&&... args) : server_(std::forward<Args>(args)...) {
    server_.Get("/ok", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("ok", "text/plain");
    });
    // The port is bound before the thread starts, so port() is settled once the constructor
    // returns, and the system picks a free one.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Waits for the listening thread, so that requests and the stop() in the destructor meet a
    // server that is running.
    while (!server_.is_running()) {
      std::this_thread::yield();
    }
  }
  ~LocalServer() {
    // stop() makes listen_after_bind return; only then can the join finish, and it must do so
    // before server_ is destroyed.
    server_.stop();
    thread_.join();
  }
  Server& server() { return server_; }
  int port() const { return port_; }

 private:
  Server server_;
  int port_ = 0;
  std::thread thread_;
};

// The counterpart of the refusals below: the guard's own socket callback must open a working
// connection when the address is loopback.
TEST(TransportGuardTest, PlainHttpToLoopbackWorks) {
  LocalServer<httplib::Server> server;
  Transfer transfer("http://127.0.0.1:" + std::to_string(server.port()) + "/ok");
  ASSERT_EQ(transfer.perform(), CURLE_OK);
  EXPECT_EQ(transfer.status, 200);
  EXPECT_EQ(transfer.body, "ok");
  EXPECT_FALSE(transfer.guard.refusal());
}

TEST(TransportGuardTest, APlainHttpConnectionOffTheLoopbackIsRefusedBeforeItOpens) {
  ConnectionProbe probe;
  // Asserted first, because a count of zero connections would prove nothing if the address could
  // not reach the probe anyway.
  ASSERT_TRUE(probe.offAddressReachesProbe());
  Transfer transfer(probe.offAddress("/fzkcollect"));
  EXPECT_EQ(transfer.perform(), CURLE_COULDNT_CONNECT);
  ASSERT_TRUE(transfer.guard.refusal());
  EXPECT_NE(transfer.guard.refusal()->find("plain http connection to 0.0.0.0"), std::string::npos)
      << *transfer.guard.refusal();
  // The error code alone could also come from a connection that was tried and failed; the count
  // shows that none was opened.
  EXPECT_EQ(probe.takeConnections(), 0);
}

TEST(TransportGuardTest, ARedirectToPlainHttpOffTheLoopbackIsRefused) {
  ConnectionProbe probe;
  ASSERT_TRUE(probe.offAddressReachesProbe());
  LocalServer<httplib::Server> server;
  server.server().Get("/away", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(probe.offAddress("/elsewhere"));
  });
  Transfer transfer("http://127.0.0.1:" + std::to_string(server.port()) + "/away");
  // The guard does not set this option, and without it the transfer would end successfully at the
  // redirect response.
  curl_easy_setopt(transfer.handle.get(), CURLOPT_FOLLOWLOCATION, 1L);
  EXPECT_EQ(transfer.perform(), CURLE_COULDNT_CONNECT);
  ASSERT_TRUE(transfer.guard.refusal());
  // The first connection goes to loopback and passes. Finding "/elsewhere" in the text shows that
  // the guard judged the address after the redirect and not the one the transfer began with.
  EXPECT_NE(transfer.guard.refusal()->find("/elsewhere"), std::string::npos) << *transfer.guard.refusal();
  EXPECT_EQ(probe.takeConnections(), 0);
}

// Only reads libcurl's default paths from the handle and performs no transfer. Either path may be
// null, and one that exists is enough, since a system may keep its certificates as a bundle or as
// a folder.
TEST(TransportGuardTest, CertificatesAreCheckedAgainstTheSystemStoreByDefault) {
  Transfer transfer("https://localhost/");
  char* bundle = nullptr;
  char* folder = nullptr;
  ASSERT_EQ(curl_easy_getinfo(transfer.handle.get(), CURLINFO_CAINFO, &bundle), CURLE_OK);
  ASSERT_EQ(curl_easy_getinfo(transfer.handle.get(), CURLINFO_CAPATH, &folder), CURLE_OK);
  const bool systemStore =
      (bundle && std::filesystem::exists(bundle)) || (folder && std::filesystem::exists(folder));
  EXPECT_TRUE(systemStore) << (bundle ? bundle : "(no bundle)") << " " << (folder ? folder : "(no folder)");
}

// A self-signed certificate for the name "localhost" only, and its key, as PEM files.
struct TestCertificate {
  std::filesystem::path certificate;
  std::filesystem::path key;
};

// Builds the certificate in memory and writes both files into the folder, which has to exist
// already. Subject and issuer are the same name and the certificate's own key signs it, so it can
// serve as its own trust anchor.
TestCertificate makeLocalhostCertificate(const std::filesystem::path& folder) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), &EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), &X509_free);
  // The field counts from zero, so 2 means version 3, the version that allows the extensions added
  // below.
  X509_set_version(certificate.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
  // Valid from an hour before now until an hour after, so a new certificate is not rejected as not
  // yet valid.
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
  X509_set_pubkey(certificate.get(), key.get());
  X509_NAME* name = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                             -1, -1, 0);
  X509_set_issuer_name(certificate.get(), name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate.get(), certificate.get(), nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "DNS:localhost"},
                            std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    X509_add_ext(certificate.get(), extension, -1);
    // X509_add_ext stores a copy, so the extension made here is still ours to free.
    X509_EXTENSION_free(extension);
  }
  // The signature covers all the fields and extensions, so signing has to come after the last of
  // them is set.
  X509_sign(certificate.get(), key.get(), EVP_sha256());

  TestCertificate files{folder / "localhost.crt", folder / "localhost.key"};
  FILE* out = std::fopen(files.certificate.c_str(), "w");
  PEM_write_X509(out, certificate.get());
  std::fclose(out);
  out = std::fopen(files.key.c_str(), "w");
  // No cipher and no passphrase are given, so the key is written unencrypted and the server can
  // load it without asking.
  PEM_write_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(out);
  return files;
}

class TransportGuardTlsTest : public ::testing::Test {
 protected:
  // The order of the members matters: the files need the folder, the server needs the files, and
  // the resolve list needs the server's port.
  testsupport::TempDir folder_{"tls"};
  TestCertificate files_ = makeLocalhostCertificate(folder_.path());
  LocalServer<httplib::SSLServer> server_{files_.certificate.c_str(), files_.key.c_str()};

  // "localhost" always names the server's 127.0.0.1 here, whatever the resolver prefers.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> resolve_{
      curl_slist_append(nullptr, ("localhost:" + std::to_string(server_.port()) + ":127.0.0.1").c_str()),
      &curl_slist_free_all};

  std::unique_ptr<Transfer> transferTo(const std::string& host, bool trustTheTestCertificate) {
    auto transfer =
        std::make_unique<Transfer>("https://" + host + ":" + std::to_string(server_.port()) + "/ok");
    // libcurl keeps the pointer to this list without copying it, so the list must outlive the
    // transfer; the fixture owns it and lives longer than a test's local variables.
    curl_easy_setopt(transfer->handle.get(), CURLOPT_RESOLVE, resolve_.get());
    if (trustTheTestCertificate) {
      // Stands in for a system store that holds the certificate; the guard's checks stay on.
      curl_easy_setopt(transfer->handle.get(), CURLOPT_CAINFO, files_.certificate.c_str());
    }
    return transfer;
  }
};

TEST_F(TransportGuardTlsTest, ATrustedCertificateForTheHostWorks) {
  auto transfer = transferTo("localhost", true);
  ASSERT_EQ(transfer->perform(), CURLE_OK);
  EXPECT_EQ(transfer->body, "ok");
}

// The name matches and the server is reachable, so only the missing trust can fail the transfer.
// The empty body shows that it stopped before any content came.
TEST_F(TransportGuardTlsTest, ACertificateTheSystemStoreDoesNotTrustIsRefused) {
  auto transfer = transferTo("localhost", false);
  EXPECT_EQ(transfer->perform(), CURLE_PEER_FAILED_VERIFICATION);
  EXPECT_TRUE(transfer->body.empty());
}

// The certificate is trusted here, which leaves the host name as the only thing that can fail.
TEST_F(TransportGuardTlsTest, ACertificateForAnotherHostNameIsRefused) {
  auto transfer = transferTo("127.0.0.1", true);  // the certificate names only "localhost"
  EXPECT_EQ(transfer->perform(), CURLE_PEER_FAILED_VERIFICATION);
  EXPECT_TRUE(transfer->body.empty());
}

}  // namespace
