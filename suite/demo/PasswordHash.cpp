/*
 * Makes and checks the stored password text. HashPassword draws a 16-byte salt with RAND_bytes,
 * runs PBKDF2-HMAC-SHA256 through Derive, and joins scheme, iteration count, salt and hash with
 * "$", the bytes as lowercase hex. VerifyPassword splits a stored text into those four parts,
 * decodes the hex with FromHex, derives a hash of the stored length from the stored salt and
 * iterations, and compares with CRYPTO_memcmp. The calls share no state.
 */
#include "suite/demo/PasswordHash.h"

#include "platform/rtl/SysUtils.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <vector>

namespace demo {

namespace {

constexpr const char* kScheme = "pbkdf2-sha256";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// Two lowercase digits per byte, high nibble first: byte 0xA5 gives "a5", so n bytes give 2n
// characters.
std::string Hex(const unsigned char* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string r;
    r.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        r += digits[p[i] >> 4];
        r += digits[p[i] & 15];
    }
    return r;
}

bool FromHex(const std::string& s, std::vector<unsigned char>& out) {
    // Empty and odd-length text is refused before decoding; a to f are accepted in either case.
    // After a bad digit out may hold the bytes decoded so far.
    if (s.empty() || s.size() % 2) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    for (size_t i = 0; i < s.size(); i += 2) {
        const int hi = nibble(s[i]), lo = nibble(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

bool Derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations,
            unsigned char* out, int outLen) {
    // PKCS5_PBKDF2_HMAC returns 1 on success; any other result becomes false.
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(), outLen,
                             out) == 1;
}

} // namespace

std::string HashPassword(const std::string& password, int iterations) {
    if (iterations < 1)
        throw rtl::Exception("HashPassword: iterations must be positive, not " +
                             std::to_string(iterations));
    std::vector<unsigned char> salt(kSaltBytes);
    if (RAND_bytes(salt.data(), kSaltBytes) != 1)
        throw rtl::Exception("HashPassword: OpenSSL could not make a random salt");
    unsigned char hash[kHashBytes];
    if (!Derive(password, salt, iterations, hash, kHashBytes))
        throw rtl::Exception("HashPassword: PKCS5_PBKDF2_HMAC failed");
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" +
           Hex(salt.data(), salt.size()) + "$" + Hex(hash, kHashBytes);
}

bool VerifyPassword(const std::string& password, const std::string& stored) {
    // scheme $ iterations $ salt $ hash
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        // Splits at every "$" and keeps empty pieces: "a$$b" gives three parts, and text without
        // "$" gives one, which the count check refuses.
        const size_t p = stored.find('$', start);
        parts.push_back(stored.substr(start, p == std::string::npos ? p : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    char* end = nullptr;
    const long iterations = std::strtol(parts[1].c_str(), &end, 10);
    // Refuses an empty count, characters after the digits, and counts outside 1 to 100000000, so a
    // stored text cannot ask for an unbounded derivation.
    if (parts[1].empty() || *end || iterations < 1 || iterations > 100000000) return false;
    std::vector<unsigned char> salt, expected;
    if (!FromHex(parts[2], salt) || !FromHex(parts[3], expected)) return false;
    // The derived length follows the stored hash, so a stored hash of another length is compared
    // over its own length.
    std::vector<unsigned char> actual(expected.size());
    if (!Derive(password, salt, static_cast<int>(iterations), actual.data(),
                static_cast<int>(actual.size())))
        return false;
    return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

} // namespace demo
