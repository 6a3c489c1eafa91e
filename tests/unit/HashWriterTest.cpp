/*
 * Tests the RKHashWriter family: stream writers that hash every byte they take and can pass it on
 * to a target stream. It covers Adler-32, CRC-32 in two modes, library-backed MD5 and SHA digests,
 * and Whirlpool. The lifecycle under test is: Open (with a target or nullptr) starts fresh, an
 * optional SetHMACKey only directly after Open, WriteBytes, then Close finishes. After Close,
 * GetHash and GetHashSize give the result, which lasts until the next Open. Each published vector
 * is hashed once in a single write and once in odd-sized pieces on the same writer, so buffering
 * across block edges and reopening are both checked. Direct tests of the rk_whirlpool core follow,
 * covering input given as bit counts.
 */
#include <gtest/gtest.h>
#include <openssl/err.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "util/RKByteStream.h"
#include "util/RKHashWriterChecksum.h"
#include "util/RKHashWriterDigest.h"
#include "util/RKHashWriterWhirlpool.h"
#include "util/RKMemStream.h"
#include "util/RKWhirlpool.h"

namespace {

// CRC32b is not its own class: makeWriter builds the CRC32 writer and switches it to MODE_CRC32B.
enum class Algo { Adler32, CRC32, CRC32b, MD5, SHA1, SHA224, SHA256, SHA384, SHA512, Whirlpool };

// Returns a fresh writer for each case; the trailing nullptr is reached only for a value outside
// the enum.
std::unique_ptr<RKHashWriter> makeWriter(Algo algo) {
  switch (algo) {
    case Algo::Adler32:
      return std::make_unique<RKHashWriterAdler32>();
    case Algo::CRC32:
      return std::make_unique<RKHashWriterCRC32>();
    case Algo::CRC32b: {
      auto writer = std::make_unique<RKHashWriterCRC32>();
      writer->SetMode(RKHashWriterCRC32::MODE_CRC32B);
      return writer;
    }
    case Algo::MD5:
      return std::make_unique<RKHashWriterMD5>();
    case Algo::SHA1:
      return std::make_unique<RKHashWriterSHA1>();
    case Algo::SHA224:
      return std::make_unique<RKHashWriterSHA224>();
    case Algo::SHA256:
      return std::make_unique<RKHashWriterSHA256>();
    case Algo::SHA384:
      return std::make_unique<RKHashWriterSHA384>();
    case Algo::SHA512:
      return std::make_unique<RKHashWriterSHA512>();
    case Algo::Whirlpool:
      return std::make_unique<RKHashWriterWhirlpool>();
  }
  return nullptr;
}

// Lowercase, high nibble first, two digits per byte: {0x3f, 0x0a} gives "3f0a".
std::string hex(const uint8_t* bytes, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0xF];
  }
  return out;
}

// Reads GetHashSize bytes from GetHash, so it is meaningful once the writer is closed.
std::string hashHex(RKHashWriter& writer) { return hex(writer.GetHash(), writer.GetHashSize()); }

// Writes the data in pieces of sizes that straddle every block boundary.
void writeInOddPieces(RKHashWriter& writer, const std::string& data) {
  // The eleven sizes sum to 1466, so one cycle crosses 64- and 128-byte edges just before, on and
  // just after them; each piece is clipped to what remains, so "abc" goes in as 1 then 2.
  static const uint32_t kPieces[] = {1, 2, 5, 63, 64, 65, 127, 129, 1000, 7, 3};
  size_t at = 0;
  for (size_t n = 0; at < data.size(); ++n) {
    uint32_t piece = std::min<uint32_t>(kPieces[n % 11], static_cast<uint32_t>(data.size() - at));
    // ASSERT_EQ inside a void helper returns from the helper only; the calling test continues and
    // reports the failure.
    ASSERT_EQ(writer.WriteBytes(data.data() + at, piece), piece);
    at += piece;
  }
}

std::string bytes(int value, size_t count) { return std::string(count, static_cast<char>(value)); }

// Inclusive on both ends: counting(1, 25) gives the 25 bytes 0x01 to 0x19.
std::string counting(int first, int last) {
  std::string out;
  for (int c = first; c <= last; ++c) out += static_cast<char>(c);
  return out;
}

// A million bytes drives each algorithm through many full blocks and both write patterns.
const std::string kMillionA(1000000, 'a');
const std::string kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const std::string kDigits80 = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
const std::string k448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string k896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

// `digest` is the full result in lowercase hex, compared as a whole.
struct DigestCase {
  Algo algo;
  std::string message;
  const char* digest;
};

// RFC 1321's test suite, the examples of FIPS 180, the Whirlpool reference
// vectors, and the standard check values of the two checksums.
const DigestCase kDigestCases[] = {
    {Algo::Adler32, "", "00000001"},
    {Algo::Adler32, "abc", "024d0127"},
    {Algo::Adler32, "Wikipedia", "11e60398"},
    {Algo::CRC32, "", "00000000"},
    {Algo::CRC32, "abc", "352441c2"},
    {Algo::CRC32, "123456789", "cbf43926"},
    {Algo::CRC32, kMillionA, "dc25bfbc"},
    {Algo::CRC32b, "", "00000000"},
    {Algo::CRC32b, "abc", "352441c2"},
    {Algo::CRC32b, "123456789", "cbf43926"},
    {Algo::CRC32b, kMillionA, "dc25bfbc"},
    {Algo::MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
    {Algo::MD5, "a", "0cc175b9c0f1b6a831c399e269772661"},
    {Algo::MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {Algo::MD5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {Algo::MD5, "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {Algo::MD5, kAlnum, "d174ab98d277d9f5a5611c2c9f419d9f"},
    {Algo::MD5, kDigits80, "57edf4a22be3c955ac49da2e2107b67a"},
    {Algo::SHA1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {Algo::SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {Algo::SHA1, k448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {Algo::SHA1, kMillionA, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    {Algo::SHA224, "", "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
    {Algo::SHA224, "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
    {Algo::SHA224, k448, "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525"},
    {Algo::SHA224, kMillionA, "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67"},
    {Algo::SHA256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {Algo::SHA256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {Algo::SHA256, k448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {Algo::SHA256, kMillionA, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {Algo::SHA384, "",
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
    {Algo::SHA384, "abc",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {Algo::SHA384, k896,
     "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
    {Algo::SHA384, kMillionA,
     "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},
    {Algo::SHA512, "",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81"
     "a538327af927da3e"},
    {Algo::SHA512, "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e"
     "2a9ac94fa54ca49f"},
    {Algo::SHA512, k896,
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd2654"
     "5e96e55b874be909"},
    {Algo::SHA512, kMillionA,
     "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e"
     "4eadb217ad8cc09b"},
    {Algo::Whirlpool, "",
     "19fa61d75522a4669b44e39c1d2e1726c530232130d407f89afee0964997f7a73e83be698b288febcf88e3e03c4f0757ea8964e59b63d937"
     "08b138cc42a66eb3"},
    {Algo::Whirlpool, "a",
     "8aca2602792aec6f11a67206531fb7d7f0dff59413145e6973c45001d0087b42d11bc645413aeff63a42391a39145a591a92200d560195e5"
     "3b478584fdae231a"},
    {Algo::Whirlpool, "abc",
     "4e2448a4c6f486bb16b6562c73b4020bf3043e3a731bce721ae1b303d97e6d4c7181eebdb6c57e277d0e34957114cbd6c797fc9d95d8b582"
     "d225292076d4eef5"},
    {Algo::Whirlpool, "message digest",
     "378c84a4126e2dc6e56dcc7458377aac838d00032230f53ce1f5700c0ffb4d3b8421557659ef55c106b4b52ac5a4aaa692ed920052838f33"
     "62e86dbd37a8903e"},
    {Algo::Whirlpool, "abcdefghijklmnopqrstuvwxyz",
     "f1d754662636ffe92c82ebb9212a484a8d38631ead4238f5442ee13b8054e41b08bf2a9251c30b6a0b8aae86177ab4a6f68f673e7207865d"
     "5d9819a3dba4eb3b"},
    {Algo::Whirlpool, kAlnum,
     "dc37e008cf9ee69bf11f00ed9aba26901dd7c28cdec066cc6af42e40f82f3a1e08eba26629129d8fb7cb57211b9281a65517cc879d7b9621"
     "42c65f5a7af01467"},
    {Algo::Whirlpool, kDigits80,
     "466ef18babb0154d25b9d38a6414f5c08784372bccb204d6549c4afadb6014294d5bd8df2a6c44e538cd047b2681a51a2c60481e88c5a20b"
     "2c2a80cf3a9a083b"},
    {Algo::Whirlpool, "abcdbcdecdefdefgefghfghighijhijk",
     "2a987ea40f917061f5d6f0a0e4644f488a7a5a52deee656207c562f988e95c6916bdc8031bc5be1b7b947639fe050b56939baaa0adff9ae6"
     "745b7b181c3be3fd"},
    {Algo::Whirlpool, kMillionA,
     "0c99005beb57eff50a7cf005560ddf5d29057fd86b20bfd62deca0f1ccea4af51fc15490eddc47af32bb2b66c34ff9ad8c6008ad677f7712"
     "6953b226e4ed8b01"},
};

struct HmacCase {
  Algo algo;
  std::string key;
  std::string data;
  const char* mac;  // a prefix where the RFC gives a truncated value
};

// RFC 2202 for MD5 and SHA-1, RFC 4231 for the SHA-2 family.
const std::string kLongKeyData = "Test Using Larger Than Block-Size Key - Hash Key First";
const std::string kLongData2202 = "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data";
const std::string kLongData4231 =
    "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be hashed "
    "before being used by the HMAC algorithm.";
const std::string kJefeData = "what do ya want for nothing?";

// Keys of 80 bytes exceed the 64-byte block of MD5 and SHA-1, and keys of 131 bytes exceed the
// 128-byte block of SHA-384 and SHA-512, so these cases go through the branch where HMAC first
// hashes the key.
const HmacCase kHmacCases[] = {
    {Algo::MD5, bytes(0x0b, 16), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
    {Algo::MD5, "Jefe", kJefeData, "750c783e6ab0b503eaa86e310a5db738"},
    {Algo::MD5, bytes(0xaa, 16), bytes(0xdd, 50), "56be34521d144c88dbb8c733f0e8b3f6"},
    {Algo::MD5, counting(1, 25), bytes(0xcd, 50), "697eaf0aca3a3aea3a75164746ffaa79"},
    {Algo::MD5, bytes(0x0c, 16), "Test With Truncation", "56461ef2342edc00f9bab995"},
    {Algo::MD5, bytes(0xaa, 80), kLongKeyData, "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
    {Algo::MD5, bytes(0xaa, 80), kLongData2202, "6f630fad67cda0ee1fb1f562db3aa53e"},
    {Algo::SHA1, bytes(0x0b, 20), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
    {Algo::SHA1, "Jefe", kJefeData, "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
    {Algo::SHA1, bytes(0xaa, 20), bytes(0xdd, 50), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
    {Algo::SHA1, counting(1, 25), bytes(0xcd, 50), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
    {Algo::SHA1, bytes(0x0c, 20), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
    {Algo::SHA1, bytes(0xaa, 80), kLongKeyData, "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    {Algo::SHA1, bytes(0xaa, 80), kLongData2202, "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    {Algo::SHA224, bytes(0x0b, 20), "Hi There", "896fb1128abbdf196832107cd49df33f47b4b1169912ba4f53684b22"},
    {Algo::SHA224, "Jefe", kJefeData, "a30e01098bc6dbbf45690f3a7e9e6d0f8bbea2a39e6148008fd05e44"},
    {Algo::SHA224, bytes(0xaa, 20), bytes(0xdd, 50), "7fb3cb3588c6c1f6ffa9694d7d6ad2649365b0c1f65d69d1ec8333ea"},
    {Algo::SHA224, counting(1, 25), bytes(0xcd, 50), "6c11506874013cac6a2abc1bb382627cec6a90d86efc012de7afec5a"},
    {Algo::SHA224, bytes(0x0c, 20), "Test With Truncation", "0e2aea68a90c8d37c988bcdb9fca6fa8"},
    {Algo::SHA224, bytes(0xaa, 131), kLongKeyData, "95e9a0db962095adaebe9b2d6f0dbce2d499f112f2d2b7273fa6870e"},
    {Algo::SHA224, bytes(0xaa, 131), kLongData4231, "3a854166ac5d9f023f54d517d0b39dbd946770db9c2b95c9f6f565d1"},
    {Algo::SHA256, bytes(0x0b, 20), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
    {Algo::SHA256, "Jefe", kJefeData, "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
    {Algo::SHA256, bytes(0xaa, 20), bytes(0xdd, 50),
     "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
    {Algo::SHA256, counting(1, 25), bytes(0xcd, 50),
     "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
    {Algo::SHA256, bytes(0x0c, 20), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b"},
    {Algo::SHA256, bytes(0xaa, 131), kLongKeyData, "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    {Algo::SHA256, bytes(0xaa, 131), kLongData4231, "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    {Algo::SHA384, bytes(0x0b, 20), "Hi There",
     "afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59cfaea9ea9076ede7f4af152e8b2fa9cb6"},
    {Algo::SHA384, "Jefe", kJefeData,
     "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649"},
    {Algo::SHA384, bytes(0xaa, 20), bytes(0xdd, 50),
     "88062608d3e6ad8a0aa2ace014c8a86f0aa635d947ac9febe83ef4e55966144b2a5ab39dc13814b94e3ab6e101a34f27"},
    {Algo::SHA384, counting(1, 25), bytes(0xcd, 50),
     "3e8a69b7783c25851933ab6290af6ca77a9981480850009cc5577c6e1f573b4e6801dd23c4a7d679ccf8a386c674cffb"},
    {Algo::SHA384, bytes(0x0c, 20), "Test With Truncation", "3abf34c3503b2a23a46efc619baef897"},
    {Algo::SHA384, bytes(0xaa, 131), kLongKeyData,
     "4ece084485813e9088d2c63a041bc5b44f9ef1012a2b588f3cd11f05033ac4c60c2ef6ab4030fe8296248df163f44952"},
    {Algo::SHA384, bytes(0xaa, 131), kLongData4231,
     "6617178e941f020d351e2f254e8fd32c602420feb0b8fb9adccebb82461e99c5a678cc31e799176d3860e6110c46523e"},
    {Algo::SHA512, bytes(0x0b, 20), "Hi There",
     "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f170"
     "2e696c203a126854"},
    {Algo::SHA512, "Jefe", kJefeData,
     "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b"
     "636e070a38bce737"},
    {Algo::SHA512, bytes(0xaa, 20), bytes(0xdd, 50),
     "fa73b0089d56a284efb0f0756c890be9b1b5dbdd8ee81a3655f83e33b2279d39bf3e848279a722c806b485a47e67c807b946a337bee89426"
     "74278859e13292fb"},
    {Algo::SHA512, counting(1, 25), bytes(0xcd, 50),
     "b0ba465637458c6990e5a8c5f61d4af7e576d97ff94b872de76f8050361ee3dba91ca5c11aa25eb4d679275cc5788063a5f19741120c4f2d"
     "e2adebeb10a298dd"},
    {Algo::SHA512, bytes(0x0c, 20), "Test With Truncation", "415fad6271580a531d4179bc891d87a6"},
    {Algo::SHA512, bytes(0xaa, 131), kLongKeyData,
     "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f3526b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0aec"
     "8b915a985d786598"},
    {Algo::SHA512, bytes(0xaa, 131), kLongData4231,
     "e37b6a775dc87dbaa4dfa9f96e5e3ffddebd71f8867289865df5a32d20cdc944b6022cac3c4982b10d5eeb55c3e4de15134676fb6de04460"
     "65c97440fa8c6a58"},
    // No published vectors: values of an independent implementation.
    {Algo::Whirlpool, "Jefe", kJefeData,
     "3d595ccd1d4f4cfd045af53ba7d5c8283fee6ded6eaf1269071b6b4ea64800056b5077c6a942cfa1221bd4e5aed791276e5dd46a407d2b80"
     "07163d3e7cd1de66"},
    {Algo::Whirlpool, bytes(0xaa, 131), kLongKeyData,
     "bf0c49ca78d52e92357e0ff1c2978f8820c9b4bcbbf5118179ca40385d51bd78956d5a3ba7010effebcbaf5c431f1757742982bdeb69e6bf"
     "b415151ab2c2b43f"},
    // The checksums' 1-byte block: a longer key becomes its checksum's first
    // byte (0x35 for "abc" under CRC-32).
    {Algo::CRC32, "abc", "message digest", "63dc41c2"},
    {Algo::CRC32b, "abc", "message digest", "63dc41c2"},
    {Algo::Adler32, "k", "abc", "03f00182"},
};

}  // namespace

TEST(RKHashWriter, DigestsMatchPublishedVectors) {
  for (const DigestCase& c : kDigestCases) {
    auto writer = makeWriter(c.algo);
    // The trace names the failing case, since a failure inside the loop would otherwise not say
    // which one.
    SCOPED_TRACE(testing::Message() << "algorithm " << static_cast<int>(c.algo) << ", message of " << c.message.size()
                                    << " bytes");
    // Once in a single write, then again in odd pieces on the same writer.
    ASSERT_TRUE(writer->Open(nullptr));
    // Without a target, WriteBytes takes and reports the full length.
    EXPECT_EQ(writer->WriteBytes(c.message.data(), static_cast<uint32_t>(c.message.size())), c.message.size());
    writer->Close();
    EXPECT_EQ(hashHex(*writer), c.digest);
    // Reopening must reset the running state; any leftover from the first pass would change the
    // second digest.
    ASSERT_TRUE(writer->Open(nullptr));
    writeInOddPieces(*writer, c.message);
    writer->Close();
    EXPECT_EQ(hashHex(*writer), c.digest);
    // For the 4-byte checksums, GetChecksum must equal the digest read as a hex number ("cbf43926"
    // gives 0xcbf43926), so GetHash holds the value most significant byte first.
    if (writer->GetHashSize() == 4) {
      EXPECT_EQ(writer->GetChecksum(), std::stoul(c.digest, nullptr, 16));
    }
  }
}

TEST(RKHashWriter, HmacMatchesPublishedVectors) {
  for (const HmacCase& c : kHmacCases) {
    auto writer = makeWriter(c.algo);
    SCOPED_TRACE(testing::Message() << "algorithm " << static_cast<int>(c.algo) << ", key of " << c.key.size()
                                    << " bytes, data " << c.data.substr(0, 20));
    ASSERT_TRUE(writer->Open(nullptr));
    // The key goes in after Open and before any data, the only point where it is accepted.
    ASSERT_TRUE(writer->SetHMACKey(c.key.data(), static_cast<uint32_t>(c.key.size())));
    writeInOddPieces(*writer, c.data);
    writer->Close();
    // Only the first strlen(c.mac) digits are compared, so truncated RFC values check a prefix of
    // the full result.
    EXPECT_EQ(hashHex(*writer).substr(0, strlen(c.mac)), c.mac);
  }
}

TEST(RKHashWriter, HmacKeyIsTakenOnlyRightAfterOpen) {
  RKHashWriterSHA256 writer;
  // Before Open the writer refuses a key.
  EXPECT_FALSE(writer.SetHMACKey("k", 1)) << "closed";
  ASSERT_TRUE(writer.Open(nullptr));
  EXPECT_FALSE(writer.SetHMACKey(nullptr, 4)) << "null key with a length";
  ASSERT_TRUE(writer.SetHMACKey("", 0)) << "the empty key is a valid key";
  EXPECT_FALSE(writer.SetHMACKey("other", 5)) << "a second key";
  writer.Close();
  // The result is the keyed digest of no data under the empty key; it differs from the plain
  // empty-message SHA-256 listed in kDigestCases.
  EXPECT_EQ(hashHex(writer), "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");

  // A key after data would hash its pad behind the data: refused, and the
  // plain digest goes on undisturbed.
  ASSERT_TRUE(writer.Open(nullptr));
  writer.WriteBytes("abc", 3);
  EXPECT_FALSE(writer.SetHMACKey("Jefe", 4));
  writer.Close();
  // This equals the plain SHA-256 of "abc" from kDigestCases, so the refused key left no trace.
  EXPECT_EQ(hashHex(writer), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(RKHashWriter, OpenStartsOverAndTheResultOutlivesClose) {
  RKHashWriterMD5 writer;
  ASSERT_TRUE(writer.Open(nullptr));
  ASSERT_TRUE(writer.SetHMACKey("Jefe", 4));
  writer.WriteBytes("discarded", 9);
  // A second Open without Close drops the running data and the key.
  ASSERT_TRUE(writer.Open(nullptr));
  writer.WriteBytes("abc", 3);
  writer.Close();
  const std::string abc = "900150983cd24fb0d6963f7d28e17f72";
  // The plain MD5 of "abc" shows that neither "Jefe" nor "discarded" survived the second Open.
  EXPECT_EQ(hashHex(writer), abc);
  // A closed writer takes nothing and a second Close finishes nothing.
  EXPECT_EQ(writer.WriteBytes("more", 4), 0u);
  writer.Close();
  EXPECT_EQ(hashHex(writer), abc);

  RKHashWriterCRC32 crc;
  ASSERT_TRUE(crc.Open(nullptr));
  crc.WriteBytes("abc", 3);
  crc.Close();
  EXPECT_EQ(crc.WriteBytes("abc", 3), 0u);
  // 0x352441C2 is the CRC-32 of "abc" from kDigestCases, unchanged by the refused write after
  // Close.
  EXPECT_EQ(crc.GetChecksum(), 0x352441C2u);
}

TEST(RKHashWriter, PassesTheBytesTakenByItsTarget) {
  std::string data = kAlnum + kDigits80;
  RKMemStream target;
  RKHashWriterSHA1 writer;
  // Capabilities follow the target: none before Open, CAN_WRITE while open on a writable target.
  EXPECT_EQ(writer.GetCapabilities(), 0u);
  ASSERT_TRUE(writer.Open(&target));
  EXPECT_EQ(writer.GetCapabilities(), RKStream::CAN_WRITE);
  writeInOddPieces(writer, data);
  writer.Close();
  // Reading the target back confirms the bytes passed through unchanged and in order across the
  // odd pieces.
  std::string passed(target.GetLength(), '\0');
  target.SetCursor(0);
  target.ReadBytes(&passed[0], static_cast<uint32_t>(passed.size()));
  EXPECT_EQ(passed, data);
  const std::string withTarget = hashHex(writer);

  // Without a target it reports no capabilities but still hashes.
  ASSERT_TRUE(writer.Open(nullptr));
  EXPECT_EQ(writer.GetCapabilities(), 0u);
  writeInOddPieces(writer, data);
  writer.Close();
  // The target does not affect the digest: both runs must agree.
  EXPECT_EQ(hashHex(writer), withTarget);

  // A short write to the target hashes only what the target took.
  char room[5];
  RKByteStream small;
  // A five-byte buffer makes the target fill up partway through the first write.
  small.SetBuffer(room, sizeof(room), 0);
  ASSERT_TRUE(writer.Open(&small));
  // The target takes 5 of the 8 bytes; the writer returns that count and hashes only those 5, and
  // the full target then takes nothing.
  EXPECT_EQ(writer.WriteBytes("abcdefgh", 8), 5u);
  EXPECT_EQ(writer.WriteBytes("ijk", 3), 0u);
  writer.Close();
  EXPECT_EQ(hashHex(writer), "03de6c570bfe24bfc328ccd7ca46b76eadaf4334");  // SHA-1 of "abcde"
}

// A digest the library does not offer (a build or configuration without it)
// fails to open and then takes nothing, without leaving a library error.
TEST(RKHashWriter, UnavailableDigestFailsToOpen) {
  struct MissingDigestWriter : RKHashWriterDigest {
    // The result is 32 bytes, as the 64 zero hex digits checked below show.
    MissingDigestWriter() : RKHashWriterDigest("NO-SUCH-DIGEST", 64, 32) {}
  } writer;
  EXPECT_FALSE(writer.Open(nullptr));
  EXPECT_FALSE(writer.SetHMACKey("k", 1));
  EXPECT_EQ(writer.WriteBytes("abc", 3), 0u);
  writer.Close();
  // After a failed Open the result stays all zeros.
  EXPECT_EQ(hashHex(writer), std::string(64, '0'));
  // The failed digest lookup must leave the library's error queue empty, so later unrelated checks
  // do not see a stale error.
  EXPECT_EQ(ERR_peek_error(), 0u);
}

TEST(RKHashWriterCRC32, UnknownModeIsRefused) {
  RKHashWriterCRC32 writer;
  EXPECT_EQ(writer.GetMode(), RKHashWriterCRC32::MODE_CRC32);
  // Only the two named modes are accepted; a refused value leaves the current mode in place.
  EXPECT_FALSE(writer.SetMode(2));
  EXPECT_EQ(writer.GetMode(), RKHashWriterCRC32::MODE_CRC32);
  EXPECT_TRUE(writer.SetMode(RKHashWriterCRC32::MODE_CRC32B));
  EXPECT_EQ(writer.GetMode(), RKHashWriterCRC32::MODE_CRC32B);
}

// The core hashes bit strings: bits split at any position across calls give
// the digest of the whole string.
TEST(RKWhirlpool, BitsCarryAcrossCalls) {
  const std::string message = "message digest";
  const auto* data = reinterpret_cast<const uint8_t*>(message.data());
  // "message digest" is 14 bytes, so 112 bits.
  const uint32_t totalBits = 8 * static_cast<uint32_t>(message.size());
  // Each row cycles three piece sizes in bits: {1, 1, 1} feeds one bit per call, and {0, 64, 5}
  // includes zero-bit calls and a 64-bit piece.
  const uint32_t splits[][3] = {{3, 13, 1}, {7, 1, 9}, {1, 1, 1}, {0, 64, 5}};
  for (const auto& split : splits) {
    RKWhirlpoolState state;
    rk_whirlpool_init(&state);
    uint32_t at = 0;
    for (int n = 0; at < totalBits; ++n) {
      // The last piece is clipped to the bits still left.
      uint32_t count = std::min(split[n % 3], totalBits - at);
      // The next call starts mid-byte: shift the remaining bits up to it.
      uint8_t piece[16] = {};
      for (uint32_t bit = 0; bit < count; ++bit) {
        uint32_t from = at + bit;
        // Bits are counted from the most significant end of each byte: bit `from` of the message
        // is copied to bit `bit` of the piece, so every piece starts at its own first bit.
        if (data[from / 8] & (0x80 >> (from % 8))) piece[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
      }
      rk_whirlpool_add(piece, count, &state);
      at += count;
    }
    uint8_t digest[64];
    rk_whirlpool_finalize(&state, digest);
    // The expected value is the byte-wise Whirlpool digest of "message digest" from kDigestCases,
    // so any split must match it.
    EXPECT_EQ(hex(digest, 64),
              "378c84a4126e2dc6e56dcc7458377aac838d00032230f53ce1f5700c0ffb4d3b8421557659ef55c106b4b52ac5a4aaa692ed9200"
              "52838f3362e86dbd37a8903e")
        << split[0] << "/" << split[1] << "/" << split[2];
  }
}

// Messages that end inside a byte, and ones whose padding spills into a second
// block (values of an independent implementation).
TEST(RKWhirlpool, HashesBitStrings) {
  const std::string pattern(128, 'Z');  // 0x5a
  // `bits` counts leading bits of `data`, most significant first, and never exceeds the bits
  // present: the 128-byte pattern holds 1024, so 1023 drops only its last bit.
  struct Case {
    std::string data;
    uint32_t bits;
    const char* digest;
  } cases[] = {
      {"\x80", 1,
       "e885fb2fcf439aa73818f010f1626998b100ca0c7f845517213c8b2cb834601830cf6551e4c74c2972d7907bdb1789537bcc688cbb4afd1"
       "e"
       "a8f4a8f9e9ae5344"},
      {"abc", 20,
       "b424a0f2695513d0532ac95dc92d46d9a3a9d3fbdb4e6efdc3871e6a8a9c1a03f9afd868849933b1179c49814d29f6968581f885dbc8101"
       "2"
       "a257cf7c4fac5213"},
      {pattern, 255,
       "c9455635bcacf3e012434ad1f033767b1a97c31b0587cbc2b3d3d464e8400f8c78d7bc742d0dce2283f189639667b3ef45f2fd9ee15cd1e"
       "0"
       "a1ab7e093dc09249"},
      {pattern, 263,
       "ba84b433d74a0ac71ebb75c5c3ec61611ca9cd401e9ea077b95172ebd02a4faf2b1e60b8952252ba55cdacccdd81bbdb58e4b11082c0acf"
       "e"
       "03d96b51b5f3aa14"},
      {pattern, 511,
       "9404c5c5bf18c0ffb829eabde2713cdfc4df4eeaa06615389eeb8fbc33d4ccef084592e3f5396439c8fd5e9185e6aadfd4ba4adfb92cbc8"
       "4"
       "e9fe4749aba141ee"},
      {pattern, 1023,
       "496bbed537631baead96a0858a0e3a1de3dd0478330c88585d21e13d3604a08ab33278833ba0852c7c986c0a449f10d050f4babad05cfa1"
       "5"
       "6dfc03ea010ee0d2"},
  };
  for (const Case& c : cases) {
    RKWhirlpoolState state;
    rk_whirlpool_init(&state);
    // The whole input goes in one call, so the partial final byte and the padding are handled at
    // finalize.
    rk_whirlpool_add(reinterpret_cast<const uint8_t*>(c.data.data()), c.bits, &state);
    uint8_t digest[64];
    rk_whirlpool_finalize(&state, digest);
    EXPECT_EQ(hex(digest, 64), c.digest) << c.bits << " bits";
  }
}
