/*
 * Wraps libcrypto's incremental SHA-256 so that callers feed in bytes and get a fixed-size digest
 * or its hex text. Each object owns one context, which is started on construction and again after
 * each digest; libcrypto failures surface as exceptions.
 */
#include "Crypto/Sha256.h"

#include <openssl/evp.h>

#include <new>
#include <stdexcept>

namespace vornith::crypto
{
namespace
{
/** The digest description, looked up once: with OpenSSL 3 an implicit
    lookup on every init costs more than hashing a short text. */
const EVP_MD* sha256Method()
{
    // Every object shares this handle, which is never freed. A failed fetch is remembered too, so
    // later calls throw without trying again.
    static EVP_MD* const method = EVP_MD_fetch (nullptr, "SHA256", nullptr);

    if (method == nullptr)
        throw std::runtime_error ("SHA-256 is not available in libcrypto.");

    return method;
}
} // namespace

Sha256::Sha256()
    : context (EVP_MD_CTX_new())
{
    if (context == nullptr)
        throw std::bad_alloc();

    try
    {
        init();
    }
    catch (...)
    {
        // The destructor does not run when a constructor throws, so the context must be freed
        // here.
        EVP_MD_CTX_free (context);
        throw;
    }
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free (context);
}

void Sha256::init()
{
    if (EVP_DigestInit_ex (context, sha256Method(), nullptr) != 1)
        throw std::runtime_error ("SHA-256 could not be started.");
}

void Sha256::update (const void* data, std::size_t size)
{
    if (size == 0)
        return;

    if (EVP_DigestUpdate (context, data, size) != 1)
        throw std::runtime_error ("SHA-256 could not take more bytes.");
}

Sha256::Digest Sha256::final()
{
    Digest digest {};
    unsigned int written = 0;

    if (EVP_DigestFinal_ex (context, digest.data(), &written) != 1 || written != digestBytes)
        throw std::runtime_error ("SHA-256 could not be finished.");

    // A finished context takes no more data until it is started again.
    init();
    return digest;
}

Sha256::Digest Sha256::of (const void* data, std::size_t size)
{
    Sha256 hash;
    hash.update (data, size);
    return hash.final();
}

std::string toHex (const Sha256::Digest& digest)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text (digest.size() * 2, '0');

    for (std::size_t i = 0; i < digest.size(); ++i)
    {
        // A byte of 0x3A becomes '3' and then 'a'.
        text[2 * i] = digits[digest[i] >> 4];
        text[2 * i + 1] = digits[digest[i] & 0x0F];
    }

    return text;
}

std::string sha256Hex (const void* data, std::size_t size)
{
    return toHex (Sha256::of (data, size));
}
} // namespace vornith::crypto
