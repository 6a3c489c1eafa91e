-- Run with OPENSSL_MODULES pointing at an empty folder: digests of OpenSSL's
-- legacy provider fail with a clear error, the others still work.
for _, name in ipairs({ "md4", "whirlpool" }) do
  check_error(function() crypto.evp.new(name) end, "legacy provider is missing")
  check_error(function() crypto.evp.digest(name, "abc") end, "legacy provider is missing")
  check_error(function() crypto.hmac.new(name, "key") end, "legacy provider is missing")
end
check_eq(crypto.evp.digest("sha256", "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")
check_eq(crypto.hmac.digest("md5", "what do ya want for nothing?", "Jefe"), "750c783e6ab0b503eaa86e310a5db738")
