#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct evp_md_ctx_st;

namespace vornith::crypto
{
/** The one SHA-256 of the instrument: samples, presets, banks, content and
    skin artwork all hash through it, so every digest the program writes or
    checks comes from the same code.

    It is incremental (init, any number of updates, final), which lets callers
    hash streams of any size in fixed pieces. The hashing itself is the
    system's libcrypto, which uses the processor's SHA instructions where
    there are any. One object belongs to one thread at a time. */
class Sha256
{
public:
    static constexpr std::size_t digestBytes = 32;
    using Digest = std::array<std::uint8_t, digestBytes>;

    /** Starts a digest. Throws std::bad_alloc when libcrypto has no memory. */
    Sha256();
    ~Sha256();

    Sha256 (const Sha256&) = delete;
    Sha256& operator= (const Sha256&) = delete;

    /** Adds bytes to the digest; size 0 is allowed with any pointer. */
    void update (const void* data, std::size_t size);

    /** Ends the digest and returns it; the object then starts a new one. */
    Digest final();

    /** The digest of one block of memory. */
    static Digest of (const void* data, std::size_t size);

private:
    void init();

    // libcrypto's digest context (EVP_MD_CTX), kept opaque here so that
    // callers do not see OpenSSL's headers.
    struct evp_md_ctx_st* context;
};

/** The digest as 64 lower-case hex characters, most significant nibble
    first: the form every stored digest of the program takes. */
std::string toHex (const Sha256::Digest& digest);

/** Lower-case hex SHA-256 of one block of memory. */
std::string sha256Hex (const void* data, std::size_t size);
} // namespace vornith::crypto
