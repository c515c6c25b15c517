# Read by ctest before it runs anything: every test runs without the
# compiled-code cache (the engine would otherwise keep code in the user's
# cache folder), except those that set QUARIX_CODE_CACHE themselves.
set(ENV{QUARIX_CODE_CACHE} "off")
