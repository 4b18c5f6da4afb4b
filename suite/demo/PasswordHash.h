// Passwords as the system database keeps them: PBKDF2-HMAC-SHA256 (OpenSSL) with a random salt,
// in one text "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>". The log-in checks a typed
// password against it; the text itself never holds the password.
#pragma once

#include <string>

namespace demo {

inline constexpr int kPasswordIterations = 100000;

// A fresh salt of 16 random bytes each call. Throws rtl::Exception when OpenSSL fails.
std::string HashPassword(const std::string& password, int iterations = kPasswordIterations);

// True when password is the one stored; false for a wrong password and for a text that is not
// of the form above. Compares in constant time.
bool VerifyPassword(const std::string& password, const std::string& stored);

} // namespace demo
