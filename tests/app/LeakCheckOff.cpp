// The Firebird client keeps threads and caches that live until the process
// ends, and the leak checker's stop-the-world pass crashes on them at exit.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}
