/*
 * Enciphers and deciphers database fields with AES-128-CBC, using a key and an IV that are each
 * decoded once from their base64 constants. crypt checks the key length, the IV length and the
 * operation. runCipher then runs one OpenSSL init, update and final on a context kept per thread,
 * and maps failures to the numbered statuses, which crypt prints. decipherField turns ciphertext
 * into UTF-8 text, while encipherField returns empty bytes when it fails.
 */
#include "Detection/FieldCipher.h"

#include "Detection/TextValues.h"
#include "Foundation/Utf8Text.h"
#include "Platform/Values/Base64.h"

#include <openssl/evp.h>

#include <memory>
#include <string>

namespace {

constexpr const char* fieldKeyText = "5C0A7E91B3D2468FA10E7C3B";
constexpr const char* fieldIVText = "2E7F40C9D81B4A36B95F0D64";

// crypt requires at least this many key bytes, and the cipher reads only the first 16.
constexpr std::size_t keyLength = 16; // AES-128
constexpr std::size_t blockLength = 16;

// Statuses in the numbering of the cipher library the readers were written for.
enum CipherStatus : int {
    success = 0,
    paramError = -4300,
    alignmentError = -4303,
    decodeError = -4304,
};

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// One cipher context per thread, set up anew for every call.
EVP_CIPHER_CTX* threadContext()
{
    // The context is per thread, so concurrent callers never share cipher state.
    // EVP_CipherInit_ex2 resets it on every call, and it is freed when the thread exits.
    thread_local std::unique_ptr<EVP_CIPHER_CTX, ContextFree> context(EVP_CIPHER_CTX_new());
    return context.get();
}

const EVP_CIPHER* aes128Cbc()
{
    // The cipher is fetched once. If the fetch fails, it stays null and every call returns
    // paramError.
    static const EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    return cipher;
}

int runCipher(std::span<const std::uint8_t> data, const std::uint8_t* key, const std::uint8_t* iv,
              bool encipher, Bytes& output)
{
    // Ciphertext must be whole blocks. Example: 20 bytes fail here with alignmentError, before
    // OpenSSL is used.
    if (!encipher && data.size() % blockLength != 0)
        return alignmentError;
    EVP_CIPHER_CTX* context = threadContext();
    if (!context || !aes128Cbc()
        || EVP_CipherInit_ex2(context, aes128Cbc(), key, iv, encipher ? 1 : 0, nullptr) != 1)
        return paramError;
    int moved = 0;
    int last = 0;
    // output holds data.size() + 16 bytes, which leaves room for the padding block. Example: 20
    // bytes enciphered become 32.
    if (EVP_CipherUpdate(context, output.data(), &moved, data.data(), static_cast<int>(data.size())) != 1)
        return paramError;
    // A final step that fails, such as on bad padding while deciphering, is reported as
    // decodeError.
    if (EVP_CipherFinal_ex(context, output.data() + moved, &last) != 1)
        return decodeError;
    // The buffer is trimmed to the bytes written by the update and final steps together.
    output.resize(static_cast<std::size_t>(moved + last));
    return success;
}

} // namespace

Bytes decodeKeyText(const std::string& keyText)
{
    // Undecodable text gives empty Bytes, which crypt then refuses with paramError because it is
    // shorter than 16.
    return platform::decodeBase64(keyText).value_or(Bytes{});
}

const Bytes& databaseFieldKey()
{
    static const Bytes key = decodeKeyText(fieldKeyText);
    return key;
}

const Bytes& databaseFieldIV()
{
    static const Bytes iv = decodeKeyText(fieldIVText);
    return iv;
}

std::optional<Bytes> crypt(std::span<const std::uint8_t> data, std::span<const std::uint8_t> keyData,
                           std::span<const std::uint8_t> ivData, std::uint32_t operation)
{
    Bytes output(data.size() + blockLength, 0);
    int status = paramError;
    // A short key, a short IV or an unknown operation leaves the status at paramError.
    if (keyData.size() >= keyLength && ivData.size() >= blockLength
        && (operation == encipherOperation || operation == decipherOperation))
        status = runCipher(data, keyData.data(), ivData.data(), operation == encipherOperation, output);
    if (status == success)
        return output;
    printLine("Error: " + std::to_string(status));
    return std::nullopt;
}

std::optional<std::string> decipherField(const void* bytes, int length)
{
    // Null data or a length that is zero or negative gives nullopt without printing anything.
    if (!bytes || length <= 0)
        return std::nullopt;
    const auto plain = crypt({static_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(length)},
                             databaseFieldKey(), databaseFieldIV(), decipherOperation);
    if (!plain)
        return std::nullopt;
    return utf8Text(std::string(plain->begin(), plain->end()));
}

Bytes encipherField(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // Enciphering even an empty text yields one 16-byte padding block, so an empty result can only
    // come from a failure.
    return crypt({bytes, text.size()}, databaseFieldKey(), databaseFieldIV(), encipherOperation).value_or(Bytes{});
}
