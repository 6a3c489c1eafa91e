-- The crypto module: digests, HMACs and random bytes against published vectors.

local function hex_to_bytes(hex)
  return (hex:gsub("%x%x", function(pair) return string.char(tonumber(pair, 16)) end))
end

-- RFC 2202's and RFC 4231's second message.
local jefe_text = "what do ya want for nothing?"

-- Feeds data through update in pieces of 1, 2, 3, 5, 7, 11 ... bytes (cycling),
-- so block boundaries fall everywhere.
local piece_sizes = { 1, 2, 3, 5, 7, 11, 13, 64, 127, 997 }
local function stream(object, data)
  local at, i = 1, 1
  while at <= #data do
    local n = piece_sizes[i]
    check(rawequal(object:update(data:sub(at, at + n - 1)), object), "update returns the object")
    at, i = at + n, i % #piece_sizes + 1
  end
  return object
end

test("the module is a global without require, the same table through require", function()
  check(type(crypto) == "table")
  check_eq(require("crypto"), crypto)
  check_eq(crypto._VERSION, "LuaCrypto 0.2.0")
  check_eq(crypto._DESCRIPTION, "LuaCrypto is a Lua wrapper for OpenSSL")
  for _, name in ipairs({ "evp", "hmac", "rand" }) do check(type(crypto[name]) == "table", name) end
end)

-- Digests: RFC 1321 (MD5) and FIPS 180 (SHA family).
test("digests match RFC 1321 and FIPS 180, whole and streamed", function()
  local abc448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"
  local abc896 = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu"
  local million_a = string.rep("a", 1000000)
  local digests = {
    { "md5", "", "d41d8cd98f00b204e9800998ecf8427e" },
    { "md5", "a", "0cc175b9c0f1b6a831c399e269772661" },
    { "md5", "abc", "900150983cd24fb0d6963f7d28e17f72" },
    { "md5", "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
    { "md5", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
    { "md5", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f" },
    { "md5", string.rep("1234567890", 8), "57edf4a22be3c955ac49da2e2107b67a" },
    { "sha1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d" },
    { "sha1", abc448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1" },
    { "sha1", million_a, "34aa973cd4c4daa4f61eeb2bdbad27316534016f" },
    { "sha224", "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7" },
    { "sha224", abc448, "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525" },
    { "sha224", million_a, "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67" },
    { "sha256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
    { "sha256", abc448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
    { "sha256", million_a, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
    { "sha384", "abc", "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7" },
    { "sha384", abc896, "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039" },
    { "sha384", million_a, "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985" },
    { "sha512", "abc", "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f" },
    { "sha512", abc896, "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909" },
    { "sha512", million_a, "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b" },
    -- Served by OpenSSL's legacy provider, loaded on demand.
    { "md4", "abc", "a448017aaf21d8525fc10ae87aa6729d" },
    { "whirlpool", "abc", "4e2448a4c6f486bb16b6562c73b4020bf3043e3a731bce721ae1b303d97e6d4c7181eebdb6c57e277d0e34957114cbd6c797fc9d95d8b582d225292076d4eef5" },
    { "ripemd160", "abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc" },
  }
  for _, v in ipairs(digests) do
    local name, data, expected = v[1], v[2], v[3]
    local what = name .. " of " .. #data .. " bytes"
    check_eq(crypto.evp.digest(name, data), expected, what)
    check_eq(crypto.evp.digest(name:upper(), data, true), hex_to_bytes(expected), what .. ", raw")
    local d = stream(crypto.evp.new(name), data)
    check_eq(d:digest(), expected, what .. ", streamed")
    check_eq(d:digest(nil, true), hex_to_bytes(expected), what .. ", digest twice")
  end
end)

test("a digest object goes on after digest; reset and clone are independent", function()
  local d = crypto.evp.new("sha256")
  d:update("a")
  check_eq(d:digest("bc"), crypto.evp.digest("sha256", "abc"), "digest adds its data first")
  d:update("d")
  check_eq(d:digest(), crypto.evp.digest("sha256", "abcd"), "update after digest")
  local copy = d:clone()
  d:reset()
  check_eq(d:digest(), crypto.evp.digest("sha256", ""), "reset starts again")
  copy:update("e")
  check_eq(copy:digest(), crypto.evp.digest("sha256", "abcde"), "clone keeps the state")
  check_eq(d:digest(), crypto.evp.digest("sha256", ""), "the clone's updates stay apart")
end)

-- HMAC: RFC 2202 (MD5, SHA-1) and RFC 4231 (SHA-224 to SHA-512).
test("HMACs match RFC 2202 and RFC 4231, whole and streamed", function()
  local rfc2202_key4 = hex_to_bytes("0102030405060708090a0b0c0d0e0f10111213141516171819")
  local big_key_text = "Test Using Larger Than Block-Size Key - Hash Key First"
  local big_both_text = "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"
  local hmacs = {
    { "md5", string.rep("\11", 16), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d" },
    { "md5", "Jefe", jefe_text, "750c783e6ab0b503eaa86e310a5db738" },
    { "md5", string.rep("\170", 16), string.rep("\221", 50), "56be34521d144c88dbb8c733f0e8b3f6" },
    { "md5", rfc2202_key4, string.rep("\205", 50), "697eaf0aca3a3aea3a75164746ffaa79" },
    { "md5", string.rep("\170", 80), big_key_text, "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd" },
    { "md5", string.rep("\170", 80), big_both_text, "6f630fad67cda0ee1fb1f562db3aa53e" },
    { "sha1", string.rep("\11", 20), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00" },
    { "sha1", "Jefe", jefe_text, "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79" },
    { "sha1", string.rep("\170", 20), string.rep("\221", 50), "125d7342b9ac11cd91a39af48aa17b4f63f175d3" },
    { "sha1", rfc2202_key4, string.rep("\205", 50), "4c9007f4026250c6bc8414f9bf50c86c2d7235da" },
    { "sha1", string.rep("\170", 80), big_key_text, "aa4ae5e15272d00e95705637ce8a3b55ed402112" },
    { "sha1", string.rep("\170", 80), big_both_text, "e8e99d0f45237d786d6bbaa7965c7808bbff1a91" },
    { "sha224", string.rep("\11", 20), "Hi There", "896fb1128abbdf196832107cd49df33f47b4b1169912ba4f53684b22" },
    { "sha256", string.rep("\11", 20), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7" },
    { "sha384", string.rep("\11", 20), "Hi There", "afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59cfaea9ea9076ede7f4af152e8b2fa9cb6" },
    { "sha512", string.rep("\11", 20), "Hi There", "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854" },
    { "sha224", "Jefe", jefe_text, "a30e01098bc6dbbf45690f3a7e9e6d0f8bbea2a39e6148008fd05e44" },
    { "sha256", "Jefe", jefe_text, "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843" },
    { "sha384", "Jefe", jefe_text, "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649" },
    { "sha512", "Jefe", jefe_text, "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737" },
    { "sha224", string.rep("\170", 131), big_key_text, "95e9a0db962095adaebe9b2d6f0dbce2d499f112f2d2b7273fa6870e" },
    { "sha256", string.rep("\170", 131), big_key_text, "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54" },
    { "sha384", string.rep("\170", 131), big_key_text, "4ece084485813e9088d2c63a041bc5b44f9ef1012a2b588f3cd11f05033ac4c60c2ef6ab4030fe8296248df163f44952" },
    { "sha512", string.rep("\170", 131), big_key_text, "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f3526b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0aec8b915a985d786598" },
  }
  for i, v in ipairs(hmacs) do
    local name, key, data, expected = v[1], v[2], v[3], v[4]
    local what = "HMAC-" .. name .. " vector " .. i
    check_eq(crypto.hmac.digest(name, data, key), expected, what)
    check_eq(crypto.hmac.digest(name, data, key, true), hex_to_bytes(expected), what .. ", raw")
    local h = stream(crypto.hmac.new(name, key), data)
    check_eq(h:digest(), expected, what .. ", streamed")
    check_eq(h:digest(nil, true), hex_to_bytes(expected), what .. ", digest twice")
  end
end)

-- An HMAC object stays usable after digest: a second digest and later updates
-- give the right results, not those of a finished context.
test("an HMAC object stays usable after digest", function()
  local key = "Jefe"
  local h = crypto.hmac.new("sha256", key)
  h:update("what do ya ")
  check_eq(h:digest("want for nothing?"), crypto.hmac.digest("sha256", jefe_text, key))
  check_eq(h:digest(), crypto.hmac.digest("sha256", jefe_text, key), "second digest")
  h:update(" More.")
  check_eq(h:digest(), crypto.hmac.digest("sha256", jefe_text .. " More.", key), "update after digest")
  local hcopy = h:clone()
  h:reset()
  check_eq(h:digest(jefe_text), crypto.hmac.digest("sha256", jefe_text, key), "reset keeps the key")
  hcopy:update("!")
  check_eq(hcopy:digest(), crypto.hmac.digest("sha256", jefe_text .. " More.!", key), "clone keeps the state")
  check_eq(crypto.hmac.new("md5", ""):digest(""), crypto.hmac.digest("md5", "", ""), "empty key and data")
end)

-- Errors: unknown digest names, wrong objects, wrong arguments.
-- A name with a zero byte names no digest, not the one before the zero.
test("unknown digest names, wrong objects and wrong arguments raise errors", function()
  for _, name in ipairs({ "nosuchdigest", "sha256\0junk", "sha256\0" }) do
    for _, call in ipairs({
      function() crypto.evp.new(name) end,
      function() crypto.evp.digest(name, "x") end,
      function() crypto.hmac.new(name, "key") end,
      function() crypto.hmac.digest(name, "x", "key") end,
    }) do
      check_error(call, "invalid digest type", ("%q"):format(name))
    end
  end
  check_error(function() crypto.hmac.new("sha1") end, "bad argument #2")
  check_error(function() crypto.evp.new() end, "bad argument #1")
  local e = crypto.evp.new("md5")
  local m = crypto.hmac.new("md5", "k")
  check_error(function() e.update(m, "x") end, "crypto.evp expected")
  check_error(function() m.digest(e) end, "crypto.hmac expected")
  -- Method calls number their arguments after self.
  check_error(function() e:update() end, "bad argument #1 to 'update'")
  check_error(function() e:digest({}) end, "bad argument #1 to 'digest'")
end)

test("metatables are hidden; objects print as their type and address", function()
  local e = crypto.evp.new("md5")
  local m = crypto.hmac.new("md5", "k")
  check_eq(getmetatable(e), "LuaCrypto: you're not allowed to get this metatable")
  check_eq(getmetatable(m), "LuaCrypto: you're not allowed to get this metatable")
  check(tostring(e):match("^crypto%.evp 0x%x+$"), tostring(e))
  check(m:tostring():match("^crypto%.hmac 0x%x+$"), m:tostring())
end)

-- Random bytes: the sizes asked for, on the stack buffer and the heap one.
test("random bytes come in the sizes asked for", function()
  for _, n in ipairs({ 0, 1, 255, 256, 257, 300, 65536 }) do
    check_eq(#crypto.rand.bytes(n), n, "bytes " .. n)
    check_eq(#crypto.rand.pseudo_bytes(n), n, "pseudo_bytes " .. n)
  end
  check(crypto.rand.bytes(32) ~= crypto.rand.bytes(32), "two draws differ")
  check_error(function() crypto.rand.bytes(-1) end, "byte count out of range")
  check_error(function() crypto.rand.bytes(2 ^ 40) end, "byte count out of range")
  check_error(function() crypto.rand.bytes("many") end, "bad argument #1")
  check_eq(crypto.rand.status(), true)
  crypto.rand.add("some entropy")
  crypto.rand.seed("more", 2)
  crypto.rand.cleanup()
  check_eq(#crypto.rand.bytes(16), 16, "still works after cleanup")
end)

test("seed files are written and read back; a missing file gives nil and a text", function()
  local seed = os.tmpname()
  local written = crypto.rand.write(seed)
  check(type(written) == "number" and written > 0, "seed file written")
  check_eq(crypto.rand.load(seed), written, "seed file read back")
  os.remove(seed)
  local count, err = crypto.rand.load(seed)
  check_eq(count, nil)
  check(type(err) == "string" and #err > 0, "error text")
end)
