#include "engine/platform/Md5.h"

#include <openssl/evp.h>

#include "engine/base/Error.h"

namespace engine {

std::string Md5::hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        // Only an OpenSSL build without MD5 gets here; nothing can sign requests then.
        throw Error("md5: OpenSSL cannot compute MD5; install an OpenSSL build that has it");
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 0x0f];
    }
    return out;
}

}  // namespace engine
