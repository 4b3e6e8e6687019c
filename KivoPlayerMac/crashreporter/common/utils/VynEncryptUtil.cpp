/*
 * Hands out the shared body cipher and does the DES and MD5 work behind it. A caller asks
 * getEncrypt for the cipher object, whose methods come back to enCryptDES and deCryptDES here;
 * both end in desCrypt, which differs only by a direction flag. desCrypt takes its algorithm from
 * DesCipher, which is set up on first use and then shared. Failures on this path come back as an
 * empty optional.
 */
#include "KivoPlayerMac/crashreporter/common/utils/VynEncryptUtil.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <climits>
#include <memory>

#include "KivoPlayerMac/crashreporter/common/utils/DESVynEncryptUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "pal/foundation/Crypto.h"

namespace {

// Serves as the DES key length and also as its block size, since both are 8 bytes.
constexpr std::size_t kDesKeyLength = 8;

struct LibraryContextFree {
  void operator()(OSSL_LIB_CTX* context) const { OSSL_LIB_CTX_free(context); }
};
struct ProviderUnload {
  void operator()(OSSL_PROVIDER* provider) const { OSSL_PROVIDER_unload(provider); }
};
struct CipherFree {
  void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};
struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// DES-CBC fetched once from a private library context holding the legacy and default providers.
class DesCipher {
 public:
  static const EVP_CIPHER* get() {
    // Built once, on the first call, and initialised safely across threads. If a provider or the
    // fetch fails, the null cipher stays for the life of the process and each later desCrypt call
    // is refused.
    static const DesCipher instance;
    return instance.cipher_.get();
  }

 private:
  DesCipher() {
    context_.reset(OSSL_LIB_CTX_new());
    if (!context_) {
      return;
    }
    legacy_.reset(OSSL_PROVIDER_load(context_.get(), "legacy"));
    default_.reset(OSSL_PROVIDER_load(context_.get(), "default"));
    if (legacy_ && default_) {
      cipher_.reset(EVP_CIPHER_fetch(context_.get(), "DES-CBC", nullptr));
    }
  }

  // Declared in the order of creation, so they are released in reverse.
  std::unique_ptr<OSSL_LIB_CTX, LibraryContextFree> context_;
  std::unique_ptr<OSSL_PROVIDER, ProviderUnload> legacy_;
  std::unique_ptr<OSSL_PROVIDER, ProviderUnload> default_;
  std::unique_ptr<EVP_CIPHER, CipherFree> cipher_;
};

std::optional<std::vector<std::uint8_t>> desCrypt(const std::vector<std::uint8_t>& data,
                                                  const std::string& key,
                                                  bool encrypt) {
  const EVP_CIPHER* cipher = DesCipher::get();
  // OpenSSL takes lengths as int, so the input plus one padding block must fit in one.
  if (cipher == nullptr || key.size() < kDesKeyLength || data.size() > INT_MAX - kDesKeyLength) {
    return std::nullopt;
  }
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
  const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
  if (!context ||
      EVP_CipherInit_ex2(context.get(), cipher, keyBytes, keyBytes, encrypt ? 1 : 0, nullptr) != 1) {
    return std::nullopt;
  }
  // Room for the input plus one padding block.
  std::vector<std::uint8_t> out(data.size() + kDesKeyLength);
  int updated = 0;
  int finished = 0;
  // Update handles the full blocks and Final the rest, so Final writes right behind what Update
  // produced. When deciphering, Final is also the step that checks the padding.
  if (EVP_CipherUpdate(context.get(), out.data(), &updated, data.data(), static_cast<int>(data.size())) !=
          1 ||
      EVP_CipherFinal_ex(context.get(), out.data() + updated, &finished) != 1) {
    return std::nullopt;
  }
  // Padding is added even to full blocks: 16 bytes encipher to 24, and 5 bytes to 8. Deciphering
  // gives less than the room reserved.
  out.resize(static_cast<std::size_t>(updated + finished));
  return out;
}

}  // namespace

const VynEncrypt* VynEncryptUtil::getEncrypt(int kind) {
  if (kind != kDES) {
    VynLog::error("unsupported enc type");
    return nullptr;
  }
  // The caller gets a pointer to a static object and must not delete it.
  static const DESVynEncryptUtil des;
  return &des;
}

std::optional<std::vector<std::uint8_t>> VynEncryptUtil::enCryptDES(const std::vector<std::uint8_t>& data,
                                                                    const std::string& key) {
  return desCrypt(data, key, true);
}

std::optional<std::vector<std::uint8_t>> VynEncryptUtil::deCryptDES(const std::vector<std::uint8_t>& data,
                                                                    const std::string& key) {
  return desCrypt(data, key, false);
}

std::string VynEncryptUtil::MD5(std::string_view text) {
  // Without a zero byte, find gives npos and substr keeps the whole text.
  return pal::md5Hex(text.substr(0, text.find('\0')), pal::HexCase::Upper);
}
