// Points LeakSanitizer at tests/backend/lsan.supp in a sanitizer build, however the test is
// started (ctest or by hand). LSAN_OPTIONS from the environment still wins.
#ifdef FC_TEST_FIXTURE_DIR
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
  return "suppressions=" FC_TEST_FIXTURE_DIR "/../backend/lsan.supp";
}
#endif
